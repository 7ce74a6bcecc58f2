// The toolkit's own texts (the context menu of a field or a result, the
// names of the accessible actions) in Spanish, like the rest of the window.
#pragma once

#include <QString>

namespace kovlix {

// Installs the toolkit's Spanish translation (qtbase_es.qm from its
// translations folder) whatever the locale; once per application, however
// often it is called. Without the file the toolkit's texts stay English and
// nothing else changes. Needs the application object. The files it names
// as its dependencies are not loaded (one may name itself).
void traducir_textos_de_qt();
// The same, from `carpeta`.
void traducir_textos_de_qt(const QString &carpeta);

} // namespace kovlix
