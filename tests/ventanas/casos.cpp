// Case runner: one JSON array of the six field texts per input line, one JSON
// object with what the window showed per output line.
//
// Fields, in order: txtbox_costokw, txtbox_costo_insumo, txtbox_horas,
// txtbox_minutos, txtbox_peso, txtbox_cantidad_piezas.
#include "ventana_de_prueba.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// JSON string literal; lone surrogates are kept as \u escapes, so a field
// text comes back exactly as the field held it.
void escribir_json(std::string &salida, const QString &texto) {
    salida += '"';
    const QChar *p = texto.constData();
    const QChar *fin = p + texto.size();
    char escape[8];
    for (; p != fin; ++p) {
        char16_t c = p->unicode();
        if (c == '"' || c == '\\') {
            salida += '\\';
            salida += static_cast<char>(c);
        } else if (c == '\n') {
            salida += "\\n";
        } else if (c == '\t') {
            salida += "\\t";
        } else if (c == '\r') {
            salida += "\\r";
        } else if (c < 0x20) {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            salida += escape;
        } else if (p->isHighSurrogate() && p + 1 != fin && p[1].isLowSurrogate()) {
            salida += QString(p, 2).toUtf8().toStdString();
            ++p;
        } else if (p->isSurrogate()) {
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            salida += escape;
        } else {
            salida += QString(*p).toUtf8().toStdString();
        }
    }
    salida += '"';
}

void escribir_lista(std::string &salida, const QStringList &textos) {
    salida += '[';
    for (int i = 0; i < textos.size(); ++i) {
        if (i) salida += ", ";
        escribir_json(salida, textos[i]);
    }
    salida += ']';
}

std::string error(const QString &mensaje) {
    std::string salida = "{\"error\": ";
    escribir_json(salida, mensaje);
    return salida + "}";
}

std::string ejecutar(VentanaDePrueba &v, const std::string &linea) {
    QJsonParseError problema;
    QJsonDocument documento = QJsonDocument::fromJson(QByteArray::fromStdString(linea), &problema);
    if (problema.error != QJsonParseError::NoError)
        return error(QStringLiteral("JSON no válido: ") + problema.errorString());
    QJsonArray arreglo = documento.array();
    if (!documento.isArray() || arreglo.size() != 6)
        return error(QStringLiteral("se esperaba un arreglo de seis textos"));
    QStringList campos;
    for (const QJsonValue &valor : arreglo) {
        if (!valor.isString())
            return error(QStringLiteral("se esperaba un arreglo de seis textos"));
        campos << valor.toString();
    }

    v.escribir(campos);
    v.traza.clear();
    v.ui.btn_calcular->click();
    // The refresh tick's own work, run at once rather than waiting for the
    // 1 ms timer, so that long files run at the speed of the calculation.
    v.ui.actualizar_valor();

    Ui_trust &ui = v.ui;
    QStringList sostenidos;
    for (QLineEdit *campo : v.campos()) sostenidos << campo->text();
    std::string salida = "{\"campos\": ";
    escribir_lista(salida, sostenidos);
    salida += ui.temporal1 ? ", \"valido\": false" : ", \"valido\": true";
    salida += ", \"costo\": ";
    escribir_json(salida, ui.lb_costo_total->text());
    salida += ", \"precio\": ";
    escribir_json(salida, ui.lb_precio_sugerido->text());
    salida += ", \"traza\": ";
    escribir_lista(salida, v.traza);
    salida += '}';

    if (ui.Error && ui.Error->isVisible()) ui.clase_error->Boton_1->click();
    return salida;
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    VentanaDePrueba v;
    std::ios::sync_with_stdio(false);
    std::string linea;
    while (std::getline(std::cin, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        std::cout << ejecutar(v, linea) << '\n';
    }
    std::cout.flush();
    return 0;
}
