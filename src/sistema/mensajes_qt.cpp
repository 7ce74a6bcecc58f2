#include "mensajes_qt.h"

#include "traza.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <string_view>

namespace kovlix {
namespace {

// Known, harmless, and nothing the user can act on: what the toolkit says
// of the picture buttons' style sheet, whose colour it does not take (the
// buttons are drawn flat instead); and that a screen reader took longer than
// the toolkit waits, a tenth of a second, to look at a key. The toolkit asks
// the screen reader about every key before the window takes it; on that
// time-out it hands the key, and those queued after it, to the window
// anyway, and says so, and again when the answer for one of those comes
// (Qt 6 writes that one bare, Qt 5 in quotes). Orca, busy speaking what was
// typed before, often takes longer. Qt 6.8 also says when a screen reader
// asks for events of a kind it never sends (Orca 48 asks for windows
// destroyed), and when the compositor takes the text input's focus from a
// surface already gone (mutter and gnome-shell 48, once the error window is
// closed): it names the surface by its null pointer and goes on as for any
// other.
bool es_aviso_conocido(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensaje) {
    if (tipo != QtWarningMsg) return false;
    const QLatin1String categoria(contexto.category ? contexto.category : "");
    if (categoria == QLatin1String("qt.accessibility.atspi"))
        return mensaje.startsWith(QLatin1String("Subscription string not handled: "));
    if (categoria == QLatin1String("qt.qpa.wayland.textinput"))
        return mensaje.contains(QLatin1String("Got leave event for surface 0x0 focused surface"));
    if (mensaje.startsWith(QLatin1String("QSpiApplication::keyEventError ")))
        return mensaje.contains(QLatin1String("\"org.freedesktop.DBus.Error.NoReply\""));
    const QLatin1String sin_tecla(
        "QSpiApplication::notifyKeyboardListenerCallback with no queued key called");
    if (mensaje == sin_tecla || mensaje == QLatin1Char('"') + sin_tecla + QLatin1Char('"'))
        return true;
    return mensaje == QLatin1String("QCssParser::parseColorValue: Specified color without alpha "
                                    "value but alpha given: 'rgb 255, 255, 255, 0'");
}

void escribir_aviso(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensaje) {
    if (es_aviso_conocido(tipo, contexto, mensaje)) return;
    const QByteArray texto = qFormatLogMessage(tipo, contexto, mensaje).toLocal8Bit();
    avisos_del_programa().escribir(
        std::string_view(texto.constData(), static_cast<std::size_t>(texto.size())));
    // The toolkit ends the process right after a fatal message (abort()),
    // and some of its paths with _exit() right after a warning (Qt 5's
    // Wayland plug-in when the compositor goes away): no exit hook drains
    // the writers then. So the message, and the trace queued before it, are
    // let out now, each wait bounded; a normal run has no warnings, so this
    // costs nothing there.
    if (tipo == QtWarningMsg || tipo == QtCriticalMsg || tipo == QtFatalMsg)
        vaciar_escritores_del_programa(std::chrono::milliseconds(250));
}

} // namespace

void enviar_mensajes_qt_a_los_avisos() { qInstallMessageHandler(escribir_aviso); }

} // namespace kovlix
