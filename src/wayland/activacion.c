/* Activation of the program's windows through xdg_activation_v1, on the
 * toolkit's own Wayland connection. A compositor moves the keyboard only on
 * behalf of the user's latest input, named by its serial, which the
 * toolkit keeps to itself: the module binds the first seat once more and
 * takes its own pointer and keyboard, which get the same input with the
 * same serials. Which serial counts differs: mutter takes the keyboard's
 * entry into the asking window (and refuses the last button press once the
 * pointer has moved onto another window), others any recent input. */
#include "activacion.h"

#include "gtk-shell-dialogo-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

/* The seat at version 5 at most: what the module uses of it (release) is
 * there, and its listeners below cover every event of the client library's
 * own description of each interface. */
#define VERSION_DEL_ASIENTO 5u
/* How long an unanswered request holds back the next for its window. */
#define PLAZO_EN_NANOSEGUNDOS 1000000000LL

struct pedido {
    struct kovlix_activacion *activacion;
    struct xdg_activation_token_v1 *ficha;
    const void *clave;
    long long desde_cuando;
    struct pedido *siguiente;
};

struct kovlix_activacion {
    kovlix_ficha_lista lista;
    void *datos;
    struct wl_registry *registro;
    struct xdg_activation_v1 *activacion;
    struct wl_seat *asiento;
    struct wl_pointer *puntero;
    struct wl_keyboard *teclado;
    /* The serial of the latest button or key pressed in the program's
     * windows, and of the keyboard's entry into the window that has it (0
     * before any). */
    uint32_t ultima_entrada;
    uint32_t entrada_del_teclado;
    struct wl_surface *con_el_teclado;
    struct pedido *pedidos;
};

/* The listener tables are the generated structures. A proxy is made only
 * when its table has an entry for every event of the interface it is made
 * with: the client library found at run time may describe more events than
 * the headers the module was built with, and calls an empty entry with an
 * abort. (The library itself takes a table as an array of functions.) */
static int cubre(const void *oyente, size_t tamano, const struct wl_interface *interfaz) {
    void (*const *funciones)(void) = oyente;
    if (tamano / sizeof *funciones < (size_t)interfaz->event_count) return 0;
    for (int i = 0; i < interfaz->event_count; ++i)
        if (!funciones[i]) return 0;
    return 1;
}
#define CUBRE(oyente, interfaz) cubre(&(oyente), sizeof(oyente), &(interfaz))

static long long ahora(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* --- the pointer: only its buttons pressed */

static void puntero_entra(void *datos, struct wl_pointer *puntero, uint32_t numero,
                          struct wl_surface *superficie, wl_fixed_t x, wl_fixed_t y) {
    (void)datos, (void)puntero, (void)numero, (void)superficie, (void)x, (void)y;
}
static void puntero_sale(void *datos, struct wl_pointer *puntero, uint32_t numero,
                         struct wl_surface *superficie) {
    (void)datos, (void)puntero, (void)numero, (void)superficie;
}
static void puntero_se_mueve(void *datos, struct wl_pointer *puntero, uint32_t tiempo, wl_fixed_t x,
                             wl_fixed_t y) {
    (void)datos, (void)puntero, (void)tiempo, (void)x, (void)y;
}
static void boton(void *datos, struct wl_pointer *puntero, uint32_t numero, uint32_t tiempo,
                  uint32_t cual, uint32_t estado) {
    (void)puntero, (void)tiempo, (void)cual;
    if (estado == WL_POINTER_BUTTON_STATE_PRESSED)
        ((struct kovlix_activacion *)datos)->ultima_entrada = numero;
}
static void rueda(void *datos, struct wl_pointer *puntero, uint32_t tiempo, uint32_t eje,
                  wl_fixed_t valor) {
    (void)datos, (void)puntero, (void)tiempo, (void)eje, (void)valor;
}
static void cuadro(void *datos, struct wl_pointer *puntero) { (void)datos, (void)puntero; }
static void fuente_de_rueda(void *datos, struct wl_pointer *puntero, uint32_t fuente) {
    (void)datos, (void)puntero, (void)fuente;
}
static void rueda_quieta(void *datos, struct wl_pointer *puntero, uint32_t tiempo, uint32_t eje) {
    (void)datos, (void)puntero, (void)tiempo, (void)eje;
}
static void rueda_por_pasos(void *datos, struct wl_pointer *puntero, uint32_t eje, int32_t pasos) {
    (void)datos, (void)puntero, (void)eje, (void)pasos;
}
#ifdef WL_POINTER_AXIS_VALUE120_SINCE_VERSION
static void rueda_en_120vos(void *datos, struct wl_pointer *puntero, uint32_t eje, int32_t valor) {
    (void)datos, (void)puntero, (void)eje, (void)valor;
}
#endif
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
static void sentido_de_rueda(void *datos, struct wl_pointer *puntero, uint32_t eje,
                             uint32_t sentido) {
    (void)datos, (void)puntero, (void)eje, (void)sentido;
}
#endif

static const struct wl_pointer_listener oyente_puntero = {
    .enter = puntero_entra,
    .leave = puntero_sale,
    .motion = puntero_se_mueve,
    .button = boton,
    .axis = rueda,
    .frame = cuadro,
    .axis_source = fuente_de_rueda,
    .axis_stop = rueda_quieta,
    .axis_discrete = rueda_por_pasos,
#ifdef WL_POINTER_AXIS_VALUE120_SINCE_VERSION
    .axis_value120 = rueda_en_120vos,
#endif
#ifdef WL_POINTER_AXIS_RELATIVE_DIRECTION_SINCE_VERSION
    .axis_relative_direction = sentido_de_rueda,
#endif
};

/* --- the keyboard: its keys pressed and where it is; the key map comes as a
 * file descriptor of the program's own, closed at once */

static void mapa_de_teclas(void *datos, struct wl_keyboard *teclado, uint32_t formato,
                           int32_t archivo, uint32_t largo) {
    (void)datos, (void)teclado, (void)formato, (void)largo;
    if (archivo >= 0) close(archivo);
}
static void teclado_entra(void *datos, struct wl_keyboard *teclado, uint32_t numero,
                          struct wl_surface *superficie, struct wl_array *teclas) {
    (void)teclado, (void)teclas;
    struct kovlix_activacion *activacion = datos;
    activacion->entrada_del_teclado = numero;
    activacion->con_el_teclado = superficie;
}
static void teclado_sale(void *datos, struct wl_keyboard *teclado, uint32_t numero,
                         struct wl_surface *superficie) {
    (void)teclado, (void)numero, (void)superficie;
    ((struct kovlix_activacion *)datos)->con_el_teclado = NULL;
}
static void tecla(void *datos, struct wl_keyboard *teclado, uint32_t numero, uint32_t tiempo,
                  uint32_t cual, uint32_t estado) {
    (void)teclado, (void)tiempo, (void)cual;
    if (estado == WL_KEYBOARD_KEY_STATE_PRESSED)
        ((struct kovlix_activacion *)datos)->ultima_entrada = numero;
}
static void modificadores(void *datos, struct wl_keyboard *teclado, uint32_t numero, uint32_t abajo,
                          uint32_t fijos, uint32_t bloqueados, uint32_t grupo) {
    (void)datos, (void)teclado, (void)numero, (void)abajo, (void)fijos, (void)bloqueados,
        (void)grupo;
}
static void repeticion(void *datos, struct wl_keyboard *teclado, int32_t ritmo, int32_t demora) {
    (void)datos, (void)teclado, (void)ritmo, (void)demora;
}

static const struct wl_keyboard_listener oyente_teclado = {
    .keymap = mapa_de_teclas,
    .enter = teclado_entra,
    .leave = teclado_sale,
    .key = tecla,
    .modifiers = modificadores,
    .repeat_info = repeticion,
};

/* --- the seat: its pointer and keyboard, asked for only once it says it has
 * them (asking before is a protocol error, which ends the connection), let go
 * when it no longer does */

static void soltar_puntero(struct kovlix_activacion *activacion) {
    if (wl_pointer_get_version(activacion->puntero) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(activacion->puntero);
    else
        wl_pointer_destroy(activacion->puntero);
    activacion->puntero = NULL;
}

static void soltar_teclado(struct kovlix_activacion *activacion) {
    if (wl_keyboard_get_version(activacion->teclado) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(activacion->teclado);
    else
        wl_keyboard_destroy(activacion->teclado);
    activacion->teclado = NULL;
    activacion->con_el_teclado = NULL;
}

static void capacidades(void *datos, struct wl_seat *asiento, uint32_t que) {
    struct kovlix_activacion *activacion = datos;
    const int puntero = (que & WL_SEAT_CAPABILITY_POINTER) != 0;
    const int teclado = (que & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (puntero && !activacion->puntero && CUBRE(oyente_puntero, wl_pointer_interface)) {
        activacion->puntero = wl_seat_get_pointer(asiento);
        if (activacion->puntero)
            wl_pointer_add_listener(activacion->puntero, &oyente_puntero, activacion);
    } else if (!puntero && activacion->puntero) {
        soltar_puntero(activacion);
    }
    if (teclado && !activacion->teclado && CUBRE(oyente_teclado, wl_keyboard_interface)) {
        activacion->teclado = wl_seat_get_keyboard(asiento);
        if (activacion->teclado)
            wl_keyboard_add_listener(activacion->teclado, &oyente_teclado, activacion);
    } else if (!teclado && activacion->teclado) {
        soltar_teclado(activacion);
    }
}

static void nombre_de_asiento(void *datos, struct wl_seat *asiento, const char *nombre) {
    (void)datos, (void)asiento, (void)nombre;
}

static const struct wl_seat_listener oyente_asiento = {
    .capabilities = capacidades,
    .name = nombre_de_asiento,
};

/* --- the registry: the activation protocol and the first seat, the one the
 * toolkit uses too */

static void global(void *datos, struct wl_registry *registro, uint32_t nombre, const char *interfaz,
                   uint32_t version) {
    struct kovlix_activacion *activacion = datos;
    if (!activacion->activacion && strcmp(interfaz, xdg_activation_v1_interface.name) == 0) {
        activacion->activacion =
            wl_registry_bind(registro, nombre, &xdg_activation_v1_interface, 1);
    } else if (!activacion->asiento && strcmp(interfaz, wl_seat_interface.name) == 0 &&
               CUBRE(oyente_asiento, wl_seat_interface)) {
        activacion->asiento =
            wl_registry_bind(registro, nombre, &wl_seat_interface,
                             version < VERSION_DEL_ASIENTO ? version : VERSION_DEL_ASIENTO);
        if (activacion->asiento)
            wl_seat_add_listener(activacion->asiento, &oyente_asiento, activacion);
    }
}

static void global_quitado(void *datos, struct wl_registry *registro, uint32_t nombre) {
    (void)datos, (void)registro, (void)nombre;
}

static const struct wl_registry_listener oyente_registro = {
    .global = global,
    .global_remove = global_quitado,
};

/* --- the requests */

static void quitar(struct kovlix_activacion *activacion, struct pedido *pedido) {
    for (struct pedido **p = &activacion->pedidos; *p; p = &(*p)->siguiente)
        if (*p == pedido) {
            *p = pedido->siguiente;
            break;
        }
    xdg_activation_token_v1_destroy(pedido->ficha);
    free(pedido);
}

static void ficha_lista(void *datos, struct xdg_activation_token_v1 *ficha, const char *texto) {
    (void)ficha;
    struct pedido *pedido = datos;
    struct kovlix_activacion *activacion = pedido->activacion;
    const void *clave = pedido->clave;
    quitar(activacion, pedido);
    if (texto) activacion->lista(activacion->datos, clave, texto);
}

static const struct xdg_activation_token_v1_listener oyente_ficha = {
    .done = ficha_lista,
};

static void pedir(struct kovlix_activacion *activacion, struct wl_surface *desde, const void *clave,
                  const char *app_id) {
    if (!activacion->activacion || !desde) return;
    const long long cuando = ahora();
    for (struct pedido *pedido = activacion->pedidos; pedido; pedido = pedido->siguiente)
        if (pedido->clave == clave) {
            /* The compositor answers at once; one that has not for this
             * long may never do so. */
            if (cuando - pedido->desde_cuando < PLAZO_EN_NANOSEGUNDOS) return;
            quitar(activacion, pedido);
            break;
        }
    struct pedido *pedido = calloc(1, sizeof *pedido);
    if (!pedido) return;
    pedido->ficha = xdg_activation_v1_get_activation_token(activacion->activacion);
    if (!pedido->ficha) {
        free(pedido);
        return;
    }
    pedido->activacion = activacion;
    pedido->clave = clave;
    pedido->desde_cuando = cuando;
    pedido->siguiente = activacion->pedidos;
    activacion->pedidos = pedido;
    xdg_activation_token_v1_add_listener(pedido->ficha, &oyente_ficha, pedido);
    if (activacion->asiento)
        xdg_activation_token_v1_set_serial(pedido->ficha,
                                           activacion->con_el_teclado == desde
                                               ? activacion->entrada_del_teclado
                                               : activacion->ultima_entrada,
                                           activacion->asiento);
    if (app_id && *app_id) xdg_activation_token_v1_set_app_id(pedido->ficha, app_id);
    xdg_activation_token_v1_set_surface(pedido->ficha, desde);
    xdg_activation_token_v1_commit(pedido->ficha);
}

static void activar(struct kovlix_activacion *activacion, const char *ficha,
                    struct wl_surface *ventana) {
    if (activacion->activacion && ficha && ventana)
        xdg_activation_v1_activate(activacion->activacion, ficha, ventana);
}

/* --- a window marked as a modal dialog of its parent: mutter 43 (Debian
 * 12's) centres a window on its parent only when it is a dialog, and a
 * Wayland client makes it one only through GTK's gtk_shell1 (later mutters
 * centre any Wayland window that has a parent). Asked on a queue of its
 * own, so that the toolkit's events wait on its queue for the toolkit's own
 * dispatching. */

static void global_de_gtk(void *datos, struct wl_registry *registro, uint32_t nombre,
                          const char *interfaz, uint32_t version) {
    (void)version;
    struct gtk_shell1 **gtk = datos;
    if (!*gtk && strcmp(interfaz, gtk_shell1_interface.name) == 0)
        *gtk = wl_registry_bind(registro, nombre, &gtk_shell1_interface, 1);
}

static const struct wl_registry_listener oyente_registro_de_gtk = {
    .global = global_de_gtk,
    .global_remove = global_quitado,
};

static int como_dialogo(struct wl_display *pantalla, struct wl_surface *ventana) {
    if (!pantalla || !ventana) return 0;
    struct wl_event_queue *cola = wl_display_create_queue(pantalla);
    if (!cola) return 0;
    struct gtk_shell1 *gtk = NULL;
    struct wl_display *envoltura = wl_proxy_create_wrapper(pantalla);
    if (envoltura) {
        wl_proxy_set_queue((struct wl_proxy *)envoltura, cola);
        struct wl_registry *registro = wl_display_get_registry(envoltura);
        if (registro) {
            wl_registry_add_listener(registro, &oyente_registro_de_gtk, &gtk);
            wl_display_roundtrip_queue(pantalla, cola);
            wl_registry_destroy(registro);
        }
        wl_proxy_wrapper_destroy(envoltura);
    }
    int hecho = 0;
    if (gtk) {
        /* Neither object has a request to destroy it at version 1: the
         * proxies go, and the compositor keeps the mark on the window. */
        struct gtk_surface1 *superficie = gtk_shell1_get_gtk_surface(gtk, ventana);
        if (superficie) {
            gtk_surface1_set_modal(superficie);
            gtk_surface1_destroy(superficie);
            hecho = 1;
        }
        gtk_shell1_destroy(gtk);
    }
    wl_event_queue_destroy(cola);
    return hecho;
}

static struct kovlix_activacion *crear(struct wl_display *pantalla, kovlix_ficha_lista lista,
                                       void *datos) {
    if (!pantalla || !lista) return NULL;
    struct kovlix_activacion *activacion = calloc(1, sizeof *activacion);
    if (!activacion) return NULL;
    activacion->lista = lista;
    activacion->datos = datos;
    /* Its events come with the toolkit's own dispatching of the default
     * queue, on the toolkit's thread. */
    activacion->registro = wl_display_get_registry(pantalla);
    if (!activacion->registro) {
        free(activacion);
        return NULL;
    }
    wl_registry_add_listener(activacion->registro, &oyente_registro, activacion);
    return activacion;
}

static void destruir(struct kovlix_activacion *activacion) {
    if (!activacion) return;
    while (activacion->pedidos) quitar(activacion, activacion->pedidos);
    if (activacion->activacion) xdg_activation_v1_destroy(activacion->activacion);
    if (activacion->puntero) soltar_puntero(activacion);
    if (activacion->teclado) soltar_teclado(activacion);
    if (activacion->asiento) {
        if (wl_seat_get_version(activacion->asiento) >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(activacion->asiento);
        else
            wl_seat_destroy(activacion->asiento);
    }
    wl_registry_destroy(activacion->registro);
    free(activacion);
}

static const struct kovlix_interfaz_de_activacion interfaz = {
    .version = KOVLIX_ACTIVACION_VERSION,
    .crear = crear,
    .pedir = pedir,
    .activar = activar,
    .destruir = destruir,
    .como_dialogo = como_dialogo,
};

__attribute__((visibility("default"))) const struct kovlix_interfaz_de_activacion *
kovlix_activacion_wayland(void) {
    return &interfaz;
}
