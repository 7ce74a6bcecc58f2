// The logo and the rotating banner: pictures, style, rotation, missing and
// replaced files. Runs on the offscreen platform, in a scratch working
// directory, since the program reads its pictures by bare name.
#include "ventana_de_prueba.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// What a button's icon draws at its icon size.
QImage dibujo(const QPushButton *boton) {
    // QImage's equality also compares pixel formats, so this conversion and the one in archivo
    // must name the same format or equal pictures would compare as different.
    return boton->icon().pixmap(boton->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage archivo(const QString &nombre) {
    return QImage(nombre).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// At namespace scope because a QtMessageHandler is a plain function pointer and cannot capture a
// local list.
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

    // Waits for one timeout of the window's own timer. The limit of 2000 ms is shorter than the
    // starting interval of 5000 ms, so a caller has to shorten the interval first.
    void esperar_rotacion(Ui_trust &ui) {
        QSignalSpy tic(&ui.clock, &QTimer::timeout);
        QVERIFY(tic.wait(2000));
    }

private slots:
    // Runs before each test; the old directory is saved before the change so that cleanup can go
    // back to it.
    void init() {
        QVERIFY(carpeta.isValid());
        original = QDir::currentPath();
        QVERIFY(QDir::setCurrent(carpeta.path()));
    }
    void cleanup() {
        QDir::setCurrent(original);
        // Emptied after each test, since QFile::copy refuses to overwrite and the next
        // copiar_imagenes would fail. The folder is then made again at the same path because
        // carpeta, shared by all the tests, creates it only once.
        QDir(carpeta.path()).removeRecursively();
        QDir().mkpath(carpeta.path());
    }

    void botones_de_imagen() {
        copiar_imagenes();
        VentanaDePrueba v;
        QCOMPARE(v.ui.clock.interval(), 5000);
        QVERIFY(v.ui.clock.isActive());
        // The flag is true while the first banner shows and flips with each change.
        QVERIFY(v.ui.a);
        for (QPushButton *b : {v.ui.boton_con_link, v.ui.boton_con_link_2}) {
            QCOMPARE(b->styleSheet(), QStringLiteral("background: rgb(255, 255, 255, 0);"));
            QCOMPARE(b->text(), QString());
            QVERIFY(!b->icon().isNull());
        }
        QCOMPARE(v.ui.boton_con_link->iconSize(), QSize(250, 250));
        QCOMPARE(v.ui.boton_con_link_2->iconSize(), QSize(817, 150));
        // QIcon shrinks a picture to fit but never enlarges it, so equality with the file also
        // shows that the picture was drawn unscaled.
        QCOMPARE(dibujo(v.ui.boton_con_link), archivo("zavirez.png"));
        QCOMPARE(dibujo(v.ui.boton_con_link_2), archivo("banner1resize.gif"));
        // If both banners held the same pixels, the rotation tests could not tell one from the
        // other.
        QVERIFY(archivo("banner1resize.gif") != archivo("banner2resize.gif"));
        QCOMPARE(v.trust.windowIcon().isNull(), false);
    }

    void el_banner_alterna_con_cada_tic() {
        copiar_imagenes();
        VentanaDePrueba v;
        v.ui.clock.setInterval(10); // the same timer, ticking sooner
        esperar_rotacion(v.ui);
        // One tick takes the flag from true to false and the picture from banner 1 to banner 2;
        // the next tick brings both back.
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
        // With the timer stopped, the direct call to cambio_banner is the only change of banner.
        v.ui.clock.stop();
        QImage antes = archivo("banner2resize.gif");
        // Same size, same second: only the content differs.
        QVERIFY(QFile::remove("banner2resize.gif"));
        QVERIFY(QFile::copy("banner1resize.gif", "banner2resize.gif"));
        v.ui.cambio_banner();
        QVERIFY(!v.ui.a);
        // The second banner's name now holds the first one's pixels, so this passes only if the
        // rotation shows the file's present content.
        QCOMPARE(dibujo(v.ui.boton_con_link_2), archivo("banner1resize.gif"));
        QVERIFY(dibujo(v.ui.boton_con_link_2) != antes);
    }

    void sin_archivos_los_botones_quedan_vacios_y_funcionan() {
        avisos.clear();
        // Installed before the window exists, so messages from its construction are collected too;
        // the inner block destroys the window before the old handler returns.
        QtMessageHandler anterior = qInstallMessageHandler(recoger_avisos);
        {
            VentanaDePrueba v;
            // Two changes, so that the rotation goes through both missing banners.
            v.ui.cambio_banner();
            v.ui.cambio_banner();
            QVERIFY(v.ui.boton_con_link->icon().isNull());
            QVERIFY(v.ui.boton_con_link_2->icon().isNull());
            QVERIFY(v.trust.windowIcon().isNull() || v.trust.windowIcon().availableSizes().isEmpty());
            QSignalSpy logo(v.ui.boton_con_link, &QPushButton::clicked);
            QSignalSpy banner(v.ui.boton_con_link_2, &QPushButton::clicked);
            v.trust.show();
            QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
            // Without pictures both still take clicks at their place.
            for (QPoint lugar : {QPoint(115, 140), QPoint(400, 380)}) {
                // The click goes to whatever widget lies at that point of the window, so a button
                // that shrank or was covered would fail here.
                QWidget *debajo = v.trust.childAt(lugar);
                QVERIFY(debajo == v.ui.boton_con_link || debajo == v.ui.boton_con_link_2);
                QTest::mouseClick(debajo, Qt::LeftButton, {}, debajo->mapFrom(&v.trust, lugar));
            }
            // One click each shows that the two points landed on different buttons.
            QCOMPARE(logo.count(), 1);
            QCOMPARE(banner.count(), 1);
        }
        qInstallMessageHandler(anterior);
        const QStringList sobre_imagenes = avisos.filter(QRegularExpression("png|gif|ico|image|imag",
                                                         QRegularExpression::CaseInsensitiveOption));
        QVERIFY2(sobre_imagenes.isEmpty(), qPrintable(sobre_imagenes.join('\n')));
    }

    void los_botones_de_imagen_siguen_activos_durante_el_bloqueo() {
        VentanaDePrueba v;
        // Six empty fields make the run invalid, which disables btn_calcular.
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
