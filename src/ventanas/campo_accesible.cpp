#include "campo_accesible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMetaObject>

namespace kovlix {
namespace {

// A line edit's text, selection and caret, as the toolkit's own interface
// offers them, but for the attribute runs.
class CampoAccesible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit CampoAccesible(QLineEdit *campo)
        : QAccessibleWidget(campo, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType tipo) override {
        if (tipo == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (tipo == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(tipo);
    }

    QString text(QAccessible::Text tipo) const override {
        if (tipo == QAccessible::Value) return campo()->displayText();
        return QAccessibleWidget::text(tipo);
    }
    void setText(QAccessible::Text tipo, const QString &texto) override {
        if (tipo != QAccessible::Value) {
            QAccessibleWidget::setText(tipo, texto);
            return;
        }
        if (!campo()->isReadOnly()) campo()->setText(texto);
    }
    QAccessible::State state() const override {
        QAccessible::State estado = QAccessibleWidget::state();
        estado.editable = !campo()->isReadOnly();
        estado.readOnly = campo()->isReadOnly();
        estado.selectableText = true;
        estado.passwordEdit = campo()->echoMode() != QLineEdit::Normal;
        return estado;
    }

    // What a screen reader speaks: what the field shows.
    QString text(int desde, int hasta) const override {
        if (desde < 0 || hasta < desde) return QString();
        return campo()->displayText().mid(desde, hasta - desde);
    }
    int characterCount() const override { return campo()->displayText().size(); }
    // No character of a line edit has attributes of its own: one run,
    // the whole text.
    QString attributes(int, int *desde, int *hasta) const override {
        *desde = 0;
        *hasta = characterCount();
        return QString();
    }

    void selection(int indice, int *desde, int *hasta) const override {
        *desde = *hasta = 0;
        if (indice != 0 || !campo()->hasSelectedText()) return;
        *desde = campo()->selectionStart();
        *hasta = *desde + campo()->selectedText().size();
    }
    int selectionCount() const override { return campo()->hasSelectedText() ? 1 : 0; }
    void addSelection(int desde, int hasta) override { setSelection(0, desde, hasta); }
    void removeSelection(int indice) override {
        if (indice == 0) campo()->deselect();
    }
    void setSelection(int indice, int desde, int hasta) override {
        if (indice == 0) campo()->setSelection(desde, hasta - desde);
    }
    int cursorPosition() const override { return campo()->cursorPosition(); }
    void setCursorPosition(int posicion) override { campo()->setCursorPosition(posicion); }

    // Where a character is, on the screen: from the text's left margin and
    // the font (the fields' texts are short, never scrolled).
    QRect characterRect(int posicion) const override {
        const QString texto = campo()->displayText();
        if (posicion < 0 || posicion >= texto.size()) return QRect();
        const QFontMetrics medidas(campo()->font());
        const QRect contenido = campo()->contentsRect().marginsRemoved(campo()->textMargins());
        // QLineEdit leaves 2 pixels before the text.
        const int x = contenido.left() + 2 + medidas.horizontalAdvance(texto.left(posicion));
        const int y = contenido.top() + (contenido.height() - medidas.height()) / 2;
        const QRect caracter(x, y, medidas.horizontalAdvance(texto.mid(posicion, 1)),
                             medidas.height());
        return QRect(campo()->mapToGlobal(caracter.topLeft()), caracter.size());
    }
    int offsetAtPoint(const QPoint &punto) const override {
        const QPoint local = campo()->mapFromGlobal(punto);
        if (!campo()->rect().contains(local)) return -1;
        return campo()->cursorPositionAt(local);
    }
    void scrollToSubstring(int desde, int hasta) override {
        campo()->setCursorPosition(hasta);
        campo()->setCursorPosition(desde);
    }

    void deleteText(int desde, int hasta) override {
        if (campo()->isReadOnly()) return;
        campo()->setSelection(desde, hasta - desde);
        campo()->del();
    }
    void insertText(int posicion, const QString &texto) override {
        if (campo()->isReadOnly()) return;
        campo()->setCursorPosition(posicion);
        campo()->insert(texto);
    }
    void replaceText(int desde, int hasta, const QString &texto) override {
        if (campo()->isReadOnly()) return;
        campo()->setSelection(desde, hasta - desde);
        campo()->insert(texto);
    }

private:
    QLineEdit *campo() const { return static_cast<QLineEdit *>(widget()); }
};

QAccessibleInterface *campo_accesible(const QString &clase, QObject *objeto) {
    if (clase == QLatin1String("QLineEdit") && objeto && objeto->isWidgetType())
        return new CampoAccesible(static_cast<QLineEdit *>(objeto));
    return nullptr;
}

bool selecciona_todo(Qt::FocusReason motivo) {
    return motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason ||
           motivo == Qt::ShortcutFocusReason;
}

class FocoAnunciado : public QObject {
public:
    explicit FocoAnunciado(QLineEdit *campo) : QObject(campo), campo_(campo) {}

    bool eventFilter(QObject *, QEvent *evento) override {
        switch (evento->type()) {
        case QEvent::FocusIn: return al_entrar(static_cast<QFocusEvent *>(evento));
        // Whatever comes to the field next finds it as the toolkit's own Tab
        // leaves it: a key typed at once replaces the text.
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::FocusOut: seleccionar(); return false;
        default: return false;
        }
    }

private:
    bool al_entrar(QFocusEvent *evento) {
        if (!QAccessible::isActive() || !selecciona_todo(evento->reason())) return false;
        // The field takes the focus as it does from a click, selecting
        // nothing; the toolkit tells the bus of the focus once this returns.
        QFocusEvent sin_seleccion(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(campo_, &sin_seleccion);
        pendiente_ = true;
        texto_ = campo_->text();
        QMetaObject::invokeMethod(this, &FocoAnunciado::seleccionar, Qt::QueuedConnection);
        return true;
    }
    void seleccionar() {
        if (!pendiente_) return;
        pendiente_ = false;
        // A text set meanwhile would have taken the selection away.
        if (campo_->text() == texto_ && !campo_->hasSelectedText()) campo_->selectAll();
    }

    QLineEdit *campo_;
    bool pendiente_ = false;
    QString texto_;
};

} // namespace

void instalar_campos_accesibles() {
    // Once: a factory installed twice would be asked twice.
    QAccessible::removeFactory(campo_accesible);
    QAccessible::installFactory(campo_accesible);
}

void anunciar_foco_antes(QLineEdit *campo) { campo->installEventFilter(new FocoAnunciado(campo)); }

} // namespace kovlix
