"""Where the error window opens under mutter and gnome-shell on Wayland: on
its parent, the main window, and on the parent's monitor, as GNOME places
its own dialogs, with one monitor and with two of different scale (the main
window moved to the one on the right with Super+Shift+Right, as a user
moves it to an external screen). There it has the keyboard, is on top where
the two overlap, and Return presses Aceptar.

Each row starts its own session (its monitors are set through mutter's
org.gnome.Mutter.DisplayConfig before the program starts). Where a window
is comes from the program's protocol log: the pointer, sent through
mutter's remote desktop, is read back as the surface it enters and the
point in it. The figures are in the pointer's units: mutter moves it by
points of the monitor it is on (a pixel at scale 1, two at scale 2), so
that each monitor is its size in pixels over its scale, and a window of the
program as many units across as it has points.

Run by pytest, one compositor a run by its mark:
  pytest-3 colocacion_del_error.py -m mutter --programa PROGRAM --imagenes IMAGES
(mutter or gnome_shell; --qt 6 for the Qt 6 build; see conftest.py).
"""
import os
import re
import subprocess

import pytest

import apoyo_sesiones as apoyo
from apoyo_sesiones import esperar

# Super, Shift and Right: mutter's "move to the monitor on the right".
SUPER, MAYUSCULAS, DERECHA = 125, 42, 106
# How far apart the looks for the error window over the main window are,
# in pixels of the screen: less than its height at scale 1 (112).
PASO = 50
# How far the error window's centre may lie from the main window's vertical
# centre line, in the pointer's units: a few units for the pointer's reading
# and a frame not as wide on both sides. mutter centres a dialog on its
# parent to the pixel (a third of the way down; gnome-shell attaches it under
# the parent's top). But bare mutter 43 places a new window once, with the
# size it has at the primary monitor's scale: on a monitor of twice that
# scale it is then drawn twice as wide from the same left edge, its centre
# a quarter of its frame's width to the right (81 units with the toolkit's
# frame). gnome-shell keeps an attached dialog centred on its parent as its
# size changes, so it is centred there too.
HOLGURA = 8
HOLGURA_A_OTRA_ESCALA = apoyo.ANCHO_ERROR // 4 + HOLGURA
# Bare mutter 48 (Debian 13's) maps a new window first on the primary
# monitor, at its scale (the error window's surface enters that monitor's
# output, then leaves it for the main window's), and moves it onto the main
# window from there: it lands wholly on the main window and on its monitor,
# but not centred (200 units left of the centre line, measured), where
# gnome-shell 48 still centres it. There the row asks what a user needs: the
# whole error window on the main window, on the main window's monitor.
MUTTER_SIN_CENTRAR_A_OTRA_ESCALA = 48


class Pantallas:
    """Monitors left to right, the first one the primary, each (mode,
    scale); mover: the main window moved one monitor to the right before
    the error window opens."""

    def __init__(self, nombre, monitores, mover):
        self.nombre = nombre
        self.monitores = monitores
        self.mover = mover

    def __repr__(self):
        return self.nombre


PANTALLAS = [
    Pantallas("un-monitor", [("1024x768", 1)], False),
    Pantallas("a-la-de-escala-2", [("1024x768", 1), ("1920x1080", 2)], True),
]
SESIONES = [
    apoyo.Sesion("mutter", "mutter"),
    apoyo.Sesion("gnome-shell-adwaita", "gnome-shell", "gnome"),
]

# As libwayland up to 1.22 writes them ("wl_output@7") and as 1.23 does
# ("wl_output#7", after the queue's name in braces).
_SALIDA = re.compile(r"wl_output[@#](\d+)\.geometry\((-?\d+), (-?\d+),")
_ENTRA = re.compile(r"^\[\s*[\d.]+\]\s+(?:\{[^}]*\}\s+)?wl_surface[@#](\d+)\.(enter|leave)"
                    r"\(wl_output[@#](\d+)\)")


def pytest_generate_tests(metafunc):
    if "corrida" in metafunc.fixturenames:
        metafunc.parametrize(
            "sesion", [pytest.param(s, marks=getattr(pytest.mark, s.compositor.replace("-", "_")),
                                    id=s.nombre) for s in SESIONES],
            indirect=True, scope="module")
        metafunc.parametrize("pantallas", [pytest.param(p, id=p.nombre) for p in PANTALLAS],
                             indirect=True, scope="module")


@pytest.fixture(scope="module")
def sesion(request):
    return request.param


@pytest.fixture(scope="module")
def pantallas(request):
    return request.param


def _rect_en(rect, punto):
    return rect[0] <= punto[0] < rect[0] + rect[2] and rect[1] <= punto[1] < rect[1] + rect[3]


def _rect_dentro(rect, contenedor):
    return contenedor[0] <= rect[0] and rect[0] + rect[2] <= contenedor[0] + contenedor[2] and \
        contenedor[1] <= rect[1] and rect[1] + rect[3] <= contenedor[1] + contenedor[3]


def _version_de_mutter():
    """mutter's major version, from its own --version ("mutter 48.7")."""
    salida = subprocess.run(["mutter", "--version"], capture_output=True, text=True,
                            timeout=30).stdout
    m = re.match(r"mutter (\d+)", salida)
    assert m, "mutter --version said %r" % salida
    return int(m.group(1))


class Corrida:
    """The session with its monitors, and the program on it."""

    def __init__(self, escritorio, pantallas, programa, imagenes):
        self.escritorio = escritorio
        self.pantallas = pantallas
        self.monitores = self.configurar_monitores()
        entorno = escritorio.entorno_del_programa()
        temporal = escritorio.temporal
        self.traza = os.path.join(temporal, "traza.txt")
        self.protocolo = apoyo.Protocolo(os.path.join(temporal, "wayland.log"))
        self.programa = escritorio.procesos.iniciar(
            [programa], cwd=imagenes, env=entorno, stdout=open(self.traza, "w"),
            stderr=open(self.protocolo.ruta, "w"))
        self.mandos = apoyo.Mandos(escritorio.entrada, self.protocolo)
        self.principal = None
        self.error = None
        self.motivo = ""

    def configurar_monitores(self):
        """Lays the monitors out as asked, through mutter's own interface (as
        GNOME's display settings do); returns their rectangles in pixels of
        the pointer's units, their scales and where they start in pixels,
        left to right."""
        import dbus

        configuracion = dbus.Interface(
            self.escritorio.bus.get_object("org.gnome.Mutter.DisplayConfig",
                                           "/org/gnome/Mutter/DisplayConfig"),
            "org.gnome.Mutter.DisplayConfig")
        serie, monitores, _, _ = configuracion.GetCurrentState()
        por_modo = {}
        for monitor in monitores:
            modo = [m for m in monitor[1] if m[6].get("is-current")][0]
            por_modo["%dx%d" % (modo[1], modo[2])] = (monitor[0][0], modo[0])
        logicos, rectangulos, x, logico = [], [], 0, 0
        for i, (modo, escala) in enumerate(self.pantallas.monitores):
            conector, ident = por_modo[modo]
            logicos.append(dbus.Struct(
                (dbus.Int32(x), dbus.Int32(0), dbus.Double(escala), dbus.UInt32(0),
                 dbus.Boolean(i == 0),
                 [dbus.Struct((conector, ident, dbus.Dictionary({}, signature="sv")))]),
                signature="iiduba(ssa{sv})"))
            ancho, alto = (int(n) for n in modo.split("x"))
            rectangulos.append(((logico, 0, ancho // escala, alto // escala), escala, x))
            x += ancho
            logico += ancho // escala
        # Temporary (1): nothing written to the session's monitors.xml.
        configuracion.ApplyMonitorsConfig(serie, dbus.UInt32(1), logicos,
                                          dbus.Dictionary({}, signature="sv"))

        def aplicada():
            _, _, actuales, _ = configuracion.GetCurrentState()
            return sorted((int(l[0]), float(l[2])) for l in actuales) == \
                sorted((r[2], float(r[1])) for r in rectangulos)

        assert esperar(aplicada, 10), "mutter did not take the monitors asked for"
        return rectangulos

    # --- which monitor a surface is on: the outputs it has entered

    def salidas(self):
        """The program's outputs by id, each as the monitor whose left edge
        it has."""
        self.protocolo.leer()
        lugares = {}
        for linea in self.protocolo.lineas:
            m = _SALIDA.search(linea)
            if m:
                lugares[int(m.group(1))] = int(m.group(2))
        return {ident: i for ident, x in lugares.items()
                for i, (_, _, desde) in enumerate(self.monitores) if desde == x}

    def monitores_de(self, superficie):
        """The monitors a surface is on now, by the outputs it entered and did
        not leave."""
        self.protocolo.leer()
        dentro = set()
        for linea in self.protocolo.lineas:
            m = _ENTRA.match(linea)
            if m and int(m.group(1)) == superficie.wl_surface:
                (dentro.add if m.group(2) == "enter" else dentro.discard)(int(m.group(3)))
        salidas = self.salidas()
        return {salidas[d] for d in dentro if d in salidas}

    # --- where a surface is, from the pointer on it

    def rectangulo(self, superficie, origen, ancho, alto):
        return self.mandos.rectangulo(superficie, origen, ancho, alto)

    def esperar_principal(self):
        p = self.protocolo
        principal = esperar(lambda: p.ventana("KOVLIX Calculadora"), 30)
        if not principal or not esperar(lambda: self.monitores_de(principal), 10):
            self.motivo = "no main window on any monitor"
            return False
        self.principal = principal
        return True

    def mover_a_la_derecha(self):
        """Super+Shift+Right with the main window active, until it is on the
        monitor on the right alone."""
        destino = {len(self.monitores) - 1}
        entrada = self.escritorio.entrada
        import dbus

        for _ in range(3):
            for tecla in (SUPER, MAYUSCULAS, DERECHA):
                entrada.sesion.NotifyKeyboardKeycode(tecla, dbus.Boolean(True))
            for tecla in (DERECHA, MAYUSCULAS, SUPER):
                entrada.sesion.NotifyKeyboardKeycode(tecla, dbus.Boolean(False))
            if esperar(lambda: self.monitores_de(self.principal) == destino, 5):
                return True
        self.motivo = "the main window stayed on monitors %s" % self.monitores_de(self.principal)
        return False

    def situar_principal(self):
        """The main window's scale and rectangle. It covers the centre of its
        monitor wherever it is on it: it is wider and taller than half of
        each monitor here."""
        rect = self.monitores[min(self.monitores_de(self.principal))][0]
        centro = apoyo.centro(rect)
        origen = esperar(lambda: self.mandos.calibrar(self.principal, centro), 15, 0.1)
        if not origen:
            self.motivo = "the pointer never met the main window at its monitor's centre"
            return False
        self.origen_principal = origen
        self.rect_principal = self.rectangulo(self.principal, origen, apoyo.ANCHO_PRINCIPAL,
                                              apoyo.ALTO_PRINCIPAL)
        return True

    def en_principal(self, x, y):
        return self.mandos.punto(self.principal, self.origen_principal, apoyo.ANCHO_PRINCIPAL,
                                 apoyo.ALTO_PRINCIPAL, x, y)

    def abrir_error(self):
        p = self.protocolo
        self.mandos.clic(*self.en_principal(*apoyo.CALCULAR))
        error = esperar(lambda: p.ventana("Error"))
        if not error or not esperar(lambda: self.monitores_de(error), 10):
            self.motivo = "no error window on any monitor"
            return False
        self.error = error
        return True

    def situar_error(self):
        """The error window's scale and rectangle, looked for with the pointer
        over the main window (where the pointer is always on a window of the
        program, so that each look gets its answer), nearest its centre
        first."""
        x0, y0, ancho, alto = self.rect_principal
        centro = apoyo.centro(self.rect_principal)
        puntos = [(x, y) for y in range(y0 + PASO // 2, y0 + alto, PASO)
                  for x in range(x0 + PASO // 2, x0 + ancho, PASO)]
        puntos.sort(key=lambda q: (q[0] - centro[0]) ** 2 + (q[1] - centro[1]) ** 2)
        for punto in puntos:
            if self.mandos.apuntar(*punto) != self.error.wl_surface:
                continue
            # The pointer a few units further has to land on it too.
            origen = self.mandos.calibrar(self.error, punto) or \
                self.mandos.calibrar(self.error, (punto[0] - 10, punto[1] - 8))
            if origen:
                self.rect_error = self.rectangulo(self.error, origen, apoyo.ANCHO_ERROR,
                                                  apoyo.ALTO_ERROR)
                return True
        self.motivo = "the error window lies nowhere over the main window %s (centre %s, " \
            "monitor %s); it is on monitor %s" % (
                self.rect_principal, centro, self.monitor_de(centro),
                sorted(self.monitores_de(self.error)))
        return False

    def monitor_de(self, punto):
        for i, (rect, _, _) in enumerate(self.monitores):
            if _rect_en(rect, punto):
                return i
        return None


@pytest.fixture(scope="module")
def corrida(sesion, pantallas, request):
    """The session with its monitors and the program on it, the main window
    where the row's monitors want it and the error window open."""
    opciones = request.config
    with apoyo.escritorio_abierto(sesion, "kovlix-colocacion-", opciones.getoption("qt"),
                                  monitores=[modo for modo, _ in pantallas.monitores]) as escritorio:
        actual = Corrida(escritorio, pantallas, os.path.realpath(opciones.getoption("programa")),
                         os.path.realpath(opciones.getoption("imagenes")))
        listo = actual.esperar_principal() and (not pantallas.mover or actual.mover_a_la_derecha()) \
            and actual.situar_principal() and actual.abrir_error()
        actual.listo = listo
        actual.situado = listo and actual.situar_error()
        yield actual


def _con_error(corrida):
    if not corrida.listo:
        pytest.fail(corrida.motivo)
    return corrida.error


def test_el_error_se_abre_sobre_su_ventana(corrida):
    _con_error(corrida)
    if not corrida.situado:
        pytest.fail(corrida.motivo)
    principal, error = corrida.rect_principal, corrida.rect_error
    centro, centro_principal = apoyo.centro(error), apoyo.centro(principal)
    monitor, monitor_principal = corrida.monitor_de(centro), corrida.monitor_de(centro_principal)
    print("main window %s, centre %s on monitor %s; error window %s, centre %s on monitor %s" % (
        principal, centro_principal, monitor_principal, error, centro, monitor))
    assert monitor == monitor_principal, \
        "the error window's centre %s is on monitor %s, the main window's %s on %s" % (
            centro, monitor, centro_principal, monitor_principal)
    escala, escala_primaria = corrida.monitores[monitor_principal][1], corrida.monitores[0][1]
    mutter_a_otra_escala = corrida.escritorio.nombre == "mutter" and escala != escala_primaria
    if mutter_a_otra_escala and _version_de_mutter() >= MUTTER_SIN_CENTRAR_A_OTRA_ESCALA:
        assert _rect_dentro(error, principal), \
            "the error window %s is not wholly on the main window %s" % (error, principal)
        return
    holgura = HOLGURA_A_OTRA_ESCALA if mutter_a_otra_escala else HOLGURA
    assert _rect_en(principal, centro) and abs(centro[0] - centro_principal[0]) <= holgura, \
        "the error window's centre %s is not on the main window %s (centre %s)" % (
            centro, principal, centro_principal)


def test_encima_y_con_el_teclado(corrida):
    """On top where the two overlap, when it lies over the main window."""
    error, p = _con_error(corrida), corrida.protocolo
    if corrida.situado:
        solape = apoyo.centro(apoyo.interseccion(corrida.rect_principal, corrida.rect_error))
        assert corrida.mandos.apuntar(*solape) == error.wl_surface, \
            "where the two overlap, at %s, the pointer is not on the error window" % (solape,)
    assert esperar(lambda: (p.leer(), p.teclado == error.wl_surface)[1], 5, 0.1), \
        "the keyboard is not on the error window"


def test_return_pulsa_aceptar(corrida):
    error, p = _con_error(corrida), corrida.protocolo
    assert corrida.mandos.teclear("Return"), "the key never reached the program"
    assert esperar(lambda: (p.leer(), not error.mapeada)[1], 5), "the error window is still shown"
