/* Real pointer and keyboard input for kwin on Wayland, through its
 * org_kde_kwin_fake_input interface. Reads one command a line on standard
 * input and answers "listo" once the compositor has taken it (after a round
 * trip), or "error ..." when it cannot:
 *   mover X Y       pointer to X, Y in the compositor's logical coordinates
 *   boton CODIGO E  pointer button (evdev code, 272 is the left one), E 1 down, 0 up
 *   tecla CODIGO E  keyboard key (evdev code: 57 space, 28 Return), E as above
 * kwin gives the interface only to a program that a desktop entry names with
 * X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input. */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input *entrada;
static unsigned int version_entrada;

static void global(void *datos, struct wl_registry *registro, uint32_t nombre, const char *interfaz,
                   uint32_t version) {
    (void)datos;
    if (strcmp(interfaz, org_kde_kwin_fake_input_interface.name) == 0) {
        version_entrada = version < 4 ? version : 4;
        entrada =
            wl_registry_bind(registro, nombre, &org_kde_kwin_fake_input_interface, version_entrada);
    }
}

static void global_quitado(void *datos, struct wl_registry *registro, uint32_t nombre) {
    (void)datos;
    (void)registro;
    (void)nombre;
}

static const struct wl_registry_listener oyente = {global, global_quitado};

int main(void) {
    struct wl_display *pantalla = wl_display_connect(NULL);
    if (!pantalla) {
        printf("error sin compositor\n");
        return 1;
    }
    struct wl_registry *registro = wl_display_get_registry(pantalla);
    wl_registry_add_listener(registro, &oyente, NULL);
    wl_display_roundtrip(pantalla);
    if (!entrada || version_entrada < 4) {
        printf("error sin org_kde_kwin_fake_input 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(entrada, "kovlix pruebas", "pruebas de escritorio");
    if (wl_display_roundtrip(pantalla) < 0) {
        printf("error el compositor cerro la conexion\n");
        return 1;
    }
    printf("listo\n");
    fflush(stdout);

    char linea[128];
    while (fgets(linea, sizeof linea, stdin)) {
        double x, y;
        unsigned int codigo, estado;
        if (sscanf(linea, "mover %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(entrada, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (sscanf(linea, "boton %u %u", &codigo, &estado) == 2) {
            org_kde_kwin_fake_input_button(entrada, codigo, estado);
        } else if (sscanf(linea, "tecla %u %u", &codigo, &estado) == 2) {
            org_kde_kwin_fake_input_keyboard_key(entrada, codigo, estado);
        } else {
            printf("error orden desconocida\n");
            fflush(stdout);
            continue;
        }
        if (wl_display_roundtrip(pantalla) < 0) {
            printf("error el compositor cerro la conexion\n");
            return 1;
        }
        printf("listo\n");
        fflush(stdout);
    }
    wl_display_disconnect(pantalla);
    return 0;
}
