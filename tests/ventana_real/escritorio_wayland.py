#!/usr/bin/python3
"""The real program under a real Wayland compositor, headless, in the sessions
users run: bare mutter, gnome-shell with GNOME's Qt platform theme
(QGnomePlatform and Adwaita, the gtk3 theme for Qt 6), kwin with Plasma's
(Breeze, and Breeze Dark), and weston. The compositor gets real pointer and
keyboard input (mutter and gnome-shell through mutter's remote desktop D-Bus
interface, kwin through its fake input protocol with the client
entrada_falsa, weston through its X11 backend in a private X server, driven
with xdotool), and what the program sees of it is read from its Wayland
protocol log (WAYLAND_DEBUG=1): which of its surfaces the pointer enters at a
point, which has the keyboard, the sizes and the app id it gives. A stand-in
xdg-open first on PATH records every web page opened.

The screen is just larger than the main window, so that the two windows
overlap wherever the compositor puts them. One session per run of the
module's tests (a fixture), the tests in order over it, each a row: the
main window at its fixed size and app id; an invalid run's error window on
top with the keyboard; after a click on the main window the error window
still on top and, where the compositor has the activation protocol, with
the keyboard, so that Return presses Aceptar (under kwin also in kwin's own
stacking order, after the main window is activated by a KWin script, and
after it was minimized); keys typed then open no web page; Aceptar hides the
error window and unlocks the inputs; a click on the logo opens the page
once; where Qt 6 draws the frame itself, it offers no maximize; the program
still runs, and wrote nothing on standard error but the protocol log.

Run by pytest (Debian's python3-pytest), one compositor a run by its mark:
  pytest-3 escritorio_wayland.py -m mutter --programa PROGRAM --imagenes IMAGES
  pytest-3 escritorio_wayland.py -m kwin --programa ... --imagenes ... \\
      --entrada-falsa ENTRADA_FALSA
  con_xvfb.sh pytest-3 escritorio_wayland.py -m weston --programa ... --imagenes ...
(marks mutter, gnome_shell, kwin, weston; --qt 6 for the Qt 6 build). A
compositor that cannot start here skips its tests, and the run ends with
status 77; with KOVLIX_SIN_SALTOS=1 a skip is a failure (conftest.py).
KOVLIX_DETALLE=1 keeps each run's folder (the trace, the protocol log, the
compositor's log).
"""
import os
import re

import pytest

from apoyo_sesiones import (ACEPTAR, ALTO_ERROR, ALTO_PRINCIPAL, ANCHO_ERROR, ANCHO_PRINCIPAL,
                            APP_ID, CALCULAR, ESPERA, LIBRES, LINEA_DEL_REGISTRO, LOGO, Mandos,
                            Protocolo, Sesion, alternar, centro, escritorio_abierto, esperar,
                            interseccion, solo)


# libwayland up to 1.22 writes "gtk_surface1@7", 1.23 "gtk_surface1#7".
_SUPERFICIE_DE_GTK = re.compile(r"-> gtk_shell1[@#]\d+\.get_gtk_surface\(new id "
                                r"gtk_surface1[@#](\d+), wl_surface[@#](\d+)\)")
_MODAL = re.compile(r"-> gtk_surface1[@#](\d+)\.set_modal\(\)")


# --- the run ---------------------------------------------------------------


class Corrida(Mandos):
    def __init__(self, escritorio, programa, imagenes):
        self.escritorio = escritorio
        temporal = escritorio.temporal
        self.bin = os.path.join(temporal, "bin")
        os.mkdir(self.bin)
        self.abiertas = os.path.join(temporal, "abiertas.txt")
        open(self.abiertas, "w").close()
        falso = os.path.join(self.bin, "xdg-open")
        with open(falso, "w") as archivo:
            archivo.write('#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' % self.abiertas)
        os.chmod(falso, 0o755)
        self.falso = falso
        entorno = escritorio.entorno_del_programa()
        entorno["PATH"] = self.bin + ":" + entorno.get("PATH", "/usr/bin:/bin")
        self.traza = os.path.join(temporal, "traza.txt")
        super().__init__(escritorio.entrada, Protocolo(os.path.join(temporal, "wayland.log")))
        self.programa = escritorio.procesos.iniciar(
            [programa], cwd=imagenes, env=entorno, stdout=open(self.traza, "w"),
            stderr=open(self.protocolo.ruta, "w"))
        self.sin_configurar = False
        # What the rows before found, for the rows after: the main window
        # and where it is, the error window and where it overlaps it.
        self.principal = None
        self.origen_principal = None
        self.rect_principal = None
        self.error = None
        self.rect_error = None
        self.solape = None
        self.logo_antes = 0

    def esperar_principal(self, espera_del_mapa):
        """Waits for the main window and finds where it is: whether it did."""
        p = self.protocolo
        principal = esperar(lambda: p.ventana("KOVLIX Calculadora"), espera_del_mapa)
        if not principal:
            # The program asked for its window and the compositor never
            # configured it (seen now and then under heavy load): the caller
            # may start again.
            self.sin_configurar = any(v.titulo == "KOVLIX Calculadora" and not v.configuraciones
                                      for v in p.ventanas)
            self.motivo = "no main window in %d s%s" % (
                espera_del_mapa, ": the compositor never configured it" if self.sin_configurar
                else "")
            return False
        # Any place of the main window, fully on screen, covers the screen's
        # centre (it is wider and taller than half the screen).
        centro = (self.escritorio.pantalla[0] // 2, self.escritorio.pantalla[1] // 2)
        self.origen_principal = esperar(lambda: self.calibrar(principal, centro), 15, 0.1)
        if not self.origen_principal:
            self.motivo = "the pointer never entered the main window, or not where it was sent"
            return False
        self.principal = principal
        self.rect_principal = self.rectangulo(principal, self.origen_principal, ANCHO_PRINCIPAL,
                                              ALTO_PRINCIPAL)
        return True

    def en_principal(self, x, y):
        return self.punto(self.principal, self.origen_principal, ANCHO_PRINCIPAL,
                          ALTO_PRINCIPAL, x, y)

    def con_principal(self):
        """The main window, for a row that needs it (a row fails without)."""
        if not self.principal:
            pytest.fail("no main window: " + self.motivo)
        return self.principal

    def con_error(self):
        """The error window shown now, from a new invalid run if there is
        none (a key may have pressed Aceptar): the row fails without one."""
        self.con_principal()
        if not (self.error and self.error.mapeada and self.protocolo.ventana("Error")):
            self.abrir_error()
        if not self.error:
            pytest.fail("no error window: " + self.motivo)
        return self.error

    def lineas_de_traza(self):
        with open(self.traza, errors="replace") as archivo:
            return archivo.read().splitlines()

    def paginas_abiertas(self):
        with open(self.abiertas) as archivo:
            return archivo.read().splitlines()

    def lanzadores_vivos(self):
        vivos = 0
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as archivo:
                    if self.falso.encode() in archivo.read():
                        vivos += 1
            except OSError:
                pass
        return vivos

    def encima(self, error, solape):
        """Whether the error window is on top where it overlaps the main
        window, once the compositor has done with the click before (a raise
        may show to the pointer only later: Mandos.asentado)."""
        return bool(self.asentado(lambda: self.apuntar(*alternar(solape, self.puntero))
                                  == error.wl_surface))

    def clic_en_principal(self):
        """A click on a free place of the main window, one where the pointer
        is on the main window (not on the error window): whether there was
        one. While the error window is a modal dialog of the main window for
        mutter, mutter keeps clicks on the main window to itself, as under
        any GNOME dialog (mutter 43 still sends it the pointer's moves, newer
        ones hold the pointer back from it): there the click is sent, and
        what it does is for the rows to look at."""
        modal = bool(self.error and self.error.mapeada and self.es_modal(self.error))
        for libre in LIBRES:
            punto = self.en_principal(*libre)
            if modal:
                # From the error window, so that the move is told either way.
                self.apuntar(*alternar(self.solape, self.puntero))
            donde = self.apuntar(*punto)
            if donde == self.principal.wl_surface and not modal:
                return self.clic(*punto)
            if modal and donde in (self.principal.wl_surface, None):
                self.entrada.boton(True)
                self.entrada.boton(False)
                return True
        return False

    def es_modal(self, ventana):
        """Whether the program marked the window as a modal dialog through
        GTK's gtk_shell1 (which mutter offers)."""
        self.protocolo.leer()
        de_la_ventana = set()
        for linea in self.protocolo.lineas:
            m = _SUPERFICIE_DE_GTK.search(linea)
            if m and int(m.group(2)) == ventana.wl_surface:
                de_la_ventana.add(int(m.group(1)))
            m = _MODAL.search(linea)
            if m and int(m.group(1)) in de_la_ventana:
                return True
        return False

    def pila_kwin(self):
        """kwin's own view: each window of the program by its title, with its
        place in the stacking order and whether it is the active one."""
        lineas = self.escritorio.guion_kwin(
            "var ventanas = lista_de_ventanas();\n"
            "for (var i = 0; i < ventanas.length; ++i)\n"
            "    decir(ventanas[i].caption + '|' + ventanas[i].stackingOrder + '|'\n"
            "          + (ventana_activa() === ventanas[i]));\n")
        pila = {}
        for linea in lineas:
            titulo, orden, activa = linea.rsplit("|", 2)
            pila[titulo] = (int(orden), activa == "true")
        return pila

    def minimizada_kwin(self, titulo):
        """Whether kwin has the program's window with this title minimized
        (None when it has no such window)."""
        lineas = self.escritorio.guion_kwin(
            "var ventanas = lista_de_ventanas();\n"
            "for (var i = 0; i < ventanas.length; ++i)\n"
            "    if (ventanas[i].caption == '%s') decir('' + ventanas[i].minimized);\n" % titulo)
        return (lineas[-1] == "true") if lineas else None

    def en_error(self, punto):
        """A point of the error window, from where it is now."""
        return self.punto(self.error, self.origen_del_error(), ANCHO_ERROR, ALTO_ERROR, *punto)

    def origen_del_error(self):
        """Where the error window's surface is now: a compositor may move a
        dialog after it maps (mutter centres it on its parent, and under load
        a just-mapped one is seen on its way there), so the place counts once
        the compositor has settled (Mandos.asentado)."""
        error, solape = self.error, self.solape

        def donde():
            if self.apuntar(*alternar(solape, self.puntero)) != error.wl_surface:
                return None
            return self.origen(error, *self.puntero)

        origen = self.asentado(donde)
        return origen if origen is not None else self.rect_error[:2]

    def abrir_error(self, calcular=True):
        """An invalid run (the fields are empty): the error window, where it
        is, and a point where it overlaps the main window; whether there was
        one."""
        p = self.protocolo
        self.error = None
        if calcular:
            self.clic(*self.en_principal(*CALCULAR))
        error = esperar(lambda: p.ventana("Error"))
        if not error:
            self.motivo = "no window titled Error"
            return False
        # Where it is: the pointer over the main window's place until it meets
        # the error window. A compositor may still move a window it has just
        # mapped (to centre it on its parent, say), so the place is looked up
        # once the compositor has settled, and again until the overlap's
        # centre agrees, a few times at most. Nearest the main window's centre
        # first, where mutter, gnome-shell and kwin open it: under gnome-shell
        # a move over the main window while the error window is a modal dialog
        # is not told to the program, and each such look waits out its bound.
        x0, y0, ancho, alto = self.rect_principal
        medio = (x0 + ancho // 2, y0 + alto // 2)
        puntos = [medio] + sorted(
            ((x, y) for y in range(y0 + 20, y0 + alto, 60) for x in range(x0 + 20, x0 + ancho, 80)),
            key=lambda q: (q[0] - medio[0]) ** 2 + (q[1] - medio[1]) ** 2)
        for intento in range(10):
            if intento or self.entrada.barrera is not None:
                self.tras_el_compositor()
            encontrado = None
            for punto in puntos:
                if self.apuntar(*punto) == error.wl_surface:
                    encontrado = punto
                    break
            if not encontrado:
                continue
            rect_error = self.rectangulo(error, self.origen(error, *encontrado), ANCHO_ERROR,
                                         ALTO_ERROR)
            solape = centro(interseccion(self.rect_principal, rect_error))
            if self.apuntar(*solape) == error.wl_surface:
                break
        if not encontrado:
            self.motivo = "the pointer met the error window nowhere over the main window"
            return False
        self.error, self.rect_error, self.solape = error, rect_error, solape
        return True

    def cerrar_error(self):
        """Aceptar on the error window shown now: whether it went."""
        error = self.error
        self.clic(*self.en_error(ACEPTAR))
        return esperar(lambda: (self.protocolo.leer(), not error.mapeada)[1])

    def nombre(self, superficie):
        """Which window a surface is, for a failure's message."""
        if superficie is None:
            return "no window of the program"
        if self.principal and superficie == self.principal.wl_surface:
            return "the main window"
        if self.error and superficie == self.error.wl_surface:
            return "the error window"
        return "wl_surface@%d" % superficie

    def activar_principal_kwin(self):
        """The main window made the active one by a KWin script, as a task
        bar or the window switcher does."""
        self.escritorio.guion_kwin(
            "var ventanas = lista_de_ventanas();\n"
            "for (var i = 0; i < ventanas.length; ++i)\n"
            "    if (ventanas[i].caption == 'KOVLIX Calculadora')\n"
            "        activar(ventanas[i]);\n")

    def error_delante_kwin(self):
        """The error window above the main window in kwin's stacking order,
        and on top where they overlap."""
        pila = self.pila_kwin()
        principal, encima = pila.get("KOVLIX Calculadora"), pila.get("Error")
        return bool(principal and encima and encima[0] > principal[0]
                    and self.apuntar(*alternar(self.solape, self.puntero))
                    == self.error.wl_surface)

    def sin_pagina(self):
        """The pages opened and the logo's trace lines since logo_antes, once
        the key just typed has been read: the program has read it once it
        has taken a pointer motion sent after the key reached it (its window
        system events are handled in order, each batch before the next is
        read), waited for as long as any condition; a page it opened then has
        its launcher started, and once no launcher runs, recorded. (A later
        click on the logo would show the widgets handled the key too, but its
        trace line and page are the very ones a key that opens the page
        leaves: which came first would not show.)"""
        if self.apuntar(*alternar(self.puntero, None), limite=ESPERA) is False:
            pytest.fail("the pointer motion after the key never reached the program")
        esperar(lambda: not self.lanzadores_vivos())
        return (self.paginas_abiertas(),
                self.lineas_de_traza().count("Se clickeo el logo") - self.logo_antes)

    def otras_lineas_de_error(self):
        """What the program wrote on standard error besides the protocol log."""
        with open(self.protocolo.ruta, errors="replace") as archivo:
            return [l for l in archivo.read().splitlines()
                    if l.strip() and not LINEA_DEL_REGISTRO.match(l)]


# --- the sessions -----------------------------------------------------------


SESIONES = [
    Sesion("mutter", "mutter"),
    Sesion("gnome-shell-adwaita", "gnome-shell", "gnome"),
    Sesion("kwin-breeze", "kwin", "plasma"),
    Sesion("kwin-breeze-oscuro", "kwin", "plasma-oscuro"),
    Sesion("weston", "weston"),
]


def pytest_generate_tests(metafunc):
    """Every row over every session, each marked with its compositor (for
    -m); a row that does not apply to a session is left out of it by the
    mark solo (see conftest.py), not skipped."""
    if "corrida" in metafunc.fixturenames:
        metafunc.parametrize(
            "sesion", [pytest.param(s, marks=getattr(pytest.mark, s.compositor.replace("-", "_")),
                                    id=s.nombre) for s in SESIONES],
            indirect=True, scope="module")


@pytest.fixture(scope="module")
def sesion(request):
    return request.param


@pytest.fixture(scope="module")
def corrida(sesion, request):
    """The compositor and the program, started once for the rows of a session.
    A compositor that never configures the main window gets one more start,
    with everything new; a window configured but not mapped, or any other
    failure, does not."""
    opciones = request.config
    programa = os.path.realpath(opciones.getoption("programa"))
    imagenes = os.path.realpath(opciones.getoption("imagenes"))
    entrada_falsa = opciones.getoption("entrada_falsa")
    qt = opciones.getoption("qt")
    for intento in (1, 2):
        with escritorio_abierto(sesion, "kovlix-escritorio-", qt, entrada_falsa) as escritorio:
            actual = Corrida(escritorio, programa, imagenes)
            if actual.esperar_principal(20 if intento == 1 else 60) or not actual.sin_configurar \
                    or intento == 2:
                yield actual
                return
            print("the compositor never configured the main window: started again")


def version_qt(pytestconfig):
    """The toolkit's major and minor version, (0, 0) where not given."""
    partes = (pytestconfig.getoption("version_qt") or "").split(".")
    return tuple(int(p) for p in partes[:2] if p.isdigit()) or (0, 0)


def tamano_de_los_limites(superficie, ancho, alto, version):
    """The size a fixed-size window's limits and configured sizes give, or
    None where its frame is no toolkit frame. Qt 5 and Qt 6.4 (Debian 12)
    count them on the contents alone, whatever frame they draw; Qt 6.8
    (Debian 13) counts them in the window geometry, as xdg-shell has them,
    which takes in the frame it draws around the contents (but not its
    shadow): as wide left as right and below, a title bar on top."""
    if version < (6, 8) or not superficie.geometria or \
            tuple(superficie.geometria[2:]) == (ancho, alto):
        return (ancho, alto)
    lado, arriba = Corrida.margen(superficie, ancho, alto)
    if (superficie.geometria[2] - ancho) % 2 or not 0 <= lado <= 10 or not 20 <= arriba <= 60:
        return None
    return (ancho + 2 * lado, alto + arriba + lado)


# --- the rows, in order over one session ----------------------------------


def test_la_ventana_principal_mapea_a_su_tamano_fijo(corrida, pytestconfig):
    principal = corrida.con_principal()
    configurado = [c for c in principal.configuraciones if c != (0, 0)]
    tamano = tamano_de_los_limites(principal, ANCHO_PRINCIPAL, ALTO_PRINCIPAL,
                                   version_qt(pytestconfig))
    assert tamano, "no frame of the toolkit around the contents: %s" % (principal.geometria,)
    assert principal.minimo == tamano and principal.maximo == tamano \
        and all(c == tamano for c in configurado), \
        "min %s max %s configured %s" % (principal.minimo, principal.maximo, configurado)


def test_el_app_id_es_el_de_la_entrada_de_escritorio(corrida):
    assert corrida.con_principal().app_id == APP_ID


def test_una_corrida_invalida_abre_el_error_encima(corrida, pytestconfig):
    corrida.con_principal()
    assert corrida.abrir_error(), corrida.motivo
    error = corrida.error
    tamano = tamano_de_los_limites(error, ANCHO_ERROR, ALTO_ERROR, version_qt(pytestconfig))
    assert tamano, "no frame of the toolkit around the contents: %s" % (error.geometria,)
    assert error.minimo == tamano and error.maximo == tamano, \
        "min %s max %s" % (error.minimo, error.maximo)
    assert corrida.apuntar(*corrida.solape) == error.wl_surface


def test_el_error_tiene_el_teclado(corrida):
    error, p = corrida.con_error(), corrida.protocolo
    assert esperar(lambda: (p.leer(), p.teclado)[1] == error.wl_surface, 3), \
        "the keyboard is on " + corrida.nombre(p.teclado)


def test_tras_un_clic_en_la_principal_el_error_sigue_encima(corrida):
    """Under mutter the click reaches mutter alone (the error window is a
    modal dialog there), which must not put the main window on top of it."""
    error, p = corrida.con_error(), corrida.protocolo
    assert corrida.clic_en_principal(), "the pointer met the main window nowhere free"
    # The program may put the error window back in front after the click: it
    # has a moment to do so.
    assert esperar(lambda: corrida.encima(error, corrida.solape), 3, 0.1), \
        "the pointer at %s is on %s" % (corrida.solape, corrida.nombre(p.puntero))


@solo(lambda s, qt: s.activacion)
def test_y_con_el_teclado(corrida):
    error, p = corrida.con_error(), corrida.protocolo
    assert esperar(lambda: (p.leer(), p.teclado == error.wl_surface)[1], 3, 0.1), \
        "the keyboard is on " + corrida.nombre(p.teclado)


@solo(lambda s, qt: s.kwin)
def test_kwin_el_error_encima_en_su_pila(corrida):
    corrida.con_error()
    pila = corrida.pila_kwin()
    principal, encima = pila.get("KOVLIX Calculadora"), pila.get("Error")
    assert principal and encima and encima[0] > principal[0], repr(pila)


@solo(lambda s, qt: s.kwin)
def test_kwin_activada_la_principal_el_error_sigue_encima(corrida):
    """An activation that is no click: the main window made the active one
    by a script, as a task bar or the window switcher does."""
    corrida.con_error()
    corrida.activar_principal_kwin()
    assert esperar(corrida.error_delante_kwin, 3, 0.1), repr(corrida.pila_kwin())


@solo(lambda s, qt: s.kwin)
@pytest.mark.parametrize("como", ["activated", "clicked"])
def test_kwin_el_error_minimizado_vuelve(corrida, como):
    """kwin lets the error window be minimized on its own, and tells the
    program nothing of it: the main window activated, or clicked, brings it
    back all the same. Minimized once as from its own title bar (active, and
    kwin then activates the main window), once just after the main window
    was made the active one (then clicked)."""
    corrida.con_error()
    # From where the program left it: the error window the active one.
    esperar(lambda: (corrida.pila_kwin().get("Error") or (0, False))[1], 3, 0.1)
    if como == "clicked":
        corrida.activar_principal_kwin()
    lineas = corrida.escritorio.guion_kwin(
        "var ventanas = lista_de_ventanas();\n"
        "for (var i = 0; i < ventanas.length; ++i)\n"
        "    if (ventanas[i].caption == 'Error') {\n"
        "        ventanas[i].minimized = true;\n"
        "        decir('' + ventanas[i].minimized);\n"
        "    }\n")
    # kwin took it (the program may bring it back at once: kwin hands the
    # activation to the main window).
    assert lineas == ["true"], "kwin did not minimize it: %r" % lineas
    if como == "activated":
        corrida.activar_principal_kwin()
    else:
        corrida.clic_en_principal()
    assert esperar(lambda: corrida.minimizada_kwin("Error") is False
                   and corrida.error_delante_kwin(), 3, 0.1), \
        "%r, minimized %r" % (corrida.pila_kwin(), corrida.minimizada_kwin("Error"))


@pytest.mark.parametrize("tecla", ["space", "Return"])
def test_una_tecla_en_la_principal_bloqueada_no_abre_la_pagina(corrida, tecla):
    """Typed just after a click on the locked main window (a key before may
    have pressed Aceptar: then a new invalid run)."""
    error = corrida.con_error()
    corrida.clic_en_principal()
    esperar(lambda: corrida.apuntar(*alternar(corrida.solape, corrida.puntero))
            == error.wl_surface, 3, 0.1)
    open(corrida.abiertas, "w").close()
    corrida.logo_antes = corrida.lineas_de_traza().count("Se clickeo el logo")
    assert corrida.teclear(tecla), "the key never reached the program"
    paginas, logo = corrida.sin_pagina()
    assert not paginas and logo == 0, "pages opened: %d; logo in the trace: %d" % (
        len(paginas), logo)


@solo(lambda s, qt: s.activacion)
def test_tras_un_clic_en_la_principal_return_pulsa_aceptar(corrida):
    """Once the keyboard is back on the error window after a click on the
    main window, as a user sees it, Return presses Aceptar."""
    error, p = corrida.con_error(), corrida.protocolo
    corrida.clic_en_principal()
    assert esperar(lambda: (p.leer(), p.teclado == error.wl_surface)[1], 3, 0.1), \
        "the keyboard is on " + corrida.nombre(p.teclado)
    assert corrida.teclear("Return"), "the key never reached the program"
    assert esperar(lambda: (p.leer(), not error.mapeada)[1], 3), "the error window is still shown"


def test_aceptar_oculta_el_error(corrida):
    corrida.con_error()
    assert corrida.cerrar_error(), "the error window is still shown"


def test_y_desbloquea_calcular(corrida):
    corrida.con_principal()
    antes = corrida.lineas_de_traza().count("dio error")
    # The pointer held back from the main window while the error window
    # was a modal dialog (mutter) is back with it at once.
    assert corrida.clic(*corrida.en_principal(*CALCULAR)), "the click never reached the program"
    assert esperar(lambda: corrida.lineas_de_traza().count("dio error") > antes), \
        "Calcular did not run again"
    # That run's error window, out of the way of the logo.
    if corrida.abrir_error(calcular=False):
        corrida.cerrar_error()


def test_un_clic_en_el_logo_abre_la_pagina_una_vez(corrida):
    """As before: the launcher that the rows above look for is the one that
    the program starts."""
    corrida.con_principal()
    open(corrida.abiertas, "w").close()
    antes = corrida.lineas_de_traza().count("Se clickeo el logo")
    corrida.clic(*corrida.en_principal(*LOGO))
    assert esperar(lambda: corrida.paginas_abiertas() and not corrida.lanzadores_vivos())
    assert len(corrida.paginas_abiertas()) == 1 \
        and corrida.lineas_de_traza().count("Se clickeo el logo") == antes + 1, \
        "pages opened: %d" % len(corrida.paginas_abiertas())


@solo(lambda s, qt: qt == 6 and s.compositor in ("mutter", "gnome-shell"))
@pytest.mark.parametrize("ventana", ["error", "principal"])
def test_el_marco_del_toolkit_no_ofrece_maximizar(corrida, ventana, request):
    """Where the compositor draws no frame (mutter, gnome-shell), Qt 6 draws
    its own, whose buttons sit at the right of its title bar: close, then
    maximize where offered. A click where maximize would be asks for no
    maximized window, which a fixed-size window cannot give: no button there,
    or one that would do nothing. (The last rows with the windows: without a
    maximize, another button may take its place.) Qt 6.8's Adwaita frame
    (gnome-shell's theme, Debian 13) offers what the window's flags and the
    desktop's button layout say, here close alone; Qt's plain frame (its
    "bradient" decoration: 6.4's always, Debian 12, and 6.8's under mutter)
    reads neither the flags nor the size limits, and the program cannot
    reach into it: its maximize stays. Strict, so that a toolkit that mends
    it makes the row pass and the mark come off."""
    if ventana == "principal" and corrida.error and corrida.error.mapeada:
        # The error row's window is still up; where it is a modal dialog
        # (mutter, gnome-shell) it keeps the pointer from the main window.
        assert corrida.cerrar_error(), "the error window is still shown"
    superficie = corrida.con_principal() if ventana == "principal" else corrida.con_error()
    origen = corrida.origen_principal if ventana == "principal" else corrida.origen_del_error()
    if not superficie.geometria:
        pytest.fail("the toolkit draws no frame here")
    if superficie.geometria[0] == 0:
        request.applymarker(pytest.mark.xfail(
            strict=True, reason="Qt's plain frame always offers maximize"))
    ancho, alto = superficie.geometria[2], superficie.geometria[3]
    boton = Corrida.boton_del_marco(superficie, origen, 2, *(
        (ANCHO_PRINCIPAL, ALTO_PRINCIPAL) if ventana == "principal" else (ANCHO_ERROR, ALTO_ERROR)))
    p = corrida.protocolo
    p.leer()
    desde = len(p.lineas)
    assert corrida.clic(*boton), "the click never reached the program"
    # Handled once a later pointer motion has reached it.
    corrida.apuntar(*alternar(corrida.puntero, None))
    p.leer()
    pedidos = [l for l in p.lineas[desde:] if ".set_maximized(" in l]
    assert not pedidos, "a click at %s (a %d x %d frame) asked: %s" % (boton, ancho, alto,
                                                                       pedidos[0])


def test_el_programa_sigue_corriendo(corrida):
    corrida.con_principal()
    assert corrida.programa.poll() is None, "it ended, status %s" % corrida.programa.returncode


def test_nada_en_la_salida_de_errores(corrida):
    """Nothing the program asked of the compositor was refused with a
    warning: standard error holds the protocol log alone."""
    corrida.con_principal()
    lineas = corrida.otras_lineas_de_error()
    assert not lineas, "%d lines:\n" % len(lineas) + "\n".join(lineas)
