#include "activacion_wayland.h"

#include "protocolo_wayland.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#if KOVLIX_ACTIVACION_WAYLAND
#include <dlfcn.h>
#include <qpa/qplatformnativeinterface.h>
#include <unistd.h>
#include <wayland-client-core.h>
#endif

namespace kovlix {

#if KOVLIX_ACTIVACION_WAYLAND

// The toolkit's Wayland plug-in already holds the connection and the client
// library; the program takes both from it rather than linking the library
// itself, which would load it (and libffi) on X11 too. The activation
// protocol is small, so its two interfaces are written out here.
//
// A compositor lets the focus move only on behalf of the user's latest
// input, named by its serial, which the plug-in keeps to itself: the
// program binds the seat once more and takes its own pointer and keyboard,
// which get the same events with the same serials.
namespace pw = protocolo_wayland;

struct ActivacionWayland::Enlace {
    void *biblioteca = nullptr;
    decltype(&wl_proxy_marshal_array_constructor) constructor = nullptr;
    decltype(&wl_proxy_marshal_array_constructor_versioned) constructor_con_version = nullptr;
    decltype(&wl_proxy_marshal_array) pedir = nullptr;
    decltype(&wl_proxy_add_listener) escuchar = nullptr;
    decltype(&wl_proxy_destroy) destruir = nullptr;
    decltype(&wl_proxy_get_version) version_de = nullptr;
    const wl_interface *interfaz_registro = nullptr;
    const wl_interface *interfaz_asiento = nullptr;
    const wl_interface *interfaz_puntero = nullptr;
    const wl_interface *interfaz_teclado = nullptr;

    wl_proxy *registro = nullptr;
    wl_proxy *activacion = nullptr;
    wl_proxy *asiento = nullptr;
    wl_proxy *puntero = nullptr;
    wl_proxy *teclado = nullptr;
    // The serial of the latest button or key pressed in the program's
    // windows, and of the keyboard's entry into the window that has it (0
    // before any).
    std::uint32_t ultima_entrada = 0;
    std::uint32_t entrada_del_teclado = 0;
    wl_proxy *con_el_teclado = nullptr;

    // xdg_activation_v1 and xdg_activation_token_v1, version 1.
    const wl_interface *tipos[7] = {};
    wl_message pedidos_activacion[3] = {};
    wl_message pedidos_ficha[5] = {};
    wl_message eventos_ficha[1] = {};
    wl_interface interfaz_activacion = {};
    wl_interface interfaz_ficha = {};

    struct Pedido {
        Enlace *enlace;
        wl_proxy *ficha;
        QPointer<QWindow> ventana;
    };
    std::vector<std::unique_ptr<Pedido>> pedidos;

    static QPlatformNativeInterface *nativa() {
        return QGuiApplication::instance() ? QGuiApplication::platformNativeInterface() : nullptr;
    }

    template <typename T> bool resolver(T &destino, const char *nombre) {
        destino = reinterpret_cast<T>(dlsym(biblioteca, nombre));
        return destino != nullptr;
    }

    bool iniciar() {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return false;
        QPlatformNativeInterface *interfaz = nativa();
        if (!interfaz) return false;
        auto *pantalla =
            static_cast<wl_proxy *>(interfaz->nativeResourceForIntegration("wl_display"));
        if (!pantalla) return false;
        // Only the copy already loaded.
        biblioteca = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!biblioteca) return false;
        const wl_interface *superficie = nullptr;
        if (!resolver(constructor, "wl_proxy_marshal_array_constructor") ||
            !resolver(constructor_con_version, "wl_proxy_marshal_array_constructor_versioned") ||
            !resolver(pedir, "wl_proxy_marshal_array") ||
            !resolver(escuchar, "wl_proxy_add_listener") ||
            !resolver(destruir, "wl_proxy_destroy") ||
            !resolver(version_de, "wl_proxy_get_version") ||
            !resolver(interfaz_registro, "wl_registry_interface") ||
            !resolver(interfaz_asiento, "wl_seat_interface") ||
            !resolver(interfaz_puntero, "wl_pointer_interface") ||
            !resolver(interfaz_teclado, "wl_keyboard_interface") ||
            !resolver(superficie, "wl_surface_interface"))
            return false;

        tipos[0] = &interfaz_ficha;
        tipos[2] = superficie;
        tipos[4] = interfaz_asiento;
        tipos[6] = superficie;
        const wl_interface **sin_tipos = &tipos[5];
        const auto poner = [](wl_message *en, const pw::Mensaje &mensaje,
                              const wl_interface **sus_tipos) {
            en[mensaje.numero] = {mensaje.nombre, mensaje.firma, sus_tipos};
        };
        poner(pedidos_activacion, pw::activacion_destruir, sin_tipos);
        poner(pedidos_activacion, pw::activacion_pedir_ficha, &tipos[0]);
        poner(pedidos_activacion, pw::activacion_activar, &tipos[1]);
        poner(pedidos_ficha, pw::ficha_numero, &tipos[3]);
        poner(pedidos_ficha, pw::ficha_aplicacion, sin_tipos);
        poner(pedidos_ficha, pw::ficha_superficie, &tipos[6]);
        poner(pedidos_ficha, pw::ficha_pedir, sin_tipos);
        poner(pedidos_ficha, pw::ficha_destruir, sin_tipos);
        poner(eventos_ficha, pw::ficha_lista, sin_tipos);
        const auto cuantos = [](const auto &tabla) { return static_cast<int>(std::size(tabla)); };
        interfaz_activacion = {pw::activacion_destruir.interfaz,
                               pw::version_de_activacion,
                               cuantos(pedidos_activacion),
                               pedidos_activacion,
                               0,
                               nullptr};
        interfaz_ficha = {pw::ficha_numero.interfaz, pw::version_de_activacion,
                          cuantos(pedidos_ficha),    pedidos_ficha,
                          cuantos(eventos_ficha),    eventos_ficha};

        // The registry's events come with the toolkit's own dispatching, on
        // this thread.
        wl_argument argumentos[1];
        argumentos[0].n = 0;
        registro =
            constructor(pantalla, pw::obtener_registro.numero, argumentos, interfaz_registro);
        if (!registro) return false;
        static void (*const oyente_registro[])() = {
            reinterpret_cast<void (*)()>(&Enlace::global),
            reinterpret_cast<void (*)()>(&Enlace::global_quitado)};
        static_assert(std::size(oyente_registro) == std::size(pw::eventos_del_registro));
        escuchar(registro, const_cast<void (**)()>(oyente_registro), this);
        return true;
    }

    wl_proxy *enlazar_global(std::uint32_t nombre, const wl_interface *interfaz,
                             std::uint32_t version) {
        wl_argument argumentos[4];
        argumentos[0].u = nombre;
        argumentos[1].s = interfaz->name;
        argumentos[2].u = version;
        argumentos[3].n = 0;
        return constructor_con_version(registro, pw::enlazar.numero, argumentos, interfaz, version);
    }

    static void global(void *datos, wl_proxy *, std::uint32_t nombre, const char *interfaz,
                       std::uint32_t version) {
        auto *enlace = static_cast<Enlace *>(datos);
        if (!enlace->activacion && std::strcmp(interfaz, "xdg_activation_v1") == 0) {
            enlace->activacion = enlace->enlazar_global(nombre, &enlace->interfaz_activacion,
                                                        pw::version_de_activacion);
        } else if (!enlace->asiento && std::strcmp(interfaz, "wl_seat") == 0) {
            // The first seat, the one the plug-in uses too. Version 5 at
            // most: the events that the handlers below know.
            enlace->asiento = enlace->enlazar_global(nombre, enlace->interfaz_asiento,
                                                     std::min(version, pw::version_del_asiento));
            if (!enlace->asiento) return;
            static void (*const oyente_asiento[])() = {
                reinterpret_cast<void (*)()>(&Enlace::capacidades),
                reinterpret_cast<void (*)()>(&Enlace::nombre_de_asiento)};
            static_assert(std::size(oyente_asiento) == std::size(pw::eventos_del_asiento));
            enlace->escuchar(enlace->asiento, const_cast<void (**)()>(oyente_asiento), enlace);
        }
    }

    // The seat's pointer and keyboard are asked for only once the seat says
    // it has them: asking before is a protocol error, which ends the
    // connection.
    static void capacidades(void *datos, wl_proxy *asiento, std::uint32_t que) {
        static void (*const oyente_puntero[])() = {
            reinterpret_cast<void (*)()>(&Enlace::puntero_entra),
            reinterpret_cast<void (*)()>(&Enlace::puntero_sale),
            reinterpret_cast<void (*)()>(&Enlace::puntero_se_mueve),
            reinterpret_cast<void (*)()>(&Enlace::boton),
            reinterpret_cast<void (*)()>(&Enlace::rueda),
            reinterpret_cast<void (*)()>(&Enlace::cuadro),
            reinterpret_cast<void (*)()>(&Enlace::fuente_de_rueda),
            reinterpret_cast<void (*)()>(&Enlace::rueda_quieta),
            reinterpret_cast<void (*)()>(&Enlace::rueda_por_pasos)};
        static_assert(std::size(oyente_puntero) == std::size(pw::eventos_del_puntero));
        static void (*const oyente_teclado[])() = {
            reinterpret_cast<void (*)()>(&Enlace::mapa_de_teclas),
            reinterpret_cast<void (*)()>(&Enlace::teclado_entra),
            reinterpret_cast<void (*)()>(&Enlace::teclado_sale),
            reinterpret_cast<void (*)()>(&Enlace::tecla),
            reinterpret_cast<void (*)()>(&Enlace::modificadores),
            reinterpret_cast<void (*)()>(&Enlace::repeticion)};
        static_assert(std::size(oyente_teclado) == std::size(pw::eventos_del_teclado));
        auto *enlace = static_cast<Enlace *>(datos);
        enlace->tomar(enlace->puntero, que & 1u, asiento, pw::obtener_puntero,
                      enlace->interfaz_puntero, oyente_puntero);
        enlace->tomar(enlace->teclado, que & 2u, asiento, pw::obtener_teclado,
                      enlace->interfaz_teclado, oyente_teclado);
    }

    // The seat's device, taken when the seat has it, let go when it no
    // longer does.
    void tomar(wl_proxy *&dispositivo, bool lo_tiene, wl_proxy *de_asiento,
               const pw::Mensaje &obtener, const wl_interface *interfaz, void (*const *oyente)()) {
        if (lo_tiene && !dispositivo) {
            wl_argument argumentos[1];
            argumentos[0].n = 0;
            dispositivo = constructor_con_version(de_asiento, obtener.numero, argumentos, interfaz,
                                                  version_de(de_asiento));
            if (dispositivo) escuchar(dispositivo, const_cast<void (**)()>(oyente), this);
        } else if (!lo_tiene && dispositivo) {
            soltar_dispositivo(dispositivo);
        }
    }

    void soltar_dispositivo(wl_proxy *&dispositivo) {
        if (version_de(dispositivo) >= 3)
            pedir(dispositivo,
                  dispositivo == puntero ? pw::soltar_puntero.numero : pw::soltar_teclado.numero,
                  nullptr);
        destruir(dispositivo);
        dispositivo = nullptr;
    }

    static void nombre_de_asiento(void *, wl_proxy *, const char *) {}

    // Of the pointer, only its buttons pressed.
    static void boton(void *datos, wl_proxy *, std::uint32_t numero, std::uint32_t, std::uint32_t,
                      std::uint32_t estado) {
        if (estado == 1) static_cast<Enlace *>(datos)->ultima_entrada = numero;
    }
    static void puntero_entra(void *, wl_proxy *, std::uint32_t, wl_proxy *, wl_fixed_t,
                              wl_fixed_t) {}
    static void puntero_sale(void *, wl_proxy *, std::uint32_t, wl_proxy *) {}
    static void puntero_se_mueve(void *, wl_proxy *, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void rueda(void *, wl_proxy *, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void cuadro(void *, wl_proxy *) {}
    static void fuente_de_rueda(void *, wl_proxy *, std::uint32_t) {}
    static void rueda_quieta(void *, wl_proxy *, std::uint32_t, std::uint32_t) {}
    static void rueda_por_pasos(void *, wl_proxy *, std::uint32_t, std::int32_t) {}

    // Of the keyboard, only its keys pressed; the key map comes as a file
    // descriptor of the program's own, closed at once.
    static void mapa_de_teclas(void *, wl_proxy *, std::uint32_t, std::int32_t archivo,
                               std::uint32_t) {
        if (archivo >= 0) ::close(archivo);
    }
    static void tecla(void *datos, wl_proxy *, std::uint32_t numero, std::uint32_t, std::uint32_t,
                      std::uint32_t estado) {
        if (estado == 1) static_cast<Enlace *>(datos)->ultima_entrada = numero;
    }
    static void teclado_entra(void *datos, wl_proxy *, std::uint32_t numero, wl_proxy *superficie,
                              wl_array *) {
        auto *enlace = static_cast<Enlace *>(datos);
        enlace->entrada_del_teclado = numero;
        enlace->con_el_teclado = superficie;
    }
    static void teclado_sale(void *datos, wl_proxy *, std::uint32_t, wl_proxy *) {
        static_cast<Enlace *>(datos)->con_el_teclado = nullptr;
    }
    static void modificadores(void *, wl_proxy *, std::uint32_t, std::uint32_t, std::uint32_t,
                              std::uint32_t, std::uint32_t) {}
    static void repeticion(void *, wl_proxy *, std::int32_t, std::int32_t) {}

    static void global_quitado(void *, wl_proxy *, std::uint32_t) {}

    static void ficha_lista(void *datos, wl_proxy *, const char *ficha) {
        auto *pedido = static_cast<Pedido *>(datos);
        Enlace *enlace = pedido->enlace;
        QWindow *ventana = pedido->ventana;
        if (ventana && ventana->isVisible() && enlace->activacion && ficha) {
            if (QPlatformNativeInterface *interfaz = nativa()) {
                if (void *superficie = interfaz->nativeResourceForWindow("surface", ventana)) {
                    wl_argument argumentos[2];
                    argumentos[0].s = ficha;
                    argumentos[1].o = static_cast<wl_object *>(superficie);
                    enlace->pedir(enlace->activacion, pw::activacion_activar.numero, argumentos);
                }
            }
        }
        enlace->soltar(pedido);
    }

    void soltar(Pedido *pedido) {
        pedir(pedido->ficha, pw::ficha_destruir.numero, nullptr);
        destruir(pedido->ficha);
        for (auto i = pedidos.begin(); i != pedidos.end(); ++i)
            if (i->get() == pedido) {
                pedidos.erase(i);
                break;
            }
    }

    void activar(QWindow *desde, QWindow *ventana) {
        QPlatformNativeInterface *interfaz = nativa();
        if (!activacion || !interfaz || !desde || !ventana) return;
        // One request at a time for a window: the compositor answers soon.
        for (const auto &pedido : pedidos)
            if (pedido->ventana == ventana) return;
        void *superficie = interfaz->nativeResourceForWindow("surface", desde);
        if (!superficie) return;
        wl_argument argumentos[2];
        argumentos[0].n = 0;
        wl_proxy *ficha =
            constructor(activacion, pw::activacion_pedir_ficha.numero, argumentos, &interfaz_ficha);
        if (!ficha) return;
        pedidos.push_back(std::make_unique<Pedido>(Pedido{this, ficha, ventana}));
        static void (*const oyente_ficha[])() = {
            reinterpret_cast<void (*)()>(&Enlace::ficha_lista)};
        static_assert(std::size(oyente_ficha) == std::size(pw::eventos_de_la_ficha));
        escuchar(ficha, const_cast<void (**)()>(oyente_ficha), pedidos.back().get());
        // Which serial counts differs: mutter takes the keyboard's entry
        // into the asking window, others any recent input.
        if (asiento) {
            argumentos[0].u = con_el_teclado == superficie ? entrada_del_teclado : ultima_entrada;
            argumentos[1].o = reinterpret_cast<wl_object *>(asiento);
            pedir(ficha, pw::ficha_numero.numero, argumentos);
        }
        const QByteArray aplicacion = QGuiApplication::desktopFileName().toUtf8();
        if (!aplicacion.isEmpty()) {
            argumentos[0].s = aplicacion.constData();
            pedir(ficha, pw::ficha_aplicacion.numero, argumentos);
        }
        argumentos[0].o = static_cast<wl_object *>(superficie);
        pedir(ficha, pw::ficha_superficie.numero, argumentos);
        pedir(ficha, pw::ficha_pedir.numero, nullptr);
    }

    ~Enlace() {
        // With the toolkit gone, so is the connection, and every object on it.
        if (QGuiApplication::instance() && registro) {
            while (!pedidos.empty()) soltar(pedidos.back().get());
            if (activacion) {
                pedir(activacion, pw::activacion_destruir.numero, nullptr);
                destruir(activacion);
            }
            if (puntero) soltar_dispositivo(puntero);
            if (teclado) soltar_dispositivo(teclado);
            if (asiento) {
                if (version_de(asiento) >= 5) pedir(asiento, pw::soltar_asiento.numero, nullptr);
                destruir(asiento);
            }
            destruir(registro);
        }
        if (biblioteca) dlclose(biblioteca);
    }
};

ActivacionWayland::ActivacionWayland() : enlace(new Enlace) {
    if (!enlace->iniciar()) enlace.reset();
}

void ActivacionWayland::activar(QWindow *desde, QWindow *ventana) {
    if (enlace) enlace->activar(desde, ventana);
}

#else

struct ActivacionWayland::Enlace {};

ActivacionWayland::ActivacionWayland() = default;

void ActivacionWayland::activar(QWindow *, QWindow *) {}

#endif

ActivacionWayland::~ActivacionWayland() = default;

} // namespace kovlix
