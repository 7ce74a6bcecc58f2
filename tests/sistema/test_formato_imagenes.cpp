// The picture files as the program relies on them at start-up: format and
// size of each, the window icon's entries all plain bitmaps that the ICO
// reader decodes itself (a PNG-coded one makes it probe every image plug-in),
// and the logo with 8 bits a channel (a 16-bit one is converted again before
// it can be drawn).
#include <QFile>
#include <QImageReader>
#include <QtTest>

#include <cstdint>

namespace {
QString ruta(const char *nombre) { return QStringLiteral(KOVLIX_IMAGENES "/") + nombre; }

std::uint32_t le32(const QByteArray &b, int i) {
    return std::uint32_t(std::uint8_t(b[i])) | std::uint32_t(std::uint8_t(b[i + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[i + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[i + 3])) << 24;
}
std::uint16_t le16(const QByteArray &b, int i) {
    return std::uint16_t(std::uint8_t(b[i]) | std::uint8_t(b[i + 1]) << 8);
}

QByteArray leer(const QString &archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestFormatoImagenes : public QObject {
    Q_OBJECT
private slots:
    void formato_y_tamano_data() {
        QTest::addColumn<QString>("archivo");
        QTest::addColumn<QByteArray>("formato");
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("logo") << ruta("zavirez.png") << QByteArray("png") << QSize(190, 220);
        QTest::newRow("first banner")
            << ruta("banner1resize.gif") << QByteArray("gif") << QSize(800, 70);
        QTest::newRow("second banner")
            << ruta("banner2resize.gif") << QByteArray("gif") << QSize(800, 70);
        for (int escala : {2, 3}) {
            const QByteArray x = QByteArray::number(escala) + "x";
            QTest::newRow("logo at " + x) << ruta(("zavirez@" + x + ".png").constData())
                                          << QByteArray("png") << QSize(190, 220) * escala;
            for (const char *banner : {"banner1resize", "banner2resize"})
                QTest::newRow(QByteArray(banner) + " at " + x)
                    << ruta((banner + QByteArray("@") + x + ".gif").constData())
                    << QByteArray("gif") << QSize(800, 70) * escala;
        }
        QTest::newRow("desktop icon, large for the icon theme")
            << ruta("kovlix-calculadora.png") << QByteArray("png") << QSize(256, 256);
    }
    void formato_y_tamano() {
        QFETCH(QString, archivo);
        QFETCH(QByteArray, formato);
        QFETCH(QSize, tamano);
        // Told nothing, the reader finds the format from the content.
        QImageReader lector(archivo);
        QCOMPARE(lector.format(), formato);
        const QImage imagen = lector.read();
        QVERIFY2(!imagen.isNull(), qPrintable(lector.errorString()));
        QCOMPARE(imagen.size(), tamano);
    }

    void el_logo_tiene_8_bits_por_canal() {
        const QByteArray png = leer(ruta("zavirez.png"));
        QVERIFY(png.size() > 33);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(std::uint8_t(png[24])), 8); // bit depth
        const int color = std::uint8_t(png[25]);
        QVERIFY2(color == 6 || color == 3, qPrintable(QString::number(color))); // RGBA or palette
        QImage imagen(ruta("zavirez.png"));
        QVERIFY(imagen.hasAlphaChannel());
        QCOMPARE(imagen.depth(), color == 6 ? 32 : 8);
    }

    void el_icono_trae_siete_tamanos_en_mapas_de_bits() {
        const QByteArray ico = leer(ruta("rozedurar.ico"));
        QVERIFY(ico.size() >= 6);
        QCOMPARE(le16(ico, 0), std::uint16_t(0));
        QCOMPARE(le16(ico, 2), std::uint16_t(1)); // icon, not cursor
        const int entradas = le16(ico, 4);
        QCOMPARE(entradas, 7);
        QVERIFY(ico.size() >= 6 + 16 * entradas);
        QList<int> del_directorio;
        for (int i = 0; i < entradas; ++i) {
            const int e = 6 + 16 * i;
            const int ancho = std::uint8_t(ico[e]) ? std::uint8_t(ico[e]) : 256;
            const int alto = std::uint8_t(ico[e + 1]) ? std::uint8_t(ico[e + 1]) : 256;
            QCOMPARE(alto, ancho);
            del_directorio << ancho;
            const std::uint32_t largo = le32(ico, e + 8), desde = le32(ico, e + 12);
            QVERIFY(desde + largo <= std::uint32_t(ico.size()));
            const QByteArray datos = ico.mid(int(desde), int(largo));
            QVERIFY2(!datos.startsWith("\x89PNG"),
                     qPrintable(QString("%1 px is PNG-coded").arg(ancho)));
            QCOMPARE(le32(datos, 0), std::uint32_t(40));  // BITMAPINFOHEADER
            QCOMPARE(le16(datos, 14), std::uint16_t(32)); // with an alpha channel
        }
        // Up to 64 at scale 1; 96 and 128 for screens scaled by 2 and 3.
        QCOMPARE(del_directorio, (QList<int>{128, 96, 64, 48, 32, 24, 16}));

        // And the ICO plug-in reads the same seven images.
        QImageReader lector(ruta("rozedurar.ico"));
        QCOMPARE(lector.format(), QByteArray("ico"));
        QCOMPARE(lector.imageCount(), entradas);
        QList<int> leidos;
        for (int i = 0; i < entradas; ++i) {
            QVERIFY(lector.jumpToImage(i));
            const QImage imagen = lector.read();
            QVERIFY2(!imagen.isNull(), qPrintable(lector.errorString()));
            QCOMPARE(imagen.width(), imagen.height());
            QVERIFY(imagen.hasAlphaChannel());
            leidos << imagen.width();
        }
        QCOMPARE(leidos, del_directorio);
    }
};

QTEST_GUILESS_MAIN(TestFormatoImagenes)
#include "test_formato_imagenes.moc"
