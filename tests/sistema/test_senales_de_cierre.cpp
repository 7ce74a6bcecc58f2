// The signals that end the program turned into its ordinary close: each one
// caught only makes the pipe readable and is remembered, the first one wins,
// one ignored at start stays ignored, and the process then ends by the
// signal that came. Each case runs in a child process of its own, which the
// signals may end.
#include "senales_de_cierre.h"

#include <QtTest>

#include <initializer_list>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using kovlix::SenalesDeCierre;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// How a child's case went wrong, as its exit status.
enum Fallo { sin_pipa = 10, no_legible = 11, legible = 12, otra_senal = 13, no_termino = 14 };

void poner(int senal, void (*accion)(int)) {
    struct sigaction nueva = {};
    nueva.sa_handler = accion;
    sigemptyset(&nueva.sa_mask);
    sigaction(senal, &nueva, nullptr);
}

bool legible_ya(int descriptor) {
    pollfd p{descriptor, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// Runs `caso` in a child and returns its wait status.
template <typename Caso> int en_un_hijo(Caso caso) {
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        caso();
        ::_exit(0);
    }
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    return estado;
}

} // namespace

class TestSenalesDeCierre : public QObject {
    Q_OBJECT
private slots:
    // `enviadas` are sent to the process in order; `ignoradas` are ignored
    // before the signals are caught. The process ends by `termina` (0: it
    // is not ended, and the pipe stays empty).
    void la_senal_cierra_y_termina_el_proceso_data() {
        QTest::addColumn<std::vector<int>>("ignoradas");
        QTest::addColumn<std::vector<int>>("enviadas");
        QTest::addColumn<int>("termina");
        QTest::newRow("SIGTERM") << std::vector<int>{} << std::vector<int>{SIGTERM} << SIGTERM;
        QTest::newRow("SIGHUP") << std::vector<int>{} << std::vector<int>{SIGHUP} << SIGHUP;
        QTest::newRow("SIGINT") << std::vector<int>{} << std::vector<int>{SIGINT} << SIGINT;
        QTest::newRow("SIGPIPE") << std::vector<int>{} << std::vector<int>{SIGPIPE} << SIGPIPE;
        QTest::newRow("the first of two")
            << std::vector<int>{} << std::vector<int>{SIGHUP, SIGTERM} << SIGHUP;
        QTest::newRow("SIGHUP ignored at start (nohup)")
            << std::vector<int>{SIGHUP} << std::vector<int>{SIGHUP} << 0;
        QTest::newRow("SIGINT ignored, SIGTERM caught")
            << std::vector<int>{SIGINT} << std::vector<int>{SIGINT, SIGTERM} << SIGTERM;
    }
    void la_senal_cierra_y_termina_el_proceso() {
        QFETCH(std::vector<int>, ignoradas);
        QFETCH(std::vector<int>, enviadas);
        QFETCH(int, termina);
        const int estado = en_un_hijo([&] {
            for (int senal : {SIGTERM, SIGHUP, SIGINT, SIGPIPE}) poner(senal, SIG_DFL);
            for (int senal : ignoradas) poner(senal, SIG_IGN);
            SenalesDeCierre senales;
            if (senales.descriptor() < 0) ::_exit(sin_pipa);
            // A signal sent to a process of one thread is handled before
            // kill() returns.
            for (int senal : enviadas) ::kill(::getpid(), senal);
            if (legible_ya(senales.descriptor()) != (termina != 0))
                ::_exit(termina ? no_legible : legible);
            if (SenalesDeCierre::recibida() != termina) ::_exit(otra_senal);
            senales.vaciar();
            if (legible_ya(senales.descriptor())) ::_exit(legible);
            if (senales.terminar_como_la_senal() != 0) ::_exit(no_termino);
        });
        if (termina == 0) {
            QVERIFY2(WIFEXITED(estado), "ended by a signal it ignored");
            QCOMPARE(WEXITSTATUS(estado), 0);
        } else {
            QVERIFY2(WIFSIGNALED(estado),
                     qPrintable(QStringLiteral("exit status %1").arg(WEXITSTATUS(estado))));
            QCOMPARE(WTERMSIG(estado), termina);
        }
    }

    // Also when the signal is blocked where the close ends (a thread that
    // blocks it, as the trace writer does SIGPIPE).
    void termina_aunque_la_senal_este_bloqueada() {
        const int estado = en_un_hijo([] {
            poner(SIGTERM, SIG_DFL);
            SenalesDeCierre senales;
            ::kill(::getpid(), SIGTERM);
            sigset_t sola;
            sigemptyset(&sola);
            sigaddset(&sola, SIGTERM);
            sigprocmask(SIG_BLOCK, &sola, nullptr);
            senales.terminar_como_la_senal();
            ::_exit(no_termino);
        });
        QVERIFY(WIFSIGNALED(estado));
        QCOMPARE(WTERMSIG(estado), SIGTERM);
    }

    // Gone, it leaves each signal as it found it: the default action, or
    // ignored.
    void al_irse_deja_las_senales_como_estaban() {
        const int estado = en_un_hijo([] {
            poner(SIGTERM, SIG_DFL);
            poner(SIGHUP, SIG_IGN);
            { SenalesDeCierre senales; }
            struct sigaction ahora = {};
            sigaction(SIGTERM, nullptr, &ahora);
            if (ahora.sa_handler != SIG_DFL) ::_exit(otra_senal);
            sigaction(SIGHUP, nullptr, &ahora);
            if (ahora.sa_handler != SIG_IGN) ::_exit(otra_senal);
        });
        QVERIFY(WIFEXITED(estado));
        QCOMPARE(WEXITSTATUS(estado), 0);
    }
};

QTEST_APPLESS_MAIN(TestSenalesDeCierre)
#include "test_senales_de_cierre.moc"
