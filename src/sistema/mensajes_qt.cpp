#include "mensajes_qt.h"

#include "traza.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <string_view>

namespace kovlix {
namespace {

void escribir_aviso(QtMsgType tipo, const QMessageLogContext &contexto, const QString &mensaje) {
    const QByteArray texto = qFormatLogMessage(tipo, contexto, mensaje).toLocal8Bit();
    avisos_del_programa().escribir(
        std::string_view(texto.constData(), static_cast<std::size_t>(texto.size())));
    // The toolkit ends the program after a fatal message: let it out first.
    if (tipo == QtFatalMsg) avisos_del_programa().detener(std::chrono::seconds(1));
}

} // namespace

void enviar_mensajes_qt_a_los_avisos() { qInstallMessageHandler(escribir_aviso); }

} // namespace kovlix
