// While the error window is shown, activating the locked main window hands
// the activation back to the error window; once it is hidden, the main
// window keeps it. Offscreen; the stacking order itself is checked in a real
// X server (confiabilidad.sh, and under each desktop's window manager in
// escritorios.sh).
#include "ventana_de_prueba.h"

#include <QTimer>
#include <QtTest>

#include <algorithm>

class TestDelante : public QObject {
    Q_OBJECT
private slots:
    void la_ventana_de_error_vuelve_al_frente() {
        VentanaDePrueba v;
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
        v.ui.btn_calcular->click(); // empty fields: an invalid run
        QWidget *error = v.ui.Error.get();
        QVERIFY(error && error->isVisible());

        for (int vez = 0; vez < 3; ++vez) {
            v.trust.activateWindow();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), error, 5000);
        }

        v.ui.clase_error->Boton_1->click(); // Aceptar
        QVERIFY(!error->isVisible());
        v.trust.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &v.trust, 5000);
        // Nothing is left to bring it back: once the error window's delayed
        // activation is idle and what it would have posted is delivered,
        // the main window is still the active one.
        const QList<QTimer *> luego = error->findChildren<QTimer *>();
        QVERIFY(!luego.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(
            std::none_of(luego.begin(), luego.end(), [](QTimer *t) { return t->isActive(); }),
            5000);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &v.trust);

        // Minimized on its own, it takes the main window along, as a dialog
        // does its parent, and the main window back from minimized brings
        // it back in front, with the keyboard. Also when the main window is
        // activated before the window manager lets it know of the change.
        v.ui.btn_calcular->click();
        error = v.ui.Error.get();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), error, 5000);
        for (bool activada_antes : {false, true}) {
            if (activada_antes) v.trust.activateWindow();
            error->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY_WITH_TIMEOUT(v.trust.isMinimized(), 5000);
            QVERIFY(error->isMinimized());
            v.trust.setWindowState(Qt::WindowNoState);
            v.trust.activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(!error->isMinimized(), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), error, 5000);
            QVERIFY(!v.trust.isMinimized());
        }
        // Both minimized (a "show desktop"), and the error window restored
        // on its own: the main window comes back too.
        v.trust.setWindowState(Qt::WindowMinimized);
        error->setWindowState(Qt::WindowMinimized);
        error->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY_WITH_TIMEOUT(!v.trust.isMinimized(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), error, 5000);
        v.ui.clase_error->Boton_1->click();

        // A new invalid run replaces the error window; the new one is the
        // one that comes back.
        v.ui.btn_calcular->click();
        QWidget *otra = v.ui.Error.get();
        QVERIFY(otra != nullptr && otra->isVisible());
        v.trust.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), otra, 5000);
    }
};

QTEST_MAIN(TestDelante)
#include "test_delante.moc"
