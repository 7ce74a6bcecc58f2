// Standard input, output and error, made sure to exist.
#pragma once

namespace kovlix {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed.
// Started with one of them closed, the program would otherwise hand that
// number to the first file or connection it opens (the X server's, say) and
// then write its trace or the toolkit's warnings into it. Call it first of
// all, before anything opens a file.
void abrir_descriptores_estandar();

} // namespace kovlix
