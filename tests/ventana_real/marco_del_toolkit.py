#!/usr/bin/python3
"""The title bar the toolkit draws itself on a Wayland session without
server-side frames (GNOME: gnome-shell and mutter), with GNOME's button
layout set to "appmenu:minimize,maximize,close" (a common setting) in the
session's GSettings, which the toolkit reads through the desktop portal
(xdg-desktop-portal with its GTK backend, started in the session). Qt 6.8's
Adwaita frame then offers minimize and maximize on both windows, whatever
their flags and fixed sizes say; Qt 6.4's frame offers both always.

Rows, in order over one session: maximize pressed on the main window and on
the error window leaves each at its fixed size (the compositor may have
been asked, but the window is back at its size, not left maximized); then
minimize pressed on the error window minimizes the pair: neither window is
under the pointer at its place any more. Input is mutter's remote desktop;
where the windows are comes from the program's Wayland protocol log, as in
escritorio_wayland.py (whose run, Corrida, these rows use).

  pytest-3 marco_del_toolkit.py -m gnome_shell --programa PROGRAM --imagenes IMAGES --qt 6
"""
import os
import re
import subprocess

import pytest

from apoyo_sesiones import (ALTO_ERROR, ALTO_PRINCIPAL, ANCHO_ERROR, ANCHO_PRINCIPAL, Escritorio,
                            Sesion, alternar, escritorio_abierto, esperar, solo)
from escritorio_wayland import Corrida

DISPOSICION = "appmenu:minimize,maximize,close"
# How long a maximized window is given to come back to its size.
VUELTA = 10
ANCHO_Y_ALTO = {"KOVLIX Calculadora": (ANCHO_PRINCIPAL, ALTO_PRINCIPAL),
                "Error": (ANCHO_ERROR, ALTO_ERROR)}


class EscritorioConBotones(Escritorio):
    """A GNOME session whose title bars offer minimize, maximize and close,
    and the desktop portal through which a toolkit reads that."""

    def _iniciar_gnome_shell(self):
        super()._iniciar_gnome_shell()
        self._disposicion_y_portal()

    def _iniciar_mutter(self):
        super()._iniciar_mutter()
        self.entorno["XDG_CURRENT_DESKTOP"] = "GNOME"
        carpeta = os.path.join(self.entorno["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(carpeta, exist_ok=True)
        self.entorno["GSETTINGS_BACKEND"] = "keyfile"
        self._disposicion_y_portal()

    def entorno_del_programa(self):
        # Qt 6.8's Adwaita frame says when it has taken a button layout (see
        # con_la_disposicion).
        entorno = super().entorno_del_programa()
        reglas = [r for r in entorno.get("QT_LOGGING_RULES", "").split(";") if r]
        entorno["QT_LOGGING_RULES"] = ";".join(
            reglas + ["qt.qpa.qwaylandadwaitadecoration.debug=true"])
        return entorno

    def _disposicion_y_portal(self):
        ajustes = os.path.join(self.entorno["XDG_CONFIG_HOME"], "glib-2.0", "settings",
                               "keyfile")
        with open(ajustes, "a") as archivo:
            archivo.write("[org/gnome/desktop/wm/preferences]\nbutton-layout='%s'\n"
                          % DISPOSICION)
        # The session bus starts nothing on its own: the portal's backend,
        # then the portal, as a session's start-up has them.
        for nombre, servicio in (("xdg-desktop-portal-gtk",
                                  "org.freedesktop.impl.portal.desktop.gtk"),
                                 ("xdg-desktop-portal", "org.freedesktop.portal.Desktop")):
            ruta = "/usr/libexec/" + nombre
            if not os.access(ruta, os.X_OK):
                pytest.skip("no " + nombre)
            proceso = self.procesos.iniciar([ruta], env=dict(self.entorno,
                                                             WAYLAND_DISPLAY=self.socket),
                                            stdout=self.registro, stderr=subprocess.STDOUT)
            self.esperar_listo(proceso, lambda: self.tiene_nombre(servicio))
        # The portal answers with the layout set above.
        portal = self.bus.get_object("org.freedesktop.portal.Desktop",
                                     "/org/freedesktop/portal/desktop")
        # As the toolkit asks it.
        todo = portal.ReadAll(["org.gnome.desktop.wm.preferences"],
                              dbus_interface="org.freedesktop.portal.Settings")
        leido = todo.get("org.gnome.desktop.wm.preferences", {}).get("button-layout", "")
        if str(leido) != DISPOSICION:
            pytest.fail("the portal gives the button layout as %r" % (str(leido),))


SESIONES = [Sesion("gnome-shell-adwaita", "gnome-shell", "gnome"), Sesion("mutter", "mutter")]


def pytest_generate_tests(metafunc):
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
    opciones = request.config
    programa = os.path.realpath(opciones.getoption("programa"))
    imagenes = os.path.realpath(opciones.getoption("imagenes"))
    with escritorio_abierto(sesion, "kovlix-marco-", opciones.getoption("qt"),
                            clase=EscritorioConBotones) as escritorio:
        actual = Corrida(escritorio, programa, imagenes)
        actual.esperar_principal(60)
        yield actual


def boton(superficie, origen, orden):
    """Where a button of the toolkit's title bar is (Mandos.boton_del_marco)."""
    return Corrida.boton_del_marco(superficie, origen, orden, *ANCHO_Y_ALTO[superficie.titulo])


def con_la_disposicion(corrida, marcos):
    """Whether `marcos` of Qt 6.8's Adwaita frames have taken the button
    layout. Each asks the portal for it once its window exists and answers
    on its own time: a click before that meets a title bar with only close on
    it, and starts a move (seen on two loaded cores). Qt's plain frame (6.4)
    has its buttons from the start."""
    superficie = corrida.principal
    if not superficie or not superficie.geometria or superficie.geometria[0] == 0:
        return True
    p = corrida.protocolo

    def tomadas():
        p.leer()
        return sum("Button layout changed to:" in l for l in p.lineas) >= marcos

    return bool(esperar(tomadas))


def en_su_sitio(corrida, superficie, rect, origen):
    """Whether the pointer meets the window with its top left corner at
    `origen` again, within a few seconds: gnome-shell animates a window back
    from maximized, and until it is done a click meets another place of it."""
    medio = (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)

    def alli():
        punto = alternar(medio, corrida.puntero)
        return corrida.apuntar(*punto) == superficie.wl_surface and \
            corrida.origen(superficie, *punto) == tuple(origen)

    return bool(esperar(alli, VUELTA, 0.1))


def origen_de(corrida, ventana):
    return corrida.origen_principal if ventana == "principal" else corrida.origen_del_error()


@solo(lambda s, qt: qt == 6)
@pytest.mark.parametrize("ventana", ["principal", "error"])
def test_maximizar_no_la_agranda(corrida, ventana):
    """Maximize pressed on the frame: the window is back at its fixed size
    within a few seconds, whether or not the compositor was asked."""
    superficie = corrida.con_principal() if ventana == "principal" else corrida.con_error()
    if not superficie.geometria or superficie.geometria[0] == 0 and \
            superficie.geometria[2] == ANCHO_Y_ALTO[superficie.titulo][0]:
        pytest.fail("the toolkit draws no frame here")
    assert con_la_disposicion(corrida, 1 if ventana == "principal" else 2), \
        "the frame never took the button layout"
    geometria = superficie.geometria
    origen = origen_de(corrida, ventana)
    rect = corrida.rect_principal if ventana == "principal" else corrida.rect_error
    punto = boton(superficie, origen, 2)
    p = corrida.protocolo
    p.leer()
    desde = len(p.lineas)
    configuradas = len(superficie.configuraciones)
    assert corrida.clic(*punto), "the click never reached the program"

    def pedido():
        p.leer()
        return any(".set_maximized(" in l for l in p.lineas[desde:])

    # The frame asks the compositor at once; a frame without the button
    # asks nothing, and the window keeps its size anyway.
    if not esperar(pedido, 3):
        assert superficie.geometria == geometria
        return

    # The compositor's size last asked (Qt 6.4 counts it without the frame,
    # 6.8 with), no larger than the window: 0, 0 is the window's own choice.
    def no_mayor(tamano):
        return tamano[0] <= geometria[2] and tamano[1] <= geometria[3]

    def de_vuelta():
        p.leer()
        return superficie.geometria == geometria and no_mayor(superficie.configuraciones[-1])

    # The compositor's answer first: until then the window is at its size
    # whatever comes.
    if not esperar(lambda: (p.leer(), len(superficie.configuraciones) > configuradas)[1],
                   VUELTA):
        assert superficie.geometria == geometria
        return
    assert esperar(de_vuelta, VUELTA), \
        "maximize at %s left the window at %s (it was %s), configured %s" % (
            punto, superficie.geometria, geometria, superficie.configuraciones[-3:])
    assert en_su_sitio(corrida, superficie, rect, origen), \
        "back at its size, the window is no longer at %s" % (origen,)


_EN_LA_SALIDA = re.compile(r"\bwl_surface[@#](\d+)\.(enter|leave)\(wl_output")


def en_pantalla(lineas, superficie):
    """Whether the surface is on an output, by the last enter or leave the
    compositor sent it: a minimized window leaves its output under mutter."""
    dentro = None
    for linea in lineas:
        m = _EN_LA_SALIDA.search(linea)
        if m and int(m.group(1)) == superficie.wl_surface:
            dentro = m.group(2) == "enter"
    return dentro


@solo(lambda s, qt: qt == 6)
def test_minimizar_el_error_minimiza_las_dos(corrida):
    """Minimize pressed on the error window's frame: the pair goes, or
    nothing does; never the error window alone, which would leave the main
    window locked with nothing on screen to say why. The compositor says
    which are hidden: each surface leaves its output."""
    error = corrida.con_error()
    principal = corrida.principal
    p = corrida.protocolo
    p.leer()
    assert en_pantalla(p.lineas, principal) and en_pantalla(p.lineas, error)
    assert con_la_disposicion(corrida, 2), "the frame never took the button layout"
    punto = boton(error, corrida.origen_del_error(), 3)
    desde = len(p.lineas)
    assert corrida.clic(*punto), "the click never reached the program"

    def pedidos():
        p.leer()
        return [l for l in p.lineas[desde:] if ".set_minimized(" in l]

    if not esperar(pedidos, 3):
        # No minimize on this frame: both stay.
        assert en_pantalla(p.lineas, error) and en_pantalla(p.lineas, principal)
        return
    assert esperar(lambda: (p.leer(), en_pantalla(p.lineas, error) is False)[1]), \
        "asked %s, and the error window is still on the screen" % pedidos()
    assert esperar(lambda: (p.leer(), en_pantalla(p.lineas, principal) is False)[1], VUELTA), \
        "the error window minimized, the main window left on the screen: %s" % pedidos()
