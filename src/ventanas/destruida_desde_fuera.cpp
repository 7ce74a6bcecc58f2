#include "destruida_desde_fuera.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#ifdef KOVLIX_XCB
#include <xcb/xcb.h>
#endif

namespace kovlix {

#ifdef KOVLIX_XCB
namespace {

// One for the application: the windows watched, and those destroyed from
// outside, whose errors it keeps quiet as long as the application lives
// (the toolkit still sends requests for them, the last when the widget is
// deleted, and their errors come back later).
class Destrucciones : public QObject, public QAbstractNativeEventFilter {
public:
    static Destrucciones &de_la_aplicacion() {
        QCoreApplication *aplicacion = QCoreApplication::instance();
        for (QObject *hijo : aplicacion->children())
            if (auto *hecho = dynamic_cast<Destrucciones *>(hijo)) return *hecho;
        auto *nuevo = new Destrucciones(aplicacion);
        aplicacion->installNativeEventFilter(nuevo);
        return *nuevo;
    }

    void vigilar(QWidget *ventana, std::function<void()> al_irse) {
        vigiladas.erase(std::remove_if(vigiladas.begin(), vigiladas.end(),
                                       [](const Vigilada &v) { return !v.ventana; }),
                        vigiladas.end());
        vigiladas.push_back({ventana, std::move(al_irse)});
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    bool nativeEventFilter(const QByteArray &tipo, void *mensaje, qintptr *) override {
#else
    bool nativeEventFilter(const QByteArray &tipo, void *mensaje, long *) override {
#endif
        if (tipo != "xcb_generic_event_t") return false;
        const auto *evento = static_cast<const xcb_generic_event_t *>(mensaje);
        const std::uint8_t clase = evento->response_type & 0x7f;
        if (clase == 0) {
            const auto *error = static_cast<const xcb_generic_error_t *>(mensaje);
            return std::find(destruidas.begin(), destruidas.end(), error->resource_id) !=
                   destruidas.end();
        }
        if (clase == XCB_DESTROY_NOTIFY)
            destruida(static_cast<const xcb_destroy_notify_event_t *>(mensaje)->window);
        return false;
    }

private:
    explicit Destrucciones(QObject *padre) : QObject(padre) {}

    struct Vigilada {
        QPointer<QWidget> ventana;
        std::function<void()> al_irse;
    };
    std::vector<Vigilada> vigiladas;
    std::vector<std::uint32_t> destruidas;

    void destruida(xcb_window_t id) {
        for (auto v = vigiladas.begin(); v != vigiladas.end(); ++v) {
            QWidget *ventana = v->ventana;
            if (!ventana || !ventana->testAttribute(Qt::WA_WState_Created) ||
                ventana->internalWinId() != id)
                continue;
            destruidas.push_back(id);
            // Out of the toolkit's event handling, as any other event's
            // reaction.
            QTimer::singleShot(0, ventana, std::move(v->al_irse));
            vigiladas.erase(v);
            return;
        }
    }
};

} // namespace
#endif

void al_destruirla_desde_fuera(QWidget *ventana, std::function<void()> al_irse) {
#ifdef KOVLIX_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        Destrucciones::de_la_aplicacion().vigilar(ventana, std::move(al_irse));
#else
    (void)ventana;
    (void)al_irse;
#endif
}

} // namespace kovlix
