// Ten thousand runs through the real window, alternating valid and invalid
// ones: never more than one error window, and no widget left behind.
#include "ventana_de_prueba.h"

#include <QLabel>
#include <QtTest>

class TestResistencia : public QObject {
    Q_OBJECT
private slots:
    void diez_mil_corridas() {
        VentanaDePrueba v;
        v.trust.show();
        const QStringList buena = {"0,15", "1800", "3", "15", "42", "10"};
        const QStringList mala = {"0,15", "1800", "3", "15", "42", "0"};

        // The widget count once one error window exists: the level to keep,
        // after an invalid run (the wrong field carries its mark) and after a
        // valid one (no field does); how many widgets a mark takes is the
        // toolkit's business.
        v.escribir(mala);
        v.ui.btn_calcular->click();
        v.ui.clase_error->Boton_1->click();
        const int widgets_con_marca = QApplication::allWidgets().size();
        const int ventanas = QApplication::topLevelWidgets().size();
        QCOMPARE(ventanas, 2);
        v.escribir(buena);
        v.ui.btn_calcular->click();
        const int widgets_sin_marca = QApplication::allWidgets().size();

        for (int i = 0; i < 10000; ++i) {
            v.traza.clear();
            bool valida = i % 2 == 0;
            v.escribir(valida ? buena : mala);
            v.ui.btn_calcular->click();
            QCOMPARE(v.traza.last(), valida ? QStringLiteral("salio bien")
                                            : QStringLiteral("Se ejecuto la funcion de error"));
            if (!valida) {
                QVERIFY(v.ui.Error->isVisible());
                int visibles = 0;
                for (QWidget *w : QApplication::topLevelWidgets())
                    visibles += w->objectName() == QLatin1String("Error");
                QCOMPARE(visibles, 1);
                v.ui.clase_error->Boton_1->click();
            }
            QCOMPARE(QApplication::allWidgets().size(),
                     valida ? widgets_sin_marca : widgets_con_marca);
            QCOMPARE(QApplication::topLevelWidgets().size(), ventanas);
            // Nothing is deferred: each error window is freed at once by its
            // unique_ptr (the counts above). Showing and hiding windows posts
            // events, though; take them now and then, as the event loop would.
            if (i % 500 == 0) QCoreApplication::processEvents();
        }
        v.ui.actualizar_valor();
        QCOMPARE(v.ui.lb_costo_total->text(), QStringLiteral("0"));
        QVERIFY(v.ui.btn_calcular->isEnabled());
    }
};

QTEST_MAIN(TestResistencia)
#include "test_resistencia.moc"
