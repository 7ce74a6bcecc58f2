// The toolkit's Spanish texts, from translation files the test writes: the
// toolkit's own, one that names itself as its dependency, two that name
// each other, and files that are no translation. Start-up goes on in
// Spanish, or in English when there is nothing to take.
#include "traduccion_qt.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {
QString carpeta_de_qt() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

// A translation file's block that names the files it depends on.
QByteArray dependencias(const QStringList &nombres) {
    QByteArray contenido;
    QDataStream flujo(&contenido, QIODevice::WriteOnly);
    for (const QString &nombre : nombres) flujo << nombre;
    QByteArray bloque;
    QDataStream cabecera(&bloque, QIODevice::WriteOnly);
    cabecera << quint8(0x96) << quint32(contenido.size());
    return bloque + contenido;
}

bool escribir(const QString &ruta, const QByteArray &bytes) {
    QFile archivo(ruta);
    return archivo.open(QIODevice::WriteOnly) && archivo.write(bytes) == bytes.size();
}

QString copiar() { return QCoreApplication::translate("QLineEdit", "&Copy"); }
} // namespace

class TestTraduccionQt : public QObject {
    Q_OBJECT
    QByteArray de_qt; // the toolkit's Spanish translation

private slots:
    void initTestCase() {
        QFile archivo(carpeta_de_qt() + "/qtbase_es.qm");
        if (!archivo.open(QIODevice::ReadOnly)) {
            if (qEnvironmentVariableIsSet("KOVLIX_SIN_SALTOS"))
                QFAIL("the toolkit's Spanish translation is not installed");
            QSKIP("the toolkit's Spanish translation is not installed");
        }
        de_qt = archivo.readAll();
    }
    void cleanup() {
        // The next case installs its own, as a new application would.
        delete qApp->findChild<QTranslator *>("traduccion_de_qt", Qt::FindDirectChildrenOnly);
        QCOMPARE(copiar(), QStringLiteral("&Copy"));
    }

    void textos_de_qt_data() {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("en_espanol");
        QTest::newRow("the toolkit's own file") << "propio" << true;
        QTest::newRow("one that depends on itself") << "a_si_mismo" << true;
        QTest::newRow("two that depend on each other") << "en_lazo" << true;
        QTest::newRow("one that depends on a missing file") << "falta" << true;
        QTest::newRow("no file") << "ninguno" << false;
        QTest::newRow("a file that is no translation") << "basura" << false;
        QTest::newRow("the toolkit's file cut short") << "cortado" << false;
        QTest::newRow("a FIFO") << "fifo" << false;
    }
    void textos_de_qt() {
        QFETCH(QString, caso);
        QFETCH(bool, en_espanol);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString qtbase = carpeta.filePath("qtbase_es.qm");
        if (caso == "propio") QVERIFY(escribir(qtbase, de_qt));
        if (caso == "a_si_mismo") QVERIFY(escribir(qtbase, de_qt + dependencias({"qtbase_es"})));
        if (caso == "en_lazo") {
            QVERIFY(escribir(qtbase, de_qt + dependencias({"otra_es"})));
            QVERIFY(escribir(carpeta.filePath("otra_es.qm"), de_qt + dependencias({"qtbase_es"})));
        }
        if (caso == "falta") QVERIFY(escribir(qtbase, de_qt + dependencias({"no_esta_es"})));
        if (caso == "basura") QVERIFY(escribir(qtbase, QByteArray(4096, '\x96')));
        if (caso == "cortado") QVERIFY(escribir(qtbase, de_qt.left(de_qt.size() / 2)));
        if (caso == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(qtbase).constData(), 0600), 0);
        kovlix::traducir_textos_de_qt(carpeta.path());
        QCOMPARE(copiar(), en_espanol ? QStringLiteral("&Copiar") : QStringLiteral("&Copy"));
    }
};

QTEST_GUILESS_MAIN(TestTraduccionQt)
#include "test_traduccion_qt.moc"
