// The logo and the banner open the maker's page through the desktop's
// launcher. Runs in a real X server (con_xvfb.sh) with a stand-in xdg-open
// first on PATH that records what it was given, and clicks with real mouse
// events from xdotool.
#include "ventana_de_prueba.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// What the launcher must be handed: the maker's page, once. A loaded
// machine can take many seconds to start it.
const QStringList pagina = {QStringLiteral("https://kovlix.example/")};

class TestEnlaces : public QObject {
    Q_OBJECT
    QTemporaryDir carpeta;
    QString registro;

    // A real click of the X server at a point of a widget.
    void clic_real(QWidget *w, QPoint punto) {
        QPoint global = w->mapToGlobal(punto);
        QProcess xdotool;
        xdotool.start("xdotool", {"mousemove", QString::number(global.x()),
                                  QString::number(global.y()), "click", "1"});
        QVERIFY(xdotool.waitForFinished(10000));
        QCOMPARE(xdotool.exitCode(), 0);
    }

    QStringList abiertas() {
        QFile f(registro);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(carpeta.isValid());
        registro = carpeta.filePath("abiertas.txt");
        QFile falso(carpeta.filePath("xdg-open"));
        QVERIFY(falso.open(QIODevice::WriteOnly));
        falso.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$KOVLIX_REGISTRO\"\n");
        falso.close();
        falso.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("KOVLIX_REGISTRO", registro.toLocal8Bit());
        qputenv("PATH", (carpeta.path() + ":" + qgetenv("PATH")).toLocal8Bit());
        QVERIFY(QDir::setCurrent(KOVLIX_IMAGENES));
    }

    void init() { QFile::remove(registro); }

    void logo_y_banner_abren_la_pagina_data() {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QPoint>("punto");
        QTest::addColumn<QStringList>("traza");
        QTest::newRow("logo") << "boton_con_link" << QPoint(95, 110)
                              << QStringList{"Se clickeo el logo"};
        QTest::newRow("banner") << "boton_con_link_2" << QPoint(400, 35) << QStringList{};
    }

    void logo_y_banner_abren_la_pagina() {
        QFETCH(QString, boton);
        QFETCH(QPoint, punto);
        QFETCH(QStringList, traza);
        VentanaDePrueba v;
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
        auto *b = v.trust.findChild<QPushButton *>(boton);
        QVERIFY(b);
        clic_real(b, punto);
        QTRY_COMPARE_WITH_TIMEOUT(abiertas(), pagina, 30000);
        QCOMPARE(v.traza, traza);
    }

    void tambien_durante_el_bloqueo() {
        VentanaDePrueba v;
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
        v.ui.btn_calcular->click(); // empty fields: an invalid run
        QVERIFY(!v.ui.btn_calcular->isEnabled());
        v.traza.clear();
        clic_real(v.ui.boton_con_link_2, QPoint(400, 35));
        QTRY_COMPARE_WITH_TIMEOUT(abiertas(), pagina, 30000);
        QVERIFY(v.traza.isEmpty());
    }
};

QTEST_MAIN(TestEnlaces)
#include "test_enlaces.moc"
