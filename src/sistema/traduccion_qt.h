// The toolkit's own texts (the context menu of a field or a result, the
// names of the accessible actions) in Spanish, like the rest of the window.
#pragma once

namespace kovlix {

// Installs the toolkit's Spanish translation (qtbase_es.qm from its
// translations folder) whatever the locale; once per application, however
// often it is called. Without the file the toolkit's texts stay English and
// nothing else changes. Needs the application object.
void traducir_textos_de_qt();

} // namespace kovlix
