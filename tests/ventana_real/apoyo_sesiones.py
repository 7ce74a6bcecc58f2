"""What the real-desktop suites share: the processes a session starts (each
in a process group of its own, ended with the suite), the program's Wayland
protocol log (WAYLAND_DEBUG=1) read as it grows into the state of its
surfaces, pointer and keyboard, real input for each compositor (mutter's
remote desktop, kwin's fake input through entrada_falsa, X input on weston's
X11 backend), and the session itself: a private D-Bus bus, a private
XDG_RUNTIME_DIR, the desktop's settings and the compositor.

Imported by escritorio_wayland.py, relevo_hostil.py and the suites that run
under pytest here; a compositor that cannot start skips the test (see
conftest.py for what a skip does under KOVLIX_SIN_SALTOS=1).
"""
import contextlib
import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import pytest

ANCHO_PRINCIPAL, ALTO_PRINCIPAL = 795, 407
ANCHO_ERROR, ALTO_ERROR = 317, 112
APP_ID = "example.kovlix.Calculadora"
BTN_IZQUIERDO = 272
TECLAS = {"space": 57, "Return": 28}
# Points of the main window, in its own coordinates.
CALCULAR = (655, 216)
LOGO = (115, 140)
# Places where a click meets no widget: beside and below the logo, the
# corners.
LIBRES = [(60, 300), (760, 300), (15, 15), (780, 15), (200, 320), (560, 320)]
# Aceptar, in the error window.
ACEPTAR = (156, 86)
ESPERA = 30.0  # the longest any one condition is waited for, in seconds


def esperar(condicion, limite=ESPERA, paso=0.02):
    """Polls condicion() until it gives something true, for limite seconds at
    most; returns what it gave last."""
    fin = time.monotonic() + limite
    while True:
        valor = condicion()
        if valor or time.monotonic() >= fin:
            return valor
        time.sleep(paso)


_libc = ctypes.CDLL(None, use_errno=True)


def _morir_con_el_padre():
    # PR_SET_PDEATHSIG: a process started here ends when this one does, even
    # when this one is killed by the test's time limit.
    _libc.prctl(1, signal.SIGKILL)


def _a_su_grupo(proceso, senal, limite):
    """Sends the signal to the process's group and waits for the process, a
    limited time."""
    try:
        os.killpg(proceso.pid, senal)
    except ProcessLookupError:
        pass
    try:
        proceso.wait(limite)
    except subprocess.TimeoutExpired:
        pass


@contextlib.contextmanager
def escritorio_abierto(sesion, prefijo, qt, entrada_falsa=None, clase=None, monitores=None):
    """A compositor's session in a scratch folder of its own, started, for the
    rows of one fixture. Its end, however they went: the input client closed,
    every process group stopped, then what was added to `al_cerrar` (what
    still holds the folder), and the folder removed (kept, and named, with
    KOVLIX_DETALLE=1)."""
    procesos = Procesos()
    temporal = tempfile.mkdtemp(prefix=prefijo)
    escritorio = None
    try:
        escritorio = (clase or Escritorio)(sesion, temporal, procesos, entrada_falsa, qt)
        if monitores is not None:
            escritorio.monitores = monitores
        escritorio.iniciar()
        yield escritorio
    finally:
        if escritorio and escritorio.entrada:
            escritorio.entrada.cerrar()
        procesos.parar_todos()
        for accion in escritorio.al_cerrar if escritorio else ():
            accion()
        if os.environ.get("KOVLIX_DETALLE"):
            print("kept: " + temporal)
        else:
            shutil.rmtree(temporal, ignore_errors=True)


class Procesos:
    """Every process started here, each in a process group of its own, so that
    what it starts in turn goes with it."""

    def __init__(self):
        self.lista = []

    def iniciar(self, orden, **opciones):
        proceso = subprocess.Popen(orden, start_new_session=True, preexec_fn=_morir_con_el_padre,
                                   **opciones)
        self.lista.append(proceso)
        return proceso

    def parar(self, proceso, limite=5.0):
        if proceso.poll() is None:
            _a_su_grupo(proceso, signal.SIGTERM, limite)
        # What is left of its group, the process itself included.
        _a_su_grupo(proceso, signal.SIGKILL, limite)

    def parar_todos(self):
        for proceso in reversed(self.lista):
            self.parar(proceso)


# --- the program's Wayland protocol log -----------------------------------

# A request ("->") or an event, as libwayland up to 1.22 writes it
# ("wl_surface@7") and as 1.23 does ("wl_surface#7", after the queue's name
# in braces).
_LINEA = re.compile(
    r"^\[\s*[\d.]+\]\s+(?:\{[^}]*\}\s+)?(->\s+)?(\w+)[@#](\d+)\.(\w+)\((.*)\)\s*$")
# Any line of the log, a discarded event's too.
LINEA_DEL_REGISTRO = re.compile(r"^\[\s*\d+\.\d+\] ")


class Superficie:
    def __init__(self, wl_surface):
        self.wl_surface = wl_surface
        self.titulo = None
        self.app_id = None
        self.minimo = None
        self.maximo = None
        self.geometria = None  # set_window_geometry: x, y, width, height
        self.configuraciones = []
        self.mapeada = False
        self.destruida = False


class Protocolo:
    """Reads the log that WAYLAND_DEBUG=1 writes on the program's standard
    error as it grows, and keeps the state of its surfaces, pointer and
    keyboard."""

    def __init__(self, ruta):
        self.ruta = ruta
        self.leido = 0
        self.resto = ""
        self.xdg_surface = {}  # xdg_surface id -> wl_surface id
        self.toplevel = {}  # xdg_toplevel id -> Superficie
        self.ventanas = []  # every toplevel, in order of creation
        self.superficie_de = {}  # wl_surface id -> last Superficie on it
        self.puntero = None  # wl_surface the pointer is on, or None
        self.puntero_local = None
        self.eventos_puntero = 0  # pointer frames seen
        self.teclado = None  # wl_surface with the keyboard, or None
        self.teclas = []  # (key, state) events the program got
        self.botones = 0  # pointer button events the program got
        self.lineas = []

    def leer(self):
        try:
            with open(self.ruta, "r", errors="replace") as archivo:
                archivo.seek(self.leido)
                nuevo = archivo.read()
                self.leido = archivo.tell()
        except FileNotFoundError:
            return
        texto = self.resto + nuevo
        lineas = texto.split("\n")
        self.resto = lineas.pop()
        for linea in lineas:
            self.lineas.append(linea)
            self._linea(linea)

    def _linea(self, linea):
        m = _LINEA.match(linea)
        if not m:
            return
        pedido, interfaz, ident, mensaje, args = m.group(1), m.group(2), int(m.group(3)), \
            m.group(4), m.group(5)
        if pedido:
            self._pedido(interfaz, ident, mensaje, args)
        else:
            self._evento(interfaz, ident, mensaje, args)

    def _pedido(self, interfaz, ident, mensaje, args):
        if interfaz == "xdg_wm_base" and mensaje == "get_xdg_surface":
            m = re.search(r"xdg_surface[@#](\d+), wl_surface[@#](\d+)", args)
            if m:
                self.xdg_surface[int(m.group(1))] = int(m.group(2))
        elif interfaz == "xdg_surface" and mensaje == "get_toplevel":
            m = re.search(r"xdg_toplevel[@#](\d+)", args)
            if m and ident in self.xdg_surface:
                superficie = Superficie(self.xdg_surface[ident])
                self.toplevel[int(m.group(1))] = superficie
                self.ventanas.append(superficie)
                self.superficie_de[superficie.wl_surface] = superficie
        elif interfaz == "xdg_surface" and mensaje == "set_window_geometry":
            superficie = self.superficie_de.get(self.xdg_surface.get(ident))
            if superficie:
                superficie.geometria = tuple(int(n) for n in args.split(","))
        elif interfaz == "xdg_toplevel" and ident in self.toplevel:
            superficie = self.toplevel[ident]
            if mensaje == "set_title":
                superficie.titulo = _texto(args)
            elif mensaje == "set_app_id":
                superficie.app_id = _texto(args)
            elif mensaje == "set_min_size":
                superficie.minimo = tuple(int(n) for n in args.split(","))
            elif mensaje == "set_max_size":
                superficie.maximo = tuple(int(n) for n in args.split(","))
            elif mensaje == "destroy":
                superficie.destruida = True
                superficie.mapeada = False
                del self.toplevel[ident]
        elif interfaz == "wl_surface" and mensaje == "attach":
            superficie = self.superficie_de.get(ident)
            if superficie and not superficie.destruida:
                superficie.mapeada = not args.startswith("nil")

    def _evento(self, interfaz, ident, mensaje, args):
        if interfaz == "xdg_toplevel" and mensaje == "configure" and ident in self.toplevel:
            self.toplevel[ident].configuraciones.append(
                tuple(int(n) for n in args.split(",")[:2]))
        elif interfaz == "wl_pointer":
            if mensaje == "enter":
                m = re.match(r"\d+, wl_surface[@#](\d+), ([-\d.]+), ([-\d.]+)", args)
                if m:
                    self.puntero = int(m.group(1))
                    self.puntero_local = (float(m.group(2)), float(m.group(3)))
            elif mensaje == "leave":
                self.puntero = None
                self.puntero_local = None
            elif mensaje == "motion":
                m = re.match(r"\d+, ([-\d.]+), ([-\d.]+)", args)
                if m:
                    self.puntero_local = (float(m.group(1)), float(m.group(2)))
            elif mensaje == "button":
                self.botones += 1
            elif mensaje == "frame":
                self.eventos_puntero += 1
        elif interfaz == "wl_keyboard":
            if mensaje == "enter":
                m = re.match(r"\d+, wl_surface[@#](\d+)", args)
                if m:
                    self.teclado = int(m.group(1))
            elif mensaje == "leave":
                self.teclado = None
            elif mensaje == "key":
                partes = [p.strip() for p in args.split(",")]
                if len(partes) == 4:
                    self.teclas.append((int(partes[2]), int(partes[3])))

    def ventana(self, titulo):
        """The last toplevel with this title that is mapped, or None."""
        self.leer()
        for superficie in reversed(self.ventanas):
            if superficie.titulo == titulo and superficie.mapeada:
                return superficie
        return None


def _texto(args):
    m = re.match(r'^"(.*)"$', args.strip())
    return m.group(1) if m else args


# --- input, one kind per compositor ----------------------------------------


class EntradaMutter:
    """mutter's org.gnome.Mutter.RemoteDesktop: one session for the whole run
    (it ends when its D-Bus client leaves). Absolute motion needs a screen
    cast stream, and with it PipeWire; relative motion does not, and sent
    slowly enough (PAUSA) it is not accelerated, so the pointer is pushed into
    the top left corner once and then moved by differences."""

    def __init__(self, bus):
        import dbus

        self.dbus = dbus
        escritorio = bus.get_object("org.gnome.Mutter.RemoteDesktop",
                                    "/org/gnome/Mutter/RemoteDesktop")
        ruta = escritorio.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
        self.sesion = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", ruta),
                                     "org.gnome.Mutter.RemoteDesktop.Session")
        self.sesion.Start()
        self.ultima = 0.0
        # The first motion of a session lands a little off; the second
        # push into the corner is exact.
        for _ in range(2):
            self.sesion.NotifyPointerMotionRelative(-10000.0, -10000.0)
            self.sesion.NotifyPointerMotionRelative(5.0, 5.0)
        self.sesion.NotifyPointerMotionRelative(-10000.0, -10000.0)
        self.x, self.y = 0, 0
        # The seat has a keyboard from the session's first key on: a shift
        # pressed now, so that the program's windows get the keyboard when
        # they are activated.
        self.sesion.NotifyKeyboardKeycode(42, dbus.Boolean(True))
        self.sesion.NotifyKeyboardKeycode(42, dbus.Boolean(False))

    # mutter accelerates relative motion that comes fast on the one before
    # (a move a few milliseconds after the last lands up to 7 % farther, seen
    # on two loaded cores, enough to miss a title bar button): each waits
    # until this long after the one before.
    PAUSA = 0.06

    def mover(self, x, y):
        espera = self.ultima + self.PAUSA - time.monotonic()
        if espera > 0:
            time.sleep(espera)
        self.sesion.NotifyPointerMotionRelative(float(x - self.x), float(y - self.y))
        self.ultima = time.monotonic()
        self.x, self.y = x, y

    def boton(self, abajo):
        self.sesion.NotifyPointerButton(BTN_IZQUIERDO, self.dbus.Boolean(abajo))

    def tecla(self, nombre, abajo):
        self.sesion.NotifyKeyboardKeycode(TECLAS[nombre], self.dbus.Boolean(abajo))

    # No barrier (None): neither the program nor mutter's D-Bus interfaces
    # hear when a window mutter or gnome-shell has just mapped, moved or
    # raised has settled where the pointer meets it (their map animations run
    # on a clock of their own, and no request of theirs answers after one).
    barrera = None

    def cerrar(self):
        try:
            self.sesion.Stop()
        except Exception:
            pass


class EntradaKwin:
    """kwin's org_kde_kwin_fake_input, through the client entrada_falsa: one
    command a line, each answered once kwin has taken it."""

    def __init__(self, procesos, programa, entorno, registro):
        self.proceso = procesos.iniciar([programa], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=registro, env=entorno, text=True, bufsize=1)
        self._respuesta()

    def _respuesta(self):
        linea = self.proceso.stdout.readline().strip()
        if linea != "listo":
            raise RuntimeError("entrada_falsa: " + (linea or "ended"))

    def _orden(self, orden):
        self.proceso.stdin.write(orden + "\n")
        self.proceso.stdin.flush()
        self._respuesta()

    def mover(self, x, y):
        self._orden("mover %d %d" % (x, y))

    def boton(self, abajo):
        self._orden("boton %d %d" % (BTN_IZQUIERDO, 1 if abajo else 0))

    def tecla(self, nombre, abajo):
        self._orden("tecla %d %d" % (TECLAS[nombre], 1 if abajo else 0))

    @staticmethod
    def barrera(mover):
        """kwin has raised, activated or placed what the input before asked
        for by the time it answers the input client's round trip (it handles
        input as it takes it), and moves the pointer's focus with its stacking
        order: nothing more to wait for."""
        return True

    def cerrar(self):
        try:
            self.proceso.stdin.close()
        except Exception:
            pass


class EntradaX11:
    """weston's X11 backend shows its output as a window of the X server; real
    X input on that window is its seat's input."""

    def __init__(self, origen, ventana):
        self.x0, self.y0 = origen
        self.ventana = ventana

    def _xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), check=True, timeout=ESPERA)

    def mover(self, x, y):
        self._xdotool("mousemove", str(self.x0 + x), str(self.y0 + y))

    def boton(self, abajo):
        self._xdotool("mousedown" if abajo else "mouseup", "1")

    def tecla(self, nombre, abajo):
        self._xdotool("keydown" if abajo else "keyup", nombre)

    def imagen(self):
        """What the output's window shows now, its pixels."""
        return subprocess.run(["import", "-window", self.ventana, "rgb:-"], capture_output=True,
                              timeout=ESPERA).stdout

    def barrera(self, mover):
        """Once weston has repainted after what it was sent before: it picks
        the surface under the pointer from the stacking of its last repaint,
        so a raise or a placement shows to the pointer only from the next one.
        weston draws the pointer into its output itself: a motion (mover())
        repaints it, and a change in the output's pixels is that repaint.
        Whether it came."""
        antes = self.imagen()
        mover()
        return bool(esperar(lambda: self.imagen() != antes, 10, 0.05))

    def cerrar(self):
        pass


# --- the compositors -------------------------------------------------------

BUS_DBUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>%s</type>
  <listen>unix:dir=%s</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class Escritorio:
    """A private D-Bus session (without service activation: nothing is started
    behind the run's back), a private XDG_RUNTIME_DIR, the session's settings
    and the compositor."""

    def __init__(self, sesion, temporal, procesos, entrada_falsa, qt):
        self.sesion = sesion
        self.nombre = nombre = sesion.compositor
        self.temporal = temporal
        self.procesos = procesos
        self.entrada_falsa = entrada_falsa
        self.socket = "kovlix-" + nombre
        self.runtime = os.path.join(temporal, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.entorno = dict(os.environ)
        for variable in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "BROWSER", "DEFAULT_BROWSER",
                         "QT_QPA_PLATFORM", "QT_WAYLAND_DISABLE_WINDOWDECORATION",
                         "QT_WAYLAND_SHELL_INTEGRATION", "XDG_CURRENT_DESKTOP",
                         "XDG_SESSION_TYPE", "DESKTOP_SESSION"):
            self.entorno.pop(variable, None)
        self.entorno["XDG_RUNTIME_DIR"] = self.runtime
        for variable, carpeta in (("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                                  ("XDG_DATA_HOME", "datos")):
            self.entorno[variable] = os.path.join(temporal, carpeta)
            os.mkdir(self.entorno[variable])
        self.registro = open(os.path.join(temporal, "compositor.log"), "w")
        self.ajustes_de_sesion(qt)
        self.bus = None
        self.entrada = None
        # Run at the session's end, once its processes are stopped.
        self.al_cerrar = []
        # A screen just larger than the main window: the error window,
        # wherever the compositor puts it, overlaps the main window (on a
        # large screen mutter puts it beside it, and which is on top would
        # not show).
        self.pantalla = (840, 480)
        # mutter's and gnome-shell's monitors, "WxH" each, when not that one
        # screen.
        self.monitores = None

    def ajustes_de_sesion(self, qt):
        """What the session's start-up leaves for every program: the desktop's
        name, and the toolkit's platform theme with its settings."""
        tema = self.sesion.tema
        if tema.startswith("plasma"):
            self.entorno.update(XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true",
                                KDE_SESSION_VERSION="5", QT_QPA_PLATFORMTHEME="kde")
            # Plasma's settings: the style, the font and the colours (Breeze
            # Dark's whole scheme, as the colour settings copy it).
            with open(os.path.join(self.entorno["XDG_CONFIG_HOME"], "kdeglobals"), "w") as archivo:
                if tema == "plasma-oscuro":
                    with open("/usr/share/color-schemes/BreezeDark.colors") as colores:
                        archivo.write(colores.read())
                archivo.write("\n[General]\nfont=Noto Sans,10,-1,5,50,0,0,0,0,0\n"
                              "[KDE]\nwidgetStyle=Breeze\n")
        elif tema == "gnome":
            # QGnomePlatform with Adwaita and Cantarell, GNOME's defaults; Qt 6
            # has the gtk3 platform theme instead.
            self.entorno.update(XDG_CURRENT_DESKTOP="GNOME",
                                QT_QPA_PLATFORMTHEME="gtk3" if qt == 6 else "gnome")

    def iniciar_dbus(self, tipo="session"):
        """A private bus: the session's, or an empty system bus (where
        gnome-shell's questions to logind go unanswered)."""
        configuracion = os.path.join(self.temporal, tipo + ".conf")
        carpeta = os.path.join(self.temporal, "bus-" + tipo)
        os.mkdir(carpeta)
        with open(configuracion, "w") as archivo:
            archivo.write(BUS_DBUS % (tipo, carpeta))
        demonio = self.procesos.iniciar(
            ["dbus-daemon", "--config-file=" + configuracion, "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=self.registro, text=True)
        direccion = demonio.stdout.readline().strip()
        if not direccion:
            pytest.skip("no private D-Bus " + tipo + " bus")
        if tipo == "system":
            self.entorno["DBUS_SYSTEM_BUS_ADDRESS"] = direccion
            return
        self.entorno["DBUS_SESSION_BUS_ADDRESS"] = direccion
        import dbus

        self.bus = dbus.bus.BusConnection(direccion)

    def tiene_nombre(self, nombre):
        return bool(self.bus.name_has_owner(nombre))

    def socket_listo(self):
        return os.path.exists(os.path.join(self.runtime, self.socket))

    def esperar_listo(self, proceso, condicion):
        inicio = time.monotonic()
        listo = esperar(lambda: proceso.poll() is not None or condicion(), 60)
        if proceso.poll() is not None or not listo:
            self.registro.flush()
            with open(self.registro.name) as archivo:
                print(archivo.read()[-3000:])
            pytest.skip("%s did not start" % self.nombre)
        print("%s ready in %.2f s" % (self.nombre, time.monotonic() - inicio))

    def monitores_virtuales(self):
        return [opcion for monitor in self.monitores or ["%dx%d" % self.pantalla]
                for opcion in ("--virtual-monitor", monitor)]

    def iniciar(self):
        getattr(self, "_iniciar_" + self.nombre.replace("-", "_"))()

    def _iniciar_mutter(self):
        if not shutil.which("mutter"):
            pytest.skip("no mutter")
        self.iniciar_dbus()
        proceso = self.procesos.iniciar(
            ["mutter", "--wayland", "--headless", "--no-x11", "--wayland-display=" + self.socket]
            + self.monitores_virtuales(),
            env=self.entorno, stdout=self.registro, stderr=subprocess.STDOUT)
        self.esperar_listo(proceso, lambda: self.socket_listo() and self.tiene_nombre(
            "org.gnome.Mutter.RemoteDesktop"))
        self.entrada = EntradaMutter(self.bus)

    def _iniciar_gnome_shell(self):
        if not shutil.which("gnome-shell"):
            pytest.skip("no gnome-shell")
        self.iniciar_dbus("system")
        self.iniciar_dbus()
        # GNOME's settings from a file of the run's own: no notification
        # banners (being root, and having no screen lock, it would show two
        # over the windows on this small screen), and no hot corner, where the
        # input pushes the pointer first.
        carpeta = os.path.join(self.entorno["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(carpeta)
        with open(os.path.join(carpeta, "keyfile"), "w") as archivo:
            archivo.write("[org/gnome/desktop/notifications]\nshow-banners=false\n"
                          "[org/gnome/desktop/interface]\nenable-hot-corners=false\n")
        self.entorno["GSETTINGS_BACKEND"] = "keyfile"
        proceso = self.procesos.iniciar(
            ["gnome-shell", "--wayland", "--headless", "--no-x11",
             "--wayland-display=" + self.socket] + self.monitores_virtuales(),
            env=self.entorno, stdout=self.registro, stderr=subprocess.STDOUT)
        self.esperar_listo(proceso, lambda: self.socket_listo() and self.tiene_nombre(
            "org.gnome.Mutter.RemoteDesktop") and self.tiene_nombre("org.gnome.Shell"))
        self.entrada = EntradaMutter(self.bus)
        # GNOME starts with its overview over every window; it is left, once
        # it has shown, as a user leaves it.
        import dbus

        shell = self.bus.get_object("org.gnome.Shell", "/org/gnome/Shell")

        def vista():
            return bool(shell.Get("org.gnome.Shell", "OverviewActive",
                                  dbus_interface="org.freedesktop.DBus.Properties"))

        if not esperar(vista):
            pytest.skip("gnome-shell shows no overview")
        # It is left only once the shell's start-up is over (which it logs):
        # closed while its opening animation still runs (a loaded machine),
        # the start-up never ends, and no pointer event reaches a window.
        def arrancada():
            with open(self.registro.name, errors="replace") as archivo:
                return "GNOME Shell started at" in archivo.read()

        if not esperar(arrancada, 60):
            pytest.fail("gnome-shell never said its start-up was over")
        # Its start-up may show it again: closed once it stays closed, ten
        # looks in a row over a second.
        cerrada = [0]

        def fuera():
            if vista():
                cerrada[0] = 0
                shell.Set("org.gnome.Shell", "OverviewActive", dbus.Boolean(False),
                          dbus_interface="org.freedesktop.DBus.Properties")
            else:
                cerrada[0] += 1
            return cerrada[0] >= 10

        if not esperar(fuera, paso=0.1):
            pytest.skip("gnome-shell keeps its overview")

    def _iniciar_kwin(self):
        original = shutil.which("kwin_wayland")
        if not original or not self.entrada_falsa:
            pytest.skip("no kwin_wayland or no input client")
        # A copy: the packaged binary carries a file capability that an
        # unprivileged sandbox cannot grant, and would not start.
        kwin = os.path.join(self.temporal, "kwin_wayland")
        shutil.copy(original, kwin)
        # kwin gives its fake input interface only to a program that a
        # desktop entry names.
        aplicaciones = os.path.join(self.temporal, "compartido", "applications")
        os.makedirs(aplicaciones)
        with open(os.path.join(aplicaciones, "kovlix-entrada-falsa.desktop"), "w") as archivo:
            archivo.write("[Desktop Entry]\nType=Application\nName=kovlix entrada falsa\n"
                          "Exec=%s\nNoDisplay=true\n"
                          "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
                          % os.path.realpath(self.entrada_falsa))
        self.entorno["XDG_DATA_DIRS"] = os.path.join(self.temporal, "compartido") + ":" + \
            self.entorno.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
        # kwin 6 finds that entry through KDE Frameworks 6's index of
        # applications, which indexes none without an applications menu (a
        # desktop has Plasma's); kwin 5's did without.
        menus = os.path.join(self.entorno["XDG_CONFIG_HOME"], "menus")
        os.makedirs(menus, exist_ok=True)
        with open(os.path.join(menus, "applications.menu"), "w") as archivo:
            archivo.write("<Menu><Name>Applications</Name><DefaultAppDirs/>"
                          "<Include><All/></Include></Menu>\n")
        self.entorno["QT_LOGGING_RULES"] = "kwin_scripting.debug=true"
        self.iniciar_dbus()
        proceso = self.procesos.iniciar(
            [kwin, "--virtual", "--width", str(self.pantalla[0]), "--height",
             str(self.pantalla[1]), "--socket", self.socket, "--no-lockscreen",
             "--no-global-shortcuts", "--no-kactivities"],
            env=self.entorno, stdout=self.registro, stderr=subprocess.STDOUT)
        self.entorno.pop("QT_LOGGING_RULES")
        self.esperar_listo(proceso,
                           lambda: self.socket_listo() and self.tiene_nombre("org.kde.KWin"))
        entorno = dict(self.entorno, WAYLAND_DISPLAY=self.socket)
        self.entrada = EntradaKwin(self.procesos, self.entrada_falsa, entorno, self.registro)

    def _iniciar_weston(self):
        if not shutil.which("weston") or not shutil.which("xdotool") or not shutil.which("import"):
            pytest.skip("no weston, no xdotool or no ImageMagick's import")
        if not self.entorno.get("DISPLAY"):
            pytest.skip("weston's X11 backend needs an X server (con_xvfb.sh)")
        # No panel: the whole output is for the windows.
        ini = os.path.join(self.temporal, "weston.ini")
        with open(ini, "w") as archivo:
            archivo.write("[core]\nidle-time=0\n[shell]\npanel-position=none\n"
                          "locking=false\nanimation=none\nstartup-animation=none\n")
        proceso = self.procesos.iniciar(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--width=%d" % self.pantalla[0],
             "--height=%d" % self.pantalla[1], "--socket=" + self.socket, "-c", ini],
            env=self.entorno, stdout=self.registro, stderr=subprocess.STDOUT)
        ventana = []

        def lista():
            if not self.socket_listo():
                return False
            salida = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "weston"],
                                    capture_output=True, text=True, timeout=ESPERA).stdout.split()
            ventana[:] = salida[:1]
            return bool(salida)

        self.esperar_listo(proceso, lista)
        informacion = subprocess.run(["xwininfo", "-id", ventana[0]], capture_output=True,
                                     text=True, timeout=ESPERA).stdout
        x = int(re.search(r"Absolute upper-left X:\s*(-?\d+)", informacion).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s*(-?\d+)", informacion).group(1))
        # weston takes the pointer as its own when it enters the output's
        # window; one already under it when the window mapped (the X screen's
        # centre, on a screen not much larger than the output) never enters.
        subprocess.run(["xdotool", "mousemove", str(x + self.pantalla[0]), str(y + self.pantalla[1])],
                       check=True, timeout=ESPERA)
        self.entrada = EntradaX11((x, y), ventana[0])

    def guion_kwin(self, codigo):
        """Runs a KWin script; returns what it printed (print() goes to kwin's
        log as "js: ..." lines), once its last line has come. The script has
        lista_de_ventanas(), ventana_activa() and activar(window), which
        speak kwin 6's scripting (windowList, activeWindow) or kwin 5's
        (clientList, activeClient)."""
        self.guiones = getattr(self, "guiones", 0) + 1
        marca = "kovlix-%d" % self.guiones
        ruta = os.path.join(self.temporal, marca + ".js")
        with open(ruta, "w") as archivo:
            archivo.write("function decir(texto) { print('%s ' + texto); }\n" % marca)
            archivo.write(
                "var kwin6 = typeof workspace.windowList === 'function';\n"
                "function lista_de_ventanas() {\n"
                "    return kwin6 ? workspace.windowList() : workspace.clientList(); }\n"
                "function ventana_activa() {\n"
                "    return kwin6 ? workspace.activeWindow : workspace.activeClient; }\n"
                "function activar(ventana) {\n"
                "    if (kwin6) workspace.activeWindow = ventana;\n"
                "    else workspace.activeClient = ventana; }\n")
            archivo.write(codigo)
            archivo.write("\ndecir('fin');\n")
        scripting = self.bus.get_object("org.kde.KWin", "/Scripting")
        numero = scripting.loadScript(ruta, marca, signature="ss",
                                      dbus_interface="org.kde.kwin.Scripting")
        # kwin 6 puts the script at /Scripting/ScriptN, kwin 5 at /N.
        import dbus
        try:
            self.bus.get_object("org.kde.KWin", "/Scripting/Script%d" % numero).run(
                dbus_interface="org.kde.kwin.Script")
        except dbus.exceptions.DBusException:
            self.bus.get_object("org.kde.KWin", "/%d" % numero).run(
                dbus_interface="org.kde.kwin.Script")
        prefijo = "js: %s " % marca
        lineas = []

        def terminado():
            self.registro.flush()
            with open(self.registro.name, errors="replace") as archivo:
                lineas[:] = [l[len(prefijo):].rstrip("\n") for l in archivo
                             if l.startswith(prefijo)]
            return "fin" in lineas

        esperar(terminado)
        scripting.unloadScript(marca, dbus_interface="org.kde.kwin.Scripting")
        return [l for l in lineas if l != "fin"]

    def entorno_del_programa(self):
        entorno = dict(self.entorno, WAYLAND_DISPLAY=self.socket, QT_QPA_PLATFORM="wayland",
                       WAYLAND_DEBUG="1")
        # The private bus has no accessibility bus to start, which a desktop
        # session has: GTK's bridge (in QGnomePlatform) would say so.
        entorno["NO_AT_BRIDGE"] = "1"
        # The program talks Wayland only: no X fallback.
        entorno.pop("DISPLAY", None)
        return entorno


# --- the sessions and the program's input -----------------------------------


class Sesion:
    """A desktop session as its users have it: the compositor, the toolkit's
    platform theme ("" for none), and what the compositor offers."""

    def __init__(self, nombre, compositor, tema=""):
        self.nombre = nombre
        self.compositor = compositor
        self.tema = tema
        # The activation protocol, with which the program hands the keyboard
        # back to the error window (weston has none).
        self.activacion = compositor != "weston"
        self.kwin = compositor == "kwin"

    def __repr__(self):
        return self.nombre


def solo(condicion):
    """A row only for the sessions (or the scenarios) where
    condicion(sesion, qt) holds (qt: the toolkit's major version); the others
    leave it out (conftest.py)."""
    return pytest.mark.solo(condicion)


class Mandos:
    """The pointer and the keyboard as the program sees them: input sent
    through the compositor's kind (entrada), each step waited for until the
    program's protocol log shows it arrived."""

    def __init__(self, entrada, protocolo):
        self.entrada = entrada
        self.protocolo = protocolo
        self.puntero = None  # where the pointer was sent last

    def apuntar(self, x, y, limite=3):
        """Moves the pointer to x, y (compositor coordinates) and returns the
        program's surface that it is on there (None if none) once the program
        has been told, or False when it was not told in limite seconds."""
        if self.puntero == (x, y):
            self.apuntar(x + 1, y, limite)
        self.protocolo.leer()
        antes = self.protocolo.eventos_puntero
        self.entrada.mover(x, y)
        self.puntero = (x, y)

        def movido():
            self.protocolo.leer()
            return self.protocolo.eventos_puntero > antes

        if not esperar(movido, limite):
            return False
        return self.protocolo.puntero

    def calibrar(self, superficie, punto):
        """The origin of the surface under punto, once two moves a few pixels
        apart land on it that far apart (mutter's first relative motions of a
        session land off): None until then."""
        if self.apuntar(*punto) != superficie.wl_surface:
            return None
        antes = self.protocolo.puntero_local
        otro = (punto[0] + 7, punto[1] + 5)
        if self.apuntar(*otro) != superficie.wl_surface:
            return None
        despues = self.protocolo.puntero_local
        if (round(despues[0] - antes[0]), round(despues[1] - antes[1])) != (7, 5):
            return None
        return self.origen(superficie, *otro)

    def origen(self, superficie, x, y):
        """Where the surface's top left corner is, from the pointer at x, y
        on it."""
        local = self.protocolo.puntero_local
        return (round(x - local[0]), round(y - local[1]))

    def clic(self, x, y):
        self.apuntar(x, y)
        self.protocolo.leer()
        antes = self.protocolo.botones
        self.entrada.boton(True)
        self.entrada.boton(False)

        def llegado():
            self.protocolo.leer()
            return self.protocolo.botones >= antes + 2

        return esperar(llegado, 3)

    def teclear(self, nombre):
        self.protocolo.leer()
        antes = len(self.protocolo.teclas)
        self.entrada.tecla(nombre, True)
        self.entrada.tecla(nombre, False)

        # The press at least: a press that closes the window with the
        # keyboard sends its release nowhere.
        def llegada():
            self.protocolo.leer()
            return len(self.protocolo.teclas) > antes

        return esperar(llegada, 3)

    def asentado(self, mirar):
        """What mirar() sees (through the pointer) once the compositor has done
        with the input sent before: one look after its barrier (kwin's round
        trip, weston's next repaint). mutter and gnome-shell have none (see
        EntradaMutter): there a look counts once the next one, a moment later,
        agrees, ten tries at most; None when no two did."""
        if self.entrada.barrera is not None:
            return mirar() if self.tras_el_compositor() else None
        for _ in range(10):
            primero = mirar()
            time.sleep(0.2)
            if primero is not None and mirar() == primero:
                return primero
        return None

    def tras_el_compositor(self):
        """Once what the compositor did with the input before shows where the
        pointer looks: after its barrier, or where it has none (mutter and
        gnome-shell, see EntradaMutter) after a moment. Whether a barrier that
        should have come did."""
        if self.entrada.barrera is None:
            time.sleep(0.2)
            return True
        # The motion ends a pixel off, where weston must draw the pointer anew.
        return self.entrada.barrera(lambda: self.apuntar(*alternar(self.puntero, self.puntero)))

    @staticmethod
    def margen(superficie, ancho, alto):
        """Where the window's contents start in its surface: the toolkit's own
        frame, when the compositor draws none, is around them (as wide left
        as right, and the title bar on top)."""
        if not superficie.geometria:
            return (0, 0)
        _, _, gw, gh = superficie.geometria
        izquierda = (gw - ancho) // 2
        return (izquierda, gh - alto - izquierda)

    @staticmethod
    def boton_del_marco(superficie, origen, orden, ancho, alto):
        """Where a button of the title bar the toolkit draws is on the screen,
        for contents of ancho x alto: `orden` counts from the right, close
        first. Qt 6.8's Adwaita frame: 24-pixel buttons 12 apart, the first
        12 from the frame's right edge, centred 20 pixels below its top, in a
        surface with a 10-pixel shadow around the frame (set_window_geometry's
        offset). Qt's plain frame (6.4's, and 6.8's where it has no Adwaita
        frame): 18-pixel buttons 5 apart, 8 from the right edge, centred in
        the title bar, no shadow."""
        x, y, ancho_marco, _ = superficie.geometria
        if x > 0:
            return (origen[0] + x + ancho_marco + 12 - 36 * orden, origen[1] + y + 20)
        arriba = Mandos.margen(superficie, ancho, alto)[1]
        return (origen[0] + ancho_marco - 8 - 9 - 23 * (orden - 1), origen[1] + arriba // 2)

    def punto(self, superficie, origen, ancho, alto, x, y):
        dx, dy = self.margen(superficie, ancho, alto)
        return (origen[0] + dx + x, origen[1] + dy + y)

    def rectangulo(self, superficie, origen, ancho, alto):
        dx, dy = self.margen(superficie, ancho, alto)
        return (origen[0], origen[1], ancho + 2 * dx, alto + dy + dx)


# --- places on the screen, as (x, y) and (x, y, width, height) --------------


def interseccion(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x0, y0, max(0, x1 - x0), max(0, y1 - y0))


def centro(rect):
    return (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)


def alternar(punto, actual):
    """The point, or a pixel beside it when the pointer is there already, so
    that each look gives the program a fresh pointer event."""
    return (punto[0] + 1, punto[1]) if actual == punto else punto
