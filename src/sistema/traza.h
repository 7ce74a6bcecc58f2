// The diagnostic trace: lines written to a file descriptor (standard output)
// without ever holding up the caller.
//
// The event loop must never wait for whoever reads the trace: a terminal
// stopped with ctrl-S, a pipe that nobody reads or a reader that went away
// would otherwise freeze or end the program. So the caller only puts the line
// in a bounded queue and goes on; a thread of its own takes the lines out in
// order and writes each whole line with write(2), going on after short writes
// and EINTR. When the queue is full the line is dropped; when a write fails
// (EPIPE, ENOSPC, EIO...) the line is dropped. Once a line can be written
// again after drops, it is preceded by the line
//     Se descartaron N lineas de la traza
// ("Se descarto 1 linea de la traza" for one)
// so that a reader knows where and how many lines are missing.
//
// SIGPIPE is blocked in the writer thread only, so a broken pipe never ends
// the program while the rest of the process (and every program it starts,
// such as the web browser's launcher) keeps the default disposition.
// The thread only moves bytes: it touches no widget and none of the
// program's state.
//
// Where there is no thread (none could be created, or the writer was stopped
// with its queue written), the caller writes each line itself: whole, in
// order, each wait for the descriptor bounded, with SIGPIPE held off for that
// write. After a stop that gave up on a stalled reader, lines are dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kovlix {

class EscritorDeTraza {
public:
    struct Limites {
        std::size_t lineas = 1000;
        std::size_t bytes = 64 * 1024;
    };

    // Writes to `descriptor`, which it does not own and never closes.
    explicit EscritorDeTraza(int descriptor);
    EscritorDeTraza(int descriptor, Limites limites);
    // Without a thread of its own: each line is written by its caller.
    struct SinHilo {};
    EscritorDeTraza(int descriptor, SinHilo);
    // Stops as detener() with a short wait.
    ~EscritorDeTraza();
    EscritorDeTraza(const EscritorDeTraza &) = delete;
    EscritorDeTraza &operator=(const EscritorDeTraza &) = delete;

    // Queues one line (without its newline). Never blocks; returns false when
    // the line was dropped because the queue is full or the writer stopped.
    bool escribir(std::string_view linea);

    // Lets the thread write what is queued and ends it, waiting at most
    // `espera` for a reader that has stalled; past that the thread is left to
    // end with the process. True when everything queued was handled and the
    // thread has ended; later lines are then written by the caller at once.
    // Safe to call from several threads at once, and again.
    bool detener(std::chrono::milliseconds espera);

    // Lets the thread write what is queued and goes on with it running:
    // waits at most `espera` for every line queued so far to be written;
    // past that, the lines still queued are dropped, and it waits as long
    // again for the report of the drop. True when all was written. Once a
    // wait has run out, later calls do not wait until a line gets through
    // again. For a message that may be the last before the process ends with
    // _exit(), where no exit hook runs. Safe to call from any thread.
    bool vaciar(std::chrono::milliseconds espera);

    // Lines dropped so far, because the queue was full or a write failed.
    std::size_t descartadas() const;

private:
    struct Estado;
    std::shared_ptr<Estado> estado;
};

// The text of the line that reports `cuantas` dropped lines.
std::string aviso_de_descarte(std::size_t cuantas);

// The program's trace (on standard output, or on the descriptor given to
// dirigir_traza_a), and the toolkit's warnings on standard error, each
// started at its first line (from any thread). The first start registers
// their stop at exit(), so that what is queued is written also when the
// toolkit ends the program that way.
EscritorDeTraza &traza_del_programa();
EscritorDeTraza &avisos_del_programa();
// Where the program's trace goes from its first line on; call it before
// that line.
void dirigir_traza_a(int descriptor);
// Empties those of the two that were started (see EscritorDeTraza::vaciar),
// the warnings first, each waiting at most `espera` twice over.
void vaciar_escritores_del_programa(std::chrono::milliseconds espera);
// Stops those of the two that were started (see EscritorDeTraza::detener),
// each waiting at most `espera`. From then on they write their lines at
// once, without a thread, and one that starts later has no thread either.
void detener_escritores_del_programa(std::chrono::milliseconds espera);

} // namespace kovlix
