/* The module that asks a Wayland compositor to activate a window of the
 * program (xdg_activation_v1), and what the program sees of it. The module
 * is loaded only on Wayland, by name, so its whole interface is one table of
 * functions behind one symbol (KOVLIX_ACTIVACION_SIMBOLO). C, so that the
 * module needs neither the toolkit nor a C++ runtime of its own. */
#ifndef KOVLIX_ACTIVACION_H
#define KOVLIX_ACTIVACION_H

#ifdef __cplusplus
extern "C" {
#endif

struct wl_display;
struct wl_surface;
struct kovlix_activacion;

/* Called from the toolkit's dispatching of the connection, on its thread,
 * with a token for the window `clave` was asked for; the program hands it
 * to that window's current surface with `activar`, if it still shows. */
typedef void (*kovlix_ficha_lista)(void *datos, const void *clave, const char *ficha);

struct kovlix_interfaz_de_activacion {
    /* The version of this table: KOVLIX_ACTIVACION_VERSION. */
    unsigned version;
    /* Binds the activation protocol and the first seat on the toolkit's
     * connection, on its default event queue; NULL when it cannot. */
    struct kovlix_activacion *(*crear)(struct wl_display *pantalla, kovlix_ficha_lista lista,
                                       void *datos);
    /* Asks for a token on behalf of `desde`, the surface that holds the
     * user's input, for the window `clave`. While a request for the same
     * window is unanswered, and is younger than a second, no other is
     * made; an older one is given up for the new one. */
    void (*pedir)(struct kovlix_activacion *activacion, struct wl_surface *desde, const void *clave,
                  const char *app_id);
    /* Activates `ventana` with a token given to `lista`. */
    void (*activar)(struct kovlix_activacion *activacion, const char *ficha,
                    struct wl_surface *ventana);
    /* Gives up every request and lets go of everything bound; the
     * connection itself stays the toolkit's. */
    void (*destruir)(struct kovlix_activacion *activacion);
    /* Marks `ventana`, a toplevel whose parent is set and which has shown
     * no frame yet, as a modal dialog of its parent where the compositor
     * has GTK's gtk_shell1 (mutter, which then places it on its parent).
     * One round trip on a queue of its own; whether it was marked. */
    int (*como_dialogo)(struct wl_display *pantalla, struct wl_surface *ventana);
};

#define KOVLIX_ACTIVACION_VERSION 2u
#define KOVLIX_ACTIVACION_SIMBOLO "kovlix_activacion_wayland"
typedef const struct kovlix_interfaz_de_activacion *(*kovlix_activacion_wayland_t)(void);

#ifdef __cplusplus
}
#endif

#endif
