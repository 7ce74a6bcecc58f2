/*
 * Interns two atoms over the toolkit's own X connection, then stores the name as a property of the
 * widget's window. Any step that yields nothing returns early, before the window is touched.
 */
#include "archivo_de_escritorio.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>

#ifdef KOVLIX_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtGui/qguiapplication_platform.h>
#else
#include <qpa/qplatformnativeinterface.h>
#endif
#endif

namespace kovlix {

#ifdef KOVLIX_XCB
namespace {

// The toolkit's own connection to the X server.
xcb_connection_t *conexion() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
#else
    QPlatformNativeInterface *nativa = QGuiApplication::platformNativeInterface();
    return nativa ? static_cast<xcb_connection_t *>(
                        nativa->nativeResourceForIntegration(QByteArrayLiteral("connection")))
                  : nullptr;
#endif
}

// Waits for the server's reply. The 0 asks for the atom to be created if it does not exist, so
// XCB_ATOM_NONE means the request failed.
xcb_atom_t atomo(xcb_connection_t *c, const char *nombre) {
    const xcb_intern_atom_cookie_t pedido =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(nombre)), nombre);
    xcb_intern_atom_reply_t *respuesta = xcb_intern_atom_reply(c, pedido, nullptr);
    const xcb_atom_t a = respuesta ? respuesta->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb allocates the reply with malloc and leaves it to the caller; free() accepts the null of
    // a failed request.
    std::free(respuesta);
    return a;
}

} // namespace
#endif

void nombrar_archivo_de_escritorio(QWidget *ventana) {
#ifdef KOVLIX_XCB
    // Must precede conexion(), whose Qt 5 branch casts an untyped pointer.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const QByteArray nombre = QGuiApplication::desktopFileName().toUtf8();
    if (nombre.isEmpty()) return;
    xcb_connection_t *c = conexion();
    if (!c) return;
    const xcb_atom_t propiedad = atomo(c, "_KDE_NET_WM_DESKTOP_FILE");
    const xcb_atom_t utf8 = atomo(c, "UTF8_STRING");
    if (propiedad == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    // Format 8 counts the length in bytes, so "ñ" adds 2. Replacing keeps a repeated call from
    // appending.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(ventana->winId()),
                        propiedad, utf8, 8, static_cast<uint32_t>(nombre.size()),
                        nombre.constData());
    // xcb only buffers the change; without this it could stay unsent until a later flush.
    xcb_flush(c);
#else
    (void)ventana;
#endif
}

} // namespace kovlix
