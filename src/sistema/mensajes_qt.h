// The toolkit's own messages (warnings, fatal errors) go to standard error
// through the warnings writer (see traza.h), as the trace does to standard
// output: a standard error that is a broken pipe or a reader that stalls can
// then neither end nor freeze the program.
#pragma once

namespace kovlix {

// Installs the toolkit's message handler that does so. It leaves out the two
// known warnings: of the picture buttons' style sheet, and of a screen reader
// slow to look at a key. Once the writers are stopped (see traza.h) it goes
// on writing, at once and without a thread.
void enviar_mensajes_qt_a_los_avisos();

} // namespace kovlix
