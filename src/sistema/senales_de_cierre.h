// The signals that ask a program to end (SIGTERM at a session's logout,
// SIGHUP when its terminal goes, SIGINT for ctrl-C, SIGPIPE sent from
// outside) turned into the program's ordinary close.
//
// Their default action ends the process at once, and the trace lines still
// queued for a slow reader vanish without a report. So, while the event loop
// runs, each of them only writes a byte into a pipe of the process's own (the
// one thing a handler may safely do); the event loop watches the pipe and
// quits, the writers drain as at any close, and then the process ends by the
// same signal, with its default action, so that whoever started it still sees
// it in the exit status. A signal ignored at start (nohup, a shell's
// background job) stays ignored. The handlers go with the program's
// execution of another program: a child starts with the default actions.
#pragma once

namespace kovlix {

class SenalesDeCierre {
public:
    // Catches the signals above, except those ignored at start. Without a
    // pipe (no descriptor to be had) it catches nothing.
    SenalesDeCierre();
    // Gives each signal back its disposition from before.
    ~SenalesDeCierre();
    SenalesDeCierre(const SenalesDeCierre &) = delete;
    SenalesDeCierre &operator=(const SenalesDeCierre &) = delete;

    // Readable once one of the signals came (non-blocking, close-on-exec);
    // -1 without a pipe.
    int descriptor() const { return leer; }
    // Empties the pipe; call it when the descriptor is readable.
    void vaciar() const;
    // The first signal that came, 0 if none.
    static int recibida();
    // When a signal came: gives it its default action, unblocks it and raises
    // it again, which ends the process; returns only when it did not (the
    // status to exit with then, 128 plus the signal's number). 0 when no
    // signal came.
    int terminar_como_la_senal();

private:
    int leer = -1;
    int escribir = -1;
};

} // namespace kovlix
