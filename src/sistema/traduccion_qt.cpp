#include "traduccion_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kovlix {

void traducir_textos_de_qt() {
    QCoreApplication *aplicacion = QCoreApplication::instance();
    const QString nombre = QStringLiteral("traduccion_de_qt");
    if (!aplicacion || aplicacion->findChild<QTranslator *>(nombre, Qt::FindDirectChildrenOnly))
        return;
    auto *traductor = new QTranslator(aplicacion);
    traductor->setObjectName(nombre);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    const QString carpeta = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
    if (traductor->load(QStringLiteral("qtbase_es"), carpeta))
        QCoreApplication::installTranslator(traductor);
}

} // namespace kovlix
