// Small helpers shared by the tests.
#pragma once

#include "numeros.h"

#include <QString>
#include <QVector>
#include <QtTest>

#include <clocale>
#include <cstdint>
#include <cstring>

// Under a decimal-comma locale the C library reads and writes "0,5"; when a
// test is asked to run under one, make sure it really does.
inline void exigir_locale_pedida() {
    QByteArray pedida = qgetenv("LC_ALL");
    if (pedida.startsWith("es_ES")) {
        QVERIFY2(std::setlocale(LC_ALL, pedida.constData()) != nullptr,
                 "locale es_ES.UTF-8 is not installed");
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray(","));
    }
}

// A QString as the number layer sees it: one element per code point.
inline kovlix::Texto texto(const QString &s) {
    QVector<uint> ucs4 = s.toUcs4();
    return kovlix::Texto(ucs4.begin(), ucs4.end());
}

inline QString desde_texto(const kovlix::Texto &t) {
    return QString::fromUcs4(t.data(), static_cast<int>(t.size()));
}

// Doubles are compared bit for bit: QCOMPARE on doubles is fuzzy.
inline quint64 bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline QString u(char32_t c) { return QString::fromUcs4(&c, 1); }
