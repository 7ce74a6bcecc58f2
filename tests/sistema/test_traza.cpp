// The trace writer: order and whole lines for a reader that keeps up, no
// wait for one that stalls or went away, and the report of dropped lines.
#include "traza.h"

#include <QtTest>

#include <cerrno>
#include <charconv>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

using kovlix::EscritorDeTraza;

namespace {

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
        // Closing the reading end lets the left-over thread end (EPIPE).
        tubo.cerrar_lectura();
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
        // The reader comes back; what follows is written as it comes.
        auto lector = std::async(std::launch::async, [&] {
            std::vector<std::string> todas;
            for (;;) {
                std::vector<std::string> parte = leer_lineas(tubo.leer, SIZE_MAX, 1000);
                todas.insert(todas.end(), parte.begin(), parte.end());
                if (parte.empty() || (!todas.empty() && todas.back() == numerada(primera + 9)))
                    return todas;
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(escritor.atendidas() + escritor.descartadas() >= primera, 20000);
        for (std::size_t i = primera; i < primera + 10; ++i)
            QVERIFY(escritor.escribir(numerada(i)));
        QVERIFY(lector.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
        std::vector<std::string> lineas = lector.get();
        const std::size_t informadas = comprobar_orden(lineas, 0);
        QVERIFY(informadas != SIZE_MAX);
        QVERIFY(informadas > 0);
        QCOMPARE(informadas, escritor.descartadas());
        QCOMPARE(lineas.back(), numerada(primera + 9));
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
        for (std::size_t i = 0; i < 100; ++i) escritor.escribir(numerada(i));
        QTRY_COMPARE_WITH_TIMEOUT(escritor.atendidas(), std::size_t(100), 10000);
        QCOMPARE(escritor.descartadas(), std::size_t(100));
        sigset_t pendientes;
        sigpending(&pendientes);
        QVERIFY(!sigismember(&pendientes, SIGPIPE));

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
        EscritorDeTraza escritor(tubo.escribir, {5, 64 * 1024});
        QVERIFY(encolar_sin_bloquear(escritor, 0, 500));
        const std::size_t descartadas = escritor.descartadas();
        QVERIFY(descartadas > 0);
        auto lector =
            std::async(std::launch::async, [&] { return leer_lineas(tubo.leer, SIZE_MAX, 1000); });
        QVERIFY(escritor.detener(std::chrono::seconds(20)));
        std::vector<std::string> lineas = lector.get();
        QCOMPARE(comprobar_orden(lineas, 0), descartadas);
        // The last lines were the ones dropped, so the report comes last.
        QCOMPARE(numero_de(lineas.back()), -1L);
    }
};

QTEST_GUILESS_MAIN(TestTraza)
#include "test_traza.moc"
