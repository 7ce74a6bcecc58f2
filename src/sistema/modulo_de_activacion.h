// Loading the Wayland activation module (src/wayland) only from where it
// belongs: code loaded into the program runs as the person running it.
#pragma once

#include "activacion.h"

#include <string>

#include <sys/types.h>

namespace kovlix {

struct ModuloDeActivacion {
    void *biblioteca = nullptr; // dlopen's handle; never closed once in use
    const kovlix_interfaz_de_activacion *interfaz = nullptr;
};

// The module at `ruta` (an absolute path) and its table of functions, or
// nothing (both null). It is loaded only when the file is a regular file
// owned by root or by `dueno` (the owner of the program's own file), and
// neither it nor any folder on its path (links resolved) can be written by
// anyone else: not by others, not by a group other than root's, a folder
// writable by all being allowed only with its sticky bit (as /tmp), where
// no one can replace what another owns. It is opened without waiting (a
// FIFO never blocks) and without following a link, its ELF headers are
// checked against the file's size before the dynamic loader maps it (a
// file cut short would fault when touched), and what is loaded is the file
// that was checked (through its open descriptor). Its symbol must be a
// function in the module's own code, its table lie in the module, be of
// this program's version, and every entry be a function in the module's
// code. Nothing is printed either way.
ModuloDeActivacion cargar_modulo_de_activacion(const std::string &ruta, uid_t dueno);

} // namespace kovlix
