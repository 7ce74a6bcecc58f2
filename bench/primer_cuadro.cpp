// Preloaded into a Qt program run under callgrind (bench/instrucciones.sh):
// dumps the instruction counts at the first moment the event loop is about
// to wait after the first paint, the end of start-up; then twice, after
// KOVLIX_REPOSO seconds (12 by default) each of the window sitting open,
// dumps the counts of that idle time, and ends the program. Counts the timer
// events of each idle time (the 1 ms refresh and the 5 s banner steps) and
// writes them, with the seconds, to standard error:
//   primer_cuadro: reposo N SEGUNDOS s, TICS timer events
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>

namespace {

class Observador : public QObject {
public:
    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (evento->type() == QEvent::Timer && en_reposo) ++tics;
        if (evento->type() == QEvent::Paint && !pintado) {
            pintado = true;
            auto *despachador = QAbstractEventDispatcher::instance();
            conexion = QObject::connect(despachador, &QAbstractEventDispatcher::aboutToBlock, this,
                                        [this] { primer_reposo(); });
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    void primer_reposo() {
        QObject::disconnect(conexion);
        CALLGRIND_DUMP_STATS_AT("primer cuadro");
        const char *texto = std::getenv("KOVLIX_REPOSO");
        const int segundos = texto ? std::atoi(texto) : 12;
        reloj.start();
        en_reposo = true;
        auto *tiempo = new QTimer(this);
        tiempo->setTimerType(Qt::PreciseTimer);
        QObject::connect(tiempo, &QTimer::timeout, this, [this, tiempo] {
            CALLGRIND_DUMP_STATS_AT("reposo");
            std::fprintf(stderr, "primer_cuadro: reposo %d %.3f s, %ld timer events\n", ++partes,
                         double(reloj.nsecsElapsed()) / 1e9, tics);
            reloj.restart();
            tics = 0;
            if (partes == 2) {
                tiempo->stop();
                en_reposo = false;
                QCoreApplication::exit(0);
            }
        });
        tiempo->start(segundos * 1000);
    }

    bool pintado = false;
    bool en_reposo = false;
    long tics = 0;
    int partes = 0;
    QElapsedTimer reloj;
    QMetaObject::Connection conexion;
};

void instalar() { QCoreApplication::instance()->installEventFilter(new Observador); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(instalar)
