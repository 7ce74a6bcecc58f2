#include "menu_de_copia.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QStyleHints>

#include <QLabel>

namespace kovlix {

namespace {

// The label's text control, which holds the selection: its copy() and
// selectAll() are what Ctrl+C and Ctrl+A on the label run, and what the
// toolkit's own menu runs where it has one.
QObject *control_de_texto(const QLabel *etiqueta) {
    for (QObject *hijo : etiqueta->children())
        if (qstrcmp(hijo->metaObject()->className(), "QWidgetTextControl") == 0) return hijo;
    return nullptr;
}

// An entry as the toolkit's text widgets write it: their translation, and
// the shortcut after a tab where the platform shows shortcuts in menus.
QAction *entrada(QMenu *menu, const char *texto, QKeySequence::StandardKey atajo,
                 const char *nombre, const char *icono) {
    QString rotulo = QCoreApplication::translate("QWidgetTextControl", texto);
    if (!QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus())
        rotulo += QLatin1Char('\t') + QKeySequence(atajo).toString(QKeySequence::NativeText);
    QAction *accion = menu->addAction(rotulo);
    accion->setObjectName(QLatin1String(nombre));
    const QIcon del_tema = QIcon::fromTheme(QLatin1String(icono));
    if (!del_tema.isNull()) accion->setIcon(del_tema);
    return accion;
}

class MenuDeCopia : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (evento->type() != QEvent::ContextMenu) return false;
        auto *etiqueta = static_cast<QLabel *>(objeto);
        QObject *control = control_de_texto(etiqueta);
        if (!control) return false;
        auto *menu = new QMenu(etiqueta);
        QAction *copiar = entrada(menu, "&Copy", QKeySequence::Copy, "edit-copy", "edit-copy");
        copiar->setEnabled(etiqueta->hasSelectedText());
        QObject::connect(copiar, SIGNAL(triggered()), control, SLOT(copy()));
        menu->addSeparator();
        QAction *todo =
            entrada(menu, "Select All", QKeySequence::SelectAll, "select-all", "edit-select-all");
        todo->setEnabled(!etiqueta->text().isEmpty());
        QObject::connect(todo, SIGNAL(triggered()), control, SLOT(selectAll()));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(evento)->globalPos());
        evento->accept();
        return true;
    }
};

} // namespace

void dar_menu_de_copia(QLabel *etiqueta) {
    etiqueta->installEventFilter(new MenuDeCopia(etiqueta));
}

} // namespace kovlix
