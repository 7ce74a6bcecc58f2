// A marked field reads as marked while the window is locked (its fields
// disabled) under the widget style and platform theme of the environment:
// each ctest row names the style it expects (KOVLIX_ESTILO), so that a row
// whose style is not installed does not pass under another one.
#include "pixeles.h"
#include "ventana_de_prueba.h"

#include <QStyle>
#include <QtTest>

class TestMarcaEstilos : public QObject {
    Q_OBJECT
private slots:
    void una_marca_se_ve_con_la_ventana_bloqueada() {
        const QString esperado = QString::fromUtf8(qgetenv("KOVLIX_ESTILO"));
        QVERIFY2(!esperado.isEmpty(), "KOVLIX_ESTILO names the style the row runs under");
        const QString estilo = QApplication::style()->objectName();
        if (estilo.compare(esperado, Qt::CaseInsensitive) != 0) {
            const QByteArray por_que = QStringLiteral("the style is %1, not %2 (is it installed?)")
                                           .arg(estilo, esperado)
                                           .toUtf8();
            if (qgetenv("KOVLIX_SIN_SALTOS") == "1") QFAIL(por_que.constData());
            QSKIP(por_que.constData());
        }

        VentanaDePrueba v;
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
        v.escribir({"HHH", "900", "2", "30", "50", "1"}); // the energy price is wrong
        v.ui.btn_calcular->click();
        QVERIFY(v.ui.Error && v.ui.Error->isVisible());
        QLineEdit *marcado = v.ui.txtbox_costokw, *sin_marca = v.ui.txtbox_costo_insumo;
        sin_marca->setText("HHH"); // the same kind of text, unmarked
        QVERIFY(!marcado->isEnabled() && !sin_marca->isEnabled());

        // Locked, and then unlocked by Aceptar: the tint shows both ways.
        for (bool bloqueada : {true, false}) {
            if (!bloqueada) v.ui.clase_error->Boton_1->click();
            QCOMPARE(marcado->isEnabled(), !bloqueada);
            v.ui.boton_con_link->setFocus(); // no cursor or selection in the fields
            const QColor tenido = pixeles(marcado).fondo;
            const QColor propio = pixeles(sin_marca).fondo;
            QVERIFY2(rojez(tenido) - rojez(propio) >= 25,
                     qPrintable(QStringLiteral("%1: %2 marked, %3 unmarked")
                                    .arg(bloqueada ? "locked" : "unlocked", tenido.name(),
                                         propio.name())));
        }
    }
};

QTEST_MAIN(TestMarcaEstilos)
#include "test_marca_estilos.moc"
