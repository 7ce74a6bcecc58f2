// The factor a screen is drawn at from the dots per inch the toolkit takes
// for it: a whole factor where only the X server's whole millimetres make
// it fractional, and any other factor as it is.
#include "escala_de_pantalla.h"

#include <QtTest>

#include <cmath>

class TestEscalaDePantalla : public QObject {
    Q_OBJECT

private slots:
    void factor_data() {
        QTest::addColumn<double>("ppp");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<double>("esperado");
        // Without Xft.dpi the dots per inch are the width over its whole
        // millimetres, which a server at 96 (or 192) dpi rounds.
        auto del_servidor = [](int pixeles, int milimetros) { return 25.4 * pixeles / milimetros; };
        QTest::newRow("1920 px in 508 mm, exactly 96 dpi")
            << del_servidor(1920, 508) << 1920 << 1.0;
        QTest::newRow("1366 px in 361 mm, 96.11 dpi") << del_servidor(1366, 361) << 1366 << 1.0;
        QTest::newRow("1280 px in 339 mm, 95.91 dpi") << del_servidor(1280, 339) << 1280 << 1.0;
        QTest::newRow("1600 px in 423 mm") << del_servidor(1600, 423) << 1600 << 1.0;
        QTest::newRow("1024 px in 271 mm") << del_servidor(1024, 271) << 1024 << 1.0;
        QTest::newRow("two outputs, 3286 px in 869 mm") << del_servidor(3286, 869) << 3286 << 1.0;
        QTest::newRow("192 dpi, 2732 px in 361 mm") << del_servidor(2732, 361) << 2732 << 2.0;
        QTest::newRow("288 dpi, 4098 px in 361 mm") << del_servidor(4098, 361) << 4098 << 3.0;
        // A millimetre more than the rounding gives is a screen of its own.
        QTest::newRow("1366 px in 360 mm, 96.38 dpi")
            << del_servidor(1366, 360) << 1366 << del_servidor(1366, 360) / 96;
        QTest::newRow("1366 px in 344 mm, a real laptop panel")
            << del_servidor(1366, 344) << 1366 << del_servidor(1366, 344) / 96;
        // Xft.dpi is what the desktop asks for, a real factor.
        QTest::newRow("Xft.dpi 120 on 1366 px") << 120.0 << 1366 << 1.25;
        QTest::newRow("Xft.dpi 144 on 1366 px") << 144.0 << 1366 << 1.5;
        QTest::newRow("Xft.dpi 97 on 1366 px") << 97.0 << 1366 << 97.0 / 96;
        QTest::newRow("Xft.dpi 96 on 1366 px") << 96.0 << 1366 << 1.0;
        // Below 1 there is no whole factor to take.
        QTest::newRow("Xft.dpi 72") << 72.0 << 1366 << 0.75;
        QTest::newRow("no width") << del_servidor(1366, 361) << 0 << del_servidor(1366, 361) / 96;
        // A screen of a few millimetres is no measure: its factor is not
        // rounded into a whole one the program would hand the toolkit.
        QTest::newRow("1366 px in 1 mm")
            << del_servidor(1366, 1) << 1366 << del_servidor(1366, 1) / 96;
        QTest::newRow("1366 px in 2 mm")
            << del_servidor(1366, 2) << 1366 << del_servidor(1366, 2) / 96;
        QTest::newRow("5 times 96 dpi, 6830 px in 361 mm")
            << del_servidor(6830, 361) << 6830 << del_servidor(6830, 361) / 96;
        QTest::newRow("4 times 96 dpi, 5464 px in 361 mm")
            << del_servidor(5464, 361) << 5464 << 4.0;
    }
    void factor() {
        QFETCH(double, ppp);
        QFETCH(int, ancho);
        QFETCH(double, esperado);
        const double factor = kovlix::factor_de_pantalla(ppp, 96, ancho);
        QVERIFY2(std::abs(factor - esperado) < 1e-12, qPrintable(QStringLiteral("%1 instead of %2")
                                                                     .arg(factor, 0, 'g', 17)
                                                                     .arg(esperado, 0, 'g', 17)));
        // A whole factor is exactly that number, not one a rounding away.
        if (esperado == std::round(esperado)) QCOMPARE(factor, esperado);
    }

    // The X resources' Xft.dpi as the toolkit takes it (QByteArray's own
    // reading, the last line that reads), and where the program cannot tell.
    void xft_dpi_data() {
        QTest::addColumn<QByteArray>("recursos");
        QTest::addColumn<bool>("enteros");
        QTest::addColumn<int>("esperado");
        const int ninguno = int(kovlix::XftDpi::ninguno), fijado = int(kovlix::XftDpi::fijado),
                  dudoso = int(kovlix::XftDpi::dudoso);
        QTest::newRow("none") << QByteArray("Xft.antialias:\t1\n") << true << ninguno;
        QTest::newRow("empty") << QByteArray() << true << ninguno;
        QTest::newRow("144") << QByteArray("Xft.dpi:\t144\n") << true << fijado;
        QTest::newRow("+144") << QByteArray("Xft.dpi:\t+144\n") << true << fijado;
        QTest::newRow("144.0") << QByteArray("Xft.dpi:\t144.0\n") << true << fijado;
        QTest::newRow("blanks around 144") << QByteArray("Xft.dpi:\t 144 \n") << true << fijado;
        QTest::newRow("1e9") << QByteArray("Xft.dpi:\t1e9\n") << true << fijado;
        QTest::newRow("5000") << QByteArray("Xft.dpi:\t5000\n") << true << fijado;
        QTest::newRow("among others")
            << QByteArray("Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n") << true << fijado;
        QTest::newRow("without a final newline") << QByteArray("Xft.dpi:\t96") << true << fijado;
        // The toolkit takes these as no setting at all.
        QTest::newRow("0") << QByteArray("Xft.dpi:\t0\n") << true << ninguno;
        QTest::newRow("-96") << QByteArray("Xft.dpi:\t-96\n") << true << ninguno;
        QTest::newRow("abc") << QByteArray("Xft.dpi:\tabc\n") << true << ninguno;
        QTest::newRow("144 and a later 0")
            << QByteArray("Xft.dpi:\t144\nXft.dpi:\t0\n") << true << ninguno;
        QTest::newRow("0 and a later 144")
            << QByteArray("Xft.dpi:\t0\nXft.dpi:\t144\n") << true << fijado;
        QTest::newRow("abc after 144")
            << QByteArray("Xft.dpi:\t144\nXft.dpi:\tabc\n") << true << fijado;
        QTest::newRow("100,000 digits, past any number")
            << QByteArray("Xft.dpi:\t") + QByteArray(100000, '9') + '\n'
            << true << ninguno;
        QTest::newRow("another resource's name")
            << QByteArray("Xft.dpiscale:\t2\n") << true << ninguno;
        // What the program cannot be sure of.
        QTest::newRow("past any int") << QByteArray("Xft.dpi:\t1e300\n") << true << dudoso;
        QTest::newRow("infinite") << QByteArray("Xft.dpi:\tinf\n") << true << dudoso;
        QTest::newRow("a space instead of the tab")
            << QByteArray("Xft.dpi: 144\n") << true << dudoso;
        QTest::newRow("a blank before the colon")
            << QByteArray("Xft.dpi :\t144\n") << true << dudoso;
        QTest::newRow("not read whole") << QByteArray("Xft.antialias:\t1\n") << false << dudoso;
    }
    void xft_dpi() {
        QFETCH(QByteArray, recursos);
        QFETCH(bool, enteros);
        QFETCH(int, esperado);
        QCOMPARE(
            int(kovlix::leer_xft_dpi(
                std::string_view(recursos.constData(), std::size_t(recursos.size())), enteros)),
            esperado);
    }
};

QTEST_APPLESS_MAIN(TestEscalaDePantalla)
#include "test_escala_de_pantalla.moc"
