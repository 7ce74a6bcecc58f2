// The trace writer: order and whole lines for a reader that keeps up, no
// wait for one that stalls or went away, the report of dropped lines, lines
// written without a thread, and the program's writers at their stop and at
// exit().
#include "mensajes_qt.h"
#include "traza.h"

#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Thread creation that fails on demand, as it does when memory or the limit
// on threads runs out: this program's pthread_create comes before the C
// library's (and the sanitizer's, which it then calls on).
namespace {
std::atomic<bool> sin_hilos{false};
using CrearHilo = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
} // namespace
extern "C" int __interceptor_pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *),
                                            void *) __attribute__((weak));
extern "C" int pthread_create(pthread_t *hilo, const pthread_attr_t *atributos,
                              void *(*funcion)(void *), void *argumento) {
    if (sin_hilos) return EAGAIN;
    static const CrearHilo real =
        __interceptor_pthread_create
            ? __interceptor_pthread_create
            : reinterpret_cast<CrearHilo>(dlsym(RTLD_NEXT, "pthread_create"));
    return real(hilo, atributos, funcion, argumento);
}

using kovlix::EscritorDeTraza;

namespace {

// Whether the calling thread has SIGPIPE blocked.
bool sigpipe_bloqueada() {
    sigset_t mascara;
    pthread_sigmask(SIG_BLOCK, nullptr, &mascara);
    return sigismember(&mascara, SIGPIPE) == 1;
}

// The threads of this process.
int hilos() {
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &linea : estado.readAll().split('\n'))
        if (linea.startsWith("Threads:")) return linea.mid(8).trimmed().toInt();
    return -1;
}

struct Tubo {
    int leer = -1;
    int escribir = -1;
    Tubo() {
        int extremos[2];
        if (::pipe2(extremos, O_CLOEXEC) == 0) {
            leer = extremos[0];
            escribir = extremos[1];
        }
    }
    ~Tubo() {
        if (leer >= 0) ::close(leer);
        if (escribir >= 0) ::close(escribir);
    }
    void cerrar_lectura() {
        ::close(leer);
        leer = -1;
    }
};

// Reads until `cuantas` whole lines have come or `espera_ms` passes without
// anything new.
std::vector<std::string> leer_lineas(int descriptor, std::size_t cuantas, int espera_ms = 5000) {
    std::vector<std::string> lineas;
    std::string pendiente;
    while (lineas.size() < cuantas) {
        pollfd p{descriptor, POLLIN, 0};
        if (::poll(&p, 1, espera_ms) <= 0) break;
        char bloque[4096];
        ssize_t n = ::read(descriptor, bloque, sizeof bloque);
        if (n <= 0) break;
        pendiente.append(bloque, static_cast<std::size_t>(n));
        std::size_t fin;
        while ((fin = pendiente.find('\n')) != std::string::npos) {
            lineas.push_back(pendiente.substr(0, fin));
            pendiente.erase(0, fin + 1);
        }
    }
    if (!pendiente.empty()) lineas.push_back("<incomplete>" + pendiente);
    return lineas;
}

std::string numerada(std::size_t i) {
    char numero[24];
    auto fin = std::to_chars(numero, numero + sizeof numero, i).ptr;
    // Lines of different lengths, so that a torn line shows.
    return "linea " + std::string(numero, fin) + ' ' + std::string(i % 97, 'x');
}

// The number of a line written by numerada(); -1 for anything else.
long numero_de(const std::string &linea) {
    if (linea.rfind("linea ", 0) != 0) return -1;
    long n = -1;
    auto r = std::from_chars(linea.data() + 6, linea.data() + linea.size(), n);
    if (r.ec != std::errc()) return -1;
    if (linea != numerada(static_cast<std::size_t>(n))) return -1;
    return n;
}

// Checks that `lineas` are numbered lines in increasing order, each whole,
// with a report before each gap that gives its exact size. Returns how many
// lines were reported dropped.
std::size_t comprobar_orden(const std::vector<std::string> &lineas, std::size_t desde) {
    std::size_t siguiente = desde;
    std::size_t informadas = 0;
    std::size_t saltar = 0;
    for (const std::string &linea : lineas) {
        long n = numero_de(linea);
        if (n < 0) {
            bool es_aviso = false;
            for (std::size_t k = 1; k < 100000 && !es_aviso; ++k)
                if (linea == kovlix::aviso_de_descarte(k)) {
                    es_aviso = true;
                    saltar += k;
                    informadas += k;
                }
            if (!es_aviso) qWarning("unexpected line: %s", linea.c_str());
            if (!es_aviso) return SIZE_MAX;
            continue;
        }
        siguiente += saltar;
        saltar = 0;
        if (static_cast<std::size_t>(n) != siguiente) {
            qWarning("line %ld where %zu was due", n, siguiente);
            return SIZE_MAX;
        }
        ++siguiente;
    }
    return informadas;
}

// Enqueues `cuantas` numbered lines from another thread and waits for that
// to finish, bounded; false if it did not (enqueuing blocked).
bool encolar_sin_bloquear(EscritorDeTraza &escritor, std::size_t desde, std::size_t cuantas,
                          std::size_t *aceptadas = nullptr) {
    auto tarea = std::async(std::launch::async, [&] {
        std::size_t si = 0;
        for (std::size_t i = desde; i < desde + cuantas; ++i) si += escritor.escribir(numerada(i));
        return si;
    });
    if (tarea.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return false;
    std::size_t si = tarea.get();
    if (aceptadas) *aceptadas = si;
    return true;
}

} // namespace

class TestTraza : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The default SIGPIPE, whatever started the test: a broken pipe
        // below would end it unless the writer keeps the signal to itself.
        struct sigaction por_defecto = {};
        por_defecto.sa_handler = SIG_DFL;
        QCOMPARE(sigaction(SIGPIPE, &por_defecto, nullptr), 0);
    }

    void el_aviso_dice_cuantas() {
        QCOMPARE(kovlix::aviso_de_descarte(1), std::string("Se descarto 1 linea de la traza"));
        QCOMPARE(kovlix::aviso_de_descarte(2), std::string("Se descartaron 2 lineas de la traza"));
        QCOMPARE(kovlix::aviso_de_descarte(12345),
                 std::string("Se descartaron 12345 lineas de la traza"));
    }

    // A reader that keeps up gets each line as soon as it is written, not
    // when more lines have gathered or the writer stops.
    void cada_linea_llega_enseguida() {
        Tubo tubo;
        EscritorDeTraza escritor(tubo.escribir);
        for (std::size_t i = 0; i < 50; ++i) {
            QVERIFY(escritor.escribir(numerada(i)));
            QCOMPARE(leer_lineas(tubo.leer, 1), std::vector<std::string>{numerada(i)});
        }
        QVERIFY(escritor.detener(std::chrono::seconds(10)));
        QCOMPARE(escritor.descartadas(), std::size_t(0));
    }

    // Many lines as fast as they come, with a reader that reads them all:
    // all arrive, whole and in order.
    void con_un_lector_al_dia_llegan_todas_en_orden() {
        Tubo tubo;
        EscritorDeTraza escritor(tubo.escribir, {100000, 16 * 1024 * 1024});
        const std::size_t total = 20000;
        auto lector = std::async(std::launch::async, [&] { return leer_lineas(tubo.leer, total); });
        QVERIFY(encolar_sin_bloquear(escritor, 0, total));
        QVERIFY(escritor.detener(std::chrono::seconds(30)));
        std::vector<std::string> lineas = lector.get();
        QCOMPARE(lineas.size(), total);
        QCOMPARE(comprobar_orden(lineas, 0), std::size_t(0));
    }

    // A pipe that nobody reads, through the lines of 10,000 runs: queuing
    // never waits, the overflow is dropped and counted, stopping is bounded,
    // and what did go into the pipe is whole lines in order.
    void una_tuberia_que_nadie_lee() {
        Tubo tubo;
        // Smaller than a full queue, so that the writer is left blocked on
        // it even when it first runs after every line was queued.
        QVERIFY(::fcntl(tubo.escribir, F_SETPIPE_SZ, 4096) > 0);
        EscritorDeTraza escritor(tubo.escribir);
        const std::size_t total = 30000; // three lines a run
        std::size_t aceptadas = 0;
        QVERIFY2(encolar_sin_bloquear(escritor, 0, total, &aceptadas), "queuing a line blocked");
        QVERIFY(aceptadas < total);
        QVERIFY(escritor.descartadas() >= total - aceptadas);
        QVERIFY(!escritor.detener(std::chrono::milliseconds(200)));
        ::fcntl(tubo.leer, F_SETFL, O_NONBLOCK);
        std::vector<std::string> lineas = leer_lineas(tubo.leer, total, 500);
        QVERIFY(!lineas.empty());
        QVERIFY(comprobar_orden(lineas, 0) != SIZE_MAX);
        // A second stop gives up at once, and lines are no longer taken.
        QVERIFY(!escritor.detener(std::chrono::seconds(10)));
        QVERIFY(!escritor.escribir(numerada(total)));
        // Closing the reading end lets the left-over thread end (EPIPE). It
        // may still write to its descriptor, which stays open, as in the
        // program, so that its number goes to nothing else.
        tubo.cerrar_lectura();
        tubo.escribir = -1;
    }

    // A reader that stops for a while and then reads again: the lines that
    // fit are whole and in order, and each gap is reported with its size
    // before the next line that got through.
    void un_lector_que_se_detiene_y_sigue() {
        Tubo tubo;
        QVERIFY(::fcntl(tubo.escribir, F_SETPIPE_SZ, 4096) > 0);
        EscritorDeTraza escritor(tubo.escribir, {50, 64 * 1024});
        const std::size_t primera = 2000;
        QVERIFY(encolar_sin_bloquear(escritor, 0, primera));
        QVERIFY(escritor.descartadas() > 0);
        // The reader comes back; what follows is written as it comes. Lines
        // offered while the queue is still full are dropped and reported like
        // the others, so the next ten are offered until ten are taken.
        std::atomic<std::size_t> ultima{SIZE_MAX};
        auto lector = std::async(std::launch::async, [&] {
            std::vector<std::string> todas;
            for (;;) {
                std::vector<std::string> parte = leer_lineas(tubo.leer, SIZE_MAX, 1000);
                todas.insert(todas.end(), parte.begin(), parte.end());
                if (parte.empty() || (!todas.empty() && todas.back() == numerada(ultima)))
                    return todas;
            }
        });
        std::size_t siguiente = primera, tomadas = 0;
        QDeadlineTimer plazo(20000);
        while (tomadas < 10 && !plazo.hasExpired()) {
            if (escritor.escribir(numerada(siguiente++)))
                ++tomadas;
            else
                QTest::qWait(10);
        }
        QCOMPARE(tomadas, std::size_t(10));
        ultima = siguiente - 1;
        QVERIFY(lector.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        std::vector<std::string> lineas = lector.get();
        const std::size_t informadas = comprobar_orden(lineas, 0);
        QVERIFY(informadas != SIZE_MAX);
        QVERIFY(informadas > 0);
        QCOMPARE(informadas, escritor.descartadas());
        QCOMPARE(lineas.back(), numerada(ultima));
        QVERIFY(escritor.detener(std::chrono::seconds(10)));
    }

    // Writes that fail: the line is dropped, the program goes on, and once
    // the descriptor takes lines again they are preceded by the report.
    void escrituras_rechazadas_data() {
        QTest::addColumn<QString>("causa");
        QTest::newRow("dev-full") << "/dev/full";
        QTest::newRow("broken-pipe") << "pipe";
    }

    void escrituras_rechazadas() {
        QFETCH(QString, causa);
        Tubo roto;
        int destino = -1;
        if (causa == "pipe") {
            roto.cerrar_lectura();
            destino = ::dup(roto.escribir);
        } else {
            destino = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        }
        QVERIFY(destino >= 0);
        EscritorDeTraza escritor(destino);
        // The writer thread alone blocks SIGPIPE; this thread, and what it
        // starts, keeps its own mask.
        QVERIFY(!sigpipe_bloqueada());
        for (std::size_t i = 0; i < 100; ++i) escritor.escribir(numerada(i));
        // Every write fails, so each line is dropped once the thread takes it.
        QTRY_COMPARE_WITH_TIMEOUT(escritor.descartadas(), std::size_t(100), 10000);

        // The same descriptor number now leads to a pipe that is read.
        Tubo bueno;
        QVERIFY(::dup2(bueno.escribir, destino) == destino);
        QVERIFY(escritor.escribir(numerada(100)));
        QCOMPARE(leer_lineas(bueno.leer, 2),
                 (std::vector<std::string>{kovlix::aviso_de_descarte(100), numerada(100)}));
        QVERIFY(escritor.detener(std::chrono::seconds(10)));
        ::close(destino);
    }

    // Lines dropped at the very end are still reported when the writer
    // stops, if the reader takes it.
    void las_ultimas_descartadas_se_informan_al_detener() {
        Tubo tubo;
        QVERIFY(::fcntl(tubo.escribir, F_SETPIPE_SZ, 4096) > 0);
        // The pipe is full before the first line, so the writer stalls on
        // it however fast it runs, and the queue keeps the first lines only.
        // (Filled through a non-blocking description of its own, which the
        // writer's descriptor does not share.)
        const int relleno = ::open(("/proc/self/fd/" + std::to_string(tubo.escribir)).c_str(),
                                   O_WRONLY | O_NONBLOCK);
        QVERIFY(relleno >= 0);
        std::size_t lineas_de_relleno = 0;
        while (::write(relleno, "relleno\n", 8) == 8) ++lineas_de_relleno;
        ::close(relleno);
        EscritorDeTraza escritor(tubo.escribir, {5, 64 * 1024});
        QVERIFY(encolar_sin_bloquear(escritor, 0, 500));
        const std::size_t descartadas = escritor.descartadas();
        QVERIFY(descartadas > 0);
        auto lector =
            std::async(std::launch::async, [&] { return leer_lineas(tubo.leer, SIZE_MAX, 1000); });
        QVERIFY(escritor.detener(std::chrono::seconds(20)));
        std::vector<std::string> lineas = lector.get();
        QVERIFY(lineas.size() > lineas_de_relleno);
        QVERIFY(std::all_of(lineas.begin(), lineas.begin() + lineas_de_relleno,
                            [](const std::string &l) { return l == "relleno"; }));
        lineas.erase(lineas.begin(), lineas.begin() + lineas_de_relleno);
        QCOMPARE(comprobar_orden(lineas, 0), descartadas);
        // The last lines were the ones dropped, so the report comes last.
        QCOMPARE(numero_de(lineas.back()), -1L);
    }

    // Several threads stop the same writer at once (a fatal message from
    // another thread during the program's own stop): one of them ends the
    // thread, and none joins it twice.
    void detener_desde_varios_hilos_a_la_vez() {
        for (int vuelta = 0; vuelta < 300; ++vuelta) {
            Tubo tubo;
            EscritorDeTraza escritor(tubo.escribir);
            QVERIFY(escritor.escribir(numerada(0)));
            std::atomic<int> listos{0};
            std::vector<std::future<bool>> paradas;
            for (int i = 0; i < 4; ++i)
                paradas.push_back(std::async(std::launch::async, [&] {
                    ++listos;
                    while (listos < 4) {}
                    return escritor.detener(std::chrono::seconds(10));
                }));
            for (std::future<bool> &parada : paradas) QVERIFY(parada.get());
            QCOMPARE(leer_lineas(tubo.leer, 1), std::vector<std::string>{numerada(0)});
        }
    }

    // Once stopped with its queue written, the writer writes each line at
    // once, without a thread and without waiting for one.
    void tras_detenerse_escribe_enseguida() {
        Tubo tubo;
        EscritorDeTraza escritor(tubo.escribir);
        QVERIFY(escritor.escribir(numerada(0)));
        QVERIFY(escritor.detener(std::chrono::seconds(10)));
        QCOMPARE(leer_lineas(tubo.leer, 1), std::vector<std::string>{numerada(0)});
        const int antes = hilos();
        for (std::size_t i = 1; i < 4; ++i) {
            QVERIFY(escritor.escribir(numerada(i)));
            QCOMPARE(leer_lineas(tubo.leer, 1, 0), std::vector<std::string>{numerada(i)});
        }
        QVERIFY(hilos() <= antes);
        QVERIFY(escritor.detener(std::chrono::seconds(10)));
    }

    // Where no thread can be created, every line is still written, whole and
    // in order, by its caller; a broken pipe neither ends the program nor
    // leaves a SIGPIPE behind, and the lines it refused are reported when
    // the descriptor takes lines again. A reader that takes nothing holds
    // the caller only for a bounded wait.
    void sin_hilos_cada_linea_la_escribe_quien_llama() {
        Tubo tubo;
        sin_hilos = true;
        const int antes = hilos();
        EscritorDeTraza escritor(tubo.escribir);
        sin_hilos = false;
        QCOMPARE(hilos(), antes);
        for (std::size_t i = 0; i < 20; ++i) {
            QVERIFY(escritor.escribir(numerada(i)));
            QCOMPARE(leer_lineas(tubo.leer, 1, 0), std::vector<std::string>{numerada(i)});
        }

        Tubo roto;
        roto.cerrar_lectura();
        QVERIFY(::dup2(roto.escribir, tubo.escribir) == tubo.escribir);
        for (std::size_t i = 20; i < 25; ++i) QVERIFY(!escritor.escribir(numerada(i)));
        sigset_t pendientes;
        sigpending(&pendientes);
        QVERIFY(!sigismember(&pendientes, SIGPIPE));
        QVERIFY(!sigpipe_bloqueada());

        Tubo lleno;
        QVERIFY(::dup2(lleno.escribir, tubo.escribir) == tubo.escribir);
        std::size_t i = 25;
        auto llenar = std::async(std::launch::async, [&] {
            while (escritor.escribir(numerada(i))) ++i;
            for (std::size_t j = 1; j < 100; ++j) escritor.escribir(numerada(i + j));
            return true;
        });
        QVERIFY2(llenar.wait_for(std::chrono::seconds(60)) == std::future_status::ready,
                 "a full pipe held the caller");
        QVERIFY(escritor.descartadas() >= 105);
        ::fcntl(lleno.leer, F_SETFL, O_NONBLOCK);
        std::vector<std::string> vaciado = leer_lineas(lleno.leer, SIZE_MAX, 200);
        QVERIFY(vaciado.size() > 2);
        QCOMPARE(vaciado.front(), kovlix::aviso_de_descarte(5));
        QCOMPARE(vaciado.back(), numerada(i - 1));
        QVERIFY(escritor.escribir(numerada(i + 100)));
        QCOMPARE(leer_lineas(lleno.leer, 2),
                 (std::vector<std::string>{kovlix::aviso_de_descarte(100), numerada(i + 100)}));
        QVERIFY(escritor.detener(std::chrono::seconds(10)));
    }

    // The toolkit ends the program with exit() when the X server goes
    // away: what the warnings writer has queued is written all the same.
    void lo_encolado_sale_con_exit() {
        for (int vuelta = 0; vuelta < 20; ++vuelta) {
            QProcess hijo;
            hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--salir")});
            QVERIFY(hijo.waitForFinished(30000));
            QCOMPARE(hijo.exitStatus(), QProcess::NormalExit);
            QCOMPARE(hijo.exitCode(), 1);
            const QList<QByteArray> lineas = hijo.readAllStandardError().split('\n');
            QCOMPARE(lineas.size(), 401); // and the empty text after the last newline
            QCOMPARE(lineas[399].toStdString(), numerada(399));
        }
    }

    // Some of the toolkit's paths end the process with _exit() right after
    // a warning (Qt 5's Wayland plug-in when the compositor goes away),
    // where no exit hook runs, and after a fatal message it aborts: the
    // message reaches standard error, and of
    // the trace queued before it, for a reader slower than the program,
    // each line reaches it or is reported dropped. A reader that has
    // stopped holds the end up only for a bounded wait.
    void el_ultimo_aviso_y_la_traza_salen_con__exit_data() {
        QTest::addColumn<bool>("lee");
        QTest::addColumn<QString>("fin"); // how the child ends
        QTest::newRow("a slow reader, _exit() after a warning") << true << "--_exit";
        QTest::newRow("a reader that has stopped, _exit() after a warning") << false << "--_exit";
        QTest::newRow("a slow reader, a fatal message") << true << "--fatal";
        QTest::newRow("a reader that has stopped, a fatal message") << false << "--fatal";
    }
    void el_ultimo_aviso_y_la_traza_salen_con__exit() {
        QFETCH(bool, lee);
        QFETCH(QString, fin);
        for (int vuelta = 0; vuelta < 5; ++vuelta) {
            Tubo traza;
            // A small pipe, read slowly: the trace is still queued when the
            // warning comes.
            QVERIFY(::fcntl(traza.escribir, F_SETPIPE_SZ, 4096) > 0);
            QVERIFY(::fcntl(traza.escribir, F_SETFD, 0) == 0); // the child's
            QProcess hijo;
            hijo.start(QCoreApplication::applicationFilePath(),
                       {fin, QString::number(traza.escribir)});
            QVERIFY(hijo.waitForStarted(30000));
            ::close(traza.escribir);
            traza.escribir = -1;
            if (!lee) QVERIFY(hijo.waitForFinished(30000));
            std::vector<std::string> lineas;
            std::string pendiente;
            for (;;) {
                char bloque[256];
                const ssize_t n = ::read(traza.leer, bloque, sizeof bloque);
                if (n <= 0) break; // the child has ended
                pendiente.append(bloque, static_cast<std::size_t>(n));
                std::size_t fin;
                while ((fin = pendiente.find('\n')) != std::string::npos) {
                    lineas.push_back(pendiente.substr(0, fin));
                    pendiente.erase(0, fin + 1);
                }
                if (lee) ::usleep(2000);
            }
            if (lee) QVERIFY(hijo.waitForFinished(30000));
            if (fin == "--fatal") {
                QCOMPARE(hijo.exitStatus(), QProcess::CrashExit); // abort()
                QCOMPARE(hijo.readAllStandardError(), QByteArray("Sin arreglo\n"));
            } else {
                QCOMPARE(hijo.exitCode(), 1);
                QCOMPARE(hijo.readAllStandardError(), QByteArray("La conexion se corto\n"));
            }
            QCOMPARE(pendiente, std::string());
            const std::size_t informadas = comprobar_orden(lineas, 0);
            QVERIFY(informadas != SIZE_MAX);
            if (!lee) continue; // what the pipe held, in order
            std::size_t llegadas = 0;
            for (const std::string &linea : lineas) llegadas += numero_de(linea) >= 0;
            QCOMPARE(llegadas + informadas, std::size_t(1200));
        }
    }

    // A background job of a terminal with `stty tostop` (a child in a
    // session of its own): a line written there would stop the whole
    // process. It is dropped instead, and reported once the job is in the
    // foreground; with a thread and without, where the caller writes.
    void una_terminal_con_tostop_no_detiene_el_proceso_data() {
        QTest::addColumn<QString>("modo");
        QTest::newRow("the writer thread") << QStringLiteral("hilo");
        QTest::newRow("the caller, without a thread") << QStringLiteral("sin_hilo");
    }
    void una_terminal_con_tostop_no_detiene_el_proceso() {
        QFETCH(QString, modo);
        QProcess hijo;
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--tostop"), modo});
        QVERIFY(hijo.waitForFinished(60000));
        QCOMPARE(hijo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(hijo.exitCode(), 0);
        QCOMPARE(hijo.readAllStandardOutput(),
                 QByteArray("Se descarto 1 linea de la traza\nal frente\n"));
    }

    // The program's writers once stopped: the toolkit's warnings still
    // reach standard error, and a writer first used then gets no thread. The
    // known warnings, of the buttons' style sheet, of a screen reader slow
    // to answer for a key and Qt 6.8's of events it cannot act on, are left
    // out. (This stops the program's writers
    // for good, so it comes last.)
    void los_escritores_del_programa_tras_detenerse() {
        Tubo errores;
        Tubo traza;
        const int original = ::dup(STDERR_FILENO);
        QVERIFY(::dup2(errores.escribir, STDERR_FILENO) == STDERR_FILENO);
        const QtMessageHandler de_la_prueba = qInstallMessageHandler(nullptr);
        kovlix::enviar_mensajes_qt_a_los_avisos();
        qWarning("QCssParser::parseColorValue: Specified color without alpha value but alpha "
                 "given: 'rgb 255, 255, 255, 0'");
        // As the toolkit's accessibility bridge writes it when a screen
        // reader is slow to answer for a key; another error of the same call
        // is still written.
        qWarning() << "QSpiApplication::keyEventError "
                   << QStringLiteral("org.freedesktop.DBus.Error.NoReply")
                   << QStringLiteral("Did not receive a reply.");
        qWarning() << "QSpiApplication::keyEventError "
                   << QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")
                   << QStringLiteral("The name is not activatable");
        // And when an answer comes for a key that was handed on already.
        qWarning() << "QSpiApplication::notifyKeyboardListenerCallback with no queued key called";
        qWarning() << QStringLiteral(
            "QSpiApplication::notifyKeyboardListenerCallback with no queued key called");
        // Qt 6.8's, in its own categories, as it writes them: a screen
        // reader asking for events it never sends, and the compositor taking
        // the text input from a surface already destroyed. Others of theirs
        // are still written.
        const auto atspi = [] {
            return QMessageLogger(__FILE__, __LINE__, nullptr, "qt.accessibility.atspi").warning();
        };
        const auto entrada = [] {
            return QMessageLogger(__FILE__, __LINE__, nullptr, "qt.qpa.wayland.textinput")
                .warning();
        };
        atspi() << "Subscription string not handled:" << QStringLiteral("Window:Destroy:");
        atspi() << "Could not find accessible on path:" << QStringLiteral("/org/a11y/atspi/1");
        int superficie = 0;
        const char *funcion = "virtual void QtWaylandClient::QWaylandTextInputv3::"
                              "zwp_text_input_v3_leave(wl_surface*)";
        entrada() << funcion << "Got leave event for surface" << static_cast<void *>(nullptr)
                  << "focused surface" << static_cast<void *>(&superficie);
        entrada() << funcion << "Got leave event for surface" << static_cast<void *>(&superficie)
                  << "focused surface" << static_cast<void *>(nullptr);
        QString otra_salida = QStringLiteral("qt.qpa.wayland.textinput: ");
        QDebug(&otra_salida) << funcion << "Got leave event for surface"
                             << static_cast<void *>(&superficie) << "focused surface"
                             << static_cast<void *>(nullptr);
        qWarning("antes");
        std::vector<std::string> lineas = leer_lineas(errores.leer, 4);
        kovlix::dirigir_traza_a(traza.escribir);
        const int antes = hilos();
        kovlix::detener_escritores_del_programa(std::chrono::seconds(10));
        qWarning("despues");
        std::vector<std::string> despues = leer_lineas(errores.leer, 1, 0);
        kovlix::traza_del_programa().escribir("tarde");
        std::vector<std::string> tarde = leer_lineas(traza.leer, 1, 0);
        const int ahora = hilos();
        qInstallMessageHandler(de_la_prueba);
        ::dup2(original, STDERR_FILENO);
        ::close(original);
        QCOMPARE(lineas, (std::vector<std::string>{"QSpiApplication::keyEventError  "
                                                   "\"org.freedesktop.DBus.Error.ServiceUnknown\" "
                                                   "\"The name is not activatable\"",
                                                   "qt.accessibility.atspi: Could not find "
                                                   "accessible on path: \"/org/a11y/atspi/1\"",
                                                   otra_salida.trimmed().toStdString(), "antes"}));
        QCOMPARE(despues, std::vector<std::string>{"despues"});
        QCOMPARE(tarde, std::vector<std::string>{"tarde"});
        QVERIFY(ahora <= antes);
    }
};

// Child of lo_encolado_sale_con_exit: queues lines for standard error and
// leaves with exit(1) at once, as the toolkit does.
[[noreturn]] void salir_con_lineas_en_cola() {
    for (std::size_t i = 0; i < 400; ++i) kovlix::avisos_del_programa().escribir(numerada(i));
    std::exit(1);
}

// Child of el_ultimo_aviso_y_la_traza_salen_con__exit: the trace on the
// descriptor given, many lines of it, then a warning and _exit(1), or a
// fatal message, as the toolkit does.
[[noreturn]] void avisar_y_terminar(int descriptor, bool fatal) {
    kovlix::dirigir_traza_a(descriptor);
    kovlix::enviar_mensajes_qt_a_los_avisos();
    for (std::size_t i = 0; i < 1200; ++i) kovlix::traza_del_programa().escribir(numerada(i));
    if (fatal) qFatal("Sin arreglo");
    qWarning("La conexion se corto");
    ::_exit(1);
}

// Polls `condicion` every 10 ms, for 20 s at most.
template <typename Condicion> bool esperar_hasta(Condicion condicion) {
    for (int i = 0; i < 2000; ++i) {
        if (condicion()) return true;
        ::usleep(10000);
    }
    return false;
}

// Child of una_terminal_con_tostop_no_detiene_el_proceso: a terminal with
// tostop (no output processing), whose session leader starts a background
// job that writes a line, makes it the foreground job once the line was
// dropped, and waits for it, while this process copies what the terminal
// shows to standard output. Ends with 0 when the job ended well; 4 when it
// was stopped.
[[noreturn]] void en_segundo_plano_con_tostop(bool con_hilo) {
    const int maestro = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (maestro < 0 || ::grantpt(maestro) != 0 || ::unlockpt(maestro) != 0) ::_exit(2);
    const int esclavo = ::open(::ptsname(maestro), O_RDWR | O_NOCTTY);
    termios modo;
    if (esclavo < 0 || ::tcgetattr(esclavo, &modo) != 0) ::_exit(2);
    modo.c_lflag |= TOSTOP;
    modo.c_oflag &= ~OPOST;
    ::tcsetattr(esclavo, TCSANOW, &modo);
    const pid_t lider = ::fork();
    if (lider == 0) {
        ::close(maestro);
        ::setsid();
        ::ioctl(esclavo, TIOCSCTTY, 0);
        ::signal(SIGTTOU, SIG_IGN);
        const pid_t trabajo = ::fork();
        if (trabajo == 0) {
            ::setpgid(0, 0);
            ::signal(SIGTTOU, SIG_DFL);
            auto escritor =
                con_hilo ? std::make_unique<EscritorDeTraza>(esclavo)
                         : std::make_unique<EscritorDeTraza>(esclavo, EscritorDeTraza::SinHilo{});
            escritor->escribir("en segundo plano");
            if (!esperar_hasta([&] { return escritor->descartadas() == 1; })) ::_exit(5);
            ::kill(::getppid(), SIGUSR1);
            if (!esperar_hasta([&] { return ::tcgetpgrp(esclavo) == ::getpgrp(); })) ::_exit(6);
            escritor->escribir("al frente");
            ::_exit(escritor->detener(std::chrono::seconds(10)) ? 0 : 7);
        }
        ::setpgid(trabajo, trabajo);
        sigset_t usr1;
        sigemptyset(&usr1);
        sigaddset(&usr1, SIGUSR1);
        sigprocmask(SIG_BLOCK, &usr1, nullptr);
        for (;;) {
            int estado = 0;
            const timespec espera{0, 10'000'000};
            if (sigtimedwait(&usr1, nullptr, &espera) == SIGUSR1) ::tcsetpgrp(esclavo, trabajo);
            if (::waitpid(trabajo, &estado, WUNTRACED | WNOHANG) != trabajo) continue;
            if (WIFSTOPPED(estado)) {
                ::kill(trabajo, SIGKILL);
                ::_exit(4);
            }
            ::_exit(WIFEXITED(estado) ? WEXITSTATUS(estado) : 3);
        }
    }
    ::close(esclavo);
    std::string mostrado;
    int estado = 0;
    for (;;) {
        pollfd p{maestro, POLLIN, 0};
        if (::poll(&p, 1, 10) == 1) {
            char bloque[256];
            const ssize_t n = ::read(maestro, bloque, sizeof bloque);
            if (n > 0) mostrado.append(bloque, static_cast<std::size_t>(n));
        }
        if (::waitpid(lider, &estado, WNOHANG) == lider) break;
    }
    // And what the terminal still holds.
    for (pollfd p{maestro, POLLIN, 0}; ::poll(&p, 1, 0) == 1;) {
        char bloque[256];
        const ssize_t n = ::read(maestro, bloque, sizeof bloque);
        if (n <= 0) break;
        mostrado.append(bloque, static_cast<std::size_t>(n));
    }
    [[maybe_unused]] const ssize_t escrito =
        ::write(STDOUT_FILENO, mostrado.data(), mostrado.size());
    ::_exit(WIFEXITED(estado) ? WEXITSTATUS(estado) : 3);
}

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--salir") == 0) salir_con_lineas_en_cola();
    if (argc == 3 && std::strcmp(argv[1], "--tostop") == 0)
        en_segundo_plano_con_tostop(std::strcmp(argv[2], "hilo") == 0);
    int descriptor = -1;
    const bool fatal = argc == 3 && std::strcmp(argv[1], "--fatal") == 0;
    if (argc == 3 && (fatal || std::strcmp(argv[1], "--_exit") == 0) &&
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), descriptor).ec == std::errc())
        avisar_y_terminar(descriptor, fatal);
    QCoreApplication aplicacion(argc, argv);
    TestTraza prueba;
    return QTest::qExec(&prueba, argc, argv);
}
#include "test_traza.moc"
