#include "escala_de_pantalla.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#if KOVLIX_XCB
#include <xcb/xcb.h>
#endif

namespace kovlix {

double factor_de_pantalla(double ppp, double base, int ancho) {
    const double propio = ppp / base;
    const double entero = std::round(propio);
    if (entero < 1 || ancho <= 0) return propio;
    // The millimetres the server keeps (the dots per inch came from them),
    // and the width at the whole factor: a server at that factor rounds the
    // second to the first.
    const double milimetros = 25.4 * ancho / ppp;
    const double a_factor_entero = 25.4 * ancho / (base * entero);
    return std::abs(milimetros - a_factor_entero) <= 0.5 + 1e-9 ? entero : propio;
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

// Whether the X resources set Xft.dpi, as the toolkit reads them: a line
// "Xft.dpi:" with a whole number above 0.
bool con_xft_dpi(xcb_connection_t *conexion, xcb_window_t raiz) {
    const xcb_get_property_cookie_t pedido = xcb_get_property(
        conexion, 0, raiz, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16 * 1024 * 1024 / 4);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> respuesta(
        xcb_get_property_reply(conexion, pedido, nullptr), &std::free);
    if (!respuesta || respuesta->format != 8) return false;
    std::string_view recursos(
        static_cast<const char *>(xcb_get_property_value(respuesta.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(respuesta.get())));
    constexpr std::string_view clave = "Xft.dpi:";
    while (!recursos.empty()) {
        const std::size_t fin = std::min(recursos.find('\n'), recursos.size());
        std::string_view linea = recursos.substr(0, fin);
        recursos.remove_prefix(std::min(fin + 1, recursos.size()));
        if (linea.substr(0, clave.size()) != clave) continue;
        linea.remove_prefix(clave.size());
        while (!linea.empty() && (linea.front() == ' ' || linea.front() == '\t'))
            linea.remove_prefix(1);
        int valor = 0;
        const auto leido = std::from_chars(linea.data(), linea.data() + linea.size(), valor);
        if (leido.ec == std::errc() && valor > 0) return true;
    }
    return false;
}

} // namespace
#endif

void fijar_ppp_sin_redondeo_de_milimetros([[maybe_unused]] int argc, [[maybe_unused]] char **argv) {
#if KOVLIX_XCB
    if (std::getenv("QT_FONT_DPI") || std::getenv("QT_SCREEN_SCALE_FACTORS") || !en_x11(argc, argv))
        return;
    abierta = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(abierta)) return;
    // One X screen: the toolkit's dots per inch are each screen's own, the
    // variable is for all of them.
    xcb_screen_iterator_t pantallas = xcb_setup_roots_iterator(xcb_get_setup(abierta));
    if (pantallas.rem != 1) return;
    const xcb_screen_t &pantalla = *pantallas.data;
    if (pantalla.width_in_millimeters == 0 || con_xft_dpi(abierta, pantalla.root)) return;
    // As the toolkit works them out, over its base of 96.
    const double ppp = 25.4 * pantalla.width_in_pixels / pantalla.width_in_millimeters;
    const double factor = factor_de_pantalla(ppp, 96, pantalla.width_in_pixels);
    // A whole factor is told even where the millimetres give it exactly:
    // the toolkit's own reading of them is not the same in every release
    // (Debian 12's Qt 5.15.8 takes them, Debian 13's 5.15.15 takes 96).
    if (factor != std::round(factor)) return;
    char texto[16];
    const auto escrito = std::to_chars(texto, texto + sizeof texto - 1, std::lround(96 * factor));
    *escrito.ptr = '\0';
    fijados = ::setenv("QT_FONT_DPI", texto, 1) == 0;
#endif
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
