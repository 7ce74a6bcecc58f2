// The Wayland messages the program writes out by hand, against the
// protocol's own XML descriptions: a wrong number sends another request
// (one with arguments the program never gave, which crashes it), and a
// handler out of order gets another event's arguments.
#include "protocolo_wayland.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtTest>

#include <iterator>

namespace pw = kovlix::protocolo_wayland;

namespace {

// A message's position in its list is its number on the wire: Wayland counts requests and events
// separately, each from 0, in the order the XML gives them. That is why the lists must keep
// document order.
struct Descrito {
    QStringList peticiones, eventos;
    QMap<QString, QString> firmas; // "request:name" or "event:name"
};

// The signature as the client library spells it, without the version
// prefix and the nullable marks, which the program's tables leave out and
// the messages it writes do not use.
QString letra(const QString &tipo) {
    // The mark for an unlisted type is none of these letters, so such an argument still takes its
    // place in the signature instead of vanishing from it.
    static const QMap<QString, QString> letras{{"int", "i"},    {"uint", "u"},   {"fixed", "f"},
                                               {"string", "s"}, {"object", "o"}, {"new_id", "n"},
                                               {"array", "a"},  {"fd", "h"}};
    return letras.value(tipo, "?");
}

// A file that can't be opened gives an empty map, not an error here; las_descripciones_se_leen is
// where that shows. Malformed XML also ends the loop, leaving only the messages read before the
// error.
QMap<QString, Descrito> leer(const QString &ruta) {
    QMap<QString, Descrito> interfaces;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) return interfaces;
    QXmlStreamReader xml(&archivo);
    // These carry over from one element to the next. A non-empty mensaje means the reader is
    // inside a request or event.
    QString interfaz, clase, mensaje, firma;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto nombre = xml.name();
            if (nombre == QLatin1String("interface")) {
                interfaz = xml.attributes().value("name").toString();
            } else if (nombre == QLatin1String("request") || nombre == QLatin1String("event")) {
                clase = nombre.toString();
                mensaje = xml.attributes().value("name").toString();
                // Without this a message with no arguments would inherit the signature of the one
                // before it.
                firma.clear();
            } else if (nombre == QLatin1String("arg") && !mensaje.isEmpty()) {
                firma += letra(xml.attributes().value("type").toString());
            }
        } else if (xml.isEndElement() && !mensaje.isEmpty() &&
                   (xml.name() == QLatin1String("request") ||
                    xml.name() == QLatin1String("event"))) {
            // The entry is made by the interface's first message, so an interface with no messages
            // gets none.
            Descrito &d = interfaces[interfaz];
            (clase == "request" ? d.peticiones : d.eventos) << mensaje;
            // The key carries the class because a request and an event may share a name. For
            // example, the request activate, with a string and then an object, is stored as
            // "request:activate" with "so".
            d.firmas[clase + ":" + mensaje] = firma;
            mensaje.clear();
        }
    }
    return interfaces;
}

// Both files are parsed once, at the first call, and every later test row shares the result.
const QMap<QString, Descrito> &descripciones() {
    static const QMap<QString, Descrito> todas = [] {
        QMap<QString, Descrito> juntas = leer(KOVLIX_WAYLAND_XML);
        const QMap<QString, Descrito> activacion = leer(KOVLIX_ACTIVACION_XML);
        // An interface described in both files keeps the activation file's description whole; the
        // two are not merged.
        for (auto i = activacion.begin(); i != activacion.end(); ++i)
            juntas.insert(i.key(), i.value());
        return juntas;
    }();
    return todas;
}

} // namespace

class TestProtocoloWayland : public QObject {
    Q_OBJECT

private slots:
    void las_descripciones_se_leen() {
        QVERIFY2(descripciones().contains("wl_seat"), KOVLIX_WAYLAND_XML);
        QVERIFY2(descripciones().contains("xdg_activation_token_v1"), KOVLIX_ACTIVACION_XML);
    }

    void cada_mensaje_con_su_numero_data() {
        QTest::addColumn<QString>("interfaz");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("evento");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("firma"); // empty string: none given
        QTest::addColumn<bool>("con_firma");
        // A null signature means the table gives none and the comparison is skipped, while an
        // empty one claims the message has no arguments and is compared. Both look alike as a
        // QString, hence the separate flag.
        const auto fila = [](const pw::Mensaje *m, bool evento) {
            const QString nombre = QString("%1.%2").arg(m->interfaz, m->nombre);
            QTest::newRow(qPrintable(nombre))
                << QString(m->interfaz) << QString(m->nombre) << evento << int(m->numero)
                << QString(m->firma ? m->firma : "") << (m->firma != nullptr);
        };
        for (const pw::Mensaje *m : pw::peticiones) fila(m, false);
        for (const pw::Mensaje *m : pw::eventos_de_la_ficha) fila(m, true);
    }

    void cada_mensaje_con_su_numero() {
        QFETCH(QString, interfaz);
        QFETCH(QString, nombre);
        QFETCH(bool, evento);
        QFETCH(int, numero);
        QFETCH(QString, firma);
        QFETCH(bool, con_firma);
        QVERIFY2(descripciones().contains(interfaz), qPrintable(interfaz));
        // On a const map this operator returns a copy; binding it to a const reference keeps that
        // copy alive for the references taken from it below.
        const Descrito &d = descripciones()[interfaz];
        const QStringList &lista = evento ? d.eventos : d.peticiones;
        // A name the XML lacks gives -1. In wl_seat, get_pointer comes first and get_keyboard
        // second, so get_keyboard must have number 1.
        QCOMPARE(lista.indexOf(nombre), numero);
        if (con_firma)
            QCOMPARE(firma, d.firmas.value(QString(evento ? "event:" : "request:") + nombre));
    }

    // Every message of the two interfaces the program describes itself.
    void las_interfaces_propias_enteras_data() {
        QTest::addColumn<QString>("interfaz");
        QTest::addColumn<QStringList>("peticiones");
        QTest::addColumn<QStringList>("eventos");
        for (const char *interfaz : {"xdg_activation_v1", "xdg_activation_token_v1"}) {
            QStringList peticiones, eventos;
            const auto poner = [&](const pw::Mensaje *m, QStringList &en) {
                if (QString(m->interfaz) != interfaz) return;
                while (en.size() <= int(m->numero)) en << QString();
                en[int(m->numero)] = m->nombre;
            };
            for (const pw::Mensaje *m : pw::peticiones) poner(m, peticiones);
            for (const pw::Mensaje *m : pw::eventos_de_la_ficha) poner(m, eventos);
            QTest::newRow(interfaz) << QString(interfaz) << peticiones << eventos;
        }
    }

    void las_interfaces_propias_enteras() {
        QFETCH(QString, interfaz);
        QFETCH(QStringList, peticiones);
        QFETCH(QStringList, eventos);
        QCOMPARE(peticiones, descripciones().value(interfaz).peticiones);
        QCOMPARE(eventos, descripciones().value(interfaz).eventos);
    }

    // The handler tables: the events in their order, up to the version the
    // program binds at.
    void los_eventos_en_su_orden_data() {
        QTest::addColumn<QString>("interfaz");
        QTest::addColumn<QStringList>("atendidos");
        // The names come as arrays of different lengths, so the parameter is generic to keep each
        // array's size for the loop.
        const auto fila = [](const char *interfaz, const auto &nombres) {
            QStringList lista;
            for (const char *nombre : nombres) lista << nombre;
            QTest::newRow(interfaz) << QString(interfaz) << lista;
        };
        fila("wl_registry", pw::eventos_del_registro);
        fila("wl_seat", pw::eventos_del_asiento);
        fila("wl_pointer", pw::eventos_del_puntero);
        fila("wl_keyboard", pw::eventos_del_teclado);
    }

    void los_eventos_en_su_orden() {
        QFETCH(QString, interfaz);
        QFETCH(QStringList, atendidos);
        const QStringList todos = descripciones().value(interfaz).eventos;
        QVERIFY2(todos.size() >= atendidos.size(), qPrintable(todos.join(' ')));
        // Only the beginning must match: later events may be left unhandled, but a gap or a swap
        // among the handled ones fails.
        QCOMPARE(atendidos, todos.mid(0, atendidos.size()));
    }

    // A seat bound at that version sends no event the program lacks a
    // handler for: the XML marks each event's first version.
    void nada_mas_hasta_la_version_del_asiento_data() {
        QTest::addColumn<QString>("interfaz");
        QTest::addColumn<int>("atendidos");
        // Pointers and keyboards take the version of the seat that creates them, so the seat's
        // version limits all three.
        QTest::newRow("wl_seat") << "wl_seat" << int(std::size(pw::eventos_del_asiento));
        QTest::newRow("wl_pointer") << "wl_pointer" << int(std::size(pw::eventos_del_puntero));
        QTest::newRow("wl_keyboard") << "wl_keyboard" << int(std::size(pw::eventos_del_teclado));
    }

    // The file is read again because leer does not keep the version attribute.
    void nada_mas_hasta_la_version_del_asiento() {
        QFETCH(QString, interfaz);
        QFETCH(int, atendidos);
        QFile archivo(KOVLIX_WAYLAND_XML);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&archivo);
        QString actual;
        int orden = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("interface")) {
                actual = xml.attributes().value("name").toString();
            } else if (actual == interfaz && xml.name() == QLatin1String("event")) {
                // An event without the attribute has existed since version 1.
                const int desde = xml.attributes().hasAttribute("since")
                                      ? xml.attributes().value("since").toInt()
                                      : 1;
                // The count is also the index of the first event without a handler. With five
                // pointer handlers, index 5 is frame, marked since 5, which passes only while the
                // seat is bound below version 5.
                if (orden >= atendidos)
                    QVERIFY2(desde > int(pw::version_del_asiento),
                             qPrintable(xml.attributes().value("name").toString()));
                ++orden;
            }
        }
        // Without this, an interface not found or a file cut short would pass with no event
        // checked.
        QVERIFY(orden >= atendidos);
    }
};

QTEST_GUILESS_MAIN(TestProtocoloWayland)
#include "test_protocolo_wayland.moc"
