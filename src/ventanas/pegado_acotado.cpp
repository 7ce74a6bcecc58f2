#include "pegado_acotado.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace kovlix {

namespace {

// What of the text there is room for: the maximum length less the text
// that stays (the selection is replaced), as the field counts it.
int sitio_en(const QLineEdit *campo) {
    return campo->maxLength() - (campo->text().size() - campo->selectedText().size());
}

// The field's undo groups what was typed since the cursor last moved; the
// toolkit's paste closes that group before it and after it. Moving the
// cursor away and back closes it the same way, without a selection to lose.
void cerrar_grupo_de_deshacer(QLineEdit *campo) {
    if (campo->hasSelectedText() || campo->text().isEmpty()) return;
    const int cursor = campo->cursorPosition();
    campo->setCursorPosition(cursor > 0 ? cursor - 1 : 1);
    campo->setCursorPosition(cursor);
}

// The menu's "Pegar": named so from Qt 6 on; in Qt 5 known by its text, the
// toolkit's own translation of it before the shortcut.
bool es_pegar(const QAction *accion) {
    return accion->objectName() == QLatin1String("edit-paste") ||
           accion->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

class PegadoAcotado : public QObject {
public:
    explicit PegadoAcotado(QLineEdit *campo) : QObject(campo), campo_(campo) {
        campo->installEventFilter(this);
    }

    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (objeto != campo_ || campo_->isReadOnly()) return false;
        switch (evento->type()) {
        case QEvent::KeyPress:
            return static_cast<QKeyEvent *>(evento)->matches(QKeySequence::Paste) &&
                   pegar_si_no_cabe(QClipboard::Clipboard);
        case QEvent::MouseButtonRelease:
            // The toolkit pastes the selection at the middle button's
            // release, with nothing selected.
            if (static_cast<QMouseEvent *>(evento)->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            campo_->deselect();
            return pegar_si_no_cabe(QClipboard::Selection);
        case QEvent::ContextMenu: menu(static_cast<QContextMenuEvent *>(evento)); return true;
        default: return false;
        }
    }

private:
    // True when the text did not fit and was pasted cut.
    bool pegar_si_no_cabe(QClipboard::Mode modo) {
        const QString texto = QGuiApplication::clipboard()->text(modo);
        const int sitio = sitio_en(campo_);
        if (texto.size() <= sitio) return false;
        if (sitio > 0 || campo_->hasSelectedText()) {
            cerrar_grupo_de_deshacer(campo_);
            campo_->insert(texto.left(std::max(sitio, 0)));
            cerrar_grupo_de_deshacer(campo_);
        }
        return true;
    }

    // The field's own menu, its "Pegar" through the cut.
    void menu(QContextMenuEvent *evento) {
        QMenu *menu = campo_->createStandardContextMenu();
        if (!menu) return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction *accion : menu->actions())
            if (es_pegar(accion)) {
                accion->disconnect(campo_);
                QPointer<QLineEdit> campo = campo_;
                connect(accion, &QAction::triggered, this, [this, campo] {
                    if (campo && !pegar_si_no_cabe(QClipboard::Clipboard)) campo->paste();
                });
            }
        menu->popup(evento->globalPos());
    }

    QLineEdit *campo_;
};

} // namespace

void acotar_pegados(QLineEdit *campo) { new PegadoAcotado(campo); }

} // namespace kovlix
