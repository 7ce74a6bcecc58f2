// The windows under a desktop theme that gives the application its own font
// (qt5ct or qt6ct, configured by the test's environment to another family and
// size): every fixed text stays whole. qt5ct and qt6ct up to 0.9 set that
// font once the event loop runs, over the windows already built; qt6ct 0.10
// (Debian 13) gives it as the platform theme's font, before any window.
#include "ventana_de_prueba.h"

#include <QtTest>

namespace {
// Counts the application font changes that reach a widget.
class CambiosDeFuente : public QObject {
public:
    int vistos = 0;
    bool eventFilter(QObject *, QEvent *evento) override {
        if (evento->type() == QEvent::ApplicationFontChange) ++vistos;
        return false;
    }
};
} // namespace

class TestTema : public QObject {
    Q_OBJECT

private slots:
    void la_fuente_del_tema_no_corta_los_textos() {
        // The theme in the environment, and the font it sets.
        QCOMPARE(qgetenv("QT_QPA_PLATFORMTHEME"),
                 QByteArray("qt") + QByteArray::number(QT_VERSION_MAJOR) + "ct");
        const QString familia = QString::fromUtf8(qgetenv("KOVLIX_FAMILIA_DEL_TEMA"));
        QVERIFY(!familia.isEmpty());
        const int tamano = qEnvironmentVariableIntValue("KOVLIX_TAMANO_DEL_TEMA");
        QVERIFY(tamano > 0);
        // Before the program chooses its font: a theme that gives its font
        // from the start has given it by now.
        const bool desde_el_inicio = QApplication::font().family() == familia;

        VentanaDePrueba v;
        CambiosDeFuente cambios;
        v.trust.installEventFilter(&cambios);
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v.trust));
        v.escribir({"10", "900", "2", "30", "50", "0"});
        QTest::mouseClick(v.ui.btn_calcular, Qt::LeftButton);
        QVERIFY(v.ui.Error);
        if (!desde_el_inicio) {
            // The theme's font comes after the windows are built.
            QTRY_VERIFY_WITH_TIMEOUT(cambios.vistos > 0, 10000);
            QCOMPARE(QApplication::font().family(), familia);
        }
        QCOMPARE(QApplication::font().pointSize(), tamano);

        for (const char *nombre : {"label_0", "label_2", "label_3", "label_4", "label_5", "label_6",
                                   "label_7", "label_9", "label_10", "label_11", "label_14",
                                   "label_15", "btn_calcular", "txt_1", "Boton_1"}) {
            QWidget *w = v.trust.findChild<QWidget *>(nombre);
            if (!w) w = v.ui.Error->findChild<QWidget *>(nombre);
            QVERIFY2(w, nombre);
            const QString cortado = texto_cortado(w);
            QVERIFY2(cortado.isEmpty(), qPrintable(cortado));
            if (!qobject_cast<QPushButton *>(w))
                QCOMPARE(w->font().pointSize(), 11);
            else
                QCOMPARE(w->font().pointSize(), QApplication::font().pointSize());
        }
    }
};

QTEST_MAIN(TestTema)
#include "test_tema.moc"
