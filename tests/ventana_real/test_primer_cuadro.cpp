// The window's first frame is the same whether its widgets are drawn through
// an OpenGL-capable surface or with the raster engine alone: the main window
// is built both ways, each in a process of its own (the choice is made before
// the application object exists), shown in the same X server, read back from
// the server with grabWindow and compared pixel by pixel.
// Run inside con_xvfb.sh, with the picture folder as KOVLIX_IMAGENES.
#include "ventana_de_prueba.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Whether OpenGL was set up in this process: the toolkit's GLX or EGL
// plug-in, or Mesa's GLX or EGL vendor library, is mapped (libGL itself is
// always linked).
bool con_opengl() {
    QFile mapas(QStringLiteral("/proc/self/maps"));
    if (!mapas.open(QIODevice::ReadOnly)) return false;
    const QByteArray todo = mapas.readAll();
    for (const char *senal : {"glx-integration", "egl-integration", "libGLX_mesa", "libEGL_mesa"})
        if (todo.contains(senal)) return true;
    return false;
}

// Child: builds and shows the window, waits until it is drawn, writes what
// the X server shows of it to ARCHIVO and "opengl=0|1" to standard output.
int capturar(int argc, char **argv, bool raster, const char *archivo) {
#if QT_VERSION_MAJOR < 6
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    if (raster) QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication aplicacion(argc, argv);
    VentanaDePrueba v;
    v.trust.move(0, 0);
    v.trust.show();
    if (!QTest::qWaitForWindowExposed(&v.trust, 10000)) return 2;
    // The frame once the window is done drawing: two reads in a row from
    // the server agree.
    QImage cuadro, anterior;
    auto quieto = [&] {
        anterior = cuadro;
        cuadro = v.trust.screen()->grabWindow(v.trust.winId()).toImage();
        return !cuadro.isNull() && cuadro == anterior;
    };
    if (!QTest::qWaitFor(quieto, 10000)) return 4;
    if (!cuadro.save(QString::fromLocal8Bit(archivo), "PNG")) return 3;
    std::printf("opengl=%d\n", con_opengl() ? 1 : 0);
    return 0;
}

} // namespace

class TestPrimerCuadro : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta;

    // Runs this program as a child that shows the window one way.
    QByteArray cuadro(const QString &modo, const QString &archivo) {
        QProcess hijo;
        hijo.setWorkingDirectory(carpeta.path());
        hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        hijo.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--captura"), modo, carpeta.filePath(archivo)});
        if (!hijo.waitForFinished(30000)) {
            hijo.kill();
            hijo.waitForFinished(5000);
            return "timeout";
        }
        if (hijo.exitStatus() != QProcess::NormalExit || hijo.exitCode() != 0)
            return "exit " + QByteArray::number(hijo.exitCode());
        return hijo.readAllStandardOutput().trimmed();
    }

private slots:
    void initTestCase() {
        QVERIFY(carpeta.isValid());
        for (const char *nombre :
             {"zavirez.png", "banner1resize.gif", "banner2resize.gif", "rozedurar.ico"})
            QVERIFY(QFile::copy(QStringLiteral(KOVLIX_IMAGENES "/") + nombre,
                                carpeta.filePath(nombre)));
    }

    void el_primer_cuadro_no_cambia_sin_opengl() {
        // Without the attribute the widgets' surface may bring in the OpenGL
        // client libraries, where the machine has them; with it, which is
        // the program's choice, none is loaded.
        const QByteArray con_gl = cuadro(QStringLiteral("opengl"), QStringLiteral("opengl.png"));
        QVERIFY2(con_gl == "opengl=0" || con_gl == "opengl=1", con_gl.constData());
        QCOMPARE(cuadro(QStringLiteral("raster"), QStringLiteral("raster.png")),
                 QByteArray("opengl=0"));
        const QImage con =
            QImage(carpeta.filePath("opengl.png")).convertToFormat(QImage::Format_RGB32);
        const QImage sin =
            QImage(carpeta.filePath("raster.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(con.size(), QSize(795, 407));
        QCOMPARE(sin.size(), con.size());
        // The frame shows the window, not an empty surface: the logo's
        // orange, the banner's blue and the labels' dark text are there.
        QSet<QRgb> colores;
        for (int y = 0; y < sin.height(); y += 3)
            for (int x = 0; x < sin.width(); x += 3) colores.insert(sin.pixel(x, y));
        QVERIFY2(colores.size() > 50, qPrintable(QString::number(colores.size())));
        int distintos = 0;
        QPoint primero;
        for (int y = 0; y < sin.height(); ++y)
            for (int x = 0; x < sin.width(); ++x)
                if (sin.pixel(x, y) != con.pixel(x, y) && distintos++ == 0) primero = {x, y};
        QVERIFY2(distintos == 0, qPrintable(QStringLiteral("%1 pixels differ, the first at %2,%3")
                                                .arg(distintos)
                                                .arg(primero.x())
                                                .arg(primero.y())));
    }
};

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--captura") == 0)
        return capturar(argc, argv, std::strcmp(argv[2], "raster") == 0, argv[3]);
    QCoreApplication aplicacion(argc, argv);
    TestPrimerCuadro prueba;
    return QTest::qExec(&prueba, argc, argv);
}
#include "test_primer_cuadro.moc"
