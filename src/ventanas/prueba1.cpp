#include "prueba1.h"

#include "archivo_de_escritorio.h"
#include "calculo.h"
#include "campo_accesible.h"
#include "carpeta_de_imagenes.h"
#include "delante.h"
#include "descriptores.h"
#include "escala_de_pantalla.h"
#include "imagenes.h"
#include "marcas.h"
#include "marco_de_foco.h"
#include "mensajes_qt.h"
#include "pegado_acotado.h"
#include "senales_de_cierre.h"
#if QT_VERSION_MAJOR >= 6
#include "menu_de_copia.h"
#endif
#include "tamano_fijo.h"
#include "traduccion_qt.h"
#include "traza.h"
#include "ventana1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

const char *const direccion_web = "https://kovlix.example/";

namespace {

kovlix::Texto a_texto(const QString &texto) {
    kovlix::Texto resultado;
    resultado.reserve(static_cast<std::size_t>(texto.size()));
    const QChar *p = texto.constData();
    const QChar *fin = p + texto.size();
    for (; p != fin; ++p) {
        if (p->isHighSurrogate() && p + 1 != fin && p[1].isLowSurrogate()) {
            resultado.push_back(QChar::surrogateToUcs4(p[0], p[1]));
            ++p;
        } else {
            // A lone surrogate is one character of its own.
            resultado.push_back(p->unicode());
        }
    }
    return resultado;
}

QFont fuente_11() {
    QFont fuente;
    fuente.setPointSize(11);
    return fuente;
}

// A widget at its place of the 96 dpi layout, scaled as the window's fonts.
template <typename Widget>
Widget *crear(QWidget *padre, const char *nombre, int x, int y, int ancho, int alto) {
    auto *widget = new Widget(padre);
    widget->setObjectName(QLatin1String(nombre));
    widget->setGeometry(EscalaDelDiseno(padre)(QRect(x, y, ancho, alto)));
    return widget;
}

QLabel *etiqueta(QWidget *padre, const char *nombre, int x, int y, int ancho, int alto) {
    auto *label = crear<QLabel>(padre, nombre, x, y, ancho, alto);
    label->setFont(fuente_11());
    return label;
}

QPushButton *boton_de_imagen(QWidget *padre, const char *nombre, QRect geometria,
                             kovlix::ImagenDeArchivo &imagen, QSize tamano) {
    auto *boton = crear<QPushButton>(padre, nombre, geometria.x(), geometria.y(), geometria.width(),
                                     geometria.height());
    boton->setStyleSheet(QStringLiteral("background: rgb(255, 255, 255, 0);"));
    // The toolkit does not take that colour (it has no alpha in rgb()), and
    // the style would draw a white bevelled panel; a flat button draws
    // neither frame nor background, with or without its picture.
    boton->setFlat(true);
    // Without a bevel, nothing would show the keyboard focus.
    kovlix::poner_marco_de_foco(boton);
    boton->setText(QString());
    boton->setIcon(imagen.leer());
    boton->setIconSize(EscalaDelDiseno(padre)(tamano));
    return boton;
}

// Sets the window's icon, "rozedurar.ico", once its first frame is drawn
// and the event loop has nothing left to do: the frame does not show the
// icon, and reading its seven sizes and handing them to the window system
// would only make it later. On X11 and Wayland alike the window gets it
// then, as a window manager takes an icon set at any time.
class IconoTrasElPrimerCuadro : public QObject {
public:
    explicit IconoTrasElPrimerCuadro(QWidget *ventana) : ventana_(ventana) {
        ventana->installEventFilter(this);
    }
    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (objeto == ventana_ && evento->type() == QEvent::Paint) {
            ventana_->removeEventFilter(this);
            conexion_ = connect(QAbstractEventDispatcher::instance(),
                                &QAbstractEventDispatcher::aboutToBlock, this, [this] { poner(); });
        }
        return false;
    }

private:
    void poner() {
        disconnect(conexion_);
        if (ventana_)
            ventana_->setWindowIcon(
                kovlix::leer_icono(kovlix::ruta_de_imagen(QStringLiteral("rozedurar.ico"))));
    }

    QPointer<QWidget> ventana_;
    QMetaObject::Connection conexion_;
};

// What each field expects, in the order of Ui_trust::campos().
std::array<QString, 6> motivos(bool tiempo_total) {
    auto tr = [](const char *texto) { return QCoreApplication::translate("trust", texto); };
    QString tiempo =
        tr("Horas y minutos juntos deben dar un tiempo distinto de cero y no demasiado grande");
    return {tr("Se espera un número, por ejemplo 0,15"),
            tr("Se espera un número, por ejemplo 1800"),
            tiempo_total ? tiempo : tr("Se espera un número entero de horas, por ejemplo 2"),
            tiempo_total ? tiempo : tr("Se espera un número entero de minutos, por ejemplo 30"),
            tr("Se espera un número de gramos, por ejemplo 42"),
            tr("Se espera un número entero de piezas, 1 o más")};
}

} // namespace

void escribir_traza(std::string_view linea) { kovlix::traza_del_programa().escribir(linea); }

Ui_trust::Ui_trust() : traza(escribir_traza) {
    QObject::connect(&clock, &QTimer::timeout, [this] { cambio_banner(); });
    // Every 5 s, not the coarse timer's 5 s give or take a twentieth.
    clock.setTimerType(Qt::PreciseTimer);
    clock.start(5000);
    QObject::connect(&clock2, &QTimer::timeout, [this] { actualizar_valor(); });
    clock2.start(1);
}

Ui_trust::~Ui_trust() = default;

void Ui_trust::setupUi(QDialog *trust) {
    icono_tras_el_primer_cuadro = std::make_unique<IconoTrasElPrimerCuadro>(trust);
    trust->setObjectName(QStringLiteral("trust"));
    trust->setModal(false);
    const EscalaDelDiseno escala(trust);
    trust->setFixedSize(escala(QSize(795, 407)));
    kovlix::mantener_tamano_fijo(trust);
    // The pictures grow with the layout, the banner's second one too, which
    // shows only from the first rotation step.
    for (kovlix::ImagenDeArchivo *imagen : {&imagen_logo, &imagen_banner_1, &imagen_banner_2})
        imagen->ampliar(escala.factor());
    // A desktop theme may set the application's font once the window is up;
    // the window keeps the family its layout was drawn for.
    trust->setFont(familia_del_diseno());
    // Nothing in the window has context help: no "?" on its frame.
    trust->setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    label_0 = etiqueta(trust, "label_0", 230, 30, 251, 21);
    label_2 = etiqueta(trust, "label_2", 230, 60, 261, 21);
    label_3 = etiqueta(trust, "label_3", 230, 110, 301, 21);
    label_4 = etiqueta(trust, "label_4", 230, 140, 301, 21);
    label_5 = etiqueta(trust, "label_5", 230, 170, 291, 21);
    label_6 = etiqueta(trust, "label_6", 320, 250, 161, 21);
    label_7 = etiqueta(trust, "label_7", 330, 280, 151, 21);
    boton_con_link =
        boton_de_imagen(trust, "boton_con_link", {20, 30, 191, 221}, imagen_logo, {250, 250});
    boton_con_link_2 =
        boton_de_imagen(trust, "boton_con_link_2", {-2, 340, 800, 70}, imagen_banner_1, {817, 150});
    label_9 = etiqueta(trust, "label_9", 560, 90, 51, 21);
    label_10 = etiqueta(trust, "label_10", 690, 90, 61, 21);
    label_11 = etiqueta(trust, "label_11", 650, 110, 16, 21);
    btn_calcular = crear<QPushButton>(trust, "btn_calcular", 530, 200, 251, 32);
    lb_costo_total = etiqueta(trust, "lb_costo_total", 540, 250, 231, 21);
    lb_precio_sugerido = etiqueta(trust, "lb_precio_sugerido", 540, 280, 231, 21);
    label_14 = etiqueta(trust, "label_14", 530, 280, 16, 21);
    label_15 = etiqueta(trust, "label_15", 530, 250, 16, 21);
    txtbox_costokw = crear<QLineEdit>(trust, "txtbox_costokw", 540, 30, 231, 21);
    txtbox_costo_insumo = crear<QLineEdit>(trust, "txtbox_costo_insumo", 540, 60, 231, 21);
    txtbox_horas = crear<QLineEdit>(trust, "txtbox_horas", 540, 110, 101, 21);
    txtbox_minutos = crear<QLineEdit>(trust, "txtbox_minutos", 670, 110, 101, 21);
    txtbox_peso = crear<QLineEdit>(trust, "txtbox_peso", 540, 140, 231, 21);
    txtbox_cantidad_piezas = crear<QLineEdit>(trust, "txtbox_cantidad_piezas", 540, 170, 231, 21);

    // Return in a field calculates. Return on a focused button presses that
    // button: a focused auto-default button is the dialog's default until the
    // focus leaves it, and then "Calcular" is again.
    btn_calcular->setDefault(true);
    boton_con_link->setAutoDefault(true);
    boton_con_link_2->setAutoDefault(true);
    // The results can be selected with the mouse and copied, with Ctrl+C or
    // through their context menu; click focus keeps them out of the tab order.
    lb_costo_total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lb_precio_sugerido->setTextInteractionFlags(Qt::TextSelectableByMouse);
#if QT_VERSION_MAJOR >= 6
    kovlix::dar_menu_de_copia(lb_costo_total);
    kovlix::dar_menu_de_copia(lb_precio_sugerido);
#endif
    // The "$" signs lie over the first pixels of the results; a drag that
    // starts there selects the result.
    label_14->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_15->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A dialog with a default button would open with the focus on it; the
    // focus starts on the first widget of the tab order instead.
    boton_con_link->setFocus();

    retranslateUi(trust);

    QObject::connect(btn_calcular, &QPushButton::clicked, trust, [this] { calcular(); });
    QObject::connect(boton_con_link, &QPushButton::clicked, trust, [this] { link_logo(); });
    QObject::connect(boton_con_link_2, &QPushButton::clicked, trust, [this] { link_banner(); });
    for (std::size_t i = 0; i < marcas.size(); ++i) {
        QLineEdit *campo = campos()[i];
        // A paste too long for the field costs only what the field keeps.
        kovlix::acotar_pegados(campo);
        kovlix::anunciar_foco_antes(campo);
        QObject::connect(campo, &QLineEdit::textChanged, trust, [this, i, campo] {
            if (!marcas[i]) return;
            marcas[i] = false;
            kovlix::desmarcar(campo);
        });
    }
}

void Ui_trust::retranslateUi(QDialog *trust) {
    trust->setWindowTitle(QCoreApplication::translate("trust", "KOVLIX Calculadora"));
    label_0->setText(QCoreApplication::translate("trust", "Ingrese el costo energético en Kw/h"));
    label_2->setText(QCoreApplication::translate("trust", "Ingrese el costo del insumo por Kg"));
    label_3->setText(
        QCoreApplication::translate("trust", "Ingrese la cantidad de tiempo de impresión"));
    label_4->setText(
        QCoreApplication::translate("trust", "Ingrese el peso final de la pieza en gramos"));
    label_5->setText(
        QCoreApplication::translate("trust", "Ingrese la cantidad de piezas producidas"));
    label_6->setText(QCoreApplication::translate("trust", "Costo total de la pieza:"));
    label_7->setText(QCoreApplication::translate("trust", "Precio final sugerido:"));
    label_9->setText(QCoreApplication::translate("trust", "Horas"));
    label_10->setText(QCoreApplication::translate("trust", "Minutos"));
    label_11->setText(QCoreApplication::translate("trust", ":"));
    btn_calcular->setText(QCoreApplication::translate("trust", "Calcular"));
    lb_costo_total->setText(QCoreApplication::translate("trust", "0"));
    lb_precio_sugerido->setText(QCoreApplication::translate("trust", "0"));
    label_14->setText(QCoreApplication::translate("trust", "$"));
    label_15->setText(QCoreApplication::translate("trust", "$"));

    // The pictures say nothing to a screen reader; their names say what a
    // click does.
    boton_con_link->setAccessibleName(
        QCoreApplication::translate("trust", "Abrir la página de KOVLIX"));
    boton_con_link_2->setAccessibleName(
        QCoreApplication::translate("trust", "Anuncio de KOVLIX: abrir la página de KOVLIX"));
    const QString en_el_navegador =
        QCoreApplication::translate("trust", "Se abre en el navegador web");
    boton_con_link->setAccessibleDescription(en_el_navegador);
    boton_con_link_2->setAccessibleDescription(en_el_navegador);

    // A screen reader names each field by its prompt.
    txtbox_costokw->setAccessibleName(label_0->text());
    txtbox_costo_insumo->setAccessibleName(label_2->text());
    txtbox_horas->setAccessibleName(label_3->text() + QStringLiteral(" (") + label_9->text() + ')');
    txtbox_minutos->setAccessibleName(label_3->text() + QStringLiteral(" (") + label_10->text() +
                                      ')');
    txtbox_peso->setAccessibleName(label_4->text());
    txtbox_cantidad_piezas->setAccessibleName(label_5->text());
}

void Ui_trust::guardar_clase(Ui_trust *una_clase) { clase_actual = una_clase; }

void Ui_trust::actualizar_valor() {
    // QLabel ignores a text equal to the one it shows, so an unchanged result
    // costs no repaint.
    lb_costo_total->setText(costo_pieza);
    lb_precio_sugerido->setText(costo_sugerido);
}

void Ui_trust::calcular() {
    temporal1 = false;
    kovlix::Entradas entradas{
        a_texto(txtbox_costokw->text()), a_texto(txtbox_costo_insumo->text()),
        a_texto(txtbox_horas->text()),   a_texto(txtbox_minutos->text()),
        a_texto(txtbox_peso->text()),    a_texto(txtbox_cantidad_piezas->text())};
    kovlix::Resultado resultado = kovlix::calcular_precio(entradas);
    // The stages' lines in their order, then the results stage's own.
    for (const std::string &linea : resultado.traza) traza(linea);
    if (resultado.resultados_calculados) funcion_inutil();
    temporal1 = !resultado.valido;
    traza(temporal1 ? "dio error" : "salio bien");

    // Mark the fields that made the run invalid, also those a failed stage
    // left unread; a valid run clears them all.
    const kovlix::CamposInvalidos &malos = resultado.invalidos;
    const std::array<bool, 6> nuevas = {malos.costokw, malos.costo_insumo, malos.horas,
                                        malos.minutos, malos.peso,         malos.cantidad_piezas};
    const std::array<QString, 6> por_que = motivos(malos.tiempo_total);
    for (std::size_t i = 0; i < marcas.size(); ++i) {
        if (nuevas[i])
            kovlix::marcar(campos()[i], por_que[i]);
        else if (marcas[i])
            kovlix::desmarcar(campos()[i]);
        marcas[i] = nuevas[i];
    }

    if (!temporal1) {
        costo_pieza = QString::fromStdString(resultado.costo_pieza);
        costo_sugerido = QString::fromStdString(resultado.costo_sugerido);
        return;
    }
    mostrar_error();
    costo_pieza = QStringLiteral("0");
    costo_sugerido = QStringLiteral("0");
    // While locked, the keyboard cannot reach the picture buttons: with the
    // fields disabled the focus would fall on them, and a space or Return
    // meant for the error window, typed after a click on the main window,
    // would open the web page. A click still opens it. First, so that the
    // focus that leaves a disabled control does not land on them.
    for (QPushButton *boton : {boton_con_link, boton_con_link_2}) {
        boton->setFocusPolicy(Qt::NoFocus);
        if (boton->window()->focusWidget() == boton) boton->clearFocus();
    }
    // Nor does a click on a result take the keyboard: it is the error
    // window's. (On Wayland the toolkit would ask the compositor, which it
    // cannot, to activate the main window for that focus.) The results can
    // still be selected with the mouse.
    for (QLabel *resultado : {lb_costo_total, lb_precio_sugerido}) {
        resultado->setFocusPolicy(Qt::NoFocus);
        if (resultado->hasFocus()) resultado->clearFocus();
    }
    for (QWidget *control : bloqueo_de_entrada()) control->setEnabled(false);
}

void Ui_trust::funcion_inutil() { traza("no hago nada"); }

void Ui_trust::mostrar_error() {
    traza("Se ejecuto la funcion de error");
    Error = std::make_unique<QWidget>();
    // A window without parent, but typed as a dialog that belongs to the main
    // window: window managers keep such a window above the one it belongs to
    // (on X11 the toolkit writes WM_TRANSIENT_FOR only for a dialog type; on
    // Wayland the tie is the toplevel's parent). Set before the native window
    // exists, and no context-help button on its frame.
    Error->setWindowFlags(Qt::Dialog);
    Error->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    clase_error = std::make_unique<Ui_Error>(Error.get());
    clase_error->setupUi(Error.get());
    clase_error->guardar_clase(clase_actual);
    QWidget *principal = btn_calcular->window();
    Error->winId();
    kovlix::nombrar_archivo_de_escritorio(Error.get());
    if (QWindow *nativa = Error->windowHandle())
        nativa->setTransientParent(principal->windowHandle());
    Error->show();
    // The answer is expected now: the window comes up with the focus.
    Error->raise();
    kovlix::activar_ventana(Error.get());
    // And it stays in front of the locked main window.
    kovlix::mantener_delante(principal, Error.get());
}

void Ui_trust::accion() {
    for (QWidget *control : bloqueo_de_entrada()) control->setEnabled(true);
    for (QPushButton *boton : {boton_con_link, boton_con_link_2})
        boton->setFocusPolicy(Qt::StrongFocus);
    for (QLabel *resultado : {lb_costo_total, lb_precio_sugerido})
        resultado->setFocusPolicy(Qt::ClickFocus);
    // Locking moved the focus away from the fields; it goes back to the first
    // field to correct, its text selected to be typed over.
    for (std::size_t i = 0; i < marcas.size(); ++i) {
        if (!marcas[i]) continue;
        QLineEdit *campo = campos()[i];
        kovlix::activar_ventana(campo->window());
        campo->setFocus(Qt::OtherFocusReason);
        campo->selectAll();
        break;
    }
}

void Ui_trust::cambio_banner() {
    // Both files are read; an unchanged one gives back the icon it gave.
    QIcon primero = imagen_banner_1.leer();
    QIcon segundo = imagen_banner_2.leer();
    a = !a;
    boton_con_link_2->setIcon(a ? primero : segundo);
}

void Ui_trust::link_logo() {
    traza("Se clickeo el logo");
    QDesktopServices::openUrl(QUrl(QLatin1String(direccion_web)));
}

void Ui_trust::link_banner() { QDesktopServices::openUrl(QUrl(QLatin1String(direccion_web))); }

std::array<QLineEdit *, 6> Ui_trust::campos() const {
    return {txtbox_costokw, txtbox_costo_insumo, txtbox_horas,
            txtbox_minutos, txtbox_peso,         txtbox_cantidad_piezas};
}

// Up to 100 dpi (an X server's own default, and Qt 5's offscreen screen,
// where the window tests check it) the texts still fit the 96 dpi layout.
EscalaDelDiseno::EscalaDelDiseno(const QWidget *ventana)
    : factor_(ventana->logicalDpiY() <= 100
                  ? qreal(1)
                  : std::min(ventana->logicalDpiY() / qreal(96), factor_maximo)) {}

QRect EscalaDelDiseno::operator()(const QRect &r) const {
    // In double, where no factor overflows, and back within an int.
    auto a_escala = [this](int v) {
        const double escalado = std::round(v * double(factor_));
        return static_cast<int>(std::clamp(escalado, double(INT_MIN), double(INT_MAX)));
    };
    const int x = a_escala(r.x()), y = a_escala(r.y());
    return QRect(x, y, a_escala(r.x() + r.width()) - x, a_escala(r.y() + r.height()) - y);
}

QSize EscalaDelDiseno::operator()(const QSize &tamano) const {
    return (*this)(QRect(QPoint(), tamano)).size();
}

QFont familia_del_diseno() {
    // The layout's fixed widths fit the metrics of Arial at 11 pt; these
    // families share them. The font carries nothing else: the point size
    // and the rest still come from the application's font.
    QFont fuente;
    fuente.setFamily(QStringLiteral("Liberation Sans"));
    fuente.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                        QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                        QStringLiteral("Helvetica")});
    fuente.setStyleHint(QFont::SansSerif);
    return fuente;
}

void elegir_fuente() {
    // Only the family changes, not the point size: what the layout's font
    // leaves unset comes from the application's font.
    QApplication::setFont(familia_del_diseno().resolve(QApplication::font()));
}

std::array<QWidget *, 7> Ui_trust::bloqueo_de_entrada() const {
    return {txtbox_peso,         txtbox_horas,           txtbox_costokw, txtbox_minutos,
            txtbox_costo_insumo, txtbox_cantidad_piezas, btn_calcular};
}

void montar_ventana_principal(QDialog &trust, Ui_trust &ui) {
    kovlix::instalar_campos_accesibles();
    ui.setupUi(&trust);
    ui.guardar_clase(&ui);
}

int iniciar(int &argc, char **argv) {
    kovlix::abrir_descriptores_estandar();
    kovlix::dirigir_traza_a(kovlix::apartar_salida_estandar());
    kovlix::enviar_mensajes_qt_a_los_avisos();
    // On a high-density screen the fixed layout keeps its logical size, at
    // the screen's own factor: 1.25 and 1.5 are drawn at 1.25 and 1.5, not
    // rounded to 2 (at 150 % the window would not fit a 1366 x 768 screen).
    // Qt 6 always scales, and passes the factor through by default.
#if QT_VERSION_MAJOR < 6
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // And its pictures use the screen's pixels.
    kovlix::usar_imagenes_de_alta_densidad();
    // The desktop entry's id: the application id a Wayland shell matches to
    // the entry (name, icon, launcher).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.kovlix.Calculadora"));
    // The window never draws with OpenGL: drawn with the raster engine alone,
    // creating it sets up no GLX/Mesa (tens of milliseconds and megabytes).
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // A 96 dpi screen is drawn at 1, whatever its millimetres round to. An
    // X server that takes the connection and never answers would hold the
    // toolkit for good: the program says so and ends, as without a display.
    if (!kovlix::fijar_ppp_sin_redondeo_de_milimetros(argc, argv)) {
        const char *pantalla = std::getenv("DISPLAY");
        kovlix::avisos_del_programa().escribir("kovlix-calculadora: la pantalla X \"" +
                                               std::string(pantalla ? pantalla : "") +
                                               "\" no responde; no se puede abrir la ventana");
        kovlix::detener_escritores_del_programa(std::chrono::seconds(1));
        return EXIT_FAILURE;
    }
    int estado;
    // Caught only while the event loop runs: up to then a signal ends the
    // program at once, as it would any program stuck before its window.
    std::optional<kovlix::SenalesDeCierre> senales_de_cierre;
    {
        QApplication aplicacion(argc, argv);
        kovlix::soltar_ppp_sin_redondeo_de_milimetros();
        elegir_fuente();
        kovlix::traducir_textos_de_qt();
        QDialog trust;
        Ui_trust ui;
        montar_ventana_principal(trust, ui);
        kovlix::nombrar_archivo_de_escritorio(&trust);
        trust.show();
        senales_de_cierre.emplace();
        std::optional<QSocketNotifier> al_recibir_senal;
        if (senales_de_cierre->descriptor() >= 0) {
            al_recibir_senal.emplace(senales_de_cierre->descriptor(), QSocketNotifier::Read);
            QObject::connect(&*al_recibir_senal, &QSocketNotifier::activated, &aplicacion, [&] {
                senales_de_cierre->vaciar();
                QCoreApplication::quit();
            });
        }
        estado = aplicacion.exec();
    }
    // What is still queued, the warnings of the toolkit's tear-down included,
    // gets a moment; a stalled reader does not keep the program from ending.
    // Later warnings, of static destructors say, are written at once. An
    // exit() of the toolkit's own (the X server went away) stops the writers
    // the same way, at exit.
    kovlix::detener_escritores_del_programa(std::chrono::seconds(1));
    // Ended by a signal, the program ends as the signal would have ended it.
    if (senales_de_cierre)
        if (const int por_la_senal = senales_de_cierre->terminar_como_la_senal())
            return por_la_senal;
    return estado;
}
