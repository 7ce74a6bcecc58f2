// What a field shows, read from its pixels: its background and its text.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <cmath>

// The contrast ratio of two colours as WCAG defines it, from 1 to 21.
inline double contraste(QColor a, QColor b) {
    auto luminancia = [](QColor c) {
        auto lineal = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lineal(c.redF()) + 0.7152 * lineal(c.greenF()) + 0.0722 * lineal(c.blueF());
    };
    double la = luminancia(a), lb = luminancia(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// What a field shows, read from its pixels: the background (the commonest
// colour inside its frame, left of where a sign at its end goes) and the
// text pixel that stands out most from it.
struct Pixeles {
    QColor fondo;
    QColor texto;
};

inline Pixeles pixeles(QWidget *campo) {
    const QImage imagen = campo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal escala = imagen.devicePixelRatio();
    const QRect dentro(
        QPoint(int(3 * escala), int(3 * escala)),
        QPoint(imagen.width() - int(26 * escala), imagen.height() - int(4 * escala)));
    QHash<QRgb, int> cuantos;
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x) ++cuantos[imagen.pixel(x, y)];
    QRgb fondo = 0;
    for (auto it = cuantos.cbegin(); it != cuantos.cend(); ++it)
        if (it.value() > cuantos.value(fondo)) fondo = it.key();
    Pixeles leidos{QColor(fondo), QColor(fondo)};
    for (auto it = cuantos.cbegin(); it != cuantos.cend(); ++it)
        if (contraste(QColor(it.key()), leidos.fondo) > contraste(leidos.texto, leidos.fondo))
            leidos.texto = QColor(it.key());
    return leidos;
}

// How much redder than grey a colour is.
inline int rojez(QColor c) { return c.red() - (c.green() + c.blue()) / 2; }
