// Where a picture read by bare name is found: the working directory first,
// then the installed pictures' folder, looked up again at every read.
#include "carpeta_de_imagenes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestCarpetaDeImagenes)
#include "test_carpeta_de_imagenes.moc"
