// The messages of the Wayland protocol that the program writes out itself
// (see activacion_wayland.cpp): each one's number within its interface, the
// signatures of the interfaces it describes itself, and the order of the
// events it handles. Checked against the protocol's own descriptions.
#pragma once

#include <cstdint>

namespace kovlix::protocolo_wayland {

struct Mensaje {
    const char *interfaz;
    const char *nombre;
    std::uint32_t numero;
    // For the interfaces the program describes itself; nullptr otherwise.
    const char *firma;
};

// Requests.
constexpr Mensaje obtener_registro{"wl_display", "get_registry", 1, nullptr};
constexpr Mensaje enlazar{"wl_registry", "bind", 0, nullptr};
constexpr Mensaje obtener_puntero{"wl_seat", "get_pointer", 0, nullptr};
constexpr Mensaje obtener_teclado{"wl_seat", "get_keyboard", 1, nullptr};
constexpr Mensaje soltar_asiento{"wl_seat", "release", 3, nullptr};
constexpr Mensaje soltar_puntero{"wl_pointer", "release", 1, nullptr};
constexpr Mensaje soltar_teclado{"wl_keyboard", "release", 0, nullptr};

// The activation interfaces, version 1, every message in its order.
constexpr std::uint32_t version_de_activacion = 1;
constexpr Mensaje activacion_destruir{"xdg_activation_v1", "destroy", 0, ""};
constexpr Mensaje activacion_pedir_ficha{"xdg_activation_v1", "get_activation_token", 1, "n"};
constexpr Mensaje activacion_activar{"xdg_activation_v1", "activate", 2, "so"};
constexpr Mensaje ficha_numero{"xdg_activation_token_v1", "set_serial", 0, "uo"};
constexpr Mensaje ficha_aplicacion{"xdg_activation_token_v1", "set_app_id", 1, "s"};
constexpr Mensaje ficha_superficie{"xdg_activation_token_v1", "set_surface", 2, "o"};
constexpr Mensaje ficha_pedir{"xdg_activation_token_v1", "commit", 3, ""};
constexpr Mensaje ficha_destruir{"xdg_activation_token_v1", "destroy", 4, ""};
constexpr Mensaje ficha_lista{"xdg_activation_token_v1", "done", 0, "s"};

constexpr const Mensaje *peticiones[] = {&obtener_registro,       &enlazar,
                                         &obtener_puntero,        &obtener_teclado,
                                         &soltar_asiento,         &soltar_puntero,
                                         &soltar_teclado,         &activacion_destruir,
                                         &activacion_pedir_ficha, &activacion_activar,
                                         &ficha_numero,           &ficha_aplicacion,
                                         &ficha_superficie,       &ficha_pedir,
                                         &ficha_destruir};
constexpr const Mensaje *eventos_de_la_ficha[] = {&ficha_lista};

// The events handled, in their order, up to the version the seat is bound
// at (5).
constexpr std::uint32_t version_del_asiento = 5;
constexpr const char *eventos_del_registro[] = {"global", "global_remove"};
constexpr const char *eventos_del_asiento[] = {"capabilities", "name"};
constexpr const char *eventos_del_puntero[] = {"enter",       "leave",     "motion",
                                               "button",      "axis",      "frame",
                                               "axis_source", "axis_stop", "axis_discrete"};
constexpr const char *eventos_del_teclado[] = {"keymap", "enter",     "leave",
                                               "key",    "modifiers", "repeat_info"};

} // namespace kovlix::protocolo_wayland
