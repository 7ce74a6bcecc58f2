// The main window and the error window, driven through clicks and keys on
// the offscreen platform.
#include "pixeles.h"
#include "ventana_de_prueba.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTranslator>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
const QStringList primera_fila = {"10", "900", "2", "30", "50", "1"};
const QStringList piezas_cero = {"10", "900", "2", "30", "50", "0"};

// Answers every lookup with the text marked by its context.
class TraductorMarcador : public QTranslator {
public:
    QString translate(const char *contexto, const char *fuente, const char *, int) const override {
        return QStringLiteral("[%1]%2").arg(QLatin1String(contexto), QString::fromUtf8(fuente));
    }
    bool isEmpty() const override { return false; }
};

QWidgetList ventanas_de_error() {
    QWidgetList encontradas;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("Error")) encontradas << w;
    return encontradas;
}

QWidgetList campos_y_calcular(const Ui_trust &ui) {
    return {ui.txtbox_costokw, ui.txtbox_costo_insumo,    ui.txtbox_horas, ui.txtbox_minutos,
            ui.txtbox_peso,    ui.txtbox_cantidad_piezas, ui.btn_calcular};
}

// How a field shows a mark: its tooltip when the tint, the tooltip and the
// accessible description agree that it is marked, "" when none of them
// does, and a note of the disagreement otherwise.
QString marca(const QLineEdit *campo, const QWidget *ventana) {
    const QPalette paleta = campo->palette(); // in the group of the field's state
    bool tenido = paleta.color(QPalette::Base) !=
                  ventana->palette().color(paleta.currentColorGroup(), QPalette::Base);
    bool explicado = !campo->toolTip().isEmpty();
    bool descrito = campo->accessibleDescription() == campo->toolTip();
    // The sign at the end of the field, for those who cannot tell the tint.
    const QList<QAction *> senales = campo->actions();
    // Named, for a screen reader, by what the field expects.
    bool senal = senales.size() == 1 && !senales.first()->icon().isNull() &&
                 senales.first()->text() == campo->toolTip();
    if (!tenido && !explicado && campo->accessibleDescription().isEmpty() && senales.isEmpty())
        return QString();
    if (tenido && explicado && descrito && senal) return campo->toolTip();
    return QStringLiteral("inconsistent mark on %1").arg(campo->objectName());
}

// The menu that a right click on the widget opens, if any.
QMenu *menu_de(QWidget *w) {
    QContextMenuEvent pedido(QContextMenuEvent::Mouse, {10, 10}, w->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(w, &pedido);
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void arrastrar(QWidget *w, QPoint desde, QPoint hasta) {
    QMouseEvent pulsar(QEvent::MouseButtonPress, desde, w->mapToGlobal(desde), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &pulsar);
    QMouseEvent mover(QEvent::MouseMove, hasta, w->mapToGlobal(hasta), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &mover);
    QMouseEvent soltar(QEvent::MouseButtonRelease, hasta, w->mapToGlobal(hasta), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &soltar);
}

// The dark colour scheme that qt5ct ships ("darker"), and white on black.
QPalette paleta_oscura() {
    QPalette p(QColor("#ffffff"), QColor("#424245"), QColor("#979797"), QColor("#302f2e"),
               QColor("#4a4947"), QColor("#ffffff"), QColor("#ffffff"), QColor("#3d3d3d"),
               QColor("#222020"));
    p.setColor(QPalette::Midlight, QColor("#5e5c5b"));
    p.setColor(QPalette::Highlight, QColor("#12608a"));
    p.setColor(QPalette::HighlightedText, QColor("#f9f9f9"));
    for (QPalette::ColorRole papel : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, papel, QColor("#808080"));
    return p;
}

QPalette paleta_de_alto_contraste() {
    QPalette p(Qt::white, Qt::black, Qt::white, Qt::white, Qt::white, Qt::white, Qt::white,
               Qt::black, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0, 255, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// A menu entry as it reads, without its mnemonic mark and its shortcut.
QString entrada_de_menu(const QAction *accion) {
    return accion->text().remove('&').section('\t', 0, 0);
}

const QString motivo_energia = "Se espera un número, por ejemplo 0,15";
const QString motivo_material = "Se espera un número, por ejemplo 1800";
const QString motivo_horas = "Se espera un número entero de horas, por ejemplo 2";
const QString motivo_minutos = "Se espera un número entero de minutos, por ejemplo 30";
const QString motivo_tiempo =
    "Horas y minutos juntos deben dar un tiempo distinto de cero y no demasiado grande";
const QString motivo_peso = "Se espera un número de gramos, por ejemplo 42";
const QString motivo_piezas = "Se espera un número entero de piezas, 1 o más";
} // namespace

class TestVentana : public QObject {
    Q_OBJECT
    std::unique_ptr<VentanaDePrueba> v;

    void mostrar_activa(QWidget *w) {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    void corrida_invalida() {
        v->escribir(piezas_cero);
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QVERIFY(v->ui.Error);
    }

private slots:
    void init() { v = std::make_unique<VentanaDePrueba>(); }
    void cleanup() { v.reset(); }

    void propiedades_de_la_ventana() {
        QDialog &w = v->trust;
        QCOMPARE(w.objectName(), QStringLiteral("trust"));
        QCOMPARE(w.windowTitle(), QStringLiteral("KOVLIX Calculadora"));
        QCOMPARE(w.minimumSize(), QSize(795, 407));
        QCOMPARE(w.maximumSize(), QSize(795, 407));
        QVERIFY(!w.isModal());
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(v->ui.clase_actual, &v->ui);
        QVERIFY(v->ui.clock2.isActive());
        QCOMPARE(v->ui.clock2.interval(), 1);
    }

    void widgets_data() {
        QTest::addColumn<int>("orden");
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QRect>("geometria");
        QTest::addColumn<bool>("once_puntos");
        QTest::addColumn<QString>("texto");
        int orden = 0;
        auto fila = [&orden](const char *nombre, const char *clase, QRect r, bool once,
                             const QString &texto) {
            QTest::newRow(nombre) << orden++ << clase << r << once << texto;
        };
        const char *L = "QLabel", *B = "QPushButton", *E = "QLineEdit";
        fila("label_0", L, {230, 30, 251, 21}, true, "Ingrese el costo energético en Kw/h");
        fila("label_2", L, {230, 60, 261, 21}, true, "Ingrese el costo del insumo por Kg");
        fila("label_3", L, {230, 110, 301, 21}, true, "Ingrese la cantidad de tiempo de impresión");
        fila("label_4", L, {230, 140, 301, 21}, true,
             "Ingrese el peso final de la pieza en gramos");
        fila("label_5", L, {230, 170, 291, 21}, true, "Ingrese la cantidad de piezas producidas");
        fila("label_6", L, {320, 250, 161, 21}, true, "Costo total de la pieza:");
        fila("label_7", L, {330, 280, 151, 21}, true, "Precio final sugerido:");
        fila("boton_con_link", B, {20, 30, 191, 221}, false, "");
        fila("boton_con_link_2", B, {-2, 340, 800, 70}, false, "");
        fila("label_9", L, {560, 90, 51, 21}, true, "Horas");
        fila("label_10", L, {690, 90, 61, 21}, true, "Minutos");
        fila("label_11", L, {650, 110, 16, 21}, true, ":");
        fila("btn_calcular", B, {530, 200, 251, 32}, false, "Calcular");
        fila("lb_costo_total", L, {540, 250, 231, 21}, true, "0");
        fila("lb_precio_sugerido", L, {540, 280, 231, 21}, true, "0");
        fila("label_14", L, {530, 280, 16, 21}, true, "$");
        fila("label_15", L, {530, 250, 16, 21}, true, "$");
        fila("txtbox_costokw", E, {540, 30, 231, 21}, false, "");
        fila("txtbox_costo_insumo", E, {540, 60, 231, 21}, false, "");
        fila("txtbox_horas", E, {540, 110, 101, 21}, false, "");
        fila("txtbox_minutos", E, {670, 110, 101, 21}, false, "");
        fila("txtbox_peso", E, {540, 140, 231, 21}, false, "");
        fila("txtbox_cantidad_piezas", E, {540, 170, 231, 21}, false, "");
    }

    void widgets() {
        QFETCH(int, orden);
        QFETCH(QString, clase);
        QFETCH(QRect, geometria);
        QFETCH(bool, once_puntos);
        QFETCH(QString, texto);

        // The window's children are the 23 widgets, in creation order.
        QObjectList hijos = v->trust.children();
        QCOMPARE(hijos.size(), 23);
        auto *w = qobject_cast<QWidget *>(hijos.at(orden));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString(QTest::currentDataTag()));
        QCOMPARE(QString(w->metaObject()->className()), clase);
        QCOMPARE(w->geometry(), geometria);
        QCOMPARE(w->font().pointSize(), once_puntos ? 11 : QFont().pointSize());
        if (auto *label = qobject_cast<QLabel *>(w)) QCOMPARE(label->text(), texto);
        if (auto *boton = qobject_cast<QPushButton *>(w)) QCOMPARE(boton->text(), texto);
        if (auto *campo = qobject_cast<QLineEdit *>(w)) {
            QCOMPARE(campo->text(), QString());
            QCOMPARE(campo->placeholderText(), QString());
            QCOMPARE(campo->inputMask(), QString());
            QVERIFY(!campo->validator());
            QCOMPARE(campo->maxLength(), 32767);
        }
    }

    void campos_con_nombre_accesible_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("energy") << "txtbox_costokw"
                                << "Ingrese el costo energético en Kw/h";
        QTest::newRow("material") << "txtbox_costo_insumo"
                                  << "Ingrese el costo del insumo por Kg";
        QTest::newRow("hours") << "txtbox_horas"
                               << "Ingrese la cantidad de tiempo de impresión (Horas)";
        QTest::newRow("minutes") << "txtbox_minutos"
                                 << "Ingrese la cantidad de tiempo de impresión (Minutos)";
        QTest::newRow("weight") << "txtbox_peso"
                                << "Ingrese el peso final de la pieza en gramos";
        QTest::newRow("pieces") << "txtbox_cantidad_piezas"
                                << "Ingrese la cantidad de piezas producidas";
    }

    void campos_con_nombre_accesible() {
        QFETCH(QString, campo);
        QFETCH(QString, nombre);
        auto *w = v->trust.findChild<QLineEdit *>(campo);
        QVERIFY(w);
        QCOMPARE(w->accessibleName(), nombre);
    }

    void textos_pasan_por_la_traduccion() {
        TraductorMarcador marcador;
        QCoreApplication::installTranslator(&marcador);
        v->ui.retranslateUi(&v->trust);
        corrida_invalida();
        QCoreApplication::removeTranslator(&marcador);

        QCOMPARE(v->trust.windowTitle(), QStringLiteral("[trust]KOVLIX Calculadora"));
        QCOMPARE(v->ui.btn_calcular->text(), QStringLiteral("[trust]Calcular"));
        const QList<QLabel *> etiquetas = v->trust.findChildren<QLabel *>();
        QCOMPARE(etiquetas.size(), 14);
        for (QLabel *l : etiquetas)
            QVERIFY2(l->text().startsWith("[trust]"), qPrintable(l->objectName()));

        QCOMPARE(v->ui.Error->windowTitle(), QStringLiteral("[Error]Error"));
        QCOMPARE(v->ui.clase_error->txt_1->text(),
                 QStringLiteral("[Error]Los datos ingresados no son validos"));
        QCOMPARE(v->ui.clase_error->Boton_1->text(), QStringLiteral("[Error]Aceptar"));
    }

    void orden_del_foco() {
        mostrar_activa(&v->trust);
        // Focus starts on the first focusable widget, the logo.
        QCOMPARE(QApplication::focusWidget(), v->ui.boton_con_link);
        QWidgetList esperado = {
            v->ui.boton_con_link_2,    v->ui.btn_calcular,           v->ui.txtbox_costokw,
            v->ui.txtbox_costo_insumo, v->ui.txtbox_horas,           v->ui.txtbox_minutos,
            v->ui.txtbox_peso,         v->ui.txtbox_cantidad_piezas, v->ui.boton_con_link};
        for (QWidget *siguiente : esperado) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), siguiente);
        }
    }

    void tamano_fijo_al_redimensionar() {
        mostrar_activa(&v->trust);
        v->trust.resize(1000, 600);
        QCOMPARE(v->trust.size(), QSize(795, 407));
        v->trust.resize(100, 100);
        QCOMPARE(v->trust.size(), QSize(795, 407));
    }

    void refresco_muestra_los_resultados() {
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("0"));
        QCOMPARE(v->ui.lb_precio_sugerido->text(), QStringLiteral("0"));
        v->escribir(primera_fila);
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QCOMPARE(v->traza, (QStringList{"1.0", "no hago nada", "salio bien"}));
        QCOMPARE(v->ui.costo_pieza, QStringLiteral("65.0"));
        QCOMPARE(v->ui.costo_sugerido, QStringLiteral("385.0"));
        // The calculation leaves the labels to the refresh tick.
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("0"));
        QSignalSpy tic(&v->ui.clock2, &QTimer::timeout);
        QVERIFY(tic.wait(1000));
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("65.0"));
        QCOMPARE(v->ui.lb_precio_sugerido->text(), QStringLiteral("385.0"));
        QVERIFY(!v->ui.temporal1);
        QVERIFY(!v->ui.Error);

        // A second valid run replaces both texts at the next tick.
        v->escribir({"0,15", "1800", "3", "15", "42", "10"});
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QVERIFY(tic.wait(1000));
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("76.05"));
        QCOMPARE(v->ui.lb_precio_sugerido->text(), QStringLiteral("444.56"));
    }

    // The window's own funcion_inutil writes the results stage's line, and
    // a valid run writes it through that.
    void funcion_inutil_escribe_en_la_traza() {
        v->traza.clear();
        v->ui.funcion_inutil();
        QCOMPARE(v->traza, QStringList{"no hago nada"});
    }

    void corrida_invalida_bloquea_y_muestra_el_error() {
        mostrar_activa(&v->trust);
        v->escribir(primera_fila);
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QSignalSpy tic(&v->ui.clock2, &QTimer::timeout);
        QVERIFY(tic.wait(1000));
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("65.0"));
        v->traza.clear();

        corrida_invalida();
        QCOMPARE(v->traza, (QStringList{"0.0", "hola", "no hago nada", "dio error",
                                        "Se ejecuto la funcion de error"}));
        QVERIFY(v->ui.temporal1);
        QWidget *error = v->ui.Error.get();
        QVERIFY(error->isVisible());
        QVERIFY(!error->isModal());
        QVERIFY(!error->parentWidget());
        QVERIFY(!qobject_cast<QDialog *>(error));
        // Typed as a dialog of the main window, for the window manager.
        QCOMPARE(error->windowType(), Qt::Dialog);
        QVERIFY(error->windowHandle());
        QCOMPARE(error->windowHandle()->transientParent(), v->trust.windowHandle());
        QVERIFY(!error->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(error->objectName(), QStringLiteral("Error"));
        QCOMPARE(error->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(error->minimumSize(), QSize(317, 112));
        QCOMPARE(error->maximumSize(), QSize(317, 112));
        Ui_Error &holder = *v->ui.clase_error;
        QCOMPARE(holder.ventana_actual, error);
        QCOMPARE(holder.clase_error, &v->ui);
        QCOMPARE(holder.txt_1->objectName(), QStringLiteral("txt_1"));
        QCOMPARE(holder.txt_1->geometry(), QRect(20, 20, 281, 41));
        QCOMPARE(holder.txt_1->font().pointSize(), 11);
        QCOMPARE(holder.txt_1->text(), QStringLiteral("Los datos ingresados no son validos"));
        QCOMPARE(holder.Boton_1->objectName(), QStringLiteral("Boton_1"));
        QCOMPARE(holder.Boton_1->geometry(), QRect(100, 70, 113, 32));
        QCOMPARE(holder.Boton_1->font().pointSize(), QFont().pointSize());
        QCOMPARE(holder.Boton_1->text(), QStringLiteral("Aceptar"));

        for (QWidget *control : campos_y_calcular(v->ui))
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        QCOMPARE(v->ui.txtbox_cantidad_piezas->text(), QStringLiteral("0"));
        QCOMPARE(v->ui.txtbox_costokw->text(), QStringLiteral("10"));
        // The picture buttons and the main window stay usable.
        QVERIFY(v->ui.boton_con_link->isEnabled());
        QVERIFY(v->ui.boton_con_link_2->isEnabled());
        QVERIFY(v->trust.isVisible());

        QCOMPARE(v->ui.costo_pieza, QStringLiteral("0"));
        QVERIFY(tic.wait(1000));
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("0"));
        QCOMPARE(v->ui.lb_precio_sugerido->text(), QStringLiteral("0"));

        // A disabled Calcular cannot start another run.
        v->traza.clear();
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QVERIFY(v->traza.isEmpty());
    }

    void aceptar_desbloquea() {
        corrida_invalida();
        QPointer<QWidget> error = v->ui.Error.get();
        QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        QVERIFY(error);
        QVERIFY(error->isHidden());
        for (QWidget *control : campos_y_calcular(v->ui))
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        QCOMPARE(v->ui.txtbox_cantidad_piezas->text(), QStringLiteral("0"));
        QSignalSpy tic(&v->ui.clock2, &QTimer::timeout);
        QVERIFY(tic.wait(1000));
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("0"));

        v->ui.txtbox_cantidad_piezas->setText("1");
        v->traza.clear();
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QCOMPARE(v->traza.last(), QStringLiteral("salio bien"));
        QVERIFY(tic.wait(1000));
        QCOMPARE(v->ui.lb_costo_total->text(), QStringLiteral("65.0"));
        QCOMPARE(v->ui.lb_precio_sugerido->text(), QStringLiteral("385.0"));
    }

    void segunda_corrida_invalida_reemplaza_la_ventana() {
        corrida_invalida();
        QPointer<QWidget> primera = v->ui.Error.get();
        QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        corrida_invalida();
        QVERIFY(!primera); // freed, not hidden and left behind
        QVERIFY(v->ui.Error->isVisible());
        QCOMPARE(ventanas_de_error().size(), 1);
        QCOMPARE(ventanas_de_error().first(), v->ui.Error.get());
    }

    void cerrar_el_error_por_el_marco_desbloquea() {
        corrida_invalida();
        QVERIFY(v->ui.Error->close());
        QVERIFY(v->ui.Error->isHidden());
        for (QWidget *control : campos_y_calcular(v->ui))
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        // And a new invalid run works as after "Aceptar".
        corrida_invalida();
        QCOMPARE(ventanas_de_error().size(), 1);
        QVERIFY(!v->ui.btn_calcular->isEnabled());
    }

    void teclas_en_la_ventana_de_error_data() {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificador");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void teclas_en_la_ventana_de_error() {
        QFETCH(int, tecla);
        QFETCH(int, modificador);
        mostrar_activa(&v->trust);
        corrida_invalida();
        QWidget *error = v->ui.Error.get();
        // It comes up with the focus, on "Aceptar".
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), error, 5000);
        QCOMPARE(QApplication::focusWidget(), v->ui.clase_error->Boton_1);
        // Not a dialog: Escape does nothing here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(error->isVisible());
        QVERIFY(!v->ui.btn_calcular->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla),
                        Qt::KeyboardModifiers(modificador));
        QVERIFY(error->isHidden());
        QVERIFY(v->ui.btn_calcular->isEnabled());
    }

    // Which button a key presses, for each focused widget, in the ready and
    // in the locked window. Return and Enter on a button press that button,
    // in a field they calculate; the space bar presses the focused button.
    void teclas_data() {
        QTest::addColumn<QString>("enfocado");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<bool>("bloqueada");
        QTest::addColumn<QString>("pulsado");
        struct Tecla {
            const char *nombre;
            int tecla;
        };
        const Tecla teclas[] = {
            {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"space", Qt::Key_Space}};
        auto fila = [](const QString &enfocado, const Tecla &t, bool bloqueada,
                       const QString &pulsado) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                         .arg(enfocado, t.nombre, bloqueada ? "locked" : "ready")))
                << enfocado << t.tecla << bloqueada << pulsado;
        };
        for (const Tecla &t : teclas) {
            // In the locked window the keyboard cannot reach the picture
            // buttons (teclas_en_la_ventana_bloqueada).
            fila("boton_con_link", t, false, "boton_con_link");
            fila("boton_con_link_2", t, false, "boton_con_link_2");
            fila("btn_calcular", t, false, "btn_calcular");
            fila("Boton_1", t, true, "Boton_1");
            for (const char *campo : {"txtbox_costokw", "txtbox_costo_insumo", "txtbox_horas",
                                      "txtbox_minutos", "txtbox_peso", "txtbox_cantidad_piezas"})
                fila(campo, t, false, t.tecla == Qt::Key_Space ? "" : "btn_calcular");
        }
    }

    void teclas() {
        QFETCH(QString, enfocado);
        QFETCH(int, tecla);
        QFETCH(bool, bloqueada);
        QFETCH(QString, pulsado);
        mostrar_activa(&v->trust);
        v->escribir(bloqueada ? piezas_cero : primera_fila);
        if (bloqueada) {
            corrida_invalida();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), v->ui.Error.get(), 5000);
        }
        QList<QPushButton *> botones = {v->ui.boton_con_link, v->ui.boton_con_link_2,
                                        v->ui.btn_calcular};
        if (v->ui.clase_error) botones << v->ui.clase_error->Boton_1;
        std::vector<std::unique_ptr<QSignalSpy>> pulsados;
        for (QPushButton *b : botones)
            pulsados.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));

        auto *w = v->trust.findChild<QWidget *>(enfocado);
        if (!w) w = v->ui.Error->findChild<QWidget *>(enfocado);
        QVERIFY(w);
        if (w->window() != QApplication::activeWindow()) {
            QApplication::setActiveWindow(w->window());
            QVERIFY(QTest::qWaitForWindowActive(w->window()));
        }
        // Through the tab chain, as a user gets there.
        for (int i = 0; i < 12 && QApplication::focusWidget() != w; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w);
        v->traza.clear();
        QTest::keyClick(w, Qt::Key(tecla),
                        tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        for (int i = 0; i < botones.size(); ++i)
            QVERIFY2(pulsados[i]->count() == (botones[i]->objectName() == pulsado ? 1 : 0),
                     qPrintable(botones[i]->objectName()));
        if (pulsado == "btn_calcular") {
            QCOMPARE(v->traza, (QStringList{"1.0", "no hago nada", "salio bien"}));
            QCOMPARE(v->ui.costo_pieza, QStringLiteral("65.0"));
        } else if (pulsado == "boton_con_link")
            QCOMPARE(v->traza, QStringList{"Se clickeo el logo"});
        else
            QCOMPARE(v->traza, QStringList());
        QVERIFY(v->trust.isVisible());
    }

    // Keys typed into the locked main window, once it is activated (by a
    // click on it, or by the window manager), press nothing: the picture
    // buttons are out of the keyboard's reach until "Aceptar", and a key
    // meant for the error window cannot open the web page. A click on them
    // still does.
    void teclas_en_la_ventana_bloqueada_data() {
        QTest::addColumn<QList<int>>("teclas");
        QTest::newRow("space") << QList<int>{Qt::Key_Space};
        QTest::newRow("Return") << QList<int>{Qt::Key_Return};
        QTest::newRow("keypad Enter") << QList<int>{Qt::Key_Enter};
        QTest::newRow("Tab, space") << QList<int>{Qt::Key_Tab, Qt::Key_Space};
        QTest::newRow("Tab, Tab, Return") << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return};
        QTest::newRow("Backtab, space") << QList<int>{Qt::Key_Backtab, Qt::Key_Space};
    }

    void teclas_en_la_ventana_bloqueada() {
        QFETCH(QList<int>, teclas);
        mostrar_activa(&v->trust);
        // The logo had the keyboard before the run, as after a Tab to it.
        v->ui.boton_con_link->setFocus(Qt::TabFocusReason);
        v->escribir(piezas_cero);
        v->ui.txtbox_cantidad_piezas->setFocus(Qt::TabFocusReason);
        QTest::keyClick(v->ui.txtbox_cantidad_piezas, Qt::Key_Return);
        QVERIFY(v->ui.Error);
        QWidget *error = v->ui.Error.get();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), error, 5000);

        QSignalSpy logo(v->ui.boton_con_link, &QPushButton::clicked);
        QSignalSpy banner(v->ui.boton_con_link_2, &QPushButton::clicked);
        v->traza.clear();
        // Activated through the platform, as a window manager does; the
        // error window takes the activation back a moment later, so the keys
        // go at once.
        v->trust.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &v->trust, 5000);
        QVERIFY(QApplication::focusWidget() != v->ui.boton_con_link);
        QVERIFY(QApplication::focusWidget() != v->ui.boton_con_link_2);
        for (int tecla : teclas) {
            Qt::KeyboardModifiers mod = tecla == Qt::Key_Enter     ? Qt::KeypadModifier
                                        : tecla == Qt::Key_Backtab ? Qt::ShiftModifier
                                                                   : Qt::NoModifier;
            QTest::keyClick(v->trust.windowHandle(), Qt::Key(tecla), mod);
            QVERIFY(QApplication::focusWidget() != v->ui.boton_con_link);
            QVERIFY(QApplication::focusWidget() != v->ui.boton_con_link_2);
        }
        QCOMPARE(logo.count(), 0);
        QCOMPARE(banner.count(), 0);
        QCOMPARE(v->traza, QStringList());
        QVERIFY(error->isVisible());
        QVERIFY(!v->ui.btn_calcular->isEnabled());

        // A click still opens the page, and leaves no focus behind for a key.
        QTest::mouseClick(v->ui.boton_con_link, Qt::LeftButton);
        QCOMPARE(logo.count(), 1);
        QCOMPARE(v->traza, QStringList{"Se clickeo el logo"});
        QTest::mouseClick(v->ui.boton_con_link_2, Qt::LeftButton);
        QCOMPARE(banner.count(), 1);
        QVERIFY(!v->ui.boton_con_link->hasFocus());
        QVERIFY(!v->ui.boton_con_link_2->hasFocus());
        // Nor does a click on a result.
        QWidget *antes = QApplication::focusWidget();
        QTest::mouseClick(v->ui.lb_precio_sugerido, Qt::LeftButton);
        QVERIFY(!v->ui.lb_precio_sugerido->hasFocus());
        QCOMPARE(QApplication::focusWidget(), antes);

        // After "Aceptar" the keyboard reaches them again, and a click on a
        // result gives it the focus, for Ctrl+C.
        QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &v->trust, 5000);
        for (int i = 0; i < 12 && QApplication::focusWidget() != v->ui.boton_con_link; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), v->ui.boton_con_link);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(logo.count(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), v->ui.boton_con_link_2);
        QTest::mouseClick(v->ui.lb_precio_sugerido, Qt::LeftButton);
        QVERIFY(v->ui.lb_precio_sugerido->hasFocus());
    }

    // After the logo had the focus (and so was the default for a while),
    // Return in a field still calculates, and the locked window calculates
    // nothing on a Return sent to the window itself.
    void enter_en_un_campo_tras_el_logo_data() {
        QTest::addColumn<int>("tecla");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void enter_en_un_campo_tras_el_logo() {
        QFETCH(int, tecla);
        Qt::KeyboardModifiers mod = tecla == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        mostrar_activa(&v->trust);
        QSignalSpy logo(v->ui.boton_con_link, &QPushButton::clicked);
        v->escribir(piezas_cero);
        v->ui.boton_con_link->setFocus(Qt::TabFocusReason);
        v->ui.txtbox_cantidad_piezas->setFocus(Qt::TabFocusReason);
        QTest::keyClick(v->ui.txtbox_cantidad_piezas, Qt::Key(tecla), mod);
        QCOMPARE(v->traza.last(), QStringLiteral("Se ejecuto la funcion de error"));
        QVERIFY(!v->ui.btn_calcular->isEnabled());
        QCOMPARE(logo.count(), 0);
        v->traza.clear();
        QApplication::setActiveWindow(&v->trust);
        QVERIFY(QTest::qWaitForWindowActive(&v->trust));
        v->trust.setFocus();
        QTest::keyClick(&v->trust, Qt::Key(tecla), mod);
        QVERIFY(v->traza.isEmpty());
        QCOMPARE(logo.count(), 0);
    }

    void marcas_data() {
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QStringList>("marcas"); // one per field, in input order
        const QString no;
        QTest::newRow("zero pieces")
            << piezas_cero << QStringList{no, no, no, no, no, motivo_piezas};
        QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""}
                                   << QStringList{motivo_energia, motivo_material, motivo_horas,
                                                  motivo_minutos, motivo_peso,     motivo_piezas};
        QTest::newRow("no print time") << QStringList{"10", "900", "0", "0", "50", "1"}
                                       << QStringList{no, no, motivo_tiempo, motivo_tiempo, no, no};
        QTest::newRow("fractional hours, bad weight")
            << QStringList{"10", "900", "1.5", "30", "5 0", "1"}
            << QStringList{no, no, motivo_horas, no, motivo_peso, no};
        QTest::newRow("bad minutes, bad material")
            << QStringList{"10", "9 00", "2", "3e1", "50", "1"}
            << QStringList{no, motivo_material, no, motivo_minutos, no, no};
        QTest::newRow("exponent sign in the energy price")
            << QStringList{"1e-3", "900", "2", "30", "50", "1"}
            << QStringList{motivo_energia, no, no, no, no, no};
    }

    void marcas() {
        QFETCH(QStringList, campos);
        QFETCH(QStringList, marcas);
        mostrar_activa(&v->trust);
        v->escribir(campos);
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QVERIFY(v->ui.Error);
        auto ver = [&](const char *cuando) {
            for (int i = 0; i < 6; ++i)
                QVERIFY2(marca(v->campos()[i], &v->trust) == marcas[i],
                         qPrintable(QStringLiteral("%1 %2: %3")
                                        .arg(cuando, v->campos()[i]->objectName(),
                                             marca(v->campos()[i], &v->trust))));
        };
        ver("locked");
        QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        ver("after Aceptar");
        // The focus is on the first marked field, its text selected.
        int primero = 0;
        while (marcas[primero].isEmpty()) ++primero;
        QLineEdit *campo = v->campos()[primero];
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &v->trust, 5000);
        QCOMPARE(QApplication::focusWidget(), campo);
        QCOMPARE(campo->selectedText(), campo->text());
    }

    // A marked field reads under the theme's palette: its text stands out
    // from the tinted background as much as WCAG AA asks of text (4.5:1), and
    // the tint still sets it apart from an unmarked field.
    void una_marca_se_lee_data() {
        QTest::addColumn<QPalette>("paleta");
        QTest::addColumn<QColor>("tinte"); // invalid: whatever the mix gives
        QTest::newRow("light") << QApplication::style()->standardPalette() << QColor(255, 214, 214);
        QTest::newRow("dark") << paleta_oscura() << QColor();
        QTest::newRow("high contrast") << paleta_de_alto_contraste() << QColor();
    }

    void una_marca_se_lee() {
        QFETCH(QPalette, paleta);
        QFETCH(QColor, tinte);
        // The application's palette again at the end, however the test ends.
        struct PaletaDeVuelta {
            QPalette antes = QApplication::palette();
            ~PaletaDeVuelta() { QApplication::setPalette(antes); }
        } de_vuelta;
        QApplication::setPalette(paleta);
        mostrar_activa(&v->trust);
        v->escribir({"HHH", "HHH", "2", "30", "50", "1"});
        // Twice: marking a marked field again does not tint it twice.
        for (int vez = 0; vez < 2; ++vez) {
            QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
            QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        }
        // Unfocused, so that no selection or cursor is drawn over the text.
        v->ui.btn_calcular->setFocus();
        const QString senal = marca(v->ui.txtbox_costokw, &v->trust);
        const Pixeles marcado = pixeles(v->ui.txtbox_costokw);
        v->ui.txtbox_costo_insumo->setText("HHH!"); // unmarked, with the same kind of text
        const Pixeles sin_marca = pixeles(v->ui.txtbox_costo_insumo);

        // The sign stays, for those who cannot tell the tint.
        QCOMPARE(senal, motivo_energia);
        QCOMPARE(sin_marca.fondo, paleta.color(QPalette::Active, QPalette::Base));
        if (tinte.isValid()) QCOMPARE(marcado.fondo, tinte);
        const double del_texto = contraste(marcado.texto, marcado.fondo);
        QVERIFY2(del_texto >= 4.5, qPrintable(QStringLiteral("text %1 on %2: %3:1")
                                                  .arg(marcado.texto.name(), marcado.fondo.name())
                                                  .arg(del_texto, 0, 'f', 2)));
        // Redder than the field's own background by a sixth of full red.
        QVERIFY2(rojez(marcado.fondo) - rojez(sin_marca.fondo) >= 35,
                 qPrintable(marcado.fondo.name() + " on " + sin_marca.fondo.name()));
    }

    void una_marca_se_va_al_cambiar_su_campo() {
        mostrar_activa(&v->trust);
        v->escribir({"10", "9 00", "1.5", "30", "50", "0"});
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        QCOMPARE(marca(v->ui.txtbox_horas, &v->trust), motivo_horas);
        // The marks stay through ticks of the refresh and through other edits.
        QSignalSpy tic(&v->ui.clock2, &QTimer::timeout);
        QVERIFY(tic.wait(1000));
        v->ui.txtbox_horas->setText("2");
        QCOMPARE(marca(v->ui.txtbox_horas, &v->trust), QString());
        QCOMPARE(marca(v->ui.txtbox_costo_insumo, &v->trust), motivo_material);
        QCOMPARE(marca(v->ui.txtbox_cantidad_piezas, &v->trust), motivo_piezas);
        // Typing counts as a change too.
        v->ui.txtbox_cantidad_piezas->setFocus();
        QTest::keyClick(v->ui.txtbox_cantidad_piezas, Qt::Key_End);
        QTest::keyClick(v->ui.txtbox_cantidad_piezas, Qt::Key_1);
        QCOMPARE(marca(v->ui.txtbox_cantidad_piezas, &v->trust), QString());
        QCOMPARE(marca(v->ui.txtbox_costo_insumo, &v->trust), motivo_material);

        // Another invalid run marks anew what is still wrong.
        v->ui.txtbox_cantidad_piezas->setText("0");
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QCOMPARE(marca(v->ui.txtbox_horas, &v->trust), QString());
        QCOMPARE(marca(v->ui.txtbox_costo_insumo, &v->trust), motivo_material);
        QCOMPARE(marca(v->ui.txtbox_cantidad_piezas, &v->trust), motivo_piezas);
        // A valid run clears them all, also one whose text was set back as it
        // was (no change of text).
        QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        v->ui.txtbox_costo_insumo->setText("900");
        v->ui.txtbox_cantidad_piezas->setText("0");
        v->ui.txtbox_cantidad_piezas->setText("1");
        QCOMPARE(marca(v->ui.txtbox_cantidad_piezas, &v->trust), QString());
        v->ui.txtbox_costo_insumo->setText("9 00");
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        QCOMPARE(marca(v->ui.txtbox_costo_insumo, &v->trust), motivo_material);
        v->ui.txtbox_costo_insumo->setText("900");
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QCOMPARE(v->traza.last(), QStringLiteral("salio bien"));
        for (QLineEdit *campo : v->campos()) QCOMPARE(marca(campo, &v->trust), QString());
    }

    void al_aceptar_el_foco_va_al_primer_campo_marcado_data() {
        QTest::addColumn<QString>("como");
        QTest::newRow("click on Aceptar") << "click";
        QTest::newRow("Return on Aceptar") << "Return";
        QTest::newRow("closed through the frame") << "close";
    }

    // The whole error path from the keyboard: Return, Return, type, Return.
    void al_aceptar_el_foco_va_al_primer_campo_marcado() {
        QFETCH(QString, como);
        mostrar_activa(&v->trust);
        v->escribir({"10", "900", "2", "30", "5 0", "0"});
        v->ui.txtbox_cantidad_piezas->setFocus(Qt::TabFocusReason);
        QTest::keyClick(v->ui.txtbox_cantidad_piezas, Qt::Key_Return);
        QVERIFY(v->ui.Error);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), v->ui.Error.get(), 5000);
        if (como == "click")
            QTest::mouseClick(v->ui.clase_error->Boton_1, Qt::LeftButton);
        else if (como == "Return")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QVERIFY(v->ui.Error->close());
        QVERIFY(v->ui.Error->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &v->trust, 5000);
        QCOMPARE(QApplication::focusWidget(), v->ui.txtbox_peso);
        QCOMPARE(v->ui.txtbox_peso->selectedText(), QStringLiteral("5 0"));
        // Typing replaces the wrong text.
        QTest::keyClicks(QApplication::focusWidget(), "50");
        QCOMPARE(v->ui.txtbox_peso->text(), QStringLiteral("50"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), v->ui.txtbox_cantidad_piezas);
        QTest::keyClicks(QApplication::focusWidget(), "1");
        v->traza.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(v->traza, (QStringList{"1.0", "no hago nada", "salio bien"}));
        QCOMPARE(v->ui.costo_pieza, QStringLiteral("65.0"));
    }

    // Every fixed text of both windows fits its widget under the font the
    // program really resolves, also after a desktop theme (qt5ct, for one)
    // has given the application a wider font of another size: it does so
    // with QApplication::setFont once the event loop runs, as here.
    void textos_caben_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("fuente_del_escritorio");
        for (bool fuente_del_escritorio : {false, true})
            for (const char *nombre : {"label_0", "label_2", "label_3", "label_4", "label_5",
                                       "label_6", "label_7", "label_9", "label_10", "label_11",
                                       "label_14", "label_15", "btn_calcular", "txt_1", "Boton_1"})
                QTest::newRow(qPrintable(fuente_del_escritorio
                                             ? QStringLiteral("%1, desktop font").arg(nombre)
                                             : QString(nombre)))
                    << nombre << fuente_del_escritorio;
    }

    void textos_caben() {
        QFETCH(QString, nombre);
        QFETCH(bool, fuente_del_escritorio);
        corrida_invalida();
        const QFont de_la_aplicacion = QApplication::font();
        if (fuente_del_escritorio) QApplication::setFont(QFont("DejaVu Sans", 14));
        auto *w = v->trust.findChild<QWidget *>(nombre);
        if (!w) w = v->ui.Error->findChild<QWidget *>(nombre);
        const QString cortado = w ? texto_cortado(w) : QStringLiteral("no widget");
        const int puntos = w ? w->font().pointSize() : 0;
        QApplication::setFont(de_la_aplicacion);
        QVERIFY2(cortado.isEmpty(), qPrintable(cortado));
        if (!qobject_cast<QPushButton *>(w)) QCOMPARE(puntos, 11);
    }

    // Run at a forced font DPI too (tests/ventana_real): the main window
    // grown with its fonts still lies whole on a 1366 x 768 screen, its
    // frame's title bar included (given twice the font's height).
    void entera_en_1366x768() {
        v->trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v->trust));
        const qreal escala = v->trust.devicePixelRatioF();
        const QSize pixeles = v->trust.frameGeometry().size() * escala;
        const int titulo = qRound(2 * v->trust.fontMetrics().height() * escala);
        QVERIFY2(pixeles.width() <= 1366 && pixeles.height() + titulo <= 768,
                 qPrintable(QStringLiteral("%1 x %2 px and a title bar of %3")
                                .arg(pixeles.width())
                                .arg(pixeles.height())
                                .arg(titulo)));
    }

    // Run at absurd forced font DPIs too (QT_FONT_DPI 5000 and 10^9 with the
    // toolkit's scaling off, as Xft.dpi would set them): both windows and
    // their pictures grow at most EscalaDelDiseno::factor_maximo times, every
    // widget within its window, and drawing them all takes no gigabytes.
    void acotada_a_cualquier_ppp() {
        corrida_invalida();
        const qreal maximo = EscalaDelDiseno::factor_maximo;
        const std::pair<QWidget *, QSize> ventanas[] = {{&v->trust, QSize(795, 407)},
                                                        {v->ui.Error.get(), QSize(317, 112)}};
        for (const auto &[ventana, a_96] : ventanas) {
            const QSize tamano = ventana->size();
            QVERIFY2(tamano.width() >= a_96.width() && tamano.height() >= a_96.height() &&
                         tamano.width() <= qRound(a_96.width() * maximo) &&
                         tamano.height() <= qRound(a_96.height() * maximo),
                     qPrintable(QStringLiteral("%1 is %2 x %3 at %4 dpi")
                                    .arg(ventana->objectName())
                                    .arg(tamano.width())
                                    .arg(tamano.height())
                                    .arg(ventana->logicalDpiY())));
            // The layout's own few pixels past its edges (the banner's)
            // grown as the window grew.
            const qreal f = qreal(tamano.width()) / a_96.width();
            const QRect dentro(qRound(-3 * f), qRound(-3 * f), qRound((a_96.width() + 6) * f),
                               qRound((a_96.height() + 6) * f));
            for (const QWidget *w : ventana->findChildren<QWidget *>())
                QVERIFY2(dentro.contains(w->geometry()), qPrintable(w->objectName()));
            QVERIFY(!ventana->grab().isNull());
        }
        for (const QPushButton *boton : {v->ui.boton_con_link, v->ui.boton_con_link_2}) {
            const QSize icono = boton->iconSize();
            QVERIFY2(icono.width() <= qRound(817 * maximo) &&
                         icono.height() <= qRound(250 * maximo),
                     qPrintable(boton->objectName()));
        }
        // The peak of the process's memory, from the kernel's count.
        QFile estado(QStringLiteral("/proc/self/status"));
        QVERIFY(estado.open(QIODevice::ReadOnly));
        qint64 pico_kib = -1;
        for (const QByteArray &linea : estado.readAll().split('\n'))
            if (linea.startsWith("VmHWM:"))
                pico_kib = linea.mid(6).trimmed().split(' ')[0].toLongLong();
        QVERIFY(pico_kib > 0);
        QVERIFY2(pico_kib < 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MiB at its peak").arg(pico_kib / 1024)));
    }

    // Neither window can change its size, so neither offers maximize; the
    // error window goes and comes with the main window, so it offers no
    // minimize of its own. A frame that reads the flags draws no such button.
    void sin_botones_que_no_hacen_nada() {
        corrida_invalida();
        for (QWidget *w : {static_cast<QWidget *>(&v->trust), v->ui.Error.get()}) {
            QCOMPARE(w->minimumSize(), w->maximumSize());
            QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            QVERIFY(!w->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        }
        QVERIFY(!v->ui.Error->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    }

    void un_resultado_se_selecciona_y_se_copia() {
        mostrar_activa(&v->trust);
        v->escribir(primera_fila);
        QTest::mouseClick(v->ui.btn_calcular, Qt::LeftButton);
        QSignalSpy tic(&v->ui.clock2, &QTimer::timeout);
        QVERIFY(tic.wait(1000));
        for (QLabel *l : {v->ui.lb_costo_total, v->ui.lb_precio_sugerido})
            QCOMPARE(l->focusPolicy(), Qt::ClickFocus); // never reached by Tab

        // A drag from the first pixel of the result reaches it, through the
        // "$" sign that lies over it.
        QLabel *costo = v->ui.lb_costo_total;
        QCOMPARE(v->trust.childAt(costo->geometry().topLeft() + QPoint(1, 10)), costo);
        QCOMPARE(v->trust.childAt(v->ui.lb_precio_sugerido->geometry().topLeft() + QPoint(1, 10)),
                 v->ui.lb_precio_sugerido);
        arrastrar(costo, {0, 10}, {200, 10});
        QCOMPARE(costo->selectedText(), QStringLiteral("65.0"));
        // The refresh rewrites the same text every tick; the selection stays.
        for (int i = 0; i < 5; ++i) QVERIFY(tic.wait(1000));
        QCOMPARE(costo->selectedText(), QStringLiteral("65.0"));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(costo, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("65.0"));
        const QStringList formatos = QGuiApplication::clipboard()->mimeData()->formats();

        // And through the context menu: "Select All" selects the whole
        // result, and "Copy", offered once there is a selection, copies it as
        // Ctrl+C does.
        QLabel *precio = v->ui.lb_precio_sugerido;
        QVERIFY(!precio->hasSelectedText());
        QMenu *menu = menu_de(precio);
        QVERIFY(menu);
        QAction *copiar = menu->findChild<QAction *>(QStringLiteral("edit-copy"));
        QAction *todo = menu->findChild<QAction *>(QStringLiteral("select-all"));
        QVERIFY(copiar && todo);
        QVERIFY(!copiar->isEnabled());
        QVERIFY(todo->isEnabled());
        todo->trigger();
        menu->close();
        QCOMPARE(precio->selectedText(), QStringLiteral("385.0"));
        QGuiApplication::clipboard()->clear();
        menu = menu_de(precio);
        QVERIFY(menu);
        // The toolkit's own entries read Spanish, as the window does.
        copiar = menu->findChild<QAction *>(QStringLiteral("edit-copy"));
        todo = menu->findChild<QAction *>(QStringLiteral("select-all"));
        QVERIFY(copiar);
        QVERIFY(todo);
        QCOMPARE(entrada_de_menu(copiar), QStringLiteral("Copiar"));
        QCOMPARE(entrada_de_menu(todo), QStringLiteral("Seleccionar todo"));
        QVERIFY(copiar->isEnabled());
        copiar->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("385.0"));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), formatos);
    }

    void menu_de_un_campo_en_castellano() {
        mostrar_activa(&v->trust);
        QLineEdit *campo = v->ui.txtbox_peso;
        campo->setText("50");
        campo->setFocus();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, {10, 10},
                               campo->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(campo, &menu);
        QPointer<QMenu> abierto = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(abierto);
        QStringList entradas;
        for (QAction *accion : abierto->actions())
            if (!accion->isSeparator()) entradas << entrada_de_menu(accion);
        abierto->close();
        QCOMPARE(entradas, (QStringList{"Deshacer", "Rehacer", "Cortar", "Copiar", "Pegar",
                                        "Borrar", "Seleccionar todo"}));
    }

    void escape_cierra_la_ventana() {
        mostrar_activa(&v->trust);
        // It is the last window, so the event loop ends, with status 0 (the
        // application only reports a last window closed while it runs).
        QSignalSpy ultima(qApp, &QGuiApplication::lastWindowClosed);
        QTimer::singleShot(0, &v->trust,
                           [this] { QTest::keyClick(v->ui.txtbox_costokw, Qt::Key_Escape); });
        QTimer guardia; // ends a loop that Escape failed to end, and dies with this test
        guardia.setSingleShot(true);
        QObject::connect(&guardia, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guardia.start(5000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(v->trust.isHidden());
        QCOMPARE(v->trust.result(), int(QDialog::Rejected));
        QCOMPARE(ultima.count(), 1);
    }

    void cerrar_la_principal_termina_con_el_error_abierto() {
        // Closing the main window ends the event loop with status 0 even
        // while the error window is still on screen.
        v->trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v->trust));
        corrida_invalida();
        QVERIFY(v->ui.Error->isVisible());
        QTimer::singleShot(0, &v->trust, [this] { v->trust.close(); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
    }

    void la_traza_se_vacia_en_cada_linea() {
        // Standard output to a pipe: each line must get there by itself,
        // with nothing else flushing it or following it (the trace is
        // written by its own thread, so the reader waits for it, bounded).
        int tubo[2];
        QCOMPARE(pipe(tubo), 0);
        std::fflush(stdout);
        int original = dup(STDOUT_FILENO);
        dup2(tubo[1], STDOUT_FILENO);
        escribir_traza("salio bien");
        char leido[64] = {};
        pollfd llega{tubo[0], POLLIN, 0};
        ssize_t n = poll(&llega, 1, 10000) == 1 ? read(tubo[0], leido, sizeof leido - 1) : -1;
        dup2(original, STDOUT_FILENO);
        close(original);
        close(tubo[0]);
        close(tubo[1]);
        QCOMPARE(QByteArray(leido, n > 0 ? int(n) : 0), QByteArray("salio bien\n"));
    }
};

QTEST_MAIN(TestVentana)
#include "test_ventana.moc"
