// Baseline for the whole-program figures: an empty fixed-size dialog with
// the calculator's title and the same 1 ms timer rewriting two labels with
// unchanged text.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

int main(int argc, char **argv) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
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
    ventana.show();
    return aplicacion.exec();
}
