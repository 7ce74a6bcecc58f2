// What a screen reader is told of a field at a Tab, read as the
// accessibility bus would read it: the focus before the caret and the
// selection (Orca reads nothing for a focus that comes after them), the text
// selected as a Tab selects it, and the field's text interface with one
// attribute run over the whole text (Orca drops the last character of
// runs that end where they start).
#include "ventana_de_prueba.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QPointer>
#include <QtTest>

#include <utility>
#include <vector>

namespace {

// What the toolkit told the bus, in order. The toolkit's update handler is a
// plain function, so the record lives here.
std::vector<std::pair<QPointer<QObject>, QAccessible::Event>> &registro() {
    static std::vector<std::pair<QPointer<QObject>, QAccessible::Event>> eventos;
    return eventos;
}
void registrar(QAccessibleEvent *evento) {
    registro().emplace_back(evento->object(), evento->type());
}

} // namespace

class TestCampoAccesible : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QAccessible::installUpdateHandler(registrar);
        // The bridge to the bus (QT_LINUX_ACCESSIBILITY_ALWAYS_ON) turns
        // accessibility on once it has reached the bus.
        QAccessible::setActive(true);
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    }

    void un_tab_al_campo_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("empty") << QString();
        QTest::newRow("1800") << QStringLiteral("1800");
        QTest::newRow("0,15") << QStringLiteral("0,15");
        QTest::newRow("one character") << QStringLiteral("3");
    }
    void un_tab_al_campo() {
        QFETCH(QString, texto);
        VentanaDePrueba v;
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowActive(&v.trust));
        QLineEdit *anterior = v.ui.txtbox_costokw, *campo = v.ui.txtbox_costo_insumo;
        campo->setText(texto);
        anterior->setFocus(Qt::MouseFocusReason);
        registro().clear();

        QTest::keyClick(anterior, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), campo);
        // As the toolkit's own Tab does: the whole text selected, the caret
        // at its end.
        QTRY_COMPARE(campo->selectedText(), texto);
        QCOMPARE(campo->cursorPosition(), texto.size());

        // The focus first: nothing of the caret or the selection of the
        // field before it.
        bool enfocado = false;
        QStringList antes;
        for (const auto &[objeto, tipo] : registro()) {
            if (objeto != campo) continue;
            if (tipo == QAccessible::Focus) {
                enfocado = true;
                break;
            }
            if (tipo == QAccessible::TextCaretMoved || tipo == QAccessible::TextSelectionChanged)
                antes << QString::number(int(tipo), 16);
        }
        QVERIFY2(enfocado, "no focus event for the field");
        QVERIFY2(antes.isEmpty(), qPrintable("before the focus: 0x" + antes.join(", 0x")));

        // What the bus reads of it: the text, the selection, one run.
        QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(campo);
        QVERIFY(interfaz);
        QAccessibleTextInterface *textos = interfaz->textInterface();
        QVERIFY(textos);
        QCOMPARE(interfaz->role(), QAccessible::EditableText);
        QCOMPARE(interfaz->text(QAccessible::Name), v.ui.label_2->text());
        QCOMPARE(interfaz->text(QAccessible::Value), texto);
        QVERIFY(interfaz->state().focused && interfaz->state().editable);
        QCOMPARE(textos->characterCount(), texto.size());
        QCOMPARE(textos->text(0, texto.size()), texto);
        int desde = -1, hasta = -1;
        textos->selection(0, &desde, &hasta);
        QCOMPARE(textos->selectionCount(), texto.isEmpty() ? 0 : 1);
        if (!texto.isEmpty())
            QCOMPARE(std::make_pair(desde, hasta), std::make_pair(0, int(texto.size())));
        QCOMPARE(textos->cursorPosition(), texto.size());
        for (int i = 0; i < texto.size(); ++i) {
            textos->attributes(i, &desde, &hasta);
            QCOMPARE(std::make_pair(desde, hasta), std::make_pair(0, int(texto.size())));
        }
    }

    // A key typed right after the Tab, before the event loop runs, replaces
    // the text, as after the toolkit's own Tab.
    void una_tecla_tras_el_tab() {
        VentanaDePrueba v;
        v.trust.show();
        QVERIFY(QTest::qWaitForWindowActive(&v.trust));
        QLineEdit *anterior = v.ui.txtbox_costokw, *campo = v.ui.txtbox_costo_insumo;
        campo->setText(QStringLiteral("18"));
        anterior->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(anterior, Qt::Key_Tab);
        QTest::keyClick(campo, Qt::Key_0); // before the event loop runs
        QCoreApplication::processEvents();
        QCOMPARE(campo->text(), QStringLiteral("0"));
        QVERIFY(!campo->hasSelectedText());
    }
};

QTEST_MAIN(TestCampoAccesible)
#include "test_campo_accesible.moc"
