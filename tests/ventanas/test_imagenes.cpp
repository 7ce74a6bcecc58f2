// The logo and the rotating banner: pictures, style, rotation, missing,
// replaced, truncated and unchanged files, and the high-density variants at
// scale 1 and (run again with QT_SCALE_FACTOR=2) at scale 2. Runs on the
// offscreen platform, in a scratch working directory, since the program
// reads its pictures by bare name.
#include "gif_liso.h"
#include "imagenes.h"
#include "png_enorme.h"
#include "ventana_de_prueba.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {
// What a button's icon draws at its icon size.
QImage dibujo(const QPushButton *boton) {
    return boton->icon()
        .pixmap(boton->iconSize())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage archivo(const QString &nombre) {
    return QImage(nombre).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Runs `paso`; if it has not ended after a generous while, something is
// stuck in open() or read() on the FIFO `fifo`, which is then opened for
// writing and closed to let it go. True when that was needed.
template <typename Paso> bool se_atasco_en(const QString &fifo, Paso paso) {
    std::mutex m;
    std::condition_variable fin;
    bool hecho = false;
    bool hizo_falta = false;
    std::thread guardia([&] {
        std::unique_lock<std::mutex> lock(m);
        while (!fin.wait_for(lock, std::chrono::seconds(3), [&] { return hecho; })) {
            hizo_falta = true;
            int d = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (d >= 0) ::close(d);
        }
    });
    paso();
    {
        std::lock_guard<std::mutex> lock(m);
        hecho = true;
    }
    fin.notify_one();
    guardia.join();
    return hizo_falta;
}

// Shows the window and waits for its icon, which is set once the first
// frame is drawn and the event loop has nothing left to do.
bool mostrar_hasta_el_icono(QWidget &ventana) {
    QSignalSpy icono(&ventana, &QWidget::windowIconChanged);
    ventana.show();
    return QTest::qWaitForWindowExposed(&ventana) && (!icono.isEmpty() || icono.wait(10000));
}

// An icon file of PNG entries of these sizes, each of one colour: ICO
// entries may hold a PNG, of any size.
QByteArray ico_de(const QList<int> &lados) {
    QByteArray cabecera;
    QByteArray datos;
    QDataStream directorio(&cabecera, QIODevice::WriteOnly);
    directorio.setByteOrder(QDataStream::LittleEndian);
    directorio << quint16(0) << quint16(1) << quint16(lados.size());
    quint32 lugar = 6 + 16 * lados.size();
    for (int lado : lados) {
        QImage imagen(lado, lado, QImage::Format_ARGB32);
        imagen.fill(QColor(lado % 256, 40, 200));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        imagen.save(&png, "PNG");
        directorio << quint8(lado & 0xff) << quint8(lado & 0xff) << quint8(0) << quint8(0)
                   << quint16(1) << quint16(32) << quint32(png.data().size()) << lugar;
        lugar += png.data().size();
        datos += png.data();
    }
    return cabecera + datos;
}

bool escribir_archivo(const QString &nombre, const QByteArray &bytes) {
    QFile archivo(nombre);
    return archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           archivo.write(bytes) == bytes.size();
}

// An SVG picture that draws the picture in the file `otro`; the toolkit's
// SVG plug-in opens that file to draw it.
QByteArray svg_que_dibuja(const QString &otro) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"190\" "
                          "height=\"220\"><image x=\"0\" y=\"0\" width=\"190\" "
                          "height=\"220\" xlink:href=\"%1\"/></svg>")
        .arg(QFileInfo(otro).absoluteFilePath())
        .toUtf8();
}

// The PNG `png` with a text chunk whose checksum is wrong right after its
// header: the toolkit's PNG reader still decodes the picture whole, and
// warns about the checksum each time it does.
QByteArray con_texto_danado(const QByteArray &png) {
    const QByteArray tipo_y_datos = QByteArray("tEXt") + QByteArray("Comment\0kovlix", 14);
    QByteArray trozo;
    QDataStream flujo(&trozo, QIODevice::WriteOnly);
    flujo << quint32(tipo_y_datos.size() - 4);
    flujo.writeRawData(tipo_y_datos.constData(), tipo_y_datos.size());
    const auto suma = ::crc32(0, reinterpret_cast<const Bytef *>(tipo_y_datos.constData()),
                              static_cast<uInt>(tipo_y_datos.size()));
    flujo << quint32(suma + 1);
    const int tras_la_cabecera = 8 + 25; // the signature and IHDR
    return png.left(tras_la_cabecera) + trozo + png.mid(tras_la_cabecera);
}

QStringList avisos;
void recoger_avisos(QtMsgType, const QMessageLogContext &, const QString &mensaje) {
    avisos << mensaje;
}
} // namespace

class TestImagenes : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta;
    QString original;

    void copiar_imagenes() {
        for (const char *nombre :
             {"zavirez.png", "banner1resize.gif", "banner2resize.gif", "rozedurar.ico"})
            QVERIFY(QFile::copy(QStringLiteral(KOVLIX_IMAGENES "/") + nombre,
                                carpeta.filePath(nombre)));
    }

    // The high-density variants the program ships beside its pictures.
    void copiar_variantes() {
        for (const char *nombre : {"zavirez.png", "banner1resize.gif", "banner2resize.gif"})
            for (int escala : kovlix::escalas_de_variantes) {
                const QString variante = kovlix::archivo_a_escala(nombre, escala);
                QVERIFY(QFile::copy(QStringLiteral(KOVLIX_IMAGENES "/") + variante,
                                    carpeta.filePath(variante)));
            }
    }

    void esperar_rotacion(Ui_trust &ui) {
        QSignalSpy tic(&ui.clock, &QTimer::timeout);
        QVERIFY(tic.wait(2000));
    }

public:
    // As the program does before its application object exists.
    static void initMain() { kovlix::usar_imagenes_de_alta_densidad(); }

private slots:
    void init() {
        QVERIFY(carpeta.isValid());
        original = QDir::currentPath();
        QVERIFY(QDir::setCurrent(carpeta.path()));
    }
    void cleanup() {
        QDir::setCurrent(original);
        QDir(carpeta.path()).removeRecursively();
        QDir().mkpath(carpeta.path());
    }

    // The two banner pictures have the same size, so the banner keeps its
    // size as it alternates; also in a layout grown with the font DPI, where
    // both pictures grow with it.
    void el_banner_alterna_a_su_tamano() {
        copiar_imagenes();
        VentanaDePrueba v;
        v.ui.clock.stop();
        QPushButton *banner = v.ui.boton_con_link_2;
        const QSize primero = banner->icon().actualSize(banner->iconSize());
        QVERIFY(!primero.isEmpty());
        v.ui.cambio_banner(); // the second picture
        QCOMPARE(banner->icon().actualSize(banner->iconSize()), primero);
        v.ui.cambio_banner(); // the first again
        QCOMPARE(banner->icon().actualSize(banner->iconSize()), primero);
    }

    void botones_de_imagen() {
        copiar_imagenes();
        VentanaDePrueba v;
        QCOMPARE(v.ui.clock.interval(), 5000);
        QVERIFY(v.ui.clock.isActive());
        QVERIFY(v.ui.a);
        for (QPushButton *b : {v.ui.boton_con_link, v.ui.boton_con_link_2}) {
            QCOMPARE(b->styleSheet(), QStringLiteral("background: rgb(255, 255, 255, 0);"));
            QCOMPARE(b->text(), QString());
            QVERIFY(!b->icon().isNull());
        }
        QCOMPARE(v.ui.boton_con_link->iconSize(), QSize(250, 250));
        QCOMPARE(v.ui.boton_con_link_2->iconSize(), QSize(817, 150));
        QCOMPARE(dibujo(v.ui.boton_con_link), archivo("zavirez.png"));
        QCOMPARE(dibujo(v.ui.boton_con_link_2), archivo("banner1resize.gif"));
        QVERIFY(archivo("banner1resize.gif") != archivo("banner2resize.gif"));
        QVERIFY(mostrar_hasta_el_icono(v.trust));
        QCOMPARE(v.trust.windowIcon().isNull(), false);
    }

    void el_banner_alterna_con_cada_tic() {
        copiar_imagenes();
        VentanaDePrueba v;
        v.ui.clock.setInterval(10); // the same timer, ticking sooner
        esperar_rotacion(v.ui);
        QVERIFY(!v.ui.a);
        QCOMPARE(dibujo(v.ui.boton_con_link_2), archivo("banner2resize.gif"));
        esperar_rotacion(v.ui);
        QVERIFY(v.ui.a);
        QCOMPARE(dibujo(v.ui.boton_con_link_2), archivo("banner1resize.gif"));
        esperar_rotacion(v.ui);
        QCOMPARE(dibujo(v.ui.boton_con_link_2), archivo("banner2resize.gif"));
        // The icon size is left as it was.
        QCOMPARE(v.ui.boton_con_link_2->iconSize(), QSize(817, 150));
    }

    void un_archivo_reemplazado_se_ve_en_la_rotacion_siguiente() {
        copiar_imagenes();
        VentanaDePrueba v;
        v.ui.clock.stop();
        QImage antes = archivo("banner2resize.gif");
        // Same size, same second: only the content differs.
        QVERIFY(QFile::remove("banner2resize.gif"));
        QVERIFY(QFile::copy("banner1resize.gif", "banner2resize.gif"));
        v.ui.cambio_banner();
        QVERIFY(!v.ui.a);
        QCOMPARE(dibujo(v.ui.boton_con_link_2), archivo("banner1resize.gif"));
        QVERIFY(dibujo(v.ui.boton_con_link_2) != antes);
    }

    void sin_archivos_los_botones_quedan_vacios_y_funcionan() {
        avisos.clear();
        QtMessageHandler anterior = qInstallMessageHandler(recoger_avisos);
        {
            VentanaDePrueba v;
            v.ui.cambio_banner();
            v.ui.cambio_banner();
            QVERIFY(v.ui.boton_con_link->icon().isNull());
            QVERIFY(v.ui.boton_con_link_2->icon().isNull());
            QSignalSpy logo(v.ui.boton_con_link, &QPushButton::clicked);
            QSignalSpy banner(v.ui.boton_con_link_2, &QPushButton::clicked);
            QVERIFY(mostrar_hasta_el_icono(v.trust));
            QVERIFY(v.trust.windowIcon().isNull() ||
                    v.trust.windowIcon().availableSizes().isEmpty());
            // Without pictures both still take clicks at their place.
            for (QPoint lugar : {QPoint(115, 140), QPoint(400, 380)}) {
                QWidget *debajo = v.trust.childAt(lugar);
                QVERIFY(debajo == v.ui.boton_con_link || debajo == v.ui.boton_con_link_2);
                QTest::mouseClick(debajo, Qt::LeftButton, {}, debajo->mapFrom(&v.trust, lugar));
            }
            QCOMPARE(logo.count(), 1);
            QCOMPARE(banner.count(), 1);
        }
        qInstallMessageHandler(anterior);
        const QStringList sobre_imagenes = avisos.filter(QRegularExpression(
            "png|gif|ico|image|imag", QRegularExpression::CaseInsensitiveOption));
        QVERIFY2(sobre_imagenes.isEmpty(), qPrintable(sobre_imagenes.join('\n')));
    }

    // Every step reads both files again, but a file whose bytes did not
    // change gives back the icon and the pixmap it gave (the same cache
    // keys): nothing is decoded again and nothing new goes into a cache. A
    // file replaced, the picture or one of its variants, gives a new one.
    void sin_cambios_el_mismo_icono_data() {
        QTest::addColumn<bool>("con_variantes");
        QTest::newRow("1x pictures only") << false;
        QTest::newRow("with high-density variants") << true;
    }
    void sin_cambios_el_mismo_icono() {
        QFETCH(bool, con_variantes);
#if QT_VERSION_MAJOR >= 6
        // Qt 6 smooths a 1x picture it draws at scale 2, so its blocks are not
        // uniform either; a_escala_2_en_el_mismo_lugar shows which is drawn.
        if (!con_variantes) QSKIP("Qt 6 smooths a 1x picture drawn at scale 2");
#endif
        copiar_imagenes();
        if (con_variantes) copiar_variantes();
        VentanaDePrueba v;
        v.ui.clock.stop();
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
        QPushButton *banner = v.ui.boton_con_link_2;
        auto claves = [&] {
            return qMakePair(banner->icon().cacheKey(),
                             banner->icon().pixmap(banner->iconSize()).cacheKey());
        };
        const auto primero = claves();
        const qint64 logo = v.ui.boton_con_link->icon().cacheKey();
        v.ui.cambio_banner();
        const auto segundo = claves();
        QVERIFY(segundo.first != primero.first);
        for (int paso = 0; paso < 7; ++paso) {
            v.ui.cambio_banner();
            (void)v.trust.grab(); // drawn, as the window does after each step
            QCOMPARE(claves(), v.ui.a ? primero : segundo);
        }
        QCOMPARE(v.ui.boton_con_link->icon().cacheKey(), logo);
        QVERIFY(v.ui.a);

        // Replaced on disk: the next step that sets it shows the new one.
        const QString reemplazo =
            con_variantes ? kovlix::archivo_a_escala("banner1resize.gif", 2) : "banner1resize.gif";
        const QString otro =
            con_variantes ? kovlix::archivo_a_escala("banner2resize.gif", 2) : "banner2resize.gif";
        QVERIFY(QFile::copy(otro, "otro.gif"));
        QVERIFY(QFile::remove(reemplazo));
        QVERIFY(QFile::rename("otro.gif", reemplazo));
        v.ui.cambio_banner();
        QCOMPARE(claves(), segundo);
        v.ui.cambio_banner();
        QVERIFY(claves().first != primero.first);
        if (!con_variantes) QCOMPARE(dibujo(banner), archivo(reemplazo));
        v.ui.cambio_banner();
        v.ui.cambio_banner();
        const auto nuevo = claves();
        v.ui.cambio_banner();
        v.ui.cambio_banner();
        QCOMPARE(claves(), nuevo);
    }

    // A picture cut short counts as missing (not as half a picture over a
    // black band); a GIF whose first picture is whole still shows.
    void lo_truncado_cuenta_como_ausente_data() {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<int>("quitar"); // bytes cut from the end; -N keeps N
        QTest::addColumn<bool>("se_ve");
        QTest::newRow("GIF whole") << "banner2resize.gif" << 0 << true;
        QTest::newRow("GIF without its trailer") << "banner2resize.gif" << 1 << true;
        QTest::newRow("GIF cut in its picture's last block") << "banner2resize.gif" << 3 << false;
        QTest::newRow("GIF cut in half") << "banner2resize.gif" << 2600 << false;
        QTest::newRow("GIF cut in its colour table") << "banner2resize.gif" << -40 << false;
        QTest::newRow("GIF header alone") << "banner2resize.gif" << -13 << false;
        QTest::newRow("PNG whole") << "zavirez.png" << 0 << true;
        QTest::newRow("PNG without its end chunk") << "zavirez.png" << 12 << false;
        QTest::newRow("PNG cut in half") << "zavirez.png" << 1500 << false;
        QTest::newRow("PNG cut in its header") << "zavirez.png" << -30 << false;
    }
    void lo_truncado_cuenta_como_ausente() {
        QFETCH(QString, archivo);
        QFETCH(int, quitar);
        QFETCH(bool, se_ve);
        copiar_imagenes();
        QFile f(archivo);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(quitar >= 0 ? f.size() - quitar : -quitar));
        f.close();
        QCOMPARE(kovlix::ImagenDeArchivo(archivo).leer().isNull(), !se_ve);
        VentanaDePrueba v;
        v.ui.clock.stop();
        v.ui.cambio_banner(); // the second banner shows
        QPushButton *boton = archivo == "zavirez.png" ? v.ui.boton_con_link : v.ui.boton_con_link_2;
        QCOMPARE(boton->icon().isNull(), !se_ve);
        if (se_ve) QCOMPARE(dibujo(boton), ::archivo(archivo));
    }

    // At scale 1 the high-density variants change no pixel of the window.
    void a_escala_1_las_variantes_no_cambian_nada() {
        if (qApp->devicePixelRatio() != 1) QSKIP("runs at scale 1");
        copiar_imagenes();
        QImage sin[2], con[2];
        for (bool variantes : {false, true}) {
            if (variantes) copiar_variantes();
            VentanaDePrueba v;
            v.ui.clock.stop();
            v.trust.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
            QImage *destino = variantes ? con : sin;
            destino[0] = v.trust.grab().toImage();
            v.ui.cambio_banner();
            destino[1] = v.trust.grab().toImage();
        }
        QVERIFY(sin[0] != sin[1]);
        QCOMPARE(con[0], sin[0]);
        QCOMPARE(con[1], sin[1]);
    }

    // In a layout grown with a forced font DPI on an unscaled screen, the
    // picture grows with it: from the variant of the scale at or above the
    // factor, scaled down, or without variants from the 1x picture, scaled
    // up; never beyond the icon size.
    void ampliada_con_la_fuente_data() {
        QTest::addColumn<bool>("variantes");
        QTest::addColumn<QString>("fuente");
        QTest::newRow("with variants") << true << "zavirez@2x.png";
        QTest::newRow("1x picture only") << false << "zavirez.png";
    }

    void ampliada_con_la_fuente() {
        QFETCH(bool, variantes);
        QFETCH(QString, fuente);
        copiar_imagenes();
        if (variantes) copiar_variantes();
        kovlix::ImagenDeArchivo logo(QStringLiteral("zavirez.png"));
        logo.ampliar(1.5);
        const QIcon icono = logo.leer();
        const QSize esperado(285, 330); // 190 x 220 times 1.5
        QCOMPARE(icono.actualSize(QSize(375, 375)), esperado);
        const QImage hecho = icono.pixmap(QSize(375, 375))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(hecho.size(), esperado);
        QImage de_la_fuente =
            QImage(fuente)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(esperado, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        de_la_fuente.setDevicePixelRatio(1); // not the 2 its name says
        QCOMPARE(hecho, de_la_fuente);
        // A smaller icon size bounds it, as it bounds a plain icon.
        QCOMPARE(icono.pixmap(QSize(95, 110)).size(), QSize(95, 110));
        // At factor 1 it is the plain picture again.
        logo.ampliar(1);
        QCOMPARE(logo.leer().pixmap(QSize(375, 375)).size(), QSize(190, 220));
    }

    // At scale 2 a variant draws where the 1x picture draws, at its size:
    // solid pictures, the 1x red and the variant blue, must cover the same
    // pixels (for the shipped sizes; a picture of odd size may land one
    // screen pixel aside, since the toolkit rounds the place of the
    // variant's band and not the picture's). A variant whose size does not
    // match (left over from another picture) is not used.
    void a_escala_2_en_el_mismo_lugar_data() {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<int>("escala_de_la_variante");
        QTest::addColumn<QSize>("tamano_de_la_variante");
        QTest::addColumn<bool>("usada");
        QTest::newRow("logo @2x") << "zavirez.png" << QSize(190, 220) << 2 << QSize(380, 440)
                                  << true;
        QTest::newRow("logo @3x alone")
            << "zavirez.png" << QSize(190, 220) << 3 << QSize(570, 660) << true;
        QTest::newRow("logo @2x of another size")
            << "zavirez.png" << QSize(190, 220) << 2 << QSize(400, 400) << false;
        QTest::newRow("odd-sized logo @2x")
            << "zavirez.png" << QSize(101, 77) << 2 << QSize(202, 154) << true;
        QTest::newRow("logo larger than the icon size @2x")
            << "zavirez.png" << QSize(300, 280) << 2 << QSize(600, 560) << true;
        QTest::newRow("banner @2x")
            << "banner1resize.gif" << QSize(800, 70) << 2 << QSize(1600, 140) << true;
    }
    void a_escala_2_en_el_mismo_lugar() {
        if (qApp->devicePixelRatio() != 2) QSKIP("runs at QT_SCALE_FACTOR=2");
        QFETCH(QString, archivo);
        QFETCH(QSize, tamano);
        QFETCH(int, escala_de_la_variante);
        QFETCH(QSize, tamano_de_la_variante);
        QFETCH(bool, usada);
        auto liso = [](QSize t, QColor color, const QString &nombre) {
            if (nombre.endsWith(".gif")) {
                QFile gif(nombre);
                return gif.open(QIODevice::WriteOnly) && gif.write(gif_liso(t, color)) > 0;
            }
            QImage imagen(t, QImage::Format_RGB32);
            imagen.fill(color);
            return imagen.save(nombre, "PNG");
        };
        QVERIFY(liso(tamano, Qt::red, archivo));
        auto caja_de = [&](QColor color) {
            VentanaDePrueba v;
            v.ui.clock.stop();
            v.trust.show();
            (void)QTest::qWaitForWindowExposed(&v.trust);
            const QImage ventana = v.trust.grab().toImage();
            QRect caja;
            int cuantos = 0;
            for (int y = 0; y < ventana.height(); ++y)
                for (int x = 0; x < ventana.width(); ++x)
                    if (ventana.pixel(x, y) == color.rgb()) {
                        caja |= QRect(x, y, 1, 1);
                        ++cuantos;
                    }
            return qMakePair(caja, cuantos);
        };
        const auto rojo = caja_de(Qt::red);
        QVERIFY(rojo.second > 0);
        QVERIFY(liso(tamano_de_la_variante, Qt::blue,
                     kovlix::archivo_a_escala(archivo, escala_de_la_variante)));
        const auto azul = caja_de(Qt::blue);
        const auto rojo_con_variante = caja_de(Qt::red);
        if (!usada) {
            QCOMPARE(azul.second, 0);
            QCOMPARE(rojo_con_variante, rojo);
            return;
        }
        QCOMPARE(rojo_con_variante.second, 0);
        QCOMPARE(azul.second, rojo.second);
        QCOMPARE(azul.first.size(), rojo.first.size());
        const QPoint desvio = azul.first.topLeft() - rojo.first.topLeft();
        if (tamano.width() % 2 == 0 && tamano.height() % 2 == 0)
            QCOMPARE(desvio, QPoint());
        else
            QVERIFY2(qAbs(desvio.x()) <= 1 && qAbs(desvio.y()) <= 1,
                     qPrintable(QStringLiteral("%1, %2").arg(desvio.x()).arg(desvio.y())));
    }

    // The first draw of a picture decodes the one variant it draws, the one
    // of the nearest scale at or above the screen's (else the largest):
    // none at 1; at 1.04 (a 100 dpi screen), 1.25, 1.5 and 2 the @2x one
    // alone; at 2.5 the @3x one alone. Each row marks one of the logo's
    // variants with a damaged text chunk, which the PNG reader warns about
    // when it decodes it, and the shipped pictures are drawn as the window
    // draws them. Run again at each of those scales (QT_SCALE_FACTOR).
    void solo_se_decodifica_la_variante_dibujada_data() {
        QTest::addColumn<int>("marcada");
        QTest::newRow("@2x marked") << 2;
        QTest::newRow("@3x marked") << 3;
    }
    void solo_se_decodifica_la_variante_dibujada() {
        QFETCH(int, marcada);
        copiar_imagenes();
        copiar_variantes();
        const QString archivo = kovlix::archivo_a_escala("zavirez.png", marcada);
        QFile original(archivo);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray danado = con_texto_danado(original.readAll());
        original.close();
        QVERIFY(escribir_archivo(archivo, danado));
        // Marked, it is still a usable variant of the logo.
        QCOMPARE(QImage(archivo).size(), QSize(190, 220) * marcada);

        const qreal escala = qApp->devicePixelRatio();
        const int dibujada = escala <= 1 ? 0 : escala <= 2 ? 2 : 3;
        avisos.clear();
        QtMessageHandler anterior = qInstallMessageHandler(recoger_avisos);
        {
            VentanaDePrueba v;
            v.ui.clock.stop();
            v.trust.show();
            const bool expuesta = QTest::qWaitForWindowExposed(&v.trust);
            const QImage ventana = v.trust.grab().toImage();
            qInstallMessageHandler(anterior);
            QVERIFY(expuesta);
            QCOMPARE(ventana.size(), (QSizeF(795, 407) * escala).toSize());
        }
        const QStringList decodificada = avisos.filter(QStringLiteral("CRC"));
        QVERIFY2(decodificada.isEmpty() == (marcada != dibujada),
                 qPrintable(QStringLiteral("at %1, @%2x drawn, @%3x marked: %4")
                                .arg(escala)
                                .arg(dibujada)
                                .arg(marcada)
                                .arg(decodificada.isEmpty() ? QStringLiteral("not decoded")
                                                            : decodificada.join('\n'))));
    }

    // At scale 2 the logo carries detail that its 1x pixels doubled cannot:
    // a doubled picture, drawn at an even place, is made of uniform 2x2
    // blocks; the shipped variant's edges are not. A maker's own 1x
    // pictures still show, doubled.
    void a_escala_2_el_logo_tiene_detalle_data() {
        QTest::addColumn<bool>("con_variantes");
        QTest::newRow("shipped pictures with their variants") << true;
        QTest::newRow("1x pictures only") << false;
    }
    void a_escala_2_el_logo_tiene_detalle() {
        if (qApp->devicePixelRatio() != 2) QSKIP("runs at QT_SCALE_FACTOR=2");
        QFETCH(bool, con_variantes);
#if QT_VERSION_MAJOR >= 6
        // Qt 6 smooths a 1x picture it draws at scale 2, so its blocks are not
        // uniform either; a_escala_2_en_el_mismo_lugar shows which is drawn.
        if (!con_variantes) QSKIP("Qt 6 smooths a 1x picture drawn at scale 2");
#endif
        copiar_imagenes();
        if (con_variantes) copiar_variantes();
        VentanaDePrueba v;
        v.ui.clock.stop();
        v.ui.txtbox_peso->setFocus(); // no focus frame on the logo
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
        const QImage ventana = v.trust.grab().toImage();
        QCOMPARE(ventana.size(), QSize(795, 407) * 2);
        auto bloques = [&](QRect zona) {
            int distintos = 0, pintados = 0;
            const QRgb fondo = ventana.pixel(2, 2);
            for (int y = zona.top() * 2; y < zona.bottom() * 2; y += 2)
                for (int x = zona.left() * 2; x < zona.right() * 2; x += 2) {
                    const QRgb p = ventana.pixel(x, y);
                    if (p != fondo) ++pintados;
                    if (p != ventana.pixel(x + 1, y) || p != ventana.pixel(x, y + 1) ||
                        p != ventana.pixel(x + 1, y + 1))
                        ++distintos;
                }
            return qMakePair(distintos, pintados);
        };
        for (QRect zona : {QRect(20, 30, 191, 221), QRect(0, 340, 795, 67)}) {
            const auto b = bloques(zona);
            QVERIFY2(b.second > zona.width() * zona.height() / 2, "the picture shows");
            if (con_variantes)
                QVERIFY2(b.first > 400, qPrintable(QString::number(b.first)));
            else
                QCOMPARE(b.first, 0);
        }
    }

    // The picture buttons draw neither frame nor background: where no
    // picture covers them the window shows through, except for the focus
    // frame of the one that has the keyboard focus.
    void botones_transparentes_data() {
        QTest::addColumn<bool>("con_imagenes");
        QTest::addColumn<QString>("enfocado");
        for (bool con : {true, false}) {
            const char *donde = con ? "with pictures" : "without pictures";
            QTest::newRow(qPrintable(QStringLiteral("%1, focus on a field").arg(donde)))
                << con << "txtbox_peso";
            QTest::newRow(qPrintable(QStringLiteral("%1, focus on the logo").arg(donde)))
                << con << "boton_con_link";
            QTest::newRow(qPrintable(QStringLiteral("%1, focus on the banner").arg(donde)))
                << con << "boton_con_link_2";
        }
    }

    void botones_transparentes() {
        QFETCH(bool, con_imagenes);
        QFETCH(QString, enfocado);
        if (con_imagenes) copiar_imagenes();
        VentanaDePrueba v;
        v.ui.clock.stop();
        v.trust.show();
        QApplication::setActiveWindow(&v.trust);
        QVERIFY(QTest::qWaitForWindowActive(&v.trust));
        auto *foco = v.trust.findChild<QWidget *>(enfocado);
        foco->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), foco);
        const QImage ventana = v.trust.grab().toImage();
        const QRgb fondo = v.trust.palette().color(QPalette::Window).rgb();
        const QRgb marco = v.trust.palette().color(QPalette::Highlight).rgb();
        QCOMPARE(ventana.pixel(5, 5), fondo);

        const QRect logo(20, 30, 191, 221);
        const QRect banner = QRect(-2, 340, 800, 70) & v.trust.rect();
        for (QRect zona : {logo, banner}) {
            const bool con_foco = zona.contains(foco->geometry().center());
            // The outer two pixels: the focus frame, or the window where no
            // picture covers them (the corners of the logo's picture are
            // transparent, the banner's picture covers its button).
            QList<QPoint> borde = {zona.topLeft() + QPoint(1, 1),
                                   zona.bottomRight() - QPoint(1, 1)};
            if (!con_imagenes || con_foco)
                borde << QPoint(zona.center().x(), zona.top() + 1)
                      << QPoint(zona.left() + 1, zona.center().y());
            if (con_imagenes && !con_foco && zona == banner) borde.clear();
            for (QPoint p : borde)
                QVERIFY2(ventana.pixel(p) == (con_foco ? marco : fondo),
                         qPrintable(QStringLiteral("(%1, %2) is %3")
                                        .arg(p.x())
                                        .arg(p.y())
                                        .arg(ventana.pixel(p), 0, 16)));
            if (con_imagenes) continue; // the pictures cover the rest
            // Without a picture, all the rest is the window's colour.
            const QRect dentro = zona.adjusted(3, 3, -3, -3);
            for (int y = dentro.top(); y <= dentro.bottom(); ++y)
                for (int x = dentro.left(); x <= dentro.right(); ++x)
                    if (ventana.pixel(x, y) != fondo)
                        QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3")
                                             .arg(x)
                                             .arg(y)
                                             .arg(ventana.pixel(x, y), 0, 16)));
        }
        if (con_imagenes) {
            // The logo's picture has transparent corners and the banner's
            // covers its button; both show, the logo centred.
            QVERIFY(ventana.pixel(logo.center()) != fondo);
            QVERIFY(ventana.pixel(banner.center()) != fondo);
        }
    }

    // A file named like a picture that is no sane picture, or not in its
    // name's format: it shows as a missing one, at start-up and at every
    // banner tick, without waiting on it, without decoding it, and without
    // reading any other file it names (an SVG that draws another picture or
    // a FIFO, under a picture's name, with the SVG plug-in installed).
    void lo_que_no_es_imagen_cuenta_como_ausente_data() {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QString>("tipo");
        const char *nombres[] = {"zavirez.png", "banner2resize.gif", "rozedurar.ico"};
        for (const char *nombre : nombres) {
            for (const char *tipo :
                 {"fifo", "directorio", "dispositivo", "png-20000x20000", "png-4097-de-ancho",
                  "png-4097-de-alto", "otro-formato", "jpeg", "svg-que-lee-un-fifo",
                  "svg-que-dibuja-otro-archivo", "png-de-40-MiB"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(nombre, tipo)))
                    << QString(nombre) << QString(tipo);
        }
    }

    void lo_que_no_es_imagen_cuenta_como_ausente() {
        QFETCH(QString, archivo);
        QFETCH(QString, tipo);
        copiar_imagenes();
        QVERIFY(QFile::remove(archivo));
        const QByteArray ruta = QFile::encodeName(archivo);
        if (tipo == "fifo")
            QCOMPARE(::mkfifo(ruta.constData(), 0600), 0);
        else if (tipo == "directorio")
            QVERIFY(QDir().mkdir(archivo));
        else if (tipo == "dispositivo")
            QCOMPARE(::symlink("/dev/zero", ruta.constData()), 0);
        else if (tipo == "png-20000x20000")
            QVERIFY(png_enorme::escribir(ruta.constData(), 20000, 20000));
        else if (tipo == "png-4097-de-ancho")
            QVERIFY(png_enorme::escribir(ruta.constData(), 4097, 16));
        else if (tipo == "png-4097-de-alto")
            QVERIFY(png_enorme::escribir(ruta.constData(), 16, 4097));
        else if (tipo == "otro-formato") // a sane picture, in another of the three formats
            QVERIFY(
                QFile::copy(QStringLiteral(KOVLIX_IMAGENES "/") +
                                (archivo == "zavirez.png" ? "banner1resize.gif" : "zavirez.png"),
                            archivo));
        else if (tipo == "jpeg")
            QVERIFY(QImage(KOVLIX_IMAGENES "/zavirez.png").save(archivo, "JPEG"));
        else if (tipo == "png-de-40-MiB") { // a sane PNG, padded: far more than a picture needs
            QFile png(KOVLIX_IMAGENES "/zavirez.png");
            QVERIFY(png.open(QIODevice::ReadOnly));
            QByteArray bytes = png.readAll();
            bytes.append(QByteArray(40 * 1024 * 1024 - bytes.size(), '\0'));
            QVERIFY(escribir_archivo(archivo, bytes));
        }
        std::unique_ptr<VentanaDePrueba> v;
        QString fifo = archivo;
        if (tipo.startsWith("svg")) {
            // The SVG plug-in the desktop may have installed must not be
            // the one that reads it.
            if (!QImageReader::supportedImageFormats().contains("svg")) {
                if (qEnvironmentVariableIsSet("KOVLIX_SIN_SALTOS"))
                    QFAIL("the SVG image plug-in is not installed");
                QSKIP("the SVG image plug-in is not installed");
            }
            if (tipo == "svg-que-lee-un-fifo") {
                fifo = "lazo.fifo";
                QCOMPARE(::mkfifo("lazo.fifo", 0600), 0);
            } else {
                QImage rojo(190, 220, QImage::Format_RGB32);
                rojo.fill(Qt::red);
                QVERIFY(rojo.save("otro.png", "PNG"));
            }
            QVERIFY(escribir_archivo(archivo, svg_que_dibuja(tipo == "svg-que-lee-un-fifo"
                                                                 ? QStringLiteral("lazo.fifo")
                                                                 : QStringLiteral("otro.png"))));
            QVERIFY2(tipo == "svg-que-lee-un-fifo" || QImage(archivo, "svg").width() == 190,
                     "the SVG plug-in would draw the file");
        }
        bool imagen_nula = false;
        const bool atasco = se_atasco_en(fifo, [&] {
            imagen_nula = kovlix::ImagenDeArchivo(archivo).leer().isNull();
            v = std::make_unique<VentanaDePrueba>();
            v->ui.clock.stop();
            v->ui.cambio_banner(); // the second picture shows
            v->ui.cambio_banner();
            v->ui.cambio_banner();
            if (archivo == "rozedurar.ico") QVERIFY(mostrar_hasta_el_icono(v->trust));
        });
        QVERIFY2(!atasco, "reading the pictures waited on the FIFO");
        QVERIFY(imagen_nula);
        QVERIFY(!v->ui.a);
        if (archivo == "zavirez.png") {
            QVERIFY(v->ui.boton_con_link->icon().isNull());
            QCOMPARE(dibujo(v->ui.boton_con_link_2), ::archivo("banner2resize.gif"));
        } else if (archivo == "banner2resize.gif") {
            QCOMPARE(dibujo(v->ui.boton_con_link), ::archivo("zavirez.png"));
            QVERIFY(v->ui.boton_con_link_2->icon().isNull());
            v->ui.cambio_banner(); // the first one still comes back
            QCOMPARE(dibujo(v->ui.boton_con_link_2), ::archivo("banner1resize.gif"));
        } else {
            QVERIFY(v->trust.windowIcon().isNull());
            QCOMPARE(dibujo(v->ui.boton_con_link), ::archivo("zavirez.png"));
        }
    }

    // The size limit is on each side, inclusive.
    void el_limite_deja_pasar_4096() {
        QVERIFY(png_enorme::escribir("ancho.png", 4096, 8));
        QCOMPARE(kovlix::ImagenDeArchivo("ancho.png").leer().pixmap(QSize(4096, 8)).size(),
                 QSize(4096, 8));
        QVERIFY(png_enorme::escribir("alto.png", 8, 4097));
        QVERIFY(kovlix::ImagenDeArchivo("alto.png").leer().isNull());
    }

    // The window icon keeps every size its file holds. It is not read for
    // the first frame, which it does not change, but once that is drawn.
    void el_icono_trae_todos_sus_tamanos_tras_el_primer_cuadro() {
        copiar_imagenes();
        const QList<QSize> todos = QIcon("rozedurar.ico").availableSizes();
        QVERIFY(!todos.isEmpty());
        QCOMPARE(kovlix::leer_icono("rozedurar.ico").availableSizes(), todos);
        VentanaDePrueba v;
        QVERIFY(v.trust.windowIcon().availableSizes().isEmpty());
        struct PrimerCuadro : QObject {
            int pintados = 0;
            bool con_icono = false;
            bool eventFilter(QObject *objeto, QEvent *evento) override {
                if (evento->type() == QEvent::Paint && pintados++ == 0)
                    con_icono = !static_cast<QWidget *>(objeto)->windowIcon().isNull();
                return false;
            }
        } primer_cuadro;
        v.trust.installEventFilter(&primer_cuadro);
        QVERIFY(mostrar_hasta_el_icono(v.trust));
        QVERIFY(primer_cuadro.pintados > 0);
        QVERIFY(!primer_cuadro.con_icono);
        QCOMPARE(v.trust.windowIcon().availableSizes(), todos);
    }

    // The window icon holds what a desktop draws it at, and no more: the
    // toolkit sends all its sizes to the window system in one request, and
    // an X server refuses one that large with an error that ends the
    // program. A file beyond that counts as missing.
    void el_icono_de_la_ventana_es_acotado_data() {
        QTest::addColumn<QList<int>>("lados");
        QTest::addColumn<bool>("se_usa");
        QTest::newRow("the desktop's sizes, 16 to 256 px")
            << QList<int>{16, 24, 32, 48, 64, 128, 256} << true;
        QTest::newRow("one picture of 2048 px") << QList<int>{2048} << false;
        QTest::newRow("one picture of 257 px") << QList<int>{48, 257} << false;
        QList<int> cien;
        for (int i = 0; i < 100; ++i) cien << 157 + i % 100;
        QTest::newRow("a hundred pictures of 157 to 256 px") << cien << false;
        QTest::newRow("17 pictures of 16 px") << QVector<int>(17, 16).toList() << false;
        QTest::newRow("three of 256 px, more than a desktop draws")
            << QList<int>{256, 256, 256} << false;
    }
    void el_icono_de_la_ventana_es_acotado() {
        QFETCH(QList<int>, lados);
        QFETCH(bool, se_usa);
        QVERIFY(escribir_archivo("rozedurar.ico", ico_de(lados)));
        // The file is one the toolkit itself reads whole.
        QCOMPARE(QImageReader("rozedurar.ico").imageCount(), lados.size());
        const QIcon icono = kovlix::leer_icono("rozedurar.ico");
        VentanaDePrueba v;
        QVERIFY(mostrar_hasta_el_icono(v.trust));
        if (!se_usa) {
            QVERIFY(icono.isNull());
            QVERIFY(v.trust.windowIcon().isNull());
            return;
        }
        QList<QSize> tamanos;
        for (int lado : lados) tamanos << QSize(lado, lado);
        QCOMPARE(icono.availableSizes(), tamanos);
        QCOMPARE(v.trust.windowIcon().availableSizes(), tamanos);
    }

    // A banner step looks at its files without reading them again while
    // they are the same files, of the same size, last written at the same
    // time: bytes changed in place with the time put back do not show; once
    // the time says the file was written, they do. A file replaced shows at
    // once.
    void un_archivo_sin_cambios_no_se_lee_de_nuevo() {
        copiar_imagenes();
        VentanaDePrueba v;
        v.ui.clock.stop();
        QPushButton *banner = v.ui.boton_con_link_2;
        v.ui.cambio_banner();
        v.ui.cambio_banner(); // the first banner again
        const QImage primero = archivo("banner1resize.gif");
        QCOMPARE(dibujo(banner), primero);

        // The same file and size, other bytes: a small red GIF, padded.
        const QByteArray rojo = gif_liso(QSize(40, 20), Qt::red);
        QFile gif("banner1resize.gif");
        QVERIFY(gif.size() > rojo.size());
        QByteArray bytes = rojo + QByteArray(int(gif.size() - rojo.size()), '\0');
        struct stat antes;
        QCOMPARE(::stat("banner1resize.gif", &antes), 0);
        QVERIFY(gif.open(QIODevice::ReadWrite));
        QCOMPARE(gif.write(bytes), qint64(bytes.size()));
        gif.close();
        const timespec tiempos[2] = {antes.st_atim, antes.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, "banner1resize.gif", tiempos, 0), 0);
        QVERIFY(archivo("banner1resize.gif") != primero);
        for (int paso = 0; paso < 4; ++paso) v.ui.cambio_banner();
        QCOMPARE(dibujo(banner), primero);

        // Written a second later, as far as the file system says.
        const timespec despues[2] = {antes.st_atim, {antes.st_mtim.tv_sec + 1, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, "banner1resize.gif", despues, 0), 0);
        v.ui.cambio_banner();
        v.ui.cambio_banner();
        QCOMPARE(dibujo(banner), archivo("banner1resize.gif"));

        // Replaced by another file, its time put back too.
        QVERIFY(QFile::copy("banner2resize.gif", "nuevo.gif"));
        const timespec de_antes[2] = {antes.st_atim, antes.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, "nuevo.gif", de_antes, 0), 0);
        QVERIFY(QFile::remove("banner1resize.gif"));
        QVERIFY(QFile::rename("nuevo.gif", "banner1resize.gif"));
        v.ui.cambio_banner();
        v.ui.cambio_banner();
        QCOMPARE(dibujo(banner), archivo("banner2resize.gif"));
    }

    void los_botones_de_imagen_siguen_activos_durante_el_bloqueo() {
        VentanaDePrueba v;
        v.escribir({"", "", "", "", "", ""});
        v.ui.btn_calcular->click();
        QVERIFY(!v.ui.btn_calcular->isEnabled());
        QSignalSpy logo(v.ui.boton_con_link, &QPushButton::clicked);
        QTest::mouseClick(v.ui.boton_con_link, Qt::LeftButton);
        QCOMPARE(logo.count(), 1);
        QVERIFY(v.traza.contains("Se clickeo el logo"));
        QVERIFY(v.ui.boton_con_link_2->isEnabled());
    }
};

QTEST_MAIN(TestImagenes)
#include "test_imagenes.moc"
