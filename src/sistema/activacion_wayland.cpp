#include "activacion_wayland.h"

#include <QGuiApplication>

#if KOVLIX_ACTIVACION_WAYLAND
#include "activacion.h"
#include "carpeta_de_imagenes.h"
#include "modulo_de_activacion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <vector>

#include <sys/stat.h>
#endif

namespace kovlix {

bool ActivacionWayland::en_wayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#if KOVLIX_ACTIVACION_WAYLAND

// The module and its connection: the toolkit's, whose Wayland plug-in
// dispatches the module's events with its own.
struct ActivacionWayland::Enlace {
    const kovlix_interfaz_de_activacion *interfaz = nullptr;
    kovlix_activacion *activacion = nullptr;
    wl_display *pantalla = nullptr;
    // The windows asked for; a token is handed only to one still there.
    std::vector<QPointer<QWindow>> ventanas;

    static QPlatformNativeInterface *nativa() {
        return QGuiApplication::instance() ? QGuiApplication::platformNativeInterface() : nullptr;
    }

    static void *superficie(QWindow *ventana) {
        QPlatformNativeInterface *interfaz = nativa();
        return interfaz && ventana ? interfaz->nativeResourceForWindow("surface", ventana)
                                   : nullptr;
    }

    bool iniciar() {
        QPlatformNativeInterface *interfaz_nativa = nativa();
        if (!en_wayland() || !interfaz_nativa) return false;
        pantalla =
            static_cast<wl_display *>(interfaz_nativa->nativeResourceForIntegration("wl_display"));
        if (!pantalla) return false;
        // Beside the program, where it is installed (the same place from the
        // program in the build tree); where the program lies is not known,
        // no module is looked for. Only root or whoever owns the program's
        // file may have put it there (cargar_modulo_de_activacion).
        const QString programa = archivo_del_programa();
        struct stat datos;
        if (programa.isEmpty() || ::stat(QFile::encodeName(programa).constData(), &datos) != 0)
            return false;
        const QString ruta = QDir(QFileInfo(programa).path())
                                 .filePath(QStringLiteral(KOVLIX_MODULO_DESDE_EL_PROGRAMA
                                                          "/" KOVLIX_MODULO_WAYLAND_NOMBRE));
        interfaz = cargar_modulo_de_activacion(QFile::encodeName(ruta).toStdString(), datos.st_uid)
                       .interfaz;
        if (!interfaz) return false;
        activacion = interfaz->crear(pantalla, &Enlace::lista, this);
        return activacion != nullptr;
    }

    static void lista(void *datos, const void *clave, const char *ficha) {
        auto *enlace = static_cast<Enlace *>(datos);
        for (const QPointer<QWindow> &ventana : enlace->ventanas)
            if (ventana && ventana.data() == clave && ventana->isVisible()) {
                if (void *destino = superficie(ventana))
                    enlace->interfaz->activar(enlace->activacion, ficha,
                                              static_cast<wl_surface *>(destino));
                return;
            }
    }

    void activar(QWindow *desde, QWindow *ventana) {
        void *origen = superficie(desde);
        if (!origen || !ventana) return;
        bool conocida = false;
        for (auto i = ventanas.begin(); i != ventanas.end();)
            if (!*i) {
                i = ventanas.erase(i);
            } else {
                conocida = conocida || i->data() == ventana;
                ++i;
            }
        if (!conocida) ventanas.emplace_back(ventana);
        const QByteArray aplicacion = QGuiApplication::desktopFileName().toUtf8();
        interfaz->pedir(activacion, static_cast<wl_surface *>(origen), ventana,
                        aplicacion.constData());
    }

    ~Enlace() {
        // With the toolkit gone, so is the connection, and every object on it.
        if (activacion && QGuiApplication::instance()) interfaz->destruir(activacion);
        // The module stays loaded: the toolkit's dispatching may still hold
        // its listeners' addresses for objects it has not yet let go of.
    }
};

ActivacionWayland::ActivacionWayland() : enlace(new Enlace) {
    if (!enlace->iniciar()) enlace.reset();
}

void ActivacionWayland::activar(QWindow *desde, QWindow *ventana) {
    if (enlace) enlace->activar(desde, ventana);
}

void ActivacionWayland::como_dialogo(QWindow *ventana) {
    if (!enlace) return;
    if (void *superficie = Enlace::superficie(ventana))
        enlace->interfaz->como_dialogo(enlace->pantalla, static_cast<wl_surface *>(superficie));
}

#else

struct ActivacionWayland::Enlace {};

ActivacionWayland::ActivacionWayland() = default;

void ActivacionWayland::activar(QWindow *, QWindow *) {}

void ActivacionWayland::como_dialogo(QWindow *) {}

#endif

ActivacionWayland::~ActivacionWayland() = default;

} // namespace kovlix
