// Where the program finds a picture it reads by bare file name: in the
// working directory, as always, and failing that in the folder its install
// put the pictures in, found from the program's own folder so that an
// install works from whatever prefix it lies in, moved or not. The
// program's own folder serves the same way for what else it installs.
#pragma once

#include <QString>

namespace kovlix {

// The folder of the running program's file, its links resolved: the file
// its code was loaded from, which is not the dynamic loader's when the
// program was started through it. Empty when that file is gone (deleted or
// replaced since it started) or there is no /proc: then nothing is known of
// where the program lies.
QString carpeta_del_programa();

// The running program's file itself, its links resolved; empty as above.
QString archivo_del_programa();

// The installed pictures' folder, as seen from the folder that holds the
// running program (the data folder beside its binaries folder); empty
// before the application object exists, and when the program's folder
// cannot be known (its file deleted since it started).
QString carpeta_de_imagenes_instalada();

// The file to read for the picture `nombre`, a bare file name: `nombre`
// itself when the working directory holds anything by that name (a file
// there is read, or fails to read, as it always was); otherwise the file of
// that name in `carpeta_instalada`, when there is one; otherwise `nombre`,
// which then reads as a missing picture. Nothing is remembered between
// calls: a file put in or taken out of either folder counts at the next one.
QString ruta_de_imagen(const QString &nombre, const QString &carpeta_instalada);

// The same, in carpeta_de_imagenes_instalada().
QString ruta_de_imagen(const QString &nombre);

} // namespace kovlix
