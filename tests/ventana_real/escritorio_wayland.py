#!/usr/bin/python3
# The real program under a real Wayland compositor, headless: mutter, kwin or
# weston. The compositor gets real pointer and keyboard input (mutter through
# its remote desktop D-Bus interface, kwin through its fake input protocol
# with the client entrada_falsa, weston through its X11 backend in a private
# X server, driven with xdotool), and what the program sees of it is read
# from the Wayland protocol log of the program (WAYLAND_DEBUG=1): which of
# its surfaces the pointer enters at a point, which has the keyboard, the
# sizes and the app id it gives. A stand-in xdg-open first on PATH records
# every web page opened.
#
# The screen is just larger than the main window, so that the two windows
# overlap wherever the compositor puts them. Checks, one line each ("ok: ..."
# or "FAILED: ..."):
#   the main window maps at its fixed size, 795 x 407
#   the app id is the desktop entry's, example.kovlix.Calculadora
#   an invalid run opens the error window on top of it, with the keyboard
#   after a click on the main window, the error window is still on top (under
#   kwin also in kwin's stacking order, and after the main window is
#   activated by a KWin script), and under mutter and kwin it has the
#   keyboard again
#   under kwin, the error window minimized by a KWin script comes back when
#   the main window is activated or clicked
#   space and Return typed then open no web page
#   Aceptar hides the error window and unlocks the inputs
#   a click on the logo still opens the page, once
#
# Usage: escritorio_wayland.py mutter|kwin|weston PROGRAM IMAGES [ENTRADA_FALSA]
# weston runs in the X server of DISPLAY (con_xvfb.sh). Exit status 0 when
# every check passed, 1 when one failed, 77 when the compositor could not be
# started here (1 instead with KOVLIX_SIN_SALTOS=1).
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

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

SALTO = 77


def salir_saltando(motivo):
    print("SKIPPED: " + motivo)
    if os.environ.get("KOVLIX_SIN_SALTOS") == "1":
        print("KOVLIX_SIN_SALTOS=1: a compositor that cannot start is a failure")
        sys.exit(1)
    sys.exit(SALTO)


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

_LINEA = re.compile(r"^\[\s*[\d.]+\]\s+(->\s+)?(\w+)@(\d+)\.(\w+)\((.*)\)\s*$")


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
            m = re.search(r"xdg_surface@(\d+), wl_surface@(\d+)", args)
            if m:
                self.xdg_surface[int(m.group(1))] = int(m.group(2))
        elif interfaz == "xdg_surface" and mensaje == "get_toplevel":
            m = re.search(r"xdg_toplevel@(\d+)", args)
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
                m = re.match(r"\d+, wl_surface@(\d+), ([-\d.]+), ([-\d.]+)", args)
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
                m = re.match(r"\d+, wl_surface@(\d+)", args)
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
    cast stream, and with it PipeWire; relative motion does not, and is not
    accelerated, so the pointer is pushed into the top left corner once and
    then moved by differences."""

    def __init__(self, bus):
        import dbus

        self.dbus = dbus
        escritorio = bus.get_object("org.gnome.Mutter.RemoteDesktop",
                                    "/org/gnome/Mutter/RemoteDesktop")
        ruta = escritorio.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
        self.sesion = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", ruta),
                                     "org.gnome.Mutter.RemoteDesktop.Session")
        self.sesion.Start()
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

    def mover(self, x, y):
        self.sesion.NotifyPointerMotionRelative(float(x - self.x), float(y - self.y))
        self.x, self.y = x, y

    def boton(self, abajo):
        self.sesion.NotifyPointerButton(BTN_IZQUIERDO, self.dbus.Boolean(abajo))

    def tecla(self, nombre, abajo):
        self.sesion.NotifyKeyboardKeycode(TECLAS[nombre], self.dbus.Boolean(abajo))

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

    def cerrar(self):
        try:
            self.proceso.stdin.close()
        except Exception:
            pass


class EntradaX11:
    """weston's X11 backend shows its output as a window of the X server; real
    X input on that window is its seat's input."""

    def __init__(self, origen):
        self.x0, self.y0 = origen

    def _xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), check=True, timeout=ESPERA)

    def mover(self, x, y):
        self._xdotool("mousemove", str(self.x0 + x), str(self.y0 + y))

    def boton(self, abajo):
        self._xdotool("mousedown" if abajo else "mouseup", "1")

    def tecla(self, nombre, abajo):
        self._xdotool("keydown" if abajo else "keyup", nombre)

    def cerrar(self):
        pass


# --- the compositors -------------------------------------------------------

SESION_DBUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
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
    behind the run's back), a private XDG_RUNTIME_DIR, and the compositor."""

    def __init__(self, nombre, temporal, procesos, entrada_falsa):
        self.nombre = nombre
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
        self.bus = None
        self.entrada = None
        # A screen just larger than the main window: the error window,
        # wherever the compositor puts it, overlaps the main window (on a
        # large screen mutter puts it beside it, and which is on top would
        # not show).
        self.pantalla = (840, 480)

    def iniciar_dbus(self):
        configuracion = os.path.join(self.temporal, "sesion.conf")
        carpeta = os.path.join(self.temporal, "bus")
        os.mkdir(carpeta)
        with open(configuracion, "w") as archivo:
            archivo.write(SESION_DBUS % carpeta)
        demonio = self.procesos.iniciar(
            ["dbus-daemon", "--config-file=" + configuracion, "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=self.registro, text=True)
        direccion = demonio.stdout.readline().strip()
        if not direccion:
            salir_saltando("no private D-Bus session")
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
                sys.stdout.write(archivo.read()[-3000:])
            salir_saltando("%s did not start" % self.nombre)
        print("%s ready in %.2f s" % (self.nombre, time.monotonic() - inicio))

    def iniciar(self):
        getattr(self, "_iniciar_" + self.nombre)()

    def _iniciar_mutter(self):
        if not shutil.which("mutter"):
            salir_saltando("no mutter")
        self.iniciar_dbus()
        proceso = self.procesos.iniciar(
            ["mutter", "--wayland", "--headless", "--no-x11", "--wayland-display=" + self.socket,
             "--virtual-monitor", "%dx%d" % self.pantalla],
            env=self.entorno, stdout=self.registro, stderr=subprocess.STDOUT)
        self.esperar_listo(proceso, lambda: self.socket_listo() and self.tiene_nombre(
            "org.gnome.Mutter.RemoteDesktop"))
        self.entrada = EntradaMutter(self.bus)

    def _iniciar_kwin(self):
        original = shutil.which("kwin_wayland")
        if not original or not self.entrada_falsa:
            salir_saltando("no kwin_wayland or no input client")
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
        if not shutil.which("weston") or not shutil.which("xdotool"):
            salir_saltando("no weston or no xdotool")
        if not self.entorno.get("DISPLAY"):
            salir_saltando("weston's X11 backend needs an X server (con_xvfb.sh)")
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
        self.entrada = EntradaX11((x, y))

    def guion_kwin(self, codigo):
        """Runs a KWin script; returns what it printed (print() goes to kwin's
        log as "js: ..." lines), once its last line has come."""
        self.guiones = getattr(self, "guiones", 0) + 1
        marca = "kovlix-%d" % self.guiones
        ruta = os.path.join(self.temporal, marca + ".js")
        with open(ruta, "w") as archivo:
            archivo.write("function decir(texto) { print('%s ' + texto); }\n" % marca)
            archivo.write(codigo)
            archivo.write("\ndecir('fin');\n")
        scripting = self.bus.get_object("org.kde.KWin", "/Scripting")
        numero = scripting.loadScript(ruta, marca, signature="ss",
                                      dbus_interface="org.kde.kwin.Scripting")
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
        # The program talks Wayland only: no X fallback.
        entorno.pop("DISPLAY", None)
        return entorno


# --- the run ---------------------------------------------------------------


class Corrida:
    def __init__(self, escritorio, programa, imagenes):
        self.escritorio = escritorio
        self.entrada = escritorio.entrada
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
        self.protocolo = Protocolo(os.path.join(temporal, "wayland.log"))
        self.programa = escritorio.procesos.iniciar(
            [programa], cwd=imagenes, env=entorno, stdout=open(self.traza, "w"),
            stderr=open(self.protocolo.ruta, "w"))
        self.puntero = None
        self.inicio = time.monotonic()
        self.pasadas = 0
        self.fallidas = 0
        self.sin_configurar = False

    def comprobar(self, nombre, resultado, detalle=""):
        if os.environ.get("KOVLIX_DETALLE"):
            print("  at %.2f s" % (time.monotonic() - self.inicio))
        if resultado:
            self.pasadas += 1
            print("ok: " + nombre)
        else:
            self.fallidas += 1
            print("FAILED: " + nombre + (" (" + detalle + ")" if detalle else ""))
        sys.stdout.flush()
        return resultado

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

    # The pointer, read back from the program's side.
    def apuntar(self, x, y):
        """Moves the pointer to x, y (compositor coordinates) and returns the
        program's surface that it is on there (None if none) once the program
        has been told, or False when it was not told in time."""
        if self.puntero == (x, y):
            self.apuntar(x + 1, y)
        self.protocolo.leer()
        antes = self.protocolo.eventos_puntero
        self.entrada.mover(x, y)
        self.puntero = (x, y)

        def movido():
            self.protocolo.leer()
            return self.protocolo.eventos_puntero > antes

        if not esperar(movido, 3):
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

    def encima(self, error, solape):
        """Whether the error window is on top where it overlaps the main
        window, and still is a moment later: weston picks the surface under
        the pointer from the stacking of its last repaint, so a look right
        after a click may see the order from before it."""
        for _ in range(2):
            if self.apuntar(*_alternar(solape, self.puntero)) != error.wl_surface:
                return False
            time.sleep(0.25)
        return True

    def clic_en_principal(self, principal, en_principal):
        """A click on a free place of the main window, one where the pointer
        is on the main window (not on the error window): whether there was
        one."""
        for libre in LIBRES:
            punto = en_principal(*libre)
            if self.apuntar(*punto) == principal.wl_surface:
                return self.clic(*punto)
        return False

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

    def punto(self, superficie, origen, ancho, alto, x, y):
        dx, dy = self.margen(superficie, ancho, alto)
        return (origen[0] + dx + x, origen[1] + dy + y)

    def rectangulo(self, superficie, origen, ancho, alto):
        dx, dy = self.margen(superficie, ancho, alto)
        return (origen[0], origen[1], ancho + 2 * dx, alto + dy + dx)

    def correr(self, espera_del_mapa=60):
        p = self.protocolo
        principal = esperar(lambda: p.ventana("KOVLIX Calculadora"), espera_del_mapa)
        if not principal:
            # The program asked for its window and the compositor never
            # configured it (seen now and then under heavy load, with
            # today's program and before it): the caller may start again.
            self.sin_configurar = any(v.titulo == "KOVLIX Calculadora" and not v.configuraciones
                                      for v in p.ventanas)
            self.comprobar("the main window maps", False, "no main window in %d s%s" % (
                espera_del_mapa, ": the compositor never configured it" if self.sin_configurar
                else ""))
            return
        # Any place of the main window, fully on screen, covers the screen's
        # centre (it is wider and taller than half the screen).
        centro = (self.escritorio.pantalla[0] // 2, self.escritorio.pantalla[1] // 2)
        origen_principal = esperar(lambda: self.calibrar(principal, centro), 15, 0.1)
        if not origen_principal:
            self.comprobar("the main window maps", False,
                           "the pointer never entered it, or not where it was sent")
            return
        configurado = [c for c in principal.configuraciones if c != (0, 0)]
        tamano = (ANCHO_PRINCIPAL, ALTO_PRINCIPAL)
        self.comprobar("the main window maps at its fixed size, 795 x 407",
                       principal.minimo == tamano and principal.maximo == tamano
                       and all(c == tamano for c in configurado),
                       "min %s max %s configured %s" % (principal.minimo, principal.maximo,
                                                        configurado))
        self.comprobar("the app id is " + APP_ID, principal.app_id == APP_ID,
                       "it is %r" % principal.app_id)

        def en_principal(x, y):
            return self.punto(principal, origen_principal, ANCHO_PRINCIPAL, ALTO_PRINCIPAL, x, y)

        rect_principal = self.rectangulo(principal, origen_principal, ANCHO_PRINCIPAL,
                                         ALTO_PRINCIPAL)

        # --- an invalid run: the fields are empty
        error, rect_error, solape = self.abrir_error(en_principal, rect_principal)
        if not error:
            return

        # --- a click on the main window, where the error window is not
        if not self.clic_en_principal(principal, en_principal):
            self.comprobar("a click on the main window reaches it", False,
                           "the pointer met it nowhere free")
            return
        # The program may put the error window back in front after the click:
        # it has a moment to do so.
        delante = esperar(lambda: self.encima(error, solape), 3, 0.1)
        self.comprobar("after a click on the main window the error window is still on top",
                       delante, "the pointer at %s is on %s" % (solape, self._nombre(
                           p.puntero, principal, error)))

        # Compositors with the activation protocol (weston has none) let the
        # program hand the keyboard back to the error window.
        if self.escritorio.nombre in ("mutter", "kwin"):
            self.comprobar("  and has the keyboard again",
                           esperar(lambda: (p.leer(), p.teclado == error.wl_surface)[1], 3, 0.1),
                           "the keyboard is on %s" % self._nombre(p.teclado, principal, error))

        if self.escritorio.nombre == "kwin":
            self.filas_kwin(error, solape, principal, en_principal)

        # --- a key typed then opens no web page
        for tecla in ("space", "Return"):
            if tecla == "Return":
                # Space may have pressed Aceptar: a new invalid run, and the
                # click on the main window again.
                error = p.ventana("Error")
                if not error:
                    error, rect_error, solape = self.abrir_error(en_principal, rect_principal,
                                                                 comprobar=False)
                    if not error:
                        return
                self.clic_en_principal(principal, en_principal)
                esperar(lambda: self.apuntar(*_alternar(solape, self.puntero))
                        == error.wl_surface, 3, 0.1)
            open(self.abiertas, "w").close()
            self.logo_antes = self.lineas_de_traza().count("Se clickeo el logo")
            if not self.teclear(tecla):
                self.comprobar("%s typed then opens no web page" % tecla, False,
                               "the key never reached the program")
                continue
            self.comprobar_sin_pagina("%s typed then opens no web page" % tecla)

        # --- Aceptar
        error = p.ventana("Error")
        if not error:
            error, rect_error, solape = self.abrir_error(en_principal, rect_principal,
                                                         comprobar=False)
            if not error:
                return
        self.clic(*self.en_error(error, solape, rect_error, ACEPTAR))
        oculta = esperar(lambda: (p.leer(), not error.mapeada)[1])
        self.comprobar("Aceptar hides the error window", oculta)
        # Unlocked: Calcular takes a click again, another invalid run.
        antes = self.lineas_de_traza().count("dio error")
        self.clic(*en_principal(*CALCULAR))
        self.comprobar("  and unlocks the inputs: Calcular runs again",
                       esperar(lambda: self.lineas_de_traza().count("dio error") > antes))
        # That run's error window, out of the way of the logo.
        error = esperar(lambda: p.ventana("Error"))
        if error:
            _, rect_error, solape = self.abrir_error(en_principal, rect_principal,
                                                     comprobar=False, calcular=False)
            if rect_error:
                self.clic(*self.en_error(error, solape, rect_error, ACEPTAR))
                esperar(lambda: (p.leer(), not error.mapeada)[1])
        self.comprobar_logo(en_principal)

    def pila_kwin(self):
        """kwin's own view: each window of the program by its title, with its
        place in the stacking order and whether it is the active one."""
        lineas = self.escritorio.guion_kwin(
            "var ventanas = workspace.clientList();\n"
            "for (var i = 0; i < ventanas.length; ++i)\n"
            "    decir(ventanas[i].caption + '|' + ventanas[i].stackingOrder + '|'\n"
            "          + (workspace.activeClient === ventanas[i]));\n")
        pila = {}
        for linea in lineas:
            titulo, orden, activa = linea.rsplit("|", 2)
            pila[titulo] = (int(orden), activa == "true")
        return pila

    def filas_kwin(self, error, solape, principal_wl, en_principal):
        """Under kwin, what kwin itself says, and an activation that is no
        click: the main window made the active one by a script, as a task bar
        or the window switcher does."""
        pila = self.pila_kwin()
        principal, encima = pila.get("KOVLIX Calculadora"), pila.get("Error")
        self.comprobar("kwin: after the click the error window is above in its stacking order",
                       principal and encima and encima[0] > principal[0], "%r" % pila)
        self.escritorio.guion_kwin(
            "var ventanas = workspace.clientList();\n"
            "for (var i = 0; i < ventanas.length; ++i)\n"
            "    if (ventanas[i].caption == 'KOVLIX Calculadora')\n"
            "        workspace.activeClient = ventanas[i];\n")

        def delante():
            pila = self.pila_kwin()
            principal, encima = pila.get("KOVLIX Calculadora"), pila.get("Error")
            return (principal and encima and encima[0] > principal[0]
                    and self.apuntar(*_alternar(solape, self.puntero)) == error.wl_surface)

        self.comprobar("kwin: after the main window is activated the error window is still on top",
                       esperar(delante, 3, 0.1), "%r" % self.pila_kwin())

        # kwin lets the error window be minimized on its own, and tells the
        # program nothing of it: the main window activated, or clicked, must
        # bring it back all the same. Minimized once as from its own title
        # bar (active, and kwin then activates the main window), once just
        # after the main window was made the active one (then clicked).
        activar_principal = (
            "var ventanas = workspace.clientList();\n"
            "for (var i = 0; i < ventanas.length; ++i)\n"
            "    if (ventanas[i].caption == 'KOVLIX Calculadora')\n"
            "        workspace.activeClient = ventanas[i];\n")
        for como in ("activated", "clicked"):
            # From where the program left it: the error window the active one.
            esperar(lambda: (self.pila_kwin().get("Error") or (0, False))[1], 3, 0.1)
            lineas = self.escritorio.guion_kwin(
                (activar_principal if como == "clicked" else
                 "var ventanas = workspace.clientList();\n") +
                "for (var i = 0; i < ventanas.length; ++i)\n"
                "    if (ventanas[i].caption == 'Error') {\n"
                "        ventanas[i].minimized = true;\n"
                "        decir('' + ventanas[i].minimized);\n"
                "    }\n")
            # kwin took it (the program may bring it back at once: kwin hands
            # the activation to the main window).
            minimizada = lineas == ["true"]
            if como == "activated":
                self.escritorio.guion_kwin(activar_principal)
            else:
                self.clic_en_principal(principal_wl, en_principal)

            def de_vuelta():
                return self.minimizada_kwin("Error") is False and delante()

            self.comprobar("kwin: minimized on its own, the error window comes back when the "
                           "main window is " + como,
                           minimizada and esperar(de_vuelta, 3, 0.1),
                           "minimized first: %s; then %r, minimized %r" % (
                               minimizada, self.pila_kwin(), self.minimizada_kwin("Error")))

    def minimizada_kwin(self, titulo):
        """Whether kwin has the program's window with this title minimized
        (None when it has no such window)."""
        lineas = self.escritorio.guion_kwin(
            "var ventanas = workspace.clientList();\n"
            "for (var i = 0; i < ventanas.length; ++i)\n"
            "    if (ventanas[i].caption == '%s') decir('' + ventanas[i].minimized);\n" % titulo)
        return (lineas[-1] == "true") if lineas else None

    def en_error(self, error, solape, rect_error, punto):
        """A point of the error window, from where it is now: a compositor may
        move a dialog after it maps (mutter centres it on its parent, and
        under load a just-mapped one is seen on its way there), so the place
        counts once two looks a moment apart agree."""
        def donde():
            if self.apuntar(*_alternar(solape, self.puntero)) != error.wl_surface:
                return None
            return self.origen(error, *self.puntero)

        origen = None
        for _ in range(10):
            primero = donde()
            time.sleep(0.2)
            if primero is not None and donde() == primero:
                origen = primero
                break
        if origen is None:
            origen = rect_error[:2]
        return self.punto(error, origen, ANCHO_ERROR, ALTO_ERROR, *punto)

    def abrir_error(self, en_principal, rect_principal, comprobar=True, calcular=True):
        """An invalid run (the fields are empty): the error window, where it
        is, and a point where it overlaps the main window."""
        p = self.protocolo
        if calcular:
            self.clic(*en_principal(*CALCULAR))
        error = esperar(lambda: p.ventana("Error"))
        if not error:
            if comprobar:
                self.comprobar("an invalid run opens the error window", False,
                               "no window titled Error")
            return None, None, None
        # Where it is: the pointer over the main window's place until it meets
        # the error window. A compositor may still move a window it has just
        # mapped (to centre it on its parent, say), so the place is looked up
        # again until the overlap's centre agrees, a few times at most.
        x0, y0, ancho, alto = rect_principal
        puntos = [(x0 + ancho // 2, y0 + alto // 2)] + [
            (x, y) for y in range(y0 + 20, y0 + alto, 60) for x in range(x0 + 20, x0 + ancho, 80)]
        for intento in range(10):
            if intento:
                time.sleep(0.3)
            encontrado = None
            for punto in puntos:
                if self.apuntar(*punto) == error.wl_surface:
                    encontrado = punto
                    break
            if not encontrado:
                continue
            rect_error = self.rectangulo(error, self.origen(error, *encontrado), ANCHO_ERROR,
                                         ALTO_ERROR)
            solape = _centro(_interseccion(rect_principal, rect_error))
            if self.apuntar(*solape) == error.wl_surface:
                break
        if not encontrado:
            if comprobar:
                self.comprobar("an invalid run opens the error window on top of the main window",
                               False, "the pointer met it nowhere over the main window")
            return None, None, None
        if comprobar:
            tamano = (ANCHO_ERROR, ALTO_ERROR)
            self.comprobar("an invalid run opens the error window, 317 x 112, on top",
                           error.minimo == tamano and error.maximo == tamano
                           and self.apuntar(*solape) == error.wl_surface,
                           "min %s max %s" % (error.minimo, error.maximo))
            con_teclado = esperar(lambda: (p.leer(), p.teclado)[1] == error.wl_surface, 3)
            self.comprobar("  with the keyboard", con_teclado, "the keyboard is on %s" % (
                "the main window" if p.teclado == self._principal() else p.teclado))
        return error, rect_error, solape

    def _principal(self):
        principal = self.protocolo.ventana("KOVLIX Calculadora")
        return principal.wl_surface if principal else None

    @staticmethod
    def _nombre(superficie, principal, error):
        if superficie is None:
            return "no window of the program"
        if superficie == principal.wl_surface:
            return "the main window"
        if superficie == error.wl_surface:
            return "the error window"
        return "wl_surface@%d" % superficie

    def comprobar_sin_pagina(self, nombre):
        """No web page was opened by the key just typed. The program has
        handled the key once it has taken a pointer motion sent after the key
        reached it (its window system events are handled in order, each batch
        before the next is read); a page it opened then has its launcher
        started, and once no launcher runs, recorded."""
        self.apuntar(*_alternar(self.puntero, None))
        esperar(lambda: not self.lanzadores_vivos())
        paginas = self.paginas_abiertas()
        logo = self.lineas_de_traza().count("Se clickeo el logo") - self.logo_antes
        self.comprobar(nombre, not paginas and logo == 0,
                       "pages opened: %d; logo in the trace: %d" % (len(paginas), logo))

    def comprobar_logo(self, en_principal):
        """A click on the logo opens the page, as before: the launcher that the
        checks above look for is the one that the program starts."""
        open(self.abiertas, "w").close()
        antes = self.lineas_de_traza().count("Se clickeo el logo")
        self.clic(*en_principal(*LOGO))
        abierta = esperar(lambda: self.paginas_abiertas() and not self.lanzadores_vivos())
        self.comprobar("a click on the logo opens the web page once",
                       abierta and len(self.paginas_abiertas()) == 1
                       and self.lineas_de_traza().count("Se clickeo el logo") == antes + 1,
                       "pages opened: %d" % len(self.paginas_abiertas()))


def _dentro(punto, rect):
    x, y = punto
    return rect[0] <= x < rect[0] + rect[2] and rect[1] <= y < rect[1] + rect[3]


def _interseccion(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x0, y0, max(0, x1 - x0), max(0, y1 - y0))


def _centro(rect):
    return (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2)


def _alternar(punto, actual):
    """The point, or a pixel beside it when the pointer is there already, so
    that each look gives the program a fresh pointer event."""
    return (punto[0] + 1, punto[1]) if actual == punto else punto


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("mutter", "kwin", "weston"):
        print(__doc__ or "usage: escritorio_wayland.py mutter|kwin|weston PROGRAM IMAGES "
              "[ENTRADA_FALSA]", file=sys.stderr)
        return 2
    nombre, programa, imagenes = sys.argv[1], os.path.realpath(sys.argv[2]), \
        os.path.realpath(sys.argv[3])
    entrada_falsa = sys.argv[4] if len(sys.argv) == 5 else None
    # Ended from outside (a time limit): the compositor and the program are
    # stopped all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    inicio = time.monotonic()
    # A compositor that never configures the main window gets one more start,
    # with everything new; a window configured but not mapped, or any other
    # failure, does not.
    for intento in (1, 2):
        corrida = una_corrida(nombre, programa, imagenes, entrada_falsa,
                              20 if intento == 1 else 60)
        if not corrida or not corrida.sin_configurar or corrida.pasadas or intento == 2:
            break
        print("the compositor never configured the main window: started again")
    print("%s: %d passed, %d failed in %.1f s" % (nombre, corrida.pasadas, corrida.fallidas,
                                                  time.monotonic() - inicio))
    return 1 if corrida.fallidas else 0


def una_corrida(nombre, programa, imagenes, entrada_falsa, espera_del_mapa):
    procesos = Procesos()
    temporal = tempfile.mkdtemp(prefix="kovlix-escritorio-")
    corrida = None
    try:
        escritorio = Escritorio(nombre, temporal, procesos, entrada_falsa)
        escritorio.iniciar()
        corrida = Corrida(escritorio, programa, imagenes)
        corrida.correr(espera_del_mapa)
        # A run cut short by the program's end must not pass as a short one.
        if not corrida.sin_configurar:
            corrida.comprobar("the program still runs at the end",
                              corrida.programa.poll() is None,
                              "it ended, status %s" % corrida.programa.returncode)
        if escritorio.entrada:
            escritorio.entrada.cerrar()
    finally:
        procesos.parar_todos()
        if corrida and corrida.fallidas and os.environ.get("KOVLIX_DETALLE"):
            print("--- trace\n" + "\n".join(corrida.lineas_de_traza()))
        if os.environ.get("KOVLIX_DETALLE"):
            print("kept: " + temporal)
        else:
            shutil.rmtree(temporal, ignore_errors=True)
    return corrida


if __name__ == "__main__":
    sys.exit(main())
