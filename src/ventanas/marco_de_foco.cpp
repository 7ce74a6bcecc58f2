#include "marco_de_foco.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>

namespace kovlix {
namespace {

class MarcoDeFoco : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *objeto, QEvent *evento) override {
        if (evento->type() != QEvent::Paint) return false;
        auto *boton = static_cast<QWidget *>(objeto);
        // Straight to the button's own handler: this filter is not run again.
        static_cast<QObject *>(boton)->event(evento);
        if (boton->hasFocus()) {
            // The part that the window does not clip (the banner overhangs it).
            QRect visible = QRect(QPoint(), boton->size()) &
                            boton->parentWidget()->rect().translated(-boton->pos());
            QPainter pintor(boton);
            pintor.setPen(QPen(boton->palette().color(QPalette::Highlight), 2));
            pintor.drawRect(QRectF(visible).adjusted(1, 1, -1, -1));
        }
        return true;
    }
};

} // namespace

void poner_marco_de_foco(QPushButton *boton) { boton->installEventFilter(new MarcoDeFoco(boton)); }

} // namespace kovlix
