// Baseline for the whole-program figures: an empty fixed-size dialog with
// the calculator's title and the same 1 ms timer rewriting two labels with
// unchanged text.
// Built with KOVLIX_BASE_LIGERA it is the lean baseline: the same dialog
// drawn with the raster engine alone and with its font set up before it is
// shown, as in any window with a text field.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#ifdef KOVLIX_BASE_LIGERA
#include <QFontMetrics>
#endif

int main(int argc, char **argv) {
#if QT_VERSION_MAJOR < 6
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
#ifdef KOVLIX_BASE_LIGERA
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
#endif
    QApplication aplicacion(argc, argv);
    QDialog ventana;
    ventana.setFixedSize(795, 407);
    ventana.setWindowTitle(QStringLiteral("KOVLIX Calculadora"));
    QLabel costo(&ventana), precio(&ventana);
    costo.setGeometry(540, 250, 231, 21);
    precio.setGeometry(540, 280, 231, 21);
    const QString cero = QStringLiteral("0");
    QTimer reloj;
    QObject::connect(&reloj, &QTimer::timeout, [&] {
        costo.setText(cero);
        precio.setText(cero);
    });
    reloj.start(1);
#ifdef KOVLIX_BASE_LIGERA
    // What a text field's constructor does first: the font database and the
    // engine of the default font.
    (void)QFontMetrics(ventana.font()).height();
#endif
    ventana.show();
    return aplicacion.exec();
}
