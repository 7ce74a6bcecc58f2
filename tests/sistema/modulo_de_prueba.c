/* Stand-ins for the Wayland activation module, built in several forms
 * (MODULO_*): a sound one, and the broken ones a loader must refuse
 * without running them. Their functions do nothing. */
#include "activacion.h"

#include <stdlib.h>

static struct kovlix_activacion *crear(struct wl_display *pantalla, kovlix_ficha_lista lista,
                                       void *datos) {
    (void)pantalla;
    (void)lista;
    return (struct kovlix_activacion *)datos;
}
static void pedir(struct kovlix_activacion *a, struct wl_surface *desde, const void *clave,
                  const char *app_id) {
    (void)a;
    (void)desde;
    (void)clave;
    (void)app_id;
}
static void activar(struct kovlix_activacion *a, const char *ficha, struct wl_surface *ventana) {
    (void)a;
    (void)ficha;
    (void)ventana;
}
static void destruir(struct kovlix_activacion *a) { (void)a; }

#if defined(MODULO_SANO)
static const struct kovlix_interfaz_de_activacion tabla = {KOVLIX_ACTIVACION_VERSION, crear, pedir,
                                                           activar, destruir};
#elif defined(MODULO_ENTRADA_NULA)
/* One entry left out. */
static const struct kovlix_interfaz_de_activacion tabla = {KOVLIX_ACTIVACION_VERSION, crear, NULL,
                                                           activar, destruir};
#elif defined(MODULO_FUERA)
/* An entry that is a function, but not the module's. */
static const struct kovlix_interfaz_de_activacion tabla = {
    KOVLIX_ACTIVACION_VERSION, crear, pedir, activar, (void (*)(struct kovlix_activacion *))free};
#elif defined(MODULO_OTRA_VERSION)
static const struct kovlix_interfaz_de_activacion tabla = {KOVLIX_ACTIVACION_VERSION + 1, crear,
                                                           pedir, activar, destruir};
#endif

#if defined(MODULO_DATO)
/* The symbol names the table itself, data where a function is expected. */
__attribute__((visibility("default"))) const struct kovlix_interfaz_de_activacion
    kovlix_activacion_wayland = {KOVLIX_ACTIVACION_VERSION, crear, pedir, activar, destruir};
#else
__attribute__((visibility("default"))) const struct kovlix_interfaz_de_activacion *
kovlix_activacion_wayland(void) {
    return &tabla;
}
#endif
