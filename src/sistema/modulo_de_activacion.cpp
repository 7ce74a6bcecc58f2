#include "modulo_de_activacion.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovlix {

namespace {

// Nobody but root and `dueno` can write it: owned by one of them, and
// writable neither by others nor by a group other than root's. A folder
// writable by all may be sticky (as /tmp): then no one replaces or removes
// what another owns in it, and what lies in it is checked in turn.
bool solo_lo_escribe(const struct stat &datos, uid_t dueno, bool carpeta) {
    if (datos.st_uid != 0 && datos.st_uid != dueno) return false;
    const bool pegajosa = carpeta && (datos.st_mode & S_ISVTX);
    if ((datos.st_mode & S_IWOTH) && !pegajosa) return false;
    if ((datos.st_mode & S_IWGRP) && datos.st_gid != 0 && !pegajosa) return false;
    return true;
}

// Every folder from `carpeta` (absolute, without links) up to the root.
bool carpetas_seguras(std::string carpeta, uid_t dueno) {
    for (;;) {
        struct stat datos;
        if (::lstat(carpeta.c_str(), &datos) != 0 || !S_ISDIR(datos.st_mode) ||
            !solo_lo_escribe(datos, dueno, true))
            return false;
        if (carpeta == "/") return true;
        const std::size_t barra = carpeta.rfind('/');
        carpeta.erase(barra == 0 ? 1 : barra);
    }
}

bool leer_en(int descriptor, void *destino, std::size_t bytes, std::uint64_t desde) {
    if (desde > std::uint64_t(LLONG_MAX)) return false;
    auto *p = static_cast<char *>(destino);
    while (bytes > 0) {
        const ssize_t n = ::pread(descriptor, p, bytes, static_cast<off_t>(desde));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
        desde += static_cast<std::uint64_t>(n);
    }
    return true;
}

// `desde` + `bytes` within `tamano`, without overflowing.
bool dentro(std::uint64_t desde, std::uint64_t bytes, std::uint64_t tamano) {
    return desde <= tamano && bytes <= tamano - desde;
}

// What the dynamic loader needs of the file lies in it: a shared object of
// this program's class and byte order, whose program headers, loaded
// segments and dynamic section are all within the file's `tamano` bytes.
// The loader itself maps the segments as the headers say and faults
// (SIGBUS) when it touches a page past the end of a file cut short.
// (libelf reads the same headers, but checks nothing against the file's
// size, which is all this is about.)
bool elf_sano(int descriptor, std::uint64_t tamano) {
    ElfW(Ehdr) cabecera;
    if (!leer_en(descriptor, &cabecera, sizeof cabecera, 0)) return false;
    const unsigned char *id = cabecera.e_ident;
    const unsigned char clase = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER == __LITTLE_ENDIAN
    const unsigned char orden = ELFDATA2LSB;
#else
    const unsigned char orden = ELFDATA2MSB;
#endif
    if (std::memcmp(id, ELFMAG, SELFMAG) != 0 || id[EI_CLASS] != clase || id[EI_DATA] != orden ||
        cabecera.e_type != ET_DYN || cabecera.e_phentsize != sizeof(ElfW(Phdr)) ||
        cabecera.e_phnum == 0 || cabecera.e_phnum == PN_XNUM ||
        !dentro(cabecera.e_phoff, std::uint64_t(cabecera.e_phnum) * sizeof(ElfW(Phdr)), tamano))
        return false;
    std::vector<ElfW(Phdr)> segmentos(cabecera.e_phnum);
    if (!leer_en(descriptor, segmentos.data(), segmentos.size() * sizeof(ElfW(Phdr)),
                 cabecera.e_phoff))
        return false;
    bool cargado = false, dinamico = false;
    for (const ElfW(Phdr) & s : segmentos) {
        if (s.p_type != PT_LOAD && s.p_type != PT_DYNAMIC) continue;
        if (!dentro(s.p_offset, s.p_filesz, tamano) || s.p_filesz > s.p_memsz) return false;
        (s.p_type == PT_LOAD ? cargado : dinamico) = true;
    }
    return cargado && dinamico;
}

// The module's loaded segments, as the dynamic loader mapped them.
struct Segmento {
    std::uintptr_t desde, hasta;
    bool codigo;
};

std::vector<Segmento> segmentos_de(void *biblioteca) {
    struct link_map *mapa = nullptr;
    if (::dlinfo(biblioteca, RTLD_DI_LINKMAP, &mapa) != 0 || !mapa) return {};
    struct Busqueda {
        const struct link_map *mapa;
        std::vector<Segmento> segmentos;
    } busqueda{mapa, {}};
    ::dl_iterate_phdr(
        [](struct dl_phdr_info *info, std::size_t, void *datos) {
            auto *b = static_cast<Busqueda *>(datos);
            if (info->dlpi_addr != b->mapa->l_addr || !info->dlpi_name ||
                std::strcmp(info->dlpi_name, b->mapa->l_name) != 0)
                return 0;
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &s = info->dlpi_phdr[i];
                if (s.p_type != PT_LOAD) continue;
                const std::uintptr_t desde = info->dlpi_addr + s.p_vaddr;
                b->segmentos.push_back({desde, desde + s.p_memsz, (s.p_flags & PF_X) != 0});
            }
            return 1;
        },
        &busqueda);
    return busqueda.segmentos;
}

// `bytes` bytes at `direccion` lie in one of the segments, in code or not.
bool en_segmento(const std::vector<Segmento> &segmentos, const void *direccion, std::size_t bytes,
                 bool codigo) {
    const auto d = reinterpret_cast<std::uintptr_t>(direccion);
    for (const Segmento &s : segmentos)
        if ((!codigo || s.codigo) && d >= s.desde && d < s.hasta && bytes <= s.hasta - d)
            return true;
    return false;
}

template <typename Funcion>
bool en_el_codigo(const std::vector<Segmento> &segmentos, Funcion funcion) {
    return funcion && en_segmento(segmentos, reinterpret_cast<const void *>(funcion), 1, true);
}

// The module's entry: a function symbol, in the module's code.
kovlix_activacion_wayland_t entrada_de(void *biblioteca, const std::vector<Segmento> &segmentos) {
    void *simbolo = ::dlsym(biblioteca, KOVLIX_ACTIVACION_SIMBOLO);
    Dl_info info;
    void *entrada = nullptr;
    if (!simbolo || !::dladdr1(simbolo, &info, &entrada, RTLD_DL_SYMENT) || !entrada)
        return nullptr;
    const auto *datos = static_cast<const ElfW(Sym) *>(entrada);
    const unsigned tipo =
        sizeof(void *) == 8 ? ELF64_ST_TYPE(datos->st_info) : ELF32_ST_TYPE(datos->st_info);
    if (info.dli_saddr != simbolo || tipo != STT_FUNC || !en_segmento(segmentos, simbolo, 1, true))
        return nullptr;
    return reinterpret_cast<kovlix_activacion_wayland_t>(simbolo);
}

bool tabla_sana(const kovlix_interfaz_de_activacion *tabla,
                const std::vector<Segmento> &segmentos) {
    return tabla && en_segmento(segmentos, tabla, sizeof *tabla, false) &&
           tabla->version == KOVLIX_ACTIVACION_VERSION && en_el_codigo(segmentos, tabla->crear) &&
           en_el_codigo(segmentos, tabla->pedir) && en_el_codigo(segmentos, tabla->activar) &&
           en_el_codigo(segmentos, tabla->destruir);
}

struct Descriptor {
    int numero;
    ~Descriptor() {
        if (numero >= 0) ::close(numero);
    }
};

} // namespace

ModuloDeActivacion cargar_modulo_de_activacion(const std::string &ruta, uid_t dueno) {
    const std::size_t barra = ruta.rfind('/');
    if (ruta.empty() || ruta.front() != '/' || barra == ruta.size() - 1) return {};
    const std::unique_ptr<char, decltype(&std::free)> carpeta(
        ::realpath(barra == 0 ? "/" : ruta.substr(0, barra).c_str(), nullptr), &std::free);
    if (!carpeta || !carpetas_seguras(carpeta.get(), dueno)) return {};
    const std::string real = std::string(carpeta.get()) +
                             (std::strcmp(carpeta.get(), "/") == 0 ? "" : "/") +
                             ruta.substr(barra + 1);
    const Descriptor archivo{
        ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)};
    struct stat datos;
    if (archivo.numero < 0 || ::fstat(archivo.numero, &datos) != 0 || !S_ISREG(datos.st_mode) ||
        !solo_lo_escribe(datos, dueno, false) ||
        !elf_sano(archivo.numero, static_cast<std::uint64_t>(datos.st_size)))
        return {};
    // The file checked, through its descriptor: not whatever the path names
    // by the time the loader opens it.
    const std::string abierto = "/proc/self/fd/" + std::to_string(archivo.numero);
    void *biblioteca = ::dlopen(abierto.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) return {};
    const std::vector<Segmento> segmentos = segmentos_de(biblioteca);
    const kovlix_activacion_wayland_t entrada = entrada_de(biblioteca, segmentos);
    const kovlix_interfaz_de_activacion *tabla = entrada ? entrada() : nullptr;
    if (!tabla_sana(tabla, segmentos)) {
        ::dlclose(biblioteca);
        return {};
    }
    return {biblioteca, tabla};
}

} // namespace kovlix
