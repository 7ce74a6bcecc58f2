/*
 * Flags a text field with a tinted background, a warning icon and the reason as tooltip and
 * accessible description, and later clears it all.
 */
#include "marcas.h"

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

namespace kovlix {
namespace {
const QColor tinte_de_error(255, 214, 214);
} // namespace

void marcar(QLineEdit *campo, const QString &motivo) {
    QPalette paleta = campo->palette();
    paleta.setColor(QPalette::Base, tinte_de_error); // enabled and disabled alike
    campo->setPalette(paleta);
    // Marking a field again keeps the icon it has and only replaces the reason.
    if (campo->actions().isEmpty())
        campo->addAction(campo->style()->standardIcon(QStyle::SP_MessageBoxWarning),
                         QLineEdit::TrailingPosition);
    campo->actions().first()->setToolTip(motivo);
    campo->setToolTip(motivo);
    campo->setAccessibleDescription(motivo);
}

void desmarcar(QLineEdit *campo) {
    campo->setPalette(QPalette()); // the window's palette again
    // Takes out every action, so the field must have none of its own; actions() returns a copy,
    // which removal leaves intact.
    for (QAction *senal : campo->actions()) {
        campo->removeAction(senal);
        delete senal;
    }
    campo->setToolTip(QString());
    campo->setAccessibleDescription(QString());
}

} // namespace kovlix
