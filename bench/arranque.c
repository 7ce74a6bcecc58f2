/* Start-up figures of X programs that each open one main window, measured
 * from the X server's own events, with the programs run interleaved.
 *
 * Usage: arranque [-n RUNS] [-r IDLE_SECONDS] [-d FOLDER] [-o RAW_FILE]
 *                 [-g FIGURE:BASELINE:MAX_RATIO]... NAME=PROGRAM...
 * The first NAME=PROGRAM is the one measured; every other one is a baseline
 * that it is compared with. Each program is started with no arguments, in
 * FOLDER, with standard output and error thrown away, on the display of
 * $DISPLAY, which must have no window manager (so that the window maps as
 * soon as the program asks) and no other client drawing.
 *
 * For each run:
 * - map: from the fork() that starts the program until the X server reports
 *   the MapNotify of its first top-level window (SubstructureNotify on the
 *   root window; no polling).
 * - frame: from the same start until the first complete frame: the first
 *   Damage report on that window after which the window's content, read
 *   back at once with GetImage, is the content it settles on (the content
 *   once no Damage has been reported for 400 ms).
 * - idle CPU: CPU time of all the program's threads, summed from the
 *   nanosecond run-time counters of /proc/PID/task/TID/schedstat, over
 *   IDLE_SECONDS (default 3) starting 0.5 s after the window settled,
 *   divided by that wall time.
 * - peak RSS: VmHWM of /proc/PID/status at the end of the run.
 * - threads: the number of threads at the end of the run.
 * Then the program gets SIGTERM (SIGKILL if it has not ended 5 s later).
 *
 * Every wait is bounded: a program whose window has not mapped within 20 s
 * or not settled within 15 s more is ended and the run counted as failed.
 *
 * Results: for each program and figure the median with a distribution-free
 * 95 % confidence interval (order statistics of the sample), and for the
 * measured program the ratio of its median to each baseline's with a 95 %
 * bootstrap interval (percentile method, 4000 resamples, fixed seed).
 * Each -g (FIGURE one of map, frame, cpu, rss) adds a goal for the ratio of
 * medians, reported as met or missed; goals never change the exit status. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

enum { FIGURAS = 5, MAX_PROGRAMAS = 8, MAX_VUELTAS = 200, MAX_VENTANAS = 64 };
enum { MAPA, CUADRO, CPU, RSS, HILOS };
static const char *const clave_figura[FIGURAS] = {"map", "frame", "cpu", "rss", "threads"};
static const char *const nombre_figura[FIGURAS] = {"map (ms)", "first frame (ms)",
                                                   "idle CPU (% of a core)", "peak RSS (MiB)",
                                                   "threads"};

typedef struct {
    const char *nombre;
    const char *ruta;
    int validas;
    double valores[FIGURAS][MAX_VUELTAS];
} Programa;

static xcb_connection_t *conexion;
static xcb_window_t raiz;
static uint8_t evento_damage;

static int64_t ahora_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static void dormir_ns(int64_t ns) {
    struct timespec t = {ns / 1000000000, ns % 1000000000};
    while (nanosleep(&t, &t) == -1 && errno == EINTR) {
    }
}

static uint64_t fnv1a(const uint8_t *datos, size_t largo) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < largo; ++i) h = (h ^ datos[i]) * 1099511628211ull;
    return h;
}

/* Hash of what the window shows now; 0 if it cannot be read. */
static uint64_t contenido(xcb_window_t ventana, uint16_t ancho, uint16_t alto) {
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        conexion,
        xcb_get_image(conexion, XCB_IMAGE_FORMAT_Z_PIXMAP, ventana, 0, 0, ancho, alto, ~0u), NULL);
    if (!r) return 0;
    uint64_t h = fnv1a(xcb_get_image_data(r), (size_t)xcb_get_image_data_length(r));
    free(r);
    return h ? h : 1;
}

/* Sum of the CPU nanoseconds of the threads of PID; with ANTES (tids and
 * their counters from an earlier call), the time spent since then. */
typedef struct {
    int n;
    long tid[512];
    uint64_t ns[512];
} Hilos;

static uint64_t leer_hilos(pid_t pid, Hilos *hilos) {
    char ruta[64];
    snprintf(ruta, sizeof ruta, "/proc/%d/task", (int)pid);
    DIR *d = opendir(ruta);
    hilos->n = 0;
    uint64_t total = 0;
    if (!d) return 0;
    struct dirent *e;
    while ((e = readdir(d)) && hilos->n < 512) {
        if (e->d_name[0] == '.') continue;
        char archivo[320];
        snprintf(archivo, sizeof archivo, "/proc/%d/task/%s/schedstat", (int)pid, e->d_name);
        FILE *f = fopen(archivo, "r");
        if (!f) continue;
        unsigned long long ns;
        if (fscanf(f, "%llu", &ns) == 1) {
            hilos->tid[hilos->n] = strtol(e->d_name, NULL, 10);
            hilos->ns[hilos->n] = ns;
            hilos->n++;
            total += ns;
        }
        fclose(f);
    }
    closedir(d);
    return total;
}

static uint64_t gastado_desde(const Hilos *antes, const Hilos *despues) {
    uint64_t total = 0;
    for (int i = 0; i < despues->n; ++i) {
        uint64_t base = 0;
        for (int j = 0; j < antes->n; ++j)
            if (antes->tid[j] == despues->tid[i]) base = antes->ns[j];
        if (despues->ns[i] > base) total += despues->ns[i] - base;
    }
    return total;
}

static double pico_rss_mib(pid_t pid) {
    char ruta[64], linea[256];
    snprintf(ruta, sizeof ruta, "/proc/%d/status", (int)pid);
    FILE *f = fopen(ruta, "r");
    double kib = -1;
    if (!f) return -1;
    while (fgets(linea, sizeof linea, f))
        if (sscanf(linea, "VmHWM: %lf", &kib) == 1) break;
    fclose(f);
    return kib / 1024.0;
}

static void terminar(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid) return;
        dormir_ns(10000000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

/* Waits for the next X event until LIMITE (monotonic ns); NULL on time-out. */
static xcb_generic_event_t *evento_hasta(int64_t limite) {
    for (;;) {
        xcb_generic_event_t *e = xcb_poll_for_event(conexion);
        if (e) return e;
        if (xcb_connection_has_error(conexion)) {
            fprintf(stderr, "arranque: lost the X connection\n");
            exit(2);
        }
        int64_t resta = limite - ahora_ns();
        if (resta <= 0) return NULL;
        struct pollfd p = {xcb_get_file_descriptor(conexion), POLLIN, 0};
        poll(&p, 1, (int)(resta / 1000000) + 1);
    }
}

/* One run of PROGRAMA; adds its figures. Returns 0 if it failed. */
static int medir(Programa *programa, const char *carpeta, double reposo_s) {
    xcb_damage_damage_t danos[MAX_VENTANAS];
    xcb_window_t creadas[MAX_VENTANAS];
    int n_creadas = 0;
    /* Start from a quiet queue. */
    xcb_flush(conexion);
    for (xcb_generic_event_t *e; (e = xcb_poll_for_event(conexion));) free(e);

    int64_t inicio = ahora_ns();
    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        exit(2);
    }
    if (pid == 0) {
        int nulo = open("/dev/null", O_RDWR);
        dup2(nulo, 0);
        dup2(nulo, 1);
        dup2(nulo, 2);
        if (chdir(carpeta) != 0) _exit(126);
        execl(programa->ruta, programa->ruta, (char *)NULL);
        _exit(127);
    }

    xcb_window_t ventana = XCB_NONE;
    uint16_t ancho = 0, alto = 0;
    int64_t t_mapa = 0, t_cuadro = 0, ultimo_dano = 0;
    enum { MAX_CUADROS = 4096 };
    static int64_t t_danos[MAX_CUADROS];
    static uint64_t h_danos[MAX_CUADROS];
    int n_danos = 0;
    int64_t limite = inicio + 20000000000ll;
    int ok = 0;

    int termino = 0;
    for (;;) {
        /* A program that ended before its window settled is a failed run. */
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            termino = 1;
            break;
        }
        int64_t hasta = limite;
        if (hasta > ahora_ns() + 100000000) hasta = ahora_ns() + 100000000;
        if (ventana && ultimo_dano && ultimo_dano + 400000000 < hasta) hasta = ultimo_dano + 400000000;
        xcb_generic_event_t *e = evento_hasta(hasta);
        int64_t t = ahora_ns();
        if (!e) {
            if (ventana && ultimo_dano && t >= ultimo_dano + 400000000) {
                ok = 1; /* settled */
                break;
            }
            if (t >= limite) break;
            continue;
        }
        uint8_t tipo = e->response_type & 0x7f;
        if (tipo == XCB_CREATE_NOTIFY) {
            xcb_create_notify_event_t *c = (xcb_create_notify_event_t *)e;
            if (c->parent == raiz && !c->override_redirect && n_creadas < MAX_VENTANAS) {
                /* Watch it for drawing before it can map. */
                creadas[n_creadas] = c->window;
                danos[n_creadas] = xcb_generate_id(conexion);
                xcb_damage_create(conexion, danos[n_creadas], c->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(conexion);
                n_creadas++;
            }
        } else if (tipo == XCB_MAP_NOTIFY && !ventana) {
            xcb_map_notify_event_t *m = (xcb_map_notify_event_t *)e;
            for (int i = 0; i < n_creadas; ++i)
                if (creadas[i] == m->window && !m->override_redirect) {
                    ventana = m->window;
                    t_mapa = t;
                    xcb_get_geometry_reply_t *g =
                        xcb_get_geometry_reply(conexion, xcb_get_geometry(conexion, ventana), NULL);
                    if (g) {
                        ancho = g->width;
                        alto = g->height;
                        free(g);
                    }
                    limite = t + 15000000000ll;
                    ultimo_dano = t;
                }
        } else if (tipo == evento_damage + XCB_DAMAGE_NOTIFY) {
            xcb_damage_notify_event_t *d = (xcb_damage_notify_event_t *)e;
            xcb_damage_subtract(conexion, d->damage, XCB_NONE, XCB_NONE);
            if (ventana && d->drawable == ventana && n_danos < MAX_CUADROS) {
                t_danos[n_danos] = t;
                h_danos[n_danos] = contenido(ventana, ancho, alto);
                n_danos++;
                ultimo_dano = t;
            } else {
                xcb_flush(conexion);
            }
        }
        free(e);
    }

    if (ok) {
        uint64_t final = contenido(ventana, ancho, alto);
        for (int i = 0; i < n_danos; ++i)
            if (h_danos[i] == final) {
                t_cuadro = t_danos[i];
                break;
            }
        if (!t_cuadro) ok = 0;
    }
    if (ok) {
        dormir_ns(500000000);
        Hilos antes, despues;
        leer_hilos(pid, &antes);
        int64_t a = ahora_ns();
        dormir_ns((int64_t)(reposo_s * 1e9));
        leer_hilos(pid, &despues);
        int64_t b = ahora_ns();
        int k = programa->validas;
        programa->valores[MAPA][k] = (t_mapa - inicio) / 1e6;
        programa->valores[CUADRO][k] = (t_cuadro - inicio) / 1e6;
        programa->valores[CPU][k] = 100.0 * (double)gastado_desde(&antes, &despues) / (double)(b - a);
        programa->valores[RSS][k] = pico_rss_mib(pid);
        programa->valores[HILOS][k] = despues.n;
        programa->validas++;
    } else {
        fprintf(stderr, "arranque: %s: %s\n", programa->nombre,
                termino   ? "the program ended before its window settled"
                : ventana ? "the window did not settle"
                          : "no window mapped");
    }
    if (!termino) terminar(pid);
    for (int i = 0; i < n_creadas; ++i) xcb_damage_destroy(conexion, danos[i]);
    xcb_flush(conexion);
    /* Errors for windows that are gone already are expected here. */
    for (xcb_generic_event_t *e; (e = xcb_poll_for_event(conexion));) free(e);
    return ok;
}

static int comparar(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return (x > y) - (x < y);
}

static double mediana(const double *v, int n) {
    double o[MAX_VUELTAS];
    memcpy(o, v, sizeof(double) * (size_t)n);
    qsort(o, (size_t)n, sizeof(double), comparar);
    return n % 2 ? o[n / 2] : (o[n / 2 - 1] + o[n / 2]) / 2;
}

/* 95 % interval for the median from order statistics: the largest k with
 * P(Binomial(n, 1/2) < k) <= 0.025 gives [x(k), x(n+1-k)]. */
static void intervalo_mediana(const double *v, int n, double *bajo, double *alto) {
    double o[MAX_VUELTAS];
    memcpy(o, v, sizeof(double) * (size_t)n);
    qsort(o, (size_t)n, sizeof(double), comparar);
    double acumulada = 0, p = 1;
    for (int i = 0; i < n; ++i) p /= 2;
    int k = 0;
    double c = 1; /* C(n, i) */
    for (int i = 0; i < n; ++i) {
        if (acumulada + c * p > 0.025) break;
        acumulada += c * p;
        k = i + 1;
        c = c * (n - i) / (i + 1);
    }
    if (k < 1) {
        *bajo = o[0];
        *alto = o[n - 1];
        return;
    }
    *bajo = o[k - 1];
    *alto = o[n - k];
}

static uint64_t semilla = 88172645463325252ull;
static uint64_t aleatorio(void) {
    semilla ^= semilla << 13;
    semilla ^= semilla >> 7;
    semilla ^= semilla << 17;
    return semilla;
}

static void intervalo_razon(const double *a, int na, const double *b, int nb, double *bajo,
                            double *alto) {
    enum { REMUESTRAS = 4000 };
    static double razones[REMUESTRAS];
    double ra[MAX_VUELTAS], rb[MAX_VUELTAS];
    for (int r = 0; r < REMUESTRAS; ++r) {
        for (int i = 0; i < na; ++i) ra[i] = a[aleatorio() % (uint64_t)na];
        for (int i = 0; i < nb; ++i) rb[i] = b[aleatorio() % (uint64_t)nb];
        double mb = mediana(rb, nb);
        razones[r] = mb > 0 ? mediana(ra, na) / mb : 0;
    }
    qsort(razones, REMUESTRAS, sizeof(double), comparar);
    *bajo = razones[REMUESTRAS * 25 / 1000];
    *alto = razones[REMUESTRAS * 975 / 1000 - 1];
}

static void uso(void) {
    fprintf(stderr, "usage: arranque [-n RUNS] [-r IDLE_SECONDS] [-d FOLDER] [-o RAW_FILE] "
                    "[-g FIGURE:BASELINE:MAX_RATIO]... NAME=PROGRAM...\n");
    exit(2);
}

int main(int argc, char **argv) {
    int vueltas = 10;
    double reposo = 3;
    const char *carpeta = ".", *crudo = NULL;
    int opcion;
    enum { MAX_METAS = 32 };
    const char *metas[MAX_METAS];
    int n_metas = 0;
    while ((opcion = getopt(argc, argv, "n:r:d:o:g:")) != -1) {
        switch (opcion) {
        case 'g':
            if (n_metas == MAX_METAS) uso();
            metas[n_metas++] = optarg;
            break;
        case 'n': vueltas = atoi(optarg); break;
        case 'r': reposo = atof(optarg); break;
        case 'd': carpeta = optarg; break;
        case 'o': crudo = optarg; break;
        default: uso();
        }
    }
    if (vueltas < 1 || vueltas > MAX_VUELTAS || reposo <= 0 || optind >= argc ||
        argc - optind > MAX_PROGRAMAS)
        uso();
    static Programa programas[MAX_PROGRAMAS];
    int n = 0;
    for (int i = optind; i < argc; ++i, ++n) {
        char *igual = strchr(argv[i], '=');
        if (!igual || igual == argv[i] || !igual[1]) uso();
        *igual = 0;
        programas[n].nombre = argv[i];
        /* Absolute: the programs start in FOLDER. */
        programas[n].ruta = realpath(igual + 1, NULL);
        if (!programas[n].ruta || access(programas[n].ruta, X_OK) != 0) {
            fprintf(stderr, "arranque: %s is not an executable\n", igual + 1);
            return 2;
        }
    }

    int pantalla;
    conexion = xcb_connect(NULL, &pantalla);
    if (xcb_connection_has_error(conexion)) {
        fprintf(stderr, "arranque: cannot open the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(conexion, &xcb_damage_id);
    if (!ext || !ext->present) {
        fprintf(stderr, "arranque: the X server has no DAMAGE extension\n");
        return 2;
    }
    evento_damage = ext->first_event;
    xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(
        conexion, xcb_damage_query_version(conexion, 1, 1), NULL);
    free(version);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conexion));
    for (int i = 0; i < pantalla; ++i) xcb_screen_next(&it);
    raiz = it.data->root;
    uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t *error =
        xcb_request_check(conexion, xcb_change_window_attributes_checked(
                                        conexion, raiz, XCB_CW_EVENT_MASK, &mascara));
    if (error) {
        fprintf(stderr, "arranque: cannot watch the root window\n");
        return 2;
    }

    /* Interleaved: each round runs every program once, starting with a
     * different one each round. */
    for (int v = 0; v < vueltas; ++v) {
        for (int j = 0; j < n; ++j) {
            Programa *p = &programas[(v + j) % n];
            medir(p, carpeta, reposo);
        }
        fprintf(stderr, "\rround %d of %d", v + 1, vueltas);
    }
    fprintf(stderr, "\n");

    if (crudo) {
        FILE *f = fopen(crudo, "w");
        if (f) {
            fprintf(f, "program\trun");
            for (int k = 0; k < FIGURAS; ++k) fprintf(f, "\t%s", nombre_figura[k]);
            fprintf(f, "\n");
            for (int i = 0; i < n; ++i)
                for (int r = 0; r < programas[i].validas; ++r) {
                    fprintf(f, "%s\t%d", programas[i].nombre, r + 1);
                    for (int k = 0; k < FIGURAS; ++k) fprintf(f, "\t%.3f", programas[i].valores[k][r]);
                    fprintf(f, "\n");
                }
            fclose(f);
        }
    }

    printf("%d interleaved rounds; median [95%% interval]\n\n", vueltas);
    printf("%-24s", "figure");
    for (int i = 0; i < n; ++i) printf(" | %-26s", programas[i].nombre);
    printf("\n");
    for (int k = 0; k < FIGURAS; ++k) {
        printf("%-24s", nombre_figura[k]);
        for (int i = 0; i < n; ++i) {
            Programa *p = &programas[i];
            if (!p->validas) {
                printf(" | %-26s", "no valid run");
                continue;
            }
            double bajo, alto;
            intervalo_mediana(p->valores[k], p->validas, &bajo, &alto);
            char celda[64];
            snprintf(celda, sizeof celda, "%.2f [%.2f, %.2f]", mediana(p->valores[k], p->validas),
                     bajo, alto);
            printf(" | %-26s", celda);
        }
        printf("\n");
    }
    printf("%-24s", "valid runs");
    for (int i = 0; i < n; ++i) printf(" | %-26d", programas[i].validas);
    printf("\n");

    if (n > 1 && programas[0].validas) {
        printf("\nratio of %s to each baseline: median ratio [95%% bootstrap interval]\n\n",
               programas[0].nombre);
        printf("%-24s", "figure");
        for (int i = 1; i < n; ++i) printf(" | %-26s", programas[i].nombre);
        printf("\n");
        for (int k = 0; k < HILOS; ++k) {
            printf("%-24s", nombre_figura[k]);
            for (int i = 1; i < n; ++i) {
                Programa *a = &programas[0], *b = &programas[i];
                if (!b->validas) {
                    printf(" | %-26s", "n/a");
                    continue;
                }
                double mb = mediana(b->valores[k], b->validas);
                double bajo, alto;
                intervalo_razon(a->valores[k], a->validas, b->valores[k], b->validas, &bajo, &alto);
                char celda[64];
                snprintf(celda, sizeof celda, "%.3f [%.3f, %.3f]",
                         mb > 0 ? mediana(a->valores[k], a->validas) / mb : 0, bajo, alto);
                printf(" | %-26s", celda);
            }
            printf("\n");
        }
    }
    if (n_metas && programas[0].validas) printf("\ngoals for %s\n\n", programas[0].nombre);
    for (int g = 0; g < n_metas && programas[0].validas; ++g) {
        char figura[32], base[64];
        double maximo;
        int k = -1, b = -1;
        if (sscanf(metas[g], "%31[^:]:%63[^:]:%lf", figura, base, &maximo) == 3) {
            for (int i = 0; i < HILOS; ++i)
                if (!strcmp(figura, clave_figura[i])) k = i;
            for (int i = 1; i < n; ++i)
                if (!strcmp(base, programas[i].nombre)) b = i;
        }
        if (k < 0 || b < 0 || !programas[b].validas) {
            printf("  %-40s cannot be checked\n", metas[g]);
            continue;
        }
        double mb = mediana(programas[b].valores[k], programas[b].validas);
        double razon = mb > 0 ? mediana(programas[0].valores[k], programas[0].validas) / mb : 0;
        printf("  %-22s vs %-12s <= %.2fx: %.3fx  %s\n", nombre_figura[k], base, maximo, razon,
               razon <= maximo ? "met" : "MISSED");
    }
    int fallidas = 0;
    for (int i = 0; i < n; ++i) fallidas += vueltas - programas[i].validas;
    if (fallidas) printf("\n%d runs failed (see above)\n", fallidas);
    xcb_disconnect(conexion);
    return fallidas ? 1 : 0;
}
