#include "ventana1.h"

#include "destruida_desde_fuera.h"
#include "prueba1.h"
#include "tamano_fijo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

// Closing the window through its frame must not leave the main window
// locked, so a close counts as "Aceptar".
class AlCerrar : public QObject {
public:
    AlCerrar(QObject *ventana, std::function<void()> reaccion)
        : QObject(ventana), reaccion(std::move(reaccion)) {}

    bool eventFilter(QObject *, QEvent *evento) override {
        if (evento->type() == QEvent::Close) reaccion();
        return false;
    }

private:
    std::function<void()> reaccion;
};

} // namespace

Ui_Error::Ui_Error(QWidget *ventana_actual) : ventana_actual(ventana_actual) {}

void Ui_Error::setupUi(QWidget *Error) {
    Error->setObjectName(QStringLiteral("Error"));
    // Grown with the font DPI as the main window is.
    const EscalaDelDiseno escala(Error);
    Error->setFixedSize(escala(QSize(317, 112)));
    kovlix::mantener_tamano_fijo(Error);
    // The main window alone decides when the program ends.
    Error->setAttribute(Qt::WA_QuitOnClose, false);
    // Its family stays the layout's under a desktop theme's font, as in the
    // main window.
    Error->setFont(familia_del_diseno());

    QFont fuente;
    fuente.setPointSize(11);
    txt_1 = new QLabel(Error);
    txt_1->setObjectName(QStringLiteral("txt_1"));
    txt_1->setGeometry(escala(QRect(20, 20, 281, 41)));
    txt_1->setFont(fuente);

    Boton_1 = new QPushButton(Error);
    Boton_1->setObjectName(QStringLiteral("Boton_1"));
    Boton_1->setGeometry(escala(QRect(100, 70, 113, 32)));
    // Return and Enter press the focused "Aceptar" as the space bar does (a
    // plain window has no default button to hand them to).
    Boton_1->setAutoDefault(true);

    retranslateUi(Error);

    QObject::connect(Boton_1, &QPushButton::clicked, Error, [this] { accion2(); });
    Error->installEventFilter(new AlCerrar(Error, [this] {
        if (clase_error) clase_error->accion();
    }));
    // Nor must another X client that destroys the window: it goes as if
    // acknowledged.
    kovlix::al_destruirla_desde_fuera(Error, [this] { accion2(); });
}

void Ui_Error::retranslateUi(QWidget *Error) {
    Error->setWindowTitle(QCoreApplication::translate("Error", "Error"));
    txt_1->setText(QCoreApplication::translate("Error", "Los datos ingresados no son validos"));
    Boton_1->setText(QCoreApplication::translate("Error", "Aceptar"));
    // "Aceptar" takes the focus when the window opens; a screen reader reads
    // the message with it.
    Boton_1->setAccessibleDescription(txt_1->text());
}

void Ui_Error::guardar_clase(Ui_trust *una_clase) { clase_error = una_clase; }

void Ui_Error::accion2() {
    ventana_actual->hide();
    if (clase_error) clase_error->accion();
}
