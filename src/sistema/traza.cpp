#include "traza.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace kovlix {

namespace {

struct LineaEnCola {
    std::string texto; // the line with its newline
    // Lines dropped at the full queue just before this one.
    std::size_t descartadas_antes;
};

// Takes a SIGPIPE that a write of this thread left pending, so that it is
// never delivered.
void tomar_sigpipe() {
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGPIPE);
    const timespec sin_espera{0, 0};
    while (sigtimedwait(&senales, nullptr, &sin_espera) == SIGPIPE) {}
}

// Writes all of `texto`; false when the descriptor refuses it.
bool escribir_todo(int descriptor, std::string_view texto, bool &a_medias) {
    const char *p = texto.data();
    std::size_t quedan = texto.size();
    while (quedan > 0) {
        ssize_t escritos = ::write(descriptor, p, quedan);
        if (escritos > 0) {
            p += escritos;
            quedan -= static_cast<std::size_t>(escritos);
            a_medias = quedan > 0;
            continue;
        }
        if (escritos < 0 && errno == EINTR) continue;
        if (escritos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor opened non-blocking by whoever started us.
            pollfd espera{descriptor, POLLOUT, 0};
            ::poll(&espera, 1, 1000);
            continue;
        }
        if (escritos < 0 && errno == EPIPE) tomar_sigpipe();
        return false;
    }
    return true;
}

} // namespace

struct EscritorDeTraza::Estado {
    int descriptor;
    Limites limites;

    std::mutex cerrojo;
    std::condition_variable hay_trabajo;
    std::condition_variable termino;
    std::deque<LineaEnCola> cola;
    std::size_t bytes_en_cola = 0;
    std::size_t descartadas_sin_aviso = 0; // at the full queue, after the last queued line
    bool parar = false;
    bool terminado = false;
    std::thread hilo;

    std::atomic<std::size_t> descartadas{0};
    std::atomic<std::size_t> atendidas{0};

    // The writer thread.
    void escribir_lineas() {
        std::size_t sin_avisar = 0; // dropped lines not yet reported
        bool a_medias = false;      // a failed write left part of a line
        auto escribir = [&](std::string_view texto) {
            if (a_medias && !escribir_todo(descriptor, "\n", a_medias)) return false;
            return escribir_todo(descriptor, texto, a_medias);
        };
        auto avisar = [&] {
            if (escribir(aviso_de_descarte(sin_avisar) + '\n')) sin_avisar = 0;
        };

        std::unique_lock<std::mutex> lock(cerrojo);
        for (;;) {
            hay_trabajo.wait(lock,
                             [&] { return !cola.empty() || descartadas_sin_aviso > 0 || parar; });
            if (cola.empty()) {
                sin_avisar += std::exchange(descartadas_sin_aviso, 0);
                const bool ultima = parar;
                if (sin_avisar > 0) {
                    lock.unlock();
                    avisar();
                    lock.lock();
                }
                if (ultima && cola.empty()) break;
                continue;
            }
            LineaEnCola entrada = std::move(cola.front());
            cola.pop_front();
            bytes_en_cola -= entrada.texto.size();
            lock.unlock();

            sin_avisar += entrada.descartadas_antes;
            if (sin_avisar > 0) avisar();
            // The report comes first; without it the line is dropped too.
            if (sin_avisar > 0 || !escribir(entrada.texto)) {
                ++sin_avisar;
                ++descartadas;
            }
            ++atendidas;
            lock.lock();
        }
        terminado = true;
        termino.notify_all();
    }
};

EscritorDeTraza::EscritorDeTraza(int descriptor) : EscritorDeTraza(descriptor, Limites{}) {}

EscritorDeTraza::EscritorDeTraza(int descriptor, Limites limites)
    : estado(std::make_shared<Estado>()) {
    estado->descriptor = descriptor;
    estado->limites = limites;
    // The thread starts with SIGPIPE blocked and keeps it so; the calling
    // thread gets its own mask back at once.
    sigset_t solo_sigpipe;
    sigset_t anterior;
    sigemptyset(&solo_sigpipe);
    sigaddset(&solo_sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &solo_sigpipe, &anterior);
    try {
        estado->hilo = std::thread([e = estado] { e->escribir_lineas(); });
    } catch (const std::system_error &) {
        // No thread to be had: the trace is lost, the program goes on.
        estado->parar = true;
        estado->terminado = true;
    }
    pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
}

EscritorDeTraza::~EscritorDeTraza() { detener(std::chrono::milliseconds(500)); }

bool EscritorDeTraza::escribir(std::string_view linea) {
    std::string texto;
    texto.reserve(linea.size() + 1);
    texto.append(linea);
    texto.push_back('\n');

    std::lock_guard<std::mutex> lock(estado->cerrojo);
    const bool vacia = estado->cola.empty();
    const bool llena = estado->cola.size() >= estado->limites.lineas ||
                       (!vacia && estado->bytes_en_cola + texto.size() > estado->limites.bytes);
    if (estado->parar || llena) {
        ++estado->descartadas;
        if (!estado->parar) ++estado->descartadas_sin_aviso;
        return false;
    }
    estado->bytes_en_cola += texto.size();
    estado->cola.push_back({std::move(texto), std::exchange(estado->descartadas_sin_aviso, 0)});
    estado->hay_trabajo.notify_one();
    return true;
}

bool EscritorDeTraza::detener(std::chrono::milliseconds espera) {
    std::unique_lock<std::mutex> lock(estado->cerrojo);
    estado->parar = true;
    estado->hay_trabajo.notify_one();
    const bool fin = estado->termino.wait_for(lock, espera, [this] { return estado->terminado; });
    lock.unlock();
    if (estado->hilo.joinable()) {
        if (fin)
            estado->hilo.join();
        else
            estado->hilo.detach(); // blocked on a stalled reader; ends with the process
    }
    return fin;
}

std::size_t EscritorDeTraza::descartadas() const { return estado->descartadas; }

std::size_t EscritorDeTraza::atendidas() const { return estado->atendidas; }

std::string aviso_de_descarte(std::size_t cuantas) {
    char numero[24];
    auto fin = std::to_chars(numero, numero + sizeof numero, cuantas).ptr;
    const std::string n(numero, fin);
    if (cuantas == 1) return "Se descarto 1 linea de la traza";
    return "Se descartaron " + n + " lineas de la traza";
}

namespace {
// Never destroyed: at exit a thread may still wait on a stalled reader.
std::atomic<EscritorDeTraza *> escritor_de_traza{nullptr};
std::atomic<EscritorDeTraza *> escritor_de_avisos{nullptr};
std::mutex creando_escritor;

EscritorDeTraza &escritor_del_programa(std::atomic<EscritorDeTraza *> &escritor, int descriptor) {
    if (EscritorDeTraza *hecho = escritor.load(std::memory_order_acquire)) return *hecho;
    std::lock_guard<std::mutex> lock(creando_escritor);
    EscritorDeTraza *hecho = escritor.load(std::memory_order_relaxed);
    if (!hecho) {
        hecho = new EscritorDeTraza(descriptor);
        escritor.store(hecho, std::memory_order_release);
    }
    return *hecho;
}
} // namespace

EscritorDeTraza &traza_del_programa() {
    return escritor_del_programa(escritor_de_traza, STDOUT_FILENO);
}

EscritorDeTraza &avisos_del_programa() {
    return escritor_del_programa(escritor_de_avisos, STDERR_FILENO);
}

void detener_escritores_del_programa(std::chrono::milliseconds espera) {
    for (std::atomic<EscritorDeTraza *> *escritor : {&escritor_de_traza, &escritor_de_avisos})
        if (EscritorDeTraza *hecho = escritor->load(std::memory_order_acquire))
            hecho->detener(espera);
}

} // namespace kovlix
