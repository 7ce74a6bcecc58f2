// The price calculation over the six field texts: results, validity and trace.
#include "apoyo.h"
#include "calculo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <clocale>

using namespace kovlix;

namespace {
// The list must hold six texts in input order: energy cost, material cost, hours, minutes, weight,
// pieces. The names that marcados() returns follow the same order.
Entradas entradas(const QStringList &campos) {
    return {texto(campos[0]), texto(campos[1]), texto(campos[2]),
            texto(campos[3]), texto(campos[4]), texto(campos[5])};
}

// The trace of a run as the window writes it: the stages' lines, the
// results stage's "no hago nada" when it computed both amounts, and the
// verdict.
QStringList traza_de(const Resultado &r) {
    // For a valid run of one piece, r.traza holds just "1.0"; the flag adds "no hago nada" and the
    // verdict adds "salio bien", which gives the list in `valida`.
    QStringList lineas;
    for (const std::string &l : r.traza) lineas << QString::fromStdString(l);
    if (r.resultados_calculados) lineas << "no hago nada";
    lineas << (r.valido ? "salio bien" : "dio error");
    return lineas;
}

// Reads the fields again from the texts instead of taking the marks stored in a Resultado, so the
// tests can set the marks against the outcome of calcular_precio().
CamposInvalidos marcas_de(const QStringList &campos) {
    return kovlix::campos_invalidos(leer_campos(entradas(campos)));
}

// The whole trace of a valid run for one piece; the first line is the number of pieces as a
// decimal, so another quantity needs another list.
const QStringList valida = {"1.0", "no hago nada", "salio bien"};

// A value that is missing or is not an array gives an empty list, because toArray() then returns
// an empty array.
QStringList lista(const QJsonValue &valor) {
    QStringList textos;
    for (const QJsonValue &v : valor.toArray()) textos << v.toString();
    return textos;
}

// The rows of the table of calculations, one JSON object per line, whose
// "valido" is the one asked for. A line that is not an object is skipped
// and reported, so that a broken table fails the run.
QVector<QJsonObject> filas_de_la_tabla(bool validas) {
    QVector<QJsonObject> filas;
    QFile archivo(QStringLiteral(KOVLIX_TABLA));
    // A table that cannot be opened looks the same to the caller as one without matching rows: an
    // empty vector, which both _data functions turn into a failure.
    if (!archivo.open(QIODevice::ReadOnly | QIODevice::Text)) return filas;
    int numero = 0;
    bool rota = false;
    while (!archivo.atEnd()) {
        QByteArray linea = archivo.readLine();
        ++numero;
        QJsonParseError problema;
        QJsonDocument documento = QJsonDocument::fromJson(linea, &problema);
        // A blank line is not an object either, so it breaks the table as well.
        if (!documento.isObject()) {
            qWarning("%s:%d: not a JSON object", KOVLIX_TABLA, numero);
            rota = true;
            continue;
        }
        QJsonObject fila = documento.object();
        // A row without "valido" counts as invalid, since toBool() on a missing value is false.
        if (fila["valido"].toBool() == validas) filas << fila;
    }
    // Emptied only after the loop, so that one run reports each bad line and not just the first.
    if (rota) filas.clear();
    return filas;
}

// The names of the fields marked wrong, in input order.
QStringList marcados(const CamposInvalidos &c) {
    // The order of these tests is part of the result, because QCOMPARE compares the lists element
    // by element. tiempo_total is left out: it is no field of its own, and campos_invalidos()
    // checks it separately.
    QStringList nombres;
    if (c.costokw) nombres << "costokw";
    if (c.costo_insumo) nombres << "costo_insumo";
    if (c.horas) nombres << "horas";
    if (c.minutos) nombres << "minutos";
    if (c.peso) nombres << "peso";
    if (c.cantidad_piezas) nombres << "cantidad_piezas";
    return nombres;
}
} // namespace

// Qt Test runs initTestCase() first, then each slot once per row that the slot of the same name
// ending in _data has added. The column names given there must match the QFETCH names in the test.
// Q_OBJECT in a .cpp file needs the moc include at the end.
class TestCalculo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void validas_data();
    void validas();
    void invalidas_data();
    void invalidas();
    void recargo_por_cantidad_data();
    void recargo_por_cantidad();
    void campos_al_limite_de_longitud();
    void campos_invalidos_data();
    void campos_invalidos();
};

// A failure here keeps Qt Test from running the other slots, so nothing passes under a locale that
// was asked for but never set.
void TestCalculo::initTestCase() { exigir_locale_pedida(); }

// The valid and the invalid rows of the table of calculations; the case
// runner checks the same rows through the window.
void TestCalculo::validas_data() {
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QStringList>("traza");
    const QVector<QJsonObject> filas = filas_de_la_tabla(true);
    QVERIFY2(!filas.isEmpty(), "no valid rows in " KOVLIX_TABLA);
    for (const QJsonObject &fila : filas)
        QTest::newRow(qPrintable(fila["caso"].toString()))
            << lista(fila["campos"]) << fila["costo"].toString() << fila["precio"].toString()
            << lista(fila["traza"]);
}

void TestCalculo::validas() {
    QFETCH(QStringList, campos);
    QFETCH(QString, costo);
    QFETCH(QString, precio);
    QFETCH(QStringList, traza);
    Resultado r = calcular_precio(entradas(campos));
    // Compared before `valido`, so that a run that went wrong fails with both traces printed and
    // not with a bare false.
    QCOMPARE(traza_de(r), traza);
    QVERIFY(r.valido);
    // A valid run marks no field.
    QCOMPARE(marcados(marcas_de(campos)), QStringList());
    QCOMPARE(QString::fromStdString(r.costo_pieza), costo);
    QCOMPARE(QString::fromStdString(r.costo_sugerido), precio);
}

void TestCalculo::invalidas_data() {
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QStringList>("traza");
    const QVector<QJsonObject> filas = filas_de_la_tabla(false);
    QVERIFY2(!filas.isEmpty(), "no invalid rows in " KOVLIX_TABLA);
    for (const QJsonObject &fila : filas)
        QTest::newRow(qPrintable(fila["caso"].toString()))
            << lista(fila["campos"]) << lista(fila["traza"]);
}

void TestCalculo::invalidas() {
    QFETCH(QStringList, campos);
    QFETCH(QStringList, traza);
    // Only the trace and the marks are checked for invalid rows; the table's amounts are not read
    // for them.
    Resultado r = calcular_precio(entradas(campos));
    QVERIFY(!r.valido);
    QCOMPARE(traza_de(r), traza);
    // An invalid run marks at least one field.
    QVERIFY(marcas_de(campos).alguno());
}

// Each row changes only the number of pieces. For 2 pieces the percentage is 202 - 4 = 198, so the
// price is 65 + 128.7 + 130 + 60 = 383.7. From 101 pieces on the formula would reach zero or less,
// and the surcharge is the amount 1 instead: 65 + 1 + 130 + 60 = 256.
void TestCalculo::recargo_por_cantidad_data() {
    QTest::addColumn<QString>("piezas");
    QTest::addColumn<QString>("precio");
    // Cost 65 and a time charge of 60: price = 65 + 65 x (202 - 2q) / 100 + 130 + 60.
    QTest::newRow("1 piece, 200 %") << "1"
                                    << "385.0";
    QTest::newRow("2 pieces, 198 %") << "2"
                                     << "383.7";
    QTest::newRow("50 pieces, 102 %") << "50"
                                      << "321.3";
    QTest::newRow("51 pieces, 100 %") << "51"
                                      << "320.0";
    QTest::newRow("99 pieces, 4 %") << "99"
                                    << "257.6";
    QTest::newRow("100 pieces, 2 %") << "100"
                                     << "256.3";
    QTest::newRow("101 pieces, flat 1") << "101"
                                        << "256.0";
    QTest::newRow("leading zeros") << "0000000000000000000000000000007"
                                   << "377.2";
}

void TestCalculo::recargo_por_cantidad() {
    QFETCH(QString, piezas);
    QFETCH(QString, precio);
    Resultado r = calcular_precio(entradas({"10", "900", "2", "30", "50", piezas}));
    QVERIFY(r.valido);
    QCOMPARE(QString::fromStdString(r.costo_sugerido), precio);
}

void TestCalculo::campos_al_limite_de_longitud() {
    // A field holds up to 32767 characters; every field at once at the limit.
    const int limite = 32767;
    // Each text is exactly 32767 characters long, yet they read as 10, 0 (9e-32765 underflows), 2,
    // 30, 50 and 1. The weight is 5e-32759 scaled by e32760, so it comes out right only if
    // mantissa and exponent are combined before rounding. The price is 20 + 20 x 200 / 100 + 40 +
    // 60 = 160.
    Resultado r = calcular_precio(
        entradas({"1e" + QString(limite - 3, '0') + "1", "0." + QString(limite - 3, '0') + "9",
                  QString(limite - 1, '0') + "2", QString(limite - 2, '0') + "30",
                  "0." + QString(limite - 9, '0') + "5e32760", QString(limite - 1, '0') + "1"}));
    QCOMPARE(traza_de(r), valida);
    QCOMPARE(QString::fromStdString(r.costo_pieza), "20.0");
    QCOMPARE(QString::fromStdString(r.costo_sugerido), "160.0");

    Resultado grande = calcular_precio(
        entradas({QString(limite, '9'), QString(limite, '9'), QString(limite, '9'),
                  QString(limite, '9'), QString(limite, '9'), QString(limite, '9')}));
    QVERIFY(!grande.valido);
    // The pieces read as a decimal overflow to "inf", which is not below one, so no "hola"
    // follows. No amounts are computed, so "no hago nada" is absent too.
    QCOMPARE(traza_de(grande), (QStringList{"inf", "dio error"}));
}

void TestCalculo::campos_invalidos_data() {
    QTest::addColumn<QStringList>("campos");
    QTest::addColumn<QStringList>("marcados");
    QTest::addColumn<bool>("tiempo_total");
    // A total that fails marks both time fields, since neither is wrong by itself.
    const QStringList tiempo = {"horas", "minutos"};
    QTest::newRow("valid run") << QStringList{"10", "900", "2", "30", "50", "1"} << QStringList()
                               << false;
    // Empty hours and minutes are marked as unreadable, each for itself. There is no total to
    // judge, so tiempo_total stays false.
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", ""}
                               << QStringList{"costokw", "costo_insumo", "horas",
                                              "minutos", "peso",         "cantidad_piezas"}
                               << false;
    // Normalising turns these into "0.15", ".1800" and ".42". All three read as decimals, so the
    // currency sign and the minus are accepted although they change the value.
    QTest::newRow("decimal comma and signs are fine where normalised")
        << QStringList{"0,15", "$1800", "2", "30", "-42", "1"} << QStringList() << false;
    // "1e-3" becomes "1e.3", whose exponent has no digits, so the field fails although the text
    // was a good decimal before normalising.
    QTest::newRow("energy: exponent sign becomes a period")
        << QStringList{"1e-3", "900", "2", "30", "50", "1"} << QStringList{"costokw"} << false;
    QTest::newRow("energy: thousands separator")
        << QStringList{"1.234,5", "900", "2", "30", "50", "1"} << QStringList{"costokw"} << false;
    // Normalising keeps the space, and a decimal may have white space only around it.
    QTest::newRow("material: space inside")
        << QStringList{"10", "9 00", "2", "30", "50", "1"} << QStringList{"costo_insumo"} << false;
    QTest::newRow("weight: letters")
        << QStringList{"10", "900", "2", "30", "abc", "1"} << QStringList{"peso"} << false;
    QTest::newRow("hours: fraction")
        << QStringList{"10", "900", "1.5", "30", "50", "1"} << QStringList{"horas"} << false;
    QTest::newRow("hours: decimal comma is not normalised here")
        << QStringList{"10", "900", "1,5", "30", "50", "1"} << QStringList{"horas"} << false;
    QTest::newRow("minutes: fraction")
        << QStringList{"10", "900", "2", "30.5", "50", "1"} << QStringList{"minutos"} << false;
    QTest::newRow("minutes: exponent")
        << QStringList{"10", "900", "2", "3e1", "50", "1"} << QStringList{"minutos"} << false;
    QTest::newRow("no print time")
        << QStringList{"10", "900", "0", "0", "50", "1"} << tiempo << true;
    QTest::newRow("hours cancelled by minutes")
        << QStringList{"10", "900", "1", "-60", "50", "1"} << tiempo << true;
    QTest::newRow("print time too large for a double")
        << QStringList{"10", "900", "1" + QString(400, '0'), "0", "50", "1"} << tiempo << true;
    // The hours make 6 x 10^401 minutes and the minutes field is one short of that, negated, so
    // the total is 1 minute. This passes only if the sum is made in exact integers before it
    // becomes a double.
    QTest::newRow("huge hours cancelled to a usable time")
        << QStringList{"10", "900", "1" + QString(400, '0'), "-5" + QString(401, '9'), "50", "1"}
        << QStringList() << false;
    QTest::newRow("bad hours, so no total to judge")
        << QStringList{"10", "900", "x", "0", "50", "1"} << QStringList{"horas"} << false;
    QTest::newRow("pieces: zero") << QStringList{"10", "900", "2", "30", "50", "0"}
                                  << QStringList{"cantidad_piezas"} << false;
    QTest::newRow("pieces: negative") << QStringList{"10", "900", "2", "30", "50", "-3"}
                                      << QStringList{"cantidad_piezas"} << false;
    QTest::newRow("pieces: written as a decimal")
        << QStringList{"10", "900", "2", "30", "50", "5.0"} << QStringList{"cantidad_piezas"}
        << false;
    QTest::newRow("pieces: superscript digit") << QStringList{"10", "900", "2", "30", "50", u(0xB2)}
                                               << QStringList{"cantidad_piezas"} << false;
    // The pieces are read without normalising, which would have turned this digit into a period.
    QTest::newRow("pieces: full-width digit is fine")
        << QStringList{"10", "900", "2", "30", "50", u(0xFF15)} << QStringList() << false;
    // The checks do not stop at the first failure: the bad total and the bad quantity are both
    // marked.
    QTest::newRow("zero pieces and no print time")
        << QStringList{"10", "900", "0", "0", "50", "0"}
        << QStringList{"horas", "minutos", "cantidad_piezas"} << true;
    QTest::newRow("one of each kind")
        << QStringList{"1e-3", "900", "1.5", "30", "5 0", "0"}
        << QStringList{"costokw", "horas", "peso", "cantidad_piezas"} << false;
}

void TestCalculo::campos_invalidos() {
    QFETCH(QStringList, campos);
    QFETCH(QStringList, marcados);
    QFETCH(bool, tiempo_total);
    CamposInvalidos c = marcas_de(campos);
    // The :: is needed because the fetched column `marcados` hides the function of that name.
    QCOMPARE(::marcados(c), marcados);
    QCOMPARE(c.tiempo_total, tiempo_total);
    QCOMPARE(c.alguno(), !marcados.isEmpty());
    QCOMPARE(calcular_precio(entradas(campos)).valido, marcados.isEmpty());
}

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCalculo)
#include "test_calculo.moc"
