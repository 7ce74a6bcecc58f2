// The activation module loaded only from where it belongs: each row plants
// a module beside a program's folder (bin/../lib/kovlix-calculadora/) the
// way a user, another user or a broken build might, and loads it in a child
// process, so that a load that crashes or never returns shows as such.
#include "modulo_de_activacion.h"

#include <QtTest>

#include <functional>
#include <map>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the loader returned in the child, or how the child ended.
enum class Resultado { cargado, rechazado, colgado, caido };

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added without a name.
const char *nombre_de(Resultado r) {
    switch (r) {
    case Resultado::cargado: return "loaded";
    case Resultado::rechazado: return "refused";
    case Resultado::colgado: return "never returned";
    case Resultado::caido: return "crashed";
    }
    // Reached only by a value outside the four enumerators.
    return "?";
}

// Forks, loads in the child and turns the child's end into a Resultado. `*senal` is written only
// when a signal ended the child on its own, so the caller must set it beforehand.
Resultado cargar_en_un_hijo(const QByteArray &ruta, uid_t dueno, int *senal) {
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        // A fault ends the child as it would the program, not in the test
        // library's report of the parent's run.
        for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(s, SIG_DFL);
        const kovlix::ModuloDeActivacion m =
            kovlix::cargar_modulo_de_activacion(ruta.toStdString(), dueno);
        // The exit status is the child's only answer: 0 when both members are set, 1 otherwise.
        // _exit() rather than exit(), so that the child neither runs the exit handlers nor flushes
        // the output buffers it copied from the test.
        _exit(m.interfaz && m.biblioteca ? 0 : 1);
    }
    // With no child there is no signal either: `*senal` keeps the caller's value, and a row then
    // reports "crashed (signal 0)".
    if (hijo < 0) return Resultado::caido;
    int estado = 0;
    // Ten seconds for what takes microseconds: a load that waits on a FIFO
    // never returns at all.
    QDeadlineTimer plazo(10000);
    // With WNOHANG, 0 means the child is still running; once it has ended, this same call reaps it
    // and fills `estado`.
    while (::waitpid(hijo, &estado, WNOHANG) == 0) {
        if (plazo.hasExpired()) {
            ::kill(hijo, SIGKILL);
            ::waitpid(hijo, &estado, 0);
            // By now the child is killed and reaped by the blocking waitpid(), so no zombie is
            // left for the next row. The SIGKILL is the test's own and is not put in `*senal`.
            return Resultado::colgado;
        }
        QThread::msleep(10);
    }
    // Must come before WEXITSTATUS, which means something only for a child that exited by itself.
    if (WIFSIGNALED(estado)) {
        *senal = WTERMSIG(estado);
        return Resultado::caido;
    }
    return WEXITSTATUS(estado) == 0 ? Resultado::cargado : Resultado::rechazado;
}

// Copies the first `bytes` bytes, or the whole file when negative. Zero is a valid length: the
// destination is created empty, write() returns 0 and the copy counts as done, which is how
// "vacio" is planted.
bool copiar(const QString &desde, const QString &hasta, qint64 bytes = -1) {
    QFile origen(desde), destino(hasta);
    if (!origen.open(QIODevice::ReadOnly) || !destino.open(QIODevice::WriteOnly)) return false;
    const QByteArray todo = origen.readAll();
    return destino.write(bytes < 0 ? todo : todo.left(bytes)) >= 0;
}

// The fallback serves a system whose user database has no "nobody"; chown() takes a number that
// has no entry there.
uid_t uid_de_nadie() {
    const struct passwd *nadie = ::getpwnam("nobody");
    return nadie ? nadie->pw_uid : 65534;
}

} // namespace

// initTestCase() fills the table of plants once; then, for each row, init() builds a fresh tree
// and cargar() looks up the row's plant, applies it to that tree and loads the result in a child.
class TestModuloDeActivacion : public QObject {
    Q_OBJECT

    // The tree of one row: raiz/bin is the program's folder, the module's
    // folder raiz/lib/kovlix-calculadora.
    QTemporaryDir arbol;
    // Set by init() for the current row; the plants read them when they run, not when they are
    // defined.
    QString raiz, lib, carpeta, modulo;

    using Plantar = std::function<bool(TestModuloDeActivacion &)>;
    // Keyed by the `planta` column of cargar_data(). A plant returns false when it could not set
    // up its case, which fails the row before anything is loaded.
    std::map<QString, Plantar> plantas;

    bool sano() { return copiar(QStringLiteral(KOVLIX_MODULO_SANO), modulo); }
    // The -1 leaves the group as it is, so that the owner is the only thing wrong.
    bool de_nadie(const QString &ruta) {
        return ::chown(QFile::encodeName(ruta).constData(), uid_de_nadie(), -1) == 0;
    }
    // chmod() ignores the umask, so the bits end up exactly as given.
    bool modo(const QString &ruta, mode_t bits) {
        return ::chmod(QFile::encodeName(ruta).constData(), bits) == 0;
    }
    // A group other than root's (nogroup), so that its write bit counts.
    bool de_otro_grupo(const QString &ruta) {
        return ::chown(QFile::encodeName(ruta).constData(), -1, 65534) == 0;
    }

private slots:
    void initTestCase() {
        // The inner lambda captures by copy because it outlives this call: it is stored in
        // `plantas` and runs much later.
        auto roto = [](const char *archivo, qint64 bytes = -1) {
            return [=](TestModuloDeActivacion &t) {
                return copiar(QString::fromUtf8(archivo), t.modulo, bytes);
            };
        };
        const qint64 tamano = QFileInfo(QStringLiteral(KOVLIX_MODULO_SANO)).size();
        plantas = {
            {"sano", [](TestModuloDeActivacion &t) { return t.sano(); }},
            {"pegajosa",
             [](TestModuloDeActivacion &t) { return t.sano() && t.modo(t.raiz, 01777); }},
            {"de_nadie",
             [](TestModuloDeActivacion &t) { return t.sano() && t.de_nadie(t.modulo); }},
            {"carpeta_de_nadie",
             [](TestModuloDeActivacion &t) { return t.sano() && t.de_nadie(t.carpeta); }},
            {"carpeta_abierta",
             [](TestModuloDeActivacion &t) { return t.sano() && t.modo(t.lib, 0777); }},
            {"raiz_abierta",
             [](TestModuloDeActivacion &t) { return t.sano() && t.modo(t.raiz, 0777); }},
            {"carpeta_de_grupo",
             [](TestModuloDeActivacion &t) {
                 // 0775 lets the group write but not the others, so only the group's bit can be
                 // the reason to refuse.
                 return t.sano() && t.de_otro_grupo(t.carpeta) && t.modo(t.carpeta, 0775);
             }},
            {"abierto",
             [](TestModuloDeActivacion &t) { return t.sano() && t.modo(t.modulo, 0666); }},
            {"de_grupo",
             [](TestModuloDeActivacion &t) {
                 return t.sano() && t.de_otro_grupo(t.modulo) && t.modo(t.modulo, 0664);
             }},
            {"enlace",
             [](TestModuloDeActivacion &t) {
                 // The target is a sound copy in the same sound folder, so the link itself is all
                 // that differs from "sano".
                 const QString real = t.carpeta + QStringLiteral("/real.so");
                 return copiar(QStringLiteral(KOVLIX_MODULO_SANO), real) &&
                        QFile::link(real, t.modulo);
             }},
            {"bucle",
             [](TestModuloDeActivacion &t) {
                 // The link names itself, so following it fails with ELOOP.
                 return ::symlink(QFile::encodeName(t.modulo).constData(),
                                  QFile::encodeName(t.modulo).constData()) == 0;
             }},
            {"fifo",
             [](TestModuloDeActivacion &t) {
                 // A plain open for reading would wait here for a writer that never comes, and the
                 // row would end as "never returned".
                 return ::mkfifo(QFile::encodeName(t.modulo).constData(), 0644) == 0;
             }},
            {"carpeta", [](TestModuloDeActivacion &t) { return QDir().mkdir(t.modulo); }},
            {"falta", [](TestModuloDeActivacion &) { return true; }},
            {"vacio", roto(KOVLIX_MODULO_SANO, 0)},
            {"mitad", roto(KOVLIX_MODULO_SANO, tamano / 2)},
            {"solo_cabecera", roto(KOVLIX_MODULO_SANO, 64)},
            {"texto",
             [](TestModuloDeActivacion &t) {
                 QFile f(t.modulo);
                 return f.open(QIODevice::WriteOnly) && f.write("no soy un ELF\n") > 0;
             }},
            {"entrada_nula", roto(KOVLIX_MODULO_ENTRADA_NULA)},
            {"dato", roto(KOVLIX_MODULO_DATO)},
            {"fuera", roto(KOVLIX_MODULO_FUERA)},
            {"otra_version", roto(KOVLIX_MODULO_OTRA_VERSION)},
        };
    }

    void init() {
        QVERIFY(arbol.isValid());
        // The tag names the folder, so rows do not share a tree within `arbol`. A slash in a tag
        // adds a level: for "... as /tmp" the root is the inner folder `tmp`, and mkpath() makes
        // both.
        raiz = arbol.path() + QStringLiteral("/") + QString::fromUtf8(QTest::currentDataTag());
        lib = raiz + QStringLiteral("/lib");
        carpeta = lib + QStringLiteral("/kovlix-calculadora");
        modulo = carpeta + QStringLiteral("/kovlix-activacion-wayland.so");
        QVERIFY(QDir().mkpath(raiz + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(carpeta));
        // The folders as a plain install makes them, whatever the umask.
        for (const QString &c : {raiz, raiz + QStringLiteral("/bin"), lib, carpeta})
            QVERIFY(modo(c, 0755));
    }

    // `planta` must be a key of `plantas`; `otro_usuario` marks the rows whose chown() needs root.
    void cargar_data() {
        QTest::addColumn<QString>("planta");
        QTest::addColumn<bool>("otro_usuario");
        QTest::addColumn<bool>("se_carga");
        // Where it belongs.
        QTest::newRow("a sound module") << "sano" << false << true;
        QTest::newRow("under a sticky folder all can write to, as /tmp")
            << "pegajosa" << false << true;
        // Where someone else could have put it, or could replace it.
        QTest::newRow("the module owned by another user") << "de_nadie" << true << false;
        // The module keeps its right owner here, but whoever owns a folder can replace what is in
        // it.
        QTest::newRow("its folder owned by another user") << "carpeta_de_nadie" << true << false;
        // The open folder is `lib`, one above the module's: anyone could rename the module's
        // folder there and put another in its place.
        QTest::newRow("a folder on its path writable by all")
            << "carpeta_abierta" << false << false;
        // Differs from the sticky row only in that bit (0777 against 01777). With it, users cannot
        // rename or remove entries that others own; without it, `lib` could be swapped.
        QTest::newRow("the tree's root writable by all, not sticky")
            << "raiz_abierta" << false << false;
        QTest::newRow("its folder writable by another group")
            << "carpeta_de_grupo" << true << false;
        QTest::newRow("the module writable by all") << "abierto" << false << false;
        QTest::newRow("the module writable by another group") << "de_grupo" << true << false;
        // Not a file that can be loaded.
        QTest::newRow("a link to a sound module") << "enlace" << false << false;
        QTest::newRow("a link loop") << "bucle" << false << false;
        QTest::newRow("a FIFO") << "fifo" << false << false;
        QTest::newRow("a folder") << "carpeta" << false << false;
        QTest::newRow("missing") << "falta" << false << false;
        QTest::newRow("empty") << "vacio" << false << false;
        QTest::newRow("an ELF cut in half") << "mitad" << false << false;
        QTest::newRow("an ELF header alone") << "solo_cabecera" << false << false;
        QTest::newRow("text") << "texto" << false << false;
        // Loads, but its table cannot be used.
        QTest::newRow("a NULL entry in its table") << "entrada_nula" << false << false;
        QTest::newRow("its symbol is data") << "dato" << false << false;
        QTest::newRow("an entry outside the module") << "fuera" << false << false;
        QTest::newRow("another version of the table") << "otra_version" << false << false;
    }

    void cargar() {
        QFETCH(QString, planta);
        QFETCH(bool, otro_usuario);
        QFETCH(bool, se_carga);
        // Checked before planting, since chown() would fail for an ordinary user. The other rows
        // still run without root.
        if (otro_usuario && ::geteuid() != 0) QSKIP("only root can give a file to another user");
        QVERIFY2(plantas.at(planta)(*this), "the module could not be planted");
        // The path goes through bin/.., which resolves only if `bin` exists; that is why init()
        // creates a folder that stays empty.
        const QByteArray ruta =
            QFile::encodeName(raiz + QStringLiteral("/bin/../lib/kovlix-calculadora/"
                                                    "kovlix-activacion-wayland.so"));
        int senal = 0;
        // The tree was made by this process, so its effective user is the owner to expect, root or
        // not.
        const Resultado r = cargar_en_un_hijo(ruta, ::geteuid(), &senal);
        const Resultado esperado = se_carga ? Resultado::cargado : Resultado::rechazado;
        // A refused row must end as refused: a crash or a hang fails it too, with a text such as
        // "crashed (signal 11), expected refused".
        QVERIFY2(r == esperado, qPrintable(QStringLiteral("%1 (signal %2), expected %3")
                                               .arg(QLatin1String(nombre_de(r)))
                                               .arg(senal)
                                               .arg(QLatin1String(nombre_de(esperado)))));
    }
};

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestModuloDeActivacion)
#include "test_modulo_de_activacion.moc"
