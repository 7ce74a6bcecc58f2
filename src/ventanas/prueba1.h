// The main window of the calculator and the program's start-up.
#pragma once

#include "imagenes.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string_view>

class QDialog;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class Ui_Error;

class Ui_trust {
public:
    // Widgets, in the order they are created (which is also the focus order).
    QLabel *label_0 = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_7 = nullptr;
    QPushButton *boton_con_link = nullptr;
    QPushButton *boton_con_link_2 = nullptr;
    QLabel *label_9 = nullptr;
    QLabel *label_10 = nullptr;
    QLabel *label_11 = nullptr;
    QPushButton *btn_calcular = nullptr;
    QLabel *lb_costo_total = nullptr;
    QLabel *lb_precio_sugerido = nullptr;
    QLabel *label_14 = nullptr;
    QLabel *label_15 = nullptr;
    QLineEdit *txtbox_costokw = nullptr;
    QLineEdit *txtbox_costo_insumo = nullptr;
    QLineEdit *txtbox_horas = nullptr;
    QLineEdit *txtbox_minutos = nullptr;
    QLineEdit *txtbox_peso = nullptr;
    QLineEdit *txtbox_cantidad_piezas = nullptr;

    // The logo's and the banner's pictures, read by bare name each time they
    // are set.
    kovlix::ImagenDeArchivo imagen_logo{QStringLiteral("zavirez.png")};
    kovlix::ImagenDeArchivo imagen_banner_1{QStringLiteral("banner1resize.gif")};
    kovlix::ImagenDeArchivo imagen_banner_2{QStringLiteral("banner2resize.gif")};

    // Banner rotation, every 5 s; `a` is true while the first picture shows.
    QTimer clock;
    bool a = true;
    // Display refresh: copies the result texts into their labels.
    QTimer clock2;

    QString costo_pieza = QStringLiteral("0");
    QString costo_sugerido = QStringLiteral("0");
    bool temporal1 = false; // the current run failed
    Ui_trust *clase_actual = nullptr;

    // The current error window and its holder; each invalid run replaces both.
    std::unique_ptr<QWidget> Error;
    std::unique_ptr<Ui_Error> clase_error;

    // Sets the window's icon once its first frame is drawn (setupUi).
    std::unique_ptr<QObject> icono_tras_el_primer_cuadro;

    // Where trace lines go; standard output, a line at a time, by default.
    using Traza = std::function<void(std::string_view)>;
    Traza traza;

    Ui_trust();
    ~Ui_trust();
    Ui_trust(const Ui_trust &) = delete;
    Ui_trust &operator=(const Ui_trust &) = delete;

    void setupUi(QDialog *trust);
    void retranslateUi(QDialog *trust);
    void guardar_clase(Ui_trust *una_clase);
    void actualizar_valor();
    void calcular();
    // Writes the line "no hago nada" to the trace: a run whose results were
    // both computed.
    void funcion_inutil();
    void mostrar_error();
    // Lifts the input lock.
    void accion();
    void cambio_banner();
    void link_logo();
    void link_banner();

    // The controls that an invalid run disables, in the order they are handled.
    std::array<QWidget *, 7> bloqueo_de_entrada() const;

    // The six input fields in tab order (the order of the calculation's
    // inputs), and which of them the last invalid run marked wrong. A mark
    // goes when its field's text changes or at the next valid run.
    std::array<QLineEdit *, 6> campos() const;
    std::array<bool, 6> marcas{};
};

// The maker's web page, opened by the logo and the banner.
extern const char *const direccion_web;

// Writes one trace line to standard output without waiting for its reader
// (see traza.h).
void escribir_traza(std::string_view linea);

// The main window's wiring at start-up: builds the widgets of `trust` into
// `ui` and makes `ui` the holder the error window calls back. The program
// and the window tests build their main window through it.
void montar_ventana_principal(QDialog &trust, Ui_trust &ui);

// The layout's pixels are those of a 96 dpi screen. Where the desktop sets
// a larger font DPI and the toolkit does not scale the window for it
// (Plasma's "Force font DPI" runs Qt 5 with QT_AUTO_SCREEN_SCALE_FACTOR=0;
// QT_ENABLE_HIGHDPI_SCALING=0 does the same to Qt 6), the point sizes grow
// with the DPI while the pixels do not, and the texts would be cut. So the
// geometry grows as the fonts do, by the window's logical DPI over 96, and
// never shrinks. Where the toolkit scales, its logical DPI is 96 and the
// factor 1. Up to 100 dpi the layout stays as it is. It grows at most
// factor_maximo times (768 dpi): the window is then 6360 x 3256 pixels,
// larger than a screen, and whatever font DPI a setting gives, no window
// or picture grows further (only the toolkit's fonts do).
class EscalaDelDiseno {
public:
    static constexpr qreal factor_maximo = 8;
    explicit EscalaDelDiseno(const QWidget *ventana);
    qreal factor() const { return factor_; }
    // Each edge scaled and rounded, so that edges shared at 96 dpi stay shared.
    QRect operator()(const QRect &rectangulo) const;
    QSize operator()(const QSize &tamano) const;

private:
    qreal factor_;
};

// A font that sets only the family the fixed layout was drawn for
// (Liberation Sans, or a metric-compatible fallback): set on a window, its
// widgets keep that family whatever font the desktop later gives the
// application, and their point sizes as they are.
QFont familia_del_diseno();

// Makes the application's default font one whose metrics the fixed layout
// was drawn for (Liberation Sans, or a metric-compatible fallback). Needs the
// application object; call it before any window is built.
void elegir_fuente();

// Creates the application and the main window and runs the event loop.
int iniciar(int &argc, char **argv);
