#include "marcas.h"

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

namespace kovlix {
namespace {

// The theme's own field background with a sixth of red mixed in: 255,214,214
// on white, a dark red on a dark theme, so that the theme's text colour
// still reads on it.
QColor tenido(const QColor &base) {
    auto mezcla = [](int canal, int rojo) { return (canal * 84 + rojo * 16 + 50) / 100; };
    return QColor(mezcla(base.red(), 255), mezcla(base.green(), 0), mezcla(base.blue(), 0));
}

} // namespace

void marcar(QLineEdit *campo, const QString &motivo) {
    // From the palette the field has unmarked: marking it again does not
    // tint it twice.
    campo->setPalette(QPalette());
    QPalette paleta = campo->palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        paleta.setColor(grupo, QPalette::Base, tenido(paleta.color(grupo, QPalette::Base)));
    // A locked window's fields are disabled, and some styles (Adwaita) draw
    // a disabled field's background in the window colour, not the field's.
    paleta.setColor(QPalette::Disabled, QPalette::Window,
                    tenido(paleta.color(QPalette::Disabled, QPalette::Window)));
    campo->setPalette(paleta);
    if (campo->actions().isEmpty())
        campo->addAction(campo->style()->standardIcon(QStyle::SP_MessageBoxWarning),
                         QLineEdit::TrailingPosition);
    // The sign is a button of the field's own; a screen reader names it by
    // the action's text.
    campo->actions().first()->setText(motivo);
    campo->actions().first()->setToolTip(motivo);
    campo->setToolTip(motivo);
    campo->setAccessibleDescription(motivo);
}

void desmarcar(QLineEdit *campo) {
    campo->setPalette(QPalette()); // the window's palette again
    for (QAction *senal : campo->actions()) {
        campo->removeAction(senal);
        delete senal;
    }
    campo->setToolTip(QString());
    campo->setAccessibleDescription(QString());
}

} // namespace kovlix
