// Reading a file that anyone may have put by its name: only a regular file,
// of bounded size, never waiting on a FIFO or a device.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovlix {

// Reads into `bytes` (a std::string or a QByteArray) the file `ruta` when it
// is a regular file of at most `maximo` bytes, from one open descriptor, so
// that what was checked is what is read; false, with `bytes` empty, for
// anything else. O_NONBLOCK keeps open() itself from waiting on a FIFO.
// `datos`, when given, gets what fstat says of the file opened (all zero
// when nothing could be opened).
template <typename Bytes>
bool leer_archivo_regular(const char *ruta, std::int64_t maximo, Bytes &bytes,
                          struct stat *datos = nullptr) {
    bytes.clear();
    struct stat propios = {};
    struct stat &de_archivo = datos ? *datos : propios;
    de_archivo = {};
    const int descriptor = ::open(ruta, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return false;
    if (::fstat(descriptor, &de_archivo) != 0 || !S_ISREG(de_archivo.st_mode) ||
        de_archivo.st_size > maximo) {
        ::close(descriptor);
        return false;
    }
    // One byte more than the size checked tells a file that grew.
    bytes.resize(static_cast<std::size_t>(de_archivo.st_size) + 1);
    std::int64_t leidos = 0;
    while (leidos < static_cast<std::int64_t>(bytes.size())) {
        const ssize_t n = ::read(descriptor, bytes.data() + leidos,
                                 static_cast<std::size_t>(bytes.size()) - leidos);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        leidos += n;
    }
    ::close(descriptor);
    if (leidos > maximo) {
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(leidos));
    return true;
}

} // namespace kovlix
