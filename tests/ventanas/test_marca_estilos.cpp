// A marked field reads as marked while the window is locked (its fields
// disabled), and its text at least as well as an unmarked field's, under
// the widget style and platform theme of the environment:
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
        // While locked, the marked text reads at least as well as the same
        // text unmarked: both disabled, the faintest text a theme has.
        // (Unlocked, a theme's black on the tint cannot match black on white.)
        for (bool bloqueada : {true, false}) {
            if (!bloqueada) v.ui.clase_error->Boton_1->click();
            QCOMPARE(marcado->isEnabled(), !bloqueada);
            v.ui.boton_con_link->setFocus(); // no cursor or selection in the fields
            const Pixeles tenido = pixeles(marcado);
            const Pixeles propio = pixeles(sin_marca);
            const QString cual = QLatin1String(bloqueada ? "locked" : "unlocked");
            QVERIFY2(rojez(tenido.fondo) - rojez(propio.fondo) >= 25,
                     qPrintable(QStringLiteral("%1: %2 marked, %3 unmarked")
                                    .arg(cual, tenido.fondo.name(), propio.fondo.name())));
            const double marcado_se_lee = contraste(tenido.texto, tenido.fondo);
            const double sin_marca_se_lee = contraste(propio.texto, propio.fondo);
            QVERIFY2(!bloqueada || marcado_se_lee >= sin_marca_se_lee,
                     qPrintable(QStringLiteral("%1: text %2 on %3 marked (%4:1), %5 on %6 "
                                               "unmarked (%7:1)")
                                    .arg(cual, tenido.texto.name(), tenido.fondo.name())
                                    .arg(marcado_se_lee, 0, 'f', 2)
                                    .arg(propio.texto.name(), propio.fondo.name())
                                    .arg(sin_marca_se_lee, 0, 'f', 2)));
        }
    }
};

QTEST_MAIN(TestMarcaEstilos)
#include "test_marca_estilos.moc"
