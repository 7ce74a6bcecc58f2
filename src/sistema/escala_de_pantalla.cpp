#include "escala_de_pantalla.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <signal.h>

#if KOVLIX_XCB
#include <xcb/xcb.h>
#endif

namespace kovlix {

double factor_de_pantalla(double ppp, double base, int ancho) {
    const double propio = ppp / base;
    const double entero = std::round(propio);
    if (!(entero >= 1 && entero <= factor_entero_maximo) || ancho <= 0) return propio;
    // The millimetres the server keeps (the dots per inch came from them),
    // and the width at the whole factor: a server at that factor rounds the
    // second to the first.
    const double milimetros = 25.4 * ancho / ppp;
    const double a_factor_entero = 25.4 * ancho / (base * entero);
    return std::abs(milimetros - a_factor_entero) <= 0.5 + 1e-9 ? entero : propio;
}

XftDpi leer_xft_dpi(std::string_view recursos, bool entero) {
    if (!entero) return XftDpi::dudoso;
    constexpr std::string_view clave = "Xft.dpi";
    const QByteArray texto(recursos.data(), static_cast<int>(recursos.size()));
    int fijado = -1;
    for (const QByteArray &linea : texto.split('\n')) {
        if (!linea.startsWith(clave.data())) continue;
        if (!linea.startsWith("Xft.dpi:\t")) {
            // "Xft.dpi" with more after it is another resource's name;
            // with blanks or a colon after it, Xft.dpi written otherwise.
            const QByteArray resto = linea.mid(int(clave.size())).trimmed();
            if (resto.isEmpty() || resto.startsWith(':')) return XftDpi::dudoso;
            continue;
        }
        const QByteArray valor = linea.mid(9);
        bool leido = false;
        int ppp = valor.toInt(&leido);
        if (!leido) {
            // The toolkit rounds a decimal figure, but not one past any int.
            const double decimal = valor.toDouble(&leido);
            if (leido && !(std::abs(decimal) < INT_MAX)) return XftDpi::dudoso;
            if (leido) ppp = static_cast<int>(std::lround(decimal));
        }
        if (leido) fijado = ppp;
    }
    return fijado > 0 ? XftDpi::fijado : XftDpi::ninguno;
}

#if KOVLIX_XCB
namespace {

bool fijados = false;
// Open until the toolkit has a connection of its own: an X server that
// resets when its last client leaves (one the program is alone on) would
// otherwise reset in between, and refuse the toolkit.
xcb_connection_t *abierta = nullptr;

// Whether the toolkit's platform is X11: the default, unless the
// environment or the arguments name another or another display.
bool en_x11(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "-display") == 0)
            return false;
    const char *plataforma = std::getenv("QT_QPA_PLATFORM");
    if (!plataforma || !*plataforma) return true;
    // The first of a list ("xcb;wayland"), without its options ("xcb:...").
    const std::string_view primera(plataforma, std::strcspn(plataforma, ";:"));
    return primera == "xcb";
}

#if KOVLIX_PPP_DE_X
// What the X resources say of Xft.dpi (leer_xft_dpi), the whole text read.
XftDpi xft_dpi(xcb_connection_t *conexion, xcb_window_t raiz) {
    const xcb_get_property_cookie_t pedido = xcb_get_property(
        conexion, 0, raiz, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16 * 1024 * 1024 / 4);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> respuesta(
        xcb_get_property_reply(conexion, pedido, nullptr), &std::free);
    if (!respuesta || respuesta->format != 8 || respuesta->type != XCB_ATOM_STRING)
        return XftDpi::ninguno;
    return leer_xft_dpi(
        std::string_view(static_cast<const char *>(xcb_get_property_value(respuesta.get())),
                         static_cast<std::size_t>(xcb_get_property_value_length(respuesta.get()))),
        respuesta->bytes_after == 0);
}

// The dots per inch to tell the toolkit, or none ("").
std::string ppp_sin_redondeo(xcb_connection_t *conexion) {
    // One X screen: the toolkit's dots per inch are each screen's own, the
    // variable is for all of them.
    xcb_screen_iterator_t pantallas = xcb_setup_roots_iterator(xcb_get_setup(conexion));
    if (pantallas.rem != 1) return {};
    const xcb_screen_t &pantalla = *pantallas.data;
    if (pantalla.width_in_millimeters == 0 || xft_dpi(conexion, pantalla.root) != XftDpi::ninguno)
        return {};
    // As the toolkit works them out, over its base of 96.
    const double ppp = 25.4 * pantalla.width_in_pixels / pantalla.width_in_millimeters;
    const double factor = factor_de_pantalla(ppp, 96, pantalla.width_in_pixels);
    // A whole factor is told even where the millimetres give it exactly:
    // the toolkit's own reading of them is not the same in every release
    // (Debian 12's Qt 5.15.8 takes them, Debian 13's 5.15.15 takes 96).
    if (factor != std::round(factor) || factor > factor_entero_maximo) return {};
    char texto[16];
    const auto escrito = std::to_chars(texto, texto + sizeof texto, std::lround(96 * factor));
    return std::string(texto, escrito.ptr);
}
#endif

// The look at the X server, on a thread of its own: the connection's set-up
// and every request after it wait for the server's answer with no limit.
struct Mirada {
    std::mutex cerrojo;
    std::condition_variable hecha;
    bool terminada = false;
    xcb_connection_t *conexion = nullptr;
    std::string ppp;

    void mirar([[maybe_unused]] bool corregir) {
        xcb_connection_t *propia = xcb_connect(nullptr, nullptr);
        std::string leidos;
#if KOVLIX_PPP_DE_X
        if (corregir && !xcb_connection_has_error(propia)) leidos = ppp_sin_redondeo(propia);
#endif
        const std::lock_guard<std::mutex> cerrado(cerrojo);
        conexion = propia;
        ppp = std::move(leidos);
        terminada = true;
        hecha.notify_all();
    }
};

} // namespace
#endif

bool fijar_ppp_sin_redondeo_de_milimetros([[maybe_unused]] int argc, [[maybe_unused]] char **argv,
                                          [[maybe_unused]] std::chrono::milliseconds plazo) {
#if KOVLIX_XCB
    if (!en_x11(argc, argv)) return true;
#if KOVLIX_PPP_DE_X
    const bool corregir = !std::getenv("QT_FONT_DPI") && !std::getenv("QT_SCREEN_SCALE_FACTORS");
#else
    const bool corregir = false;
#endif
    auto mirada = std::make_shared<Mirada>();
    // The thread holds its share of what it fills in, so that one that
    // never returns is simply left behind as the program ends. It takes no
    // signal: they are the rest of the program's.
    sigset_t todas, antes;
    sigfillset(&todas);
    const bool enmascaradas = pthread_sigmask(SIG_SETMASK, &todas, &antes) == 0;
    try {
        std::thread([mirada, corregir] { mirada->mirar(corregir); }).detach();
    } catch (const std::system_error &) {
        if (enmascaradas) pthread_sigmask(SIG_SETMASK, &antes, nullptr);
        mirada->mirar(corregir);
    }
    if (enmascaradas) pthread_sigmask(SIG_SETMASK, &antes, nullptr);
    std::unique_lock<std::mutex> cerrado(mirada->cerrojo);
    if (!mirada->hecha.wait_for(cerrado, plazo, [&] { return mirada->terminada; })) return false;
    abierta = mirada->conexion;
    if (!mirada->ppp.empty()) fijados = ::setenv("QT_FONT_DPI", mirada->ppp.c_str(), 1) == 0;
#endif
    return true;
}

void soltar_ppp_sin_redondeo_de_milimetros() {
#if KOVLIX_XCB
    if (fijados) ::unsetenv("QT_FONT_DPI");
    fijados = false;
    // xcb_connect gives a connection in an error state rather than none.
    if (abierta) xcb_disconnect(abierta);
    abierta = nullptr;
#endif
}

} // namespace kovlix
