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

} // namespace kovlix
