// Standard input, output and error, made sure to exist.
#pragma once

namespace kovlix {

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed.
// Started with one of them closed, the program would otherwise hand that
// number to the first file or connection it opens (the X server's, say) and
// then write its trace or the toolkit's warnings into it. Call it first of
// all, before anything opens a file.
void abrir_descriptores_estandar();

// Keeps standard output for the program's own lines: returns a copy of
// descriptor 1 that the programs it starts do not inherit (close-on-exec),
// and points 1 itself at /dev/null, so that the web browser's launcher, or
// the browser it starts, writes nothing into the trace. When a step fails,
// descriptor 1 stays as it was and comes back. Call it after
// abrir_descriptores_estandar, before the first trace line.
int apartar_salida_estandar();

} // namespace kovlix
