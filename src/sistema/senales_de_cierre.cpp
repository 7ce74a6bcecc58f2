#include "senales_de_cierre.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace kovlix {

namespace {

constexpr std::array<int, 4> senales = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};

// A handler reaches only what lies in static storage: the pipe's end it
// writes into and the first signal that came (both lock-free).
std::atomic<int> descriptor_de_aviso{-1};
std::atomic<int> primera_senal{0};
// The dispositions from before, for the signals that are caught.
std::array<struct sigaction, senales.size()> anteriores;
std::array<bool, senales.size()> capturadas{};

extern "C" void al_recibir(int senal) {
    const int error_anterior = errno;
    int ninguna = 0;
    primera_senal.compare_exchange_strong(ninguna, senal);
    const int descriptor = descriptor_de_aviso.load();
    if (descriptor >= 0) {
        // A full pipe already says that a signal came.
        const char byte = 1;
        [[maybe_unused]] const ssize_t escrito = ::write(descriptor, &byte, 1);
    }
    errno = error_anterior;
}

} // namespace

SenalesDeCierre::SenalesDeCierre() {
    int extremos[2];
    if (::pipe2(extremos, O_CLOEXEC | O_NONBLOCK) != 0) return;
    leer = extremos[0];
    escribir = extremos[1];
    primera_senal.store(0);
    descriptor_de_aviso.store(escribir);
    for (std::size_t i = 0; i < senales.size(); ++i) {
        if (::sigaction(senales[i], nullptr, &anteriores[i]) != 0) continue;
        if (!(anteriores[i].sa_flags & SA_SIGINFO) && anteriores[i].sa_handler == SIG_IGN) continue;
        struct sigaction nueva = {};
        nueva.sa_handler = al_recibir;
        sigemptyset(&nueva.sa_mask);
        // The toolkit's and the C library's calls go on after the handler.
        nueva.sa_flags = SA_RESTART;
        capturadas[i] = ::sigaction(senales[i], &nueva, nullptr) == 0;
    }
}

SenalesDeCierre::~SenalesDeCierre() {
    for (std::size_t i = 0; i < senales.size(); ++i)
        if (std::exchange(capturadas[i], false)) ::sigaction(senales[i], &anteriores[i], nullptr);
    descriptor_de_aviso.store(-1);
    if (leer >= 0) ::close(leer);
    if (escribir >= 0) ::close(escribir);
}

void SenalesDeCierre::vaciar() const {
    char bytes[64];
    while (leer >= 0 && ::read(leer, bytes, sizeof bytes) > 0) {}
}

int SenalesDeCierre::recibida() { return primera_senal.load(); }

int SenalesDeCierre::terminar_como_la_senal() {
    const int senal = recibida();
    if (senal == 0) return 0;
    struct sigaction por_defecto = {};
    por_defecto.sa_handler = SIG_DFL;
    sigemptyset(&por_defecto.sa_mask);
    ::sigaction(senal, &por_defecto, nullptr);
    for (std::size_t i = 0; i < senales.size(); ++i)
        if (senales[i] == senal) capturadas[i] = false;
    sigset_t sola;
    sigemptyset(&sola);
    sigaddset(&sola, senal);
    pthread_sigmask(SIG_UNBLOCK, &sola, nullptr);
    ::raise(senal);
    return 128 + senal;
}

} // namespace kovlix
