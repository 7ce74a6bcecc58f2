#include "traza.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace kovlix {

namespace {

struct LineaEnCola {
    std::string texto; // the line with its newline
    // Lines dropped at the full queue just before this one.
    std::size_t descartadas_antes;
};

// How long a caller that writes its own line waits for a descriptor that
// takes nothing, at most once until a line gets through again.
constexpr int espera_sin_hilo_ms = 100;

// Writes all of `texto`; false when the descriptor refuses it. With
// `espera_ms` at -1 each write may wait as long as the descriptor takes (the
// writer thread); otherwise each piece is written only once poll says the
// descriptor takes it, waiting at most `espera_ms` (`agotada` tells when that
// ran out), and in pieces that a pipe takes whole, so that no write blocks.
bool escribir_todo(int descriptor, std::string_view texto, bool &a_medias, int espera_ms,
                   bool &agotada) {
    const char *p = texto.data();
    std::size_t quedan = texto.size();
    while (quedan > 0) {
        std::size_t pieza = quedan;
        if (espera_ms >= 0) {
            pollfd listo{descriptor, POLLOUT, 0};
            int r = ::poll(&listo, 1, espera_ms);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) {
                agotada = true;
                return false;
            }
            pieza = std::min<std::size_t>(pieza, PIPE_BUF);
        }
        ssize_t escritos = ::write(descriptor, p, pieza);
        if (escritos > 0) {
            p += escritos;
            quedan -= static_cast<std::size_t>(escritos);
            a_medias = quedan > 0;
            continue;
        }
        if (escritos < 0 && errno == EINTR) continue;
        if (escritos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor opened non-blocking by whoever started us.
            if (espera_ms >= 0) return false;
            pollfd espera{descriptor, POLLOUT, 0};
            ::poll(&espera, 1, 1000);
            continue;
        }
        return false;
    }
    return true;
}

// The signals a write may raise: SIGPIPE at a broken pipe, and SIGTTOU,
// which would stop the whole process, at a terminal with `stty tostop` whose
// foreground job it is not. Blocked in the writer thread; with SIGTTOU
// blocked the terminal takes the write.
void senales_de_la_escritura(sigset_t &senales) {
    sigemptyset(&senales);
    sigaddset(&senales, SIGPIPE);
    sigaddset(&senales, SIGTTOU);
}

// A terminal set to stop the background jobs that write to it (`stty
// tostop`), of which this process is one: a line written now would show in
// the middle of the foreground job's output, which is what the user set the
// terminal to prevent. The line is dropped instead, and reported once the
// program is in the foreground again, as for a reader that has stopped.
bool terminal_en_espera(int descriptor) {
    termios modo;
    if (::tcgetattr(descriptor, &modo) != 0 || !(modo.c_lflag & TOSTOP)) return false;
    const pid_t delante = ::tcgetpgrp(descriptor);
    return delante > 0 && delante != ::getpgrp();
}

// SIGPIPE and SIGTTOU held off the calling thread for one write of its own:
// the SIGPIPE that a broken pipe raises is taken before the thread's mask
// comes back, so it is never delivered; a blocked SIGTTOU is not raised.
class SinSigpipe {
public:
    SinSigpipe() {
        sigemptyset(&solo_sigpipe);
        sigaddset(&solo_sigpipe, SIGPIPE);
        sigset_t bloqueadas;
        senales_de_la_escritura(bloqueadas);
        pthread_sigmask(SIG_BLOCK, &bloqueadas, &anterior);
        sigset_t pendientes;
        sigpending(&pendientes);
        ya_pendiente = sigismember(&pendientes, SIGPIPE) == 1;
    }
    ~SinSigpipe() {
        if (!ya_pendiente) {
            const timespec sin_espera{0, 0};
            while (sigtimedwait(&solo_sigpipe, nullptr, &sin_espera) == SIGPIPE) {}
        }
        pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
    }
    SinSigpipe(const SinSigpipe &) = delete;
    SinSigpipe &operator=(const SinSigpipe &) = delete;

private:
    sigset_t solo_sigpipe;
    sigset_t anterior;
    bool ya_pendiente = false; // not ours to take
};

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
    // No thread: callers write their lines themselves, under the lock.
    bool sin_hilo = false;
    // A stop gave up on the thread, blocked on a stalled reader.
    bool abandonado = false;
    // The thread is writing, without the lock.
    bool ocupado = false;
    // The last vaciar() ran out; `escritas` was then at `escritas_al_agotarse`.
    bool sin_salida = false;
    std::size_t escritas = 0;
    std::size_t escritas_al_agotarse = 0;
    std::condition_variable al_dia; // the thread has written all it was given
    std::thread hilo;

    // The state of the descriptor's stream, touched only by whoever writes:
    // the thread, or a caller holding the lock when there is none.
    std::size_t sin_avisar = 0; // dropped lines not yet reported
    bool a_medias = false;      // a failed write left part of a line
    bool atascado = false;      // the last bounded wait ran out

    std::atomic<std::size_t> descartadas{0};

    bool escribir_texto(std::string_view texto, int espera_ms) {
        if (terminal_en_espera(descriptor)) return false;
        if (a_medias && !escribir_todo(descriptor, "\n", a_medias, espera_ms, atascado))
            return false;
        return escribir_todo(descriptor, texto, a_medias, espera_ms, atascado);
    }

    // Reports the lines dropped so far, if any.
    void avisar(int espera_ms) {
        if (sin_avisar > 0 && escribir_texto(aviso_de_descarte(sin_avisar) + '\n', espera_ms))
            sin_avisar = 0;
    }

    // Writes one line, after the report of those dropped before it; the
    // report comes first, and without it the line is dropped too.
    bool escribir_linea(std::string_view texto, std::size_t descartadas_antes, int espera_ms) {
        sin_avisar += descartadas_antes;
        avisar(espera_ms);
        const bool escrita = sin_avisar == 0 && escribir_texto(texto, espera_ms);
        if (!escrita) {
            ++sin_avisar;
            ++descartadas;
        }
        return escrita;
    }

    // The caller's own write, without a thread. Once a wait has run out,
    // the next lines do not wait until one gets through again.
    bool escribir_ahora(std::string_view texto) {
        SinSigpipe sin_sigpipe;
        const int espera = atascado ? 0 : espera_sin_hilo_ms;
        atascado = false;
        return escribir_linea(texto, 0, espera);
    }

    // The writer thread.
    void escribir_lineas() {
        std::unique_lock<std::mutex> lock(cerrojo);
        for (;;) {
            hay_trabajo.wait(lock,
                             [&] { return !cola.empty() || descartadas_sin_aviso > 0 || parar; });
            if (cola.empty()) {
                sin_avisar += std::exchange(descartadas_sin_aviso, 0);
                const bool ultima = parar;
                if (sin_avisar > 0) {
                    ocupado = true;
                    lock.unlock();
                    avisar(-1);
                    lock.lock();
                    ocupado = false;
                }
                if (cola.empty() && descartadas_sin_aviso == 0) al_dia.notify_all();
                if (ultima && cola.empty()) break;
                continue;
            }
            LineaEnCola entrada = std::move(cola.front());
            cola.pop_front();
            bytes_en_cola -= entrada.texto.size();
            ocupado = true;
            lock.unlock();
            const bool escrita = escribir_linea(entrada.texto, entrada.descartadas_antes, -1);
            lock.lock();
            ocupado = false;
            if (escrita) ++escritas;
            if (cola.empty() && descartadas_sin_aviso == 0) al_dia.notify_all();
        }
        terminado = true;
        termino.notify_all();
    }
};

EscritorDeTraza::EscritorDeTraza(int descriptor) : EscritorDeTraza(descriptor, Limites{}) {}

EscritorDeTraza::EscritorDeTraza(int descriptor, SinHilo) : estado(std::make_shared<Estado>()) {
    estado->descriptor = descriptor;
    estado->sin_hilo = true;
    estado->terminado = true;
}

EscritorDeTraza::EscritorDeTraza(int descriptor, Limites limites)
    : estado(std::make_shared<Estado>()) {
    estado->descriptor = descriptor;
    estado->limites = limites;
    // The thread starts with SIGPIPE and SIGTTOU blocked and keeps them so;
    // the calling thread gets its own mask back at once.
    sigset_t bloqueadas;
    sigset_t anterior;
    senales_de_la_escritura(bloqueadas);
    pthread_sigmask(SIG_BLOCK, &bloqueadas, &anterior);
    try {
        estado->hilo = std::thread([e = estado] { e->escribir_lineas(); });
    } catch (const std::system_error &) {
        // No thread to be had (low memory, a limit on threads): the callers
        // write their lines themselves.
        estado->sin_hilo = true;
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
    if (estado->sin_hilo) return estado->escribir_ahora(texto);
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
    std::thread hilo;
    bool fin = false;
    {
        std::unique_lock<std::mutex> lock(estado->cerrojo);
        if (!estado->hilo.joinable()) return !estado->abandonado;
        estado->parar = true;
        estado->hay_trabajo.notify_one();
        fin = estado->termino.wait_for(lock, espera, [this] { return estado->terminado; });
        // Whoever gets here first with the thread still there takes it, and
        // only that caller joins or leaves it.
        if (!estado->hilo.joinable()) return fin && !estado->abandonado;
        hilo = std::move(estado->hilo);
        if (fin)
            estado->sin_hilo = true; // later lines are written by their callers
        else
            estado->abandonado = true;
    }
    if (fin)
        hilo.join(); // the thread has left its loop; it only returns now
    else
        hilo.detach(); // blocked on a stalled reader; ends with the process
    return fin;
}

bool EscritorDeTraza::vaciar(std::chrono::milliseconds espera) {
    std::unique_lock<std::mutex> lock(estado->cerrojo);
    Estado &e = *estado;
    // Without a thread every line was written when it was given.
    if (!e.hilo.joinable()) return !e.abandonado;
    auto al_dia = [&e] { return e.cola.empty() && !e.ocupado && e.descartadas_sin_aviso == 0; };
    // A reader that took nothing since the last wait ran out gets no new one.
    if (e.sin_salida && e.escritas == e.escritas_al_agotarse) espera = {};
    if (e.al_dia.wait_for(lock, espera, al_dia)) {
        e.sin_salida = false;
        return true;
    }
    // What is still queued would vanish with the process: it is dropped and
    // reported instead, as soon as the reader takes a line again.
    for (const LineaEnCola &linea : e.cola) e.descartadas_sin_aviso += linea.descartadas_antes + 1;
    e.descartadas += e.cola.size();
    e.cola.clear();
    e.bytes_en_cola = 0;
    e.hay_trabajo.notify_one();
    e.sin_salida = !e.al_dia.wait_for(lock, espera, al_dia);
    e.escritas_al_agotarse = e.escritas;
    return false;
}

std::size_t EscritorDeTraza::descartadas() const { return estado->descartadas; }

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
std::atomic<int> descriptor_de_la_traza{STDOUT_FILENO};
std::mutex creando_escritor;
bool detenidos = false; // under creando_escritor

pid_t proceso_de_los_escritores = 0;

// At exit() of this process only: a child forked from it has none of its
// threads, and nothing of theirs to wait for.
void detener_al_salir() {
    if (::getpid() == proceso_de_los_escritores)
        detener_escritores_del_programa(std::chrono::seconds(1));
}

EscritorDeTraza &escritor_del_programa(std::atomic<EscritorDeTraza *> &escritor, int descriptor) {
    if (EscritorDeTraza *hecho = escritor.load(std::memory_order_acquire)) return *hecho;
    std::lock_guard<std::mutex> lock(creando_escritor);
    EscritorDeTraza *hecho = escritor.load(std::memory_order_relaxed);
    if (!hecho) {
        if (detenidos) {
            hecho = new EscritorDeTraza(descriptor, EscritorDeTraza::SinHilo{});
        } else {
            static const bool registrado = [] {
                // exit() from the toolkit (the X server went away), or from
                // anywhere else, drains the queues first.
                proceso_de_los_escritores = ::getpid();
                std::atexit(detener_al_salir);
                std::at_quick_exit(detener_al_salir);
                return true;
            }();
            (void)registrado;
            hecho = new EscritorDeTraza(descriptor);
        }
        escritor.store(hecho, std::memory_order_release);
    }
    return *hecho;
}
} // namespace

EscritorDeTraza &traza_del_programa() {
    return escritor_del_programa(escritor_de_traza, descriptor_de_la_traza.load());
}

EscritorDeTraza &avisos_del_programa() {
    return escritor_del_programa(escritor_de_avisos, STDERR_FILENO);
}

void dirigir_traza_a(int descriptor) { descriptor_de_la_traza.store(descriptor); }

void vaciar_escritores_del_programa(std::chrono::milliseconds espera) {
    for (std::atomic<EscritorDeTraza *> *escritor : {&escritor_de_avisos, &escritor_de_traza})
        if (EscritorDeTraza *hecho = escritor->load(std::memory_order_acquire))
            hecho->vaciar(espera);
}

void detener_escritores_del_programa(std::chrono::milliseconds espera) {
    {
        std::lock_guard<std::mutex> lock(creando_escritor);
        detenidos = true;
    }
    for (std::atomic<EscritorDeTraza *> *escritor : {&escritor_de_traza, &escritor_de_avisos})
        if (EscritorDeTraza *hecho = escritor->load(std::memory_order_acquire))
            hecho->detener(espera);
}

} // namespace kovlix
