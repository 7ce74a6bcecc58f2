// Pastes into the main window's fields, offscreen: one too long for a field
// is cut to the field's room before the field takes it. Each row pastes the
// same way into a field of the window and into a plain field of the
// toolkit's in the same state, and the two must keep the same text, leave
// the cursor at the same place and undo back to the same text.
#include "ventana_de_prueba.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <vector>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVLIX_CON_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KOVLIX_CON_ASAN 1
#endif

namespace {

constexpr int mib = 1 << 20;

enum class Forma { control_v, mayusculas_insertar, menu };

// Pastes the clipboard into `campo` as the user would.
void pegar(QLineEdit *campo, Forma forma) {
    switch (forma) {
    case Forma::control_v: QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier); break;
    case Forma::mayusculas_insertar:
        QTest::keyClick(campo, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Forma::menu: {
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 campo->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(campo, &pedido);
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *pegar = nullptr;
        for (QAction *accion : menu->actions())
            if (accion->text().section('\t', 0, 0) == QLineEdit::tr("&Paste")) pegar = accion;
        QVERIFY(pegar);
        pegar->trigger();
        if (menu) menu->close();
        break;
    }
    }
}

struct Estado {
    QString texto;
    int cursor;
    int desde_seleccion; // -1: nothing selected
    int largo_seleccion;
};

void poner(QLineEdit *campo, const Estado &e) {
    campo->setText(e.texto);
    if (e.desde_seleccion >= 0)
        campo->setSelection(e.desde_seleccion, e.largo_seleccion);
    else
        campo->setCursorPosition(e.cursor);
}

} // namespace

Q_DECLARE_METATYPE(Forma)
Q_DECLARE_METATYPE(Estado)

class TestPegado : public QObject {
    Q_OBJECT

    std::unique_ptr<VentanaDePrueba> v;

private slots:
    void init() {
        v = std::make_unique<VentanaDePrueba>();
        v->trust.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v->trust));
    }
    void cleanup() { v.reset(); }

    void igual_que_el_campo_del_toolkit_data() {
        QTest::addColumn<Forma>("forma");
        QTest::addColumn<Estado>("antes");
        QTest::addColumn<QString>("pegado");
        const QString un_mib(mib, QLatin1Char('1'));
        QString lineas;
        for (int i = 0; i < 100; ++i) lineas += QString(20 * 1024, QLatin1Char('7')) + '\n';
        // A character outside the basic plane across the limit: the field
        // keeps its first half, as the toolkit's does.
        const QString par_partido = QString(32766, QLatin1Char('a')) + QString::fromUtf8("😀b");
        const std::vector<std::pair<const char *, std::pair<Estado, QString>>> casos = {
            {"1 MiB into an empty field", {{"", 0, -1, 0}, un_mib}},
            {"1 MiB into a number, the cursor in it", {{"12345", 2, -1, 0}, un_mib}},
            {"1 MiB over the whole text selected", {{"0,15", 0, 0, 4}, un_mib}},
            {"1 MiB over part of the text", {{"1800", 0, 1, 2}, un_mib}},
            {"100 lines of 20 KiB", {{"", 0, -1, 0}, lineas}},
            {"a surrogate pair across the limit", {{"", 0, -1, 0}, par_partido}},
            {"one character past the room", {{"42", 2, -1, 0}, QString(32766, QLatin1Char('5'))}},
            {"exactly the room", {{"42", 2, -1, 0}, QString(32765, QLatin1Char('5'))}},
            {"a short number", {{"", 0, -1, 0}, QStringLiteral("0,15")}},
            {"into a full field", {{QString(32767, QLatin1Char('3')), 32767, -1, 0}, un_mib}},
        };
        const std::pair<const char *, Forma> formas[] = {
            {"ctrl+V", Forma::control_v},
            {"shift+Insert", Forma::mayusculas_insertar},
            {"menu", Forma::menu}};
        for (const auto &[nombre_forma, forma] : formas)
            for (const auto &[nombre, caso] : casos)
                QTest::addRow("%s, %s", nombre_forma, nombre) << forma << caso.first << caso.second;
    }

    void igual_que_el_campo_del_toolkit() {
        QFETCH(Forma, forma);
        QFETCH(Estado, antes);
        QFETCH(QString, pegado);
        QGuiApplication::clipboard()->setText(pegado);
        QLineEdit *campo = v->ui.txtbox_peso;
        QLineEdit del_toolkit(&v->trust);
        del_toolkit.setGeometry(0, 0, 200, 21);
        del_toolkit.show();
        for (QLineEdit *c : {campo, &del_toolkit}) {
            poner(c, antes);
            // Typed before the paste: its undo must stay apart from it.
            if (antes.desde_seleccion < 0) c->insert(QStringLiteral("8"));
            c->setFocus();
            pegar(c, forma);
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(campo->text().size(), del_toolkit.text().size());
        QVERIFY(campo->text() == del_toolkit.text());
        QCOMPARE(campo->cursorPosition(), del_toolkit.cursorPosition());
        campo->undo();
        del_toolkit.undo();
        QVERIFY2(campo->text() == del_toolkit.text(),
                 qPrintable(QStringLiteral("after undo: %1 characters against %2")
                                .arg(campo->text().size())
                                .arg(del_toolkit.text().size())));
    }

    // Ten pastes of a MiB over the whole text keep what ten pastes of the
    // field's room keep (its undo history of the characters it kept), not a
    // copy of the megabyte each.
    void diez_pegados_guardan_lo_que_el_campo() {
#if KOVLIX_CON_ASAN
        QSKIP("the sanitizer's allocator keeps no counts of its own");
#endif
        QLineEdit *campo = v->ui.txtbox_costokw;
        campo->setFocus();
        auto guardado_por_diez = [&](int largo) {
            QGuiApplication::clipboard()->setText(QString(largo, QLatin1Char('1')));
            campo->clear();
            const std::size_t antes = mallinfo2().uordblks;
            for (int i = 0; i < 10; ++i) {
                campo->selectAll();
                QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
            }
            return qint64(mallinfo2().uordblks) - qint64(antes);
        };
        const qint64 del_sitio = guardado_por_diez(campo->maxLength());
        const qint64 de_un_mib = guardado_por_diez(mib);
        QCOMPARE(campo->text().size(), campo->maxLength());
        QVERIFY2(de_un_mib <= del_sitio + mib / 4,
                 qPrintable(QStringLiteral("%1 KiB kept against %2 KiB")
                                .arg(de_un_mib / 1024)
                                .arg(del_sitio / 1024)));
    }
};

QTEST_MAIN(TestPegado)
#include "test_pegado.moc"
