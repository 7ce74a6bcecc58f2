// The error window: tells the user that the inputs could not be used and,
// once acknowledged, hands the main window its controls back.
#pragma once

class QLabel;
class QPushButton;
class QWidget;
class Ui_trust;

class Ui_Error {
public:
    QWidget *ventana_actual;
    Ui_trust *clase_error = nullptr;
    QLabel *txt_1 = nullptr;
    QPushButton *Boton_1 = nullptr;

    explicit Ui_Error(QWidget *ventana_actual);

    void setupUi(QWidget *Error);
    void retranslateUi(QWidget *Error);
    void guardar_clase(Ui_trust *una_clase);
    // "Aceptar": hides the window and unlocks the main window.
    void accion2();
};
