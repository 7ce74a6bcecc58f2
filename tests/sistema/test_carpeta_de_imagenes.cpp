// Where a picture read by bare name is found: the working directory first,
// then the installed pictures' folder, looked up again at every read.
#include "carpeta_de_imagenes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The dynamic loader named in the ELF file `programa`.
QString cargador_de(const QString &programa) {
    QFile archivo(programa);
    if (!archivo.open(QIODevice::ReadOnly)) return {};
    const QByteArray elf = archivo.readAll();
    if (elf.size() < int(sizeof(Elf64_Ehdr))) return {};
    Elf64_Ehdr cabecera;
    std::memcpy(&cabecera, elf.constData(), sizeof cabecera);
    for (int i = 0; i < cabecera.e_phnum; ++i) {
        Elf64_Phdr segmento;
        const qint64 lugar = qint64(cabecera.e_phoff) + qint64(i) * cabecera.e_phentsize;
        if (lugar + qint64(sizeof segmento) > elf.size()) return {};
        std::memcpy(&segmento, elf.constData() + lugar, sizeof segmento);
        if (segmento.p_type == PT_INTERP)
            return QString::fromLocal8Bit(
                elf.mid(int(segmento.p_offset), int(segmento.p_filesz)).constData());
    }
    return {};
}
} // namespace

class TestCarpetaDeImagenes : public QObject {
    Q_OBJECT
    QTemporaryDir trabajo;
    QTemporaryDir instalada;
    QString original;

    static void crear_archivo(const QString &ruta) {
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly));
        QVERIFY(archivo.write("x") == 1);
    }

private slots:
    void init() {
        QVERIFY(trabajo.isValid());
        QVERIFY(instalada.isValid());
        original = QDir::currentPath();
        QVERIFY(QDir::setCurrent(trabajo.path()));
    }
    void cleanup() {
        QDir::setCurrent(original);
        for (QTemporaryDir *carpeta : {&trabajo, &instalada}) {
            QDir(carpeta->path()).removeRecursively();
            QDir().mkpath(carpeta->path());
        }
    }

    void elige_carpeta_data() {
        QTest::addColumn<QString>("en_trabajo"); // "", "archivo", "carpeta" or "enlace roto"
        QTest::addColumn<bool>("en_instalada");
        QTest::addColumn<bool>("se_conoce_la_instalada");
        QTest::addColumn<bool>("lee_la_instalada");
        QTest::newRow("solo en la de trabajo") << "archivo" << false << true << false;
        QTest::newRow("en las dos, gana la de trabajo") << "archivo" << true << true << false;
        QTest::newRow("solo en la instalada") << "" << true << true << true;
        QTest::newRow("en ninguna, el nombre solo") << "" << false << true << false;
        QTest::newRow("una carpeta con ese nombre en la de trabajo")
            << "carpeta" << true << true << false;
        QTest::newRow("un enlace roto con ese nombre en la de trabajo")
            << "enlace roto" << true << true << false;
        QTest::newRow("sin carpeta instalada conocida") << "" << true << false << false;
    }
    void elige_carpeta() {
        QFETCH(QString, en_trabajo);
        QFETCH(bool, en_instalada);
        QFETCH(bool, se_conoce_la_instalada);
        QFETCH(bool, lee_la_instalada);
        const QString nombre = QStringLiteral("zavirez.png");
        if (en_trabajo == QLatin1String("archivo")) crear_archivo(nombre);
        if (en_trabajo == QLatin1String("carpeta")) QVERIFY(QDir().mkdir(nombre));
        if (en_trabajo == QLatin1String("enlace roto"))
            QVERIFY(QFile::link(trabajo.filePath(QStringLiteral("no_existe")), nombre));
        if (en_instalada) crear_archivo(instalada.filePath(nombre));
        const QString ruta =
            kovlix::ruta_de_imagen(nombre, se_conoce_la_instalada ? instalada.path() : QString());
        QCOMPARE(ruta, lee_la_instalada ? instalada.filePath(nombre) : nombre);
    }

    // Nothing is remembered: a file put in the working directory is read
    // from the next lookup on, and one taken away sends the next back to the
    // installed folder.
    void cada_lectura_busca_de_nuevo() {
        const QString nombre = QStringLiteral("banner1resize.gif");
        const QString de_la_instalada = instalada.filePath(nombre);
        crear_archivo(de_la_instalada);
        QCOMPARE(kovlix::ruta_de_imagen(nombre, instalada.path()), de_la_instalada);
        crear_archivo(nombre);
        QCOMPARE(kovlix::ruta_de_imagen(nombre, instalada.path()), nombre);
        QVERIFY(QFile::remove(nombre));
        QCOMPARE(kovlix::ruta_de_imagen(nombre, instalada.path()), de_la_instalada);
        QVERIFY(QFile::remove(de_la_instalada));
        QCOMPARE(kovlix::ruta_de_imagen(nombre, instalada.path()), nombre);
    }

    // The path given for the installed folder is one that opens, from
    // whatever working directory.
    void la_instalada_se_lee() {
        const QString nombre = QStringLiteral("zavirez.png");
        QVERIFY(QFile::copy(QStringLiteral(KOVLIX_IMAGENES "/zavirez.png"),
                            instalada.filePath(nombre)));
        QImage leida(kovlix::ruta_de_imagen(nombre, instalada.path()));
        QVERIFY(!leida.isNull());
        QCOMPARE(leida.convertToFormat(QImage::Format_ARGB32),
                 QImage(QStringLiteral(KOVLIX_IMAGENES "/zavirez.png"))
                     .convertToFormat(QImage::Format_ARGB32));
    }

    // The installed folder is found from the program's own file, also when
    // it was started through the dynamic loader (whose folder is no guide);
    // when that file was deleted before the program looked, no folder is
    // guessed. A copy of this test, started each way, says what it found.
    void la_carpeta_del_programa_data() {
        QTest::addColumn<QString>("como");
        QTest::newRow("started as itself") << "directo";
        QTest::newRow("started through the dynamic loader") << "cargador";
        QTest::newRow("its file deleted before it started") << "borrado";
    }
    void la_carpeta_del_programa() {
        QFETCH(QString, como);
        QTemporaryDir lugar;
        QVERIFY(lugar.isValid());
        QVERIFY(QDir(lugar.path()).mkpath("bin"));
        const QString copia = lugar.filePath("bin/programa");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copia));
        // Where the installed pictures lie as seen from the binaries folder.
        const QString desde_bin = QDir(QCoreApplication::applicationDirPath())
                                      .relativeFilePath(kovlix::carpeta_de_imagenes_instalada());
        const QString esperada =
            como == "borrado" ? QString() : QDir::cleanPath(lugar.filePath("bin/") + desde_bin);
        QProcess proceso;
        if (como == "directo") {
            proceso.start(copia, {"--imprimir-carpeta"});
        } else if (como == "cargador") {
            const QString cargador = cargador_de(copia);
            QVERIFY2(QFileInfo(cargador).isExecutable(), qPrintable(cargador));
            proceso.start(cargador, {copia, "--imprimir-carpeta"});
        } else {
            proceso.start(QCoreApplication::applicationFilePath(), {"--borrar-y-ejecutar", copia});
        }
        QVERIFY(proceso.waitForFinished(30000));
        QCOMPARE(proceso.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(proceso.readAllStandardOutput()).trimmed(), esperada);
        if (como == "borrado") QVERIFY(!QFileInfo::exists(copia));
    }

    // Beside a program built in the tree there is no installed folder, so
    // a picture missing from the working directory stays missing.
    void en_el_arbol_no_hay_carpeta_instalada() {
        const QString carpeta = kovlix::carpeta_de_imagenes_instalada();
        QVERIFY(QDir::isAbsolutePath(carpeta));
        QVERIFY(!QFileInfo::exists(carpeta));
        QCOMPARE(kovlix::ruta_de_imagen(QStringLiteral("zavirez.png")),
                 QStringLiteral("zavirez.png"));
    }
};

// "--imprimir-carpeta": prints the installed pictures' folder as this
// process finds it. "--borrar-y-ejecutar PROGRAM": deletes PROGRAM, then
// runs it from a descriptor still open on it, with "--imprimir-carpeta".
int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--imprimir-carpeta") == 0) {
        QCoreApplication aplicacion(argc, argv);
        std::puts(QFile::encodeName(kovlix::carpeta_de_imagenes_instalada()).constData());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--borrar-y-ejecutar") == 0) {
        const int programa = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        if (programa < 0 || ::unlink(argv[2]) != 0) return 2;
        char imprimir[] = "--imprimir-carpeta";
        char *argumentos[] = {argv[2], imprimir, nullptr};
        ::fexecve(programa, argumentos, environ);
        return 3;
    }
    QCoreApplication aplicacion(argc, argv);
    TestCarpetaDeImagenes prueba;
    return QTest::qExec(&prueba, argc, argv);
}
#include "test_carpeta_de_imagenes.moc"
