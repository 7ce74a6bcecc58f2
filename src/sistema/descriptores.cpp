#include "descriptores.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kovlix {

void abrir_descriptores_estandar() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number comes back, which is this one when the ones
        // below are open; otherwise it is moved there.
        int nulo = ::open("/dev/null", O_RDWR);
        if (nulo < 0 || nulo == descriptor) continue;
        ::dup2(nulo, descriptor);
        ::close(nulo);
    }
}

int apartar_salida_estandar() {
    const int copia = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (copia < 0) return STDOUT_FILENO;
    const int nulo = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nulo < 0) {
        ::close(copia);
        return STDOUT_FILENO;
    }
    // dup2 leaves close-on-exec off on descriptor 1: children get /dev/null.
    const bool movido = ::dup2(nulo, STDOUT_FILENO) == STDOUT_FILENO;
    ::close(nulo);
    if (!movido) {
        ::close(copia);
        return STDOUT_FILENO;
    }
    return copia;
}

} // namespace kovlix
