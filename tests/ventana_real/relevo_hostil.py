#!/usr/bin/python3
# The real program under mutter (headless, as in escritorio_wayland.py), with
# a hostile relay between the two that does one of what a compositor may do
# and a client must live with:
#   rueda: it sends an axis_value120 event (wl_pointer's tenth) to every
#   pointer the program takes from a seat bound on any registry but its
#   first (the toolkit's is the first; the activation client binds its
#   own), whatever version the seat was bound at;
#   respuesta: it drops the compositor's first answer (done) to an
#   activation token;
#   fiel: nothing (the package suite runs the installed program so);
#   roto: nothing, but the program runs from a copy of its tree whose
#   module is a file that does not load;
#   ajeno: the same, its module a sound one, but planted by another user
#   (owned by nobody, as root) in a folder anyone can write to;
#   fifo: the same, its module a FIFO that nobody writes to.
# Checks, one line each ("ok: ..." or "FAILED: ..."):
#   rueda: the program lives through the pointer event
#   the activation module is loaded from the program's own tree (the
#   parent of its folder: the build tree, or the install's prefix)
#   roto, ajeno, fifo: the program runs on without it (and is not held
#   by a FIFO), a click on the main window
#   included, and says nothing on standard error but the protocol log
#   after it, a click on the locked main window gives the keyboard back to
#   the error window (respuesta: after the answer that never came, that is,
#   the unanswered request does not hold back every later one)
#   the program still runs at the end
#
# Usage: relevo_hostil.py rueda|respuesta|fiel|roto|ajeno|fifo PROGRAM IMAGES
# Exit status 0 when every check passed, 1 when one failed, 77 when mutter
# could not be started here (1 instead with KOVLIX_SIN_SALTOS=1).
import array
import os
import re
import selectors
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

# The desktop suite's process groups, protocol log reader and mutter input.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import escritorio_wayland as ew  # noqa: E402

# Opcodes of the messages the relay reads; the rest it passes on untouched.
DISPLAY_GET_REGISTRY = 1  # request of wl_display@1
DISPLAY_DELETE_ID = 1  # event of wl_display@1
REGISTRY_BIND = 0
SEAT_GET_POINTER = 0
ACTIVATION_GET_TOKEN = 1
TOKEN_DONE = 0
POINTER_AXIS_VALUE120 = 9
MODULO = "kovlix-activacion-wayland.so"
CLICS = 10  # clicks on the main window after the answer dropped, at most


def _cadena(datos, desde):
    """A wire string at desde: the text and where the next argument starts."""
    largo = struct.unpack_from("<I", datos, desde)[0]
    texto = datos[desde + 4:desde + 4 + largo - 1].decode("utf-8", "replace")
    return texto, desde + 4 + ((largo + 3) & ~3)


class Conexion:
    """One client's connection relayed to the compositor, read message by
    message in each direction."""

    def __init__(self, relevo, cliente, compositor):
        self.relevo = relevo
        self.cliente = cliente
        self.compositor = compositor
        self.buffers = {cliente: b"", compositor: b""}
        self.registros = []  # wl_registry ids, in order of creation
        self.tipo = {}  # object id -> (interface, registry id or None)
        self.fichas = set()  # xdg_activation_token_v1 ids

    def otro(self, lado):
        return self.compositor if lado is self.cliente else self.cliente

    def leer(self, lado):
        """Relays what came on one side; False once that side is closed."""
        try:
            datos, auxiliares, _, _ = lado.recvmsg(65536, socket.CMSG_SPACE(28 * 4))
        except OSError:
            return False
        if not datos:
            return False
        descriptores = array.array("i")
        for nivel, tipo, contenido in auxiliares:
            if nivel == socket.SOL_SOCKET and tipo == socket.SCM_RIGHTS:
                descriptores.frombytes(contenido[:len(contenido) - len(contenido) % 4])
        buffer = self.buffers[lado] + datos
        salida = []
        al_cliente = []  # events the relay makes up, for the client
        while len(buffer) >= 8:
            objeto, palabra = struct.unpack_from("<II", buffer)
            largo, opcode = palabra >> 16, palabra & 0xFFFF
            if largo < 8 or len(buffer) < largo:
                break
            mensaje, buffer = buffer[:largo], buffer[largo:]
            if lado is self.cliente:
                salida.append(mensaje)
                al_cliente.extend(self.pedido(objeto, opcode, mensaje))
            else:
                salida.extend(self.evento(objeto, opcode, mensaje))
        self.buffers[lado] = buffer
        destino = self.otro(lado)
        bloque = b"".join(salida)
        # The descriptors go with the bytes they came with; a message dropped
        # here carries none.
        try:
            if descriptores:
                destino.sendmsg([bloque], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, descriptores)])
            elif bloque:
                destino.sendall(bloque)
            # Only whole messages are ever written to the client, so these go
            # in between two of the compositor's.
            if al_cliente:
                self.cliente.sendall(b"".join(al_cliente))
        except OSError:
            return False
        finally:
            for descriptor in descriptores:
                os.close(descriptor)
        return True

    def pedido(self, objeto, opcode, mensaje):
        """Notes what a request creates; returns the events to send the client
        at once, if any."""
        if objeto == 1 and opcode == DISPLAY_GET_REGISTRY:
            nuevo = struct.unpack_from("<I", mensaje, 8)[0]
            self.registros.append(nuevo)
            self.tipo[nuevo] = ("wl_registry", None)
        elif self.tipo.get(objeto, (None,))[0] == "wl_registry" and opcode == REGISTRY_BIND:
            interfaz, siguiente = _cadena(mensaje, 12)
            version, nuevo = struct.unpack_from("<II", mensaje, siguiente)
            self.tipo[nuevo] = (interfaz, objeto)
        elif self.tipo.get(objeto, (None,))[0] == "wl_seat" and opcode == SEAT_GET_POINTER:
            nuevo = struct.unpack_from("<I", mensaje, 8)[0]
            registro = self.tipo[objeto][1]
            self.tipo[nuevo] = ("wl_pointer", registro)
            if self.relevo.que == "rueda" and self.registros and registro != self.registros[0]:
                # axis_value120(axis vertical, value120 120), the pointer's
                # tenth event, whatever version its seat was bound at.
                self.relevo.anotar("axis_value120 sent to wl_pointer@%d" % nuevo)
                return [struct.pack("<IIIi", nuevo, (16 << 16) | POINTER_AXIS_VALUE120, 0, 120)]
        elif self.tipo.get(objeto, (None,))[0] == "xdg_activation_v1" and \
                opcode == ACTIVATION_GET_TOKEN:
            nuevo = struct.unpack_from("<I", mensaje, 8)[0]
            self.fichas.add(nuevo)
            self.relevo.anotar("token xdg_activation_token_v1@%d asked for" % nuevo)
        return []

    def evento(self, objeto, opcode, mensaje):
        """The event to pass on: [mensaje], or [] to drop it."""
        if objeto == 1 and opcode == DISPLAY_DELETE_ID:
            borrado = struct.unpack_from("<I", mensaje, 8)[0]
            self.tipo.pop(borrado, None)
            self.fichas.discard(borrado)
        elif self.relevo.que == "respuesta" and objeto in self.fichas and \
                opcode == TOKEN_DONE and not self.relevo.descartadas:
            self.relevo.descartadas += 1
            self.relevo.anotar("done of xdg_activation_token_v1@%d dropped" % objeto)
            return []
        return [mensaje]


class Relevo:
    """Listens on a Wayland socket of its own and relays every client to the
    compositor's socket, in a thread."""

    def __init__(self, runtime, nombre, destino, que):
        self.que = que
        self.ruta = os.path.join(runtime, nombre)
        self.destino = os.path.join(runtime, destino)
        self.escucha = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.escucha.bind(self.ruta)
        self.escucha.listen(8)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.escucha, selectors.EVENT_READ)
        self.cerrojo = threading.Lock()
        self.notas = []
        self.descartadas = 0
        self.parar = False
        self.hilo = threading.Thread(target=self._correr, daemon=True)
        self.hilo.start()

    def anotar(self, texto):
        with self.cerrojo:
            self.notas.append(texto)

    def visto(self, prefijo):
        with self.cerrojo:
            return [n for n in self.notas if n.startswith(prefijo)]

    def _correr(self):
        while not self.parar:
            for clave, _ in self.selector.select(0.2):
                if clave.fileobj is self.escucha:
                    cliente, _ = self.escucha.accept()
                    compositor = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    compositor.connect(self.destino)
                    conexion = Conexion(self, cliente, compositor)
                    for lado in (cliente, compositor):
                        self.selector.register(lado, selectors.EVENT_READ, conexion)
                    continue
                conexion = clave.data
                if not conexion.leer(clave.fileobj):
                    for lado in (conexion.cliente, conexion.compositor):
                        self.selector.unregister(lado)
                        lado.close()

    def cerrar(self):
        self.parar = True
        self.hilo.join(5)


PANTALLA = (840, 480)  # just larger than the main window, as in the desktop suite


class Sesion:
    """mutter, headless, in a private runtime folder and D-Bus session (no
    service activation), with its remote desktop input; the relay in front
    of it; and the program, its protocol log on standard error."""

    def __init__(self, temporal, procesos, que):
        self.procesos = procesos
        runtime = os.path.join(temporal, "runtime")
        os.mkdir(runtime, 0o700)
        entorno = {k: v for k, v in os.environ.items()
                   if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DISPLAY", "QT_QPA_PLATFORM",
                                "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION")}
        entorno["XDG_RUNTIME_DIR"] = runtime
        for variable, carpeta in (("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                                  ("XDG_DATA_HOME", "datos")):
            entorno[variable] = os.path.join(temporal, carpeta)
            os.mkdir(entorno[variable])
        self.registro = open(os.path.join(temporal, "mutter.log"), "w")
        if not shutil.which("mutter") or not shutil.which("dbus-daemon"):
            salir_saltando("no mutter or no dbus-daemon")
        bus = os.path.join(temporal, "bus")
        os.mkdir(bus)
        configuracion = os.path.join(temporal, "sesion.conf")
        with open(configuracion, "w") as archivo:
            archivo.write(ew.BUS_DBUS % ("session", bus))
        demonio = procesos.iniciar(["dbus-daemon", "--config-file=" + configuracion, "--nofork",
                                    "--print-address=1"], stdout=subprocess.PIPE,
                                   stderr=self.registro, text=True)
        direccion = demonio.stdout.readline().strip()
        if not direccion:
            salir_saltando("no private D-Bus session")
        entorno["DBUS_SESSION_BUS_ADDRESS"] = direccion
        import dbus

        conexion = dbus.bus.BusConnection(direccion)
        mutter = procesos.iniciar(
            ["mutter", "--wayland", "--headless", "--no-x11", "--wayland-display=kovlix-mutter",
             "--virtual-monitor", "%dx%d" % PANTALLA],
            env=entorno, stdout=self.registro, stderr=subprocess.STDOUT)
        listo = ew.esperar(lambda: mutter.poll() is not None or (
            os.path.exists(os.path.join(runtime, "kovlix-mutter"))
            and conexion.name_has_owner("org.gnome.Mutter.RemoteDesktop")), 60)
        if mutter.poll() is not None or not listo:
            salir_saltando("mutter did not start")
        self.entrada = ew.EntradaMutter(conexion)
        self.relevo = Relevo(runtime, "kovlix-relevo", "kovlix-mutter", que)
        self.entorno = dict(entorno, WAYLAND_DISPLAY="kovlix-relevo", QT_QPA_PLATFORM="wayland",
                            WAYLAND_DEBUG="1")
        self.temporal = temporal
        self.pasadas = self.fallidas = 0

    def iniciar_programa(self, programa, imagenes):
        self.protocolo = ew.Protocolo(os.path.join(self.temporal, "wayland.log"))
        self.programa = self.procesos.iniciar(
            [programa], cwd=imagenes, env=self.entorno, stdout=subprocess.DEVNULL,
            stderr=open(self.protocolo.ruta, "w"))
        self.puntero = None

    def comprobar(self, nombre, resultado, detalle=""):
        if resultado:
            self.pasadas += 1
            print("ok: " + nombre)
        else:
            self.fallidas += 1
            print("FAILED: " + nombre + (" (" + detalle + ")" if detalle else ""))
        sys.stdout.flush()
        return resultado

    def apuntar(self, x, y):
        """Moves the pointer to x, y and returns the program's surface it is on
        there (None if none) once the program has been told, or False when it
        was not told in time."""
        if self.puntero == (x, y):
            self.apuntar(x + 1, y)
        p = self.protocolo
        p.leer()
        antes = p.eventos_puntero
        self.entrada.mover(x, y)
        self.puntero = (x, y)
        if not ew.esperar(lambda: (p.leer(), p.eventos_puntero > antes)[1], 3):
            return False
        return p.puntero

    def origen(self, superficie, punto):
        """The top left corner of the contents of the surface under punto, once
        two moves a few pixels apart land on it that far apart (mutter's first
        relative motions of a session land off): None until then."""
        p = self.protocolo
        otro = (punto[0] + 7, punto[1] + 5)
        if self.apuntar(*punto) != superficie.wl_surface:
            return None
        antes = p.puntero_local
        if self.apuntar(*otro) != superficie.wl_surface:
            return None
        if (round(p.puntero_local[0] - antes[0]), round(p.puntero_local[1] - antes[1])) != (7, 5):
            return None
        # The toolkit's own frame, when the compositor draws none, is around
        # the contents: as wide left as right, the title bar on top.
        dx = dy = 0
        if superficie.geometria:
            _, _, ancho, alto = superficie.geometria
            dx = (ancho - ew.ANCHO_PRINCIPAL) // 2
            dy = alto - ew.ALTO_PRINCIPAL - dx
        return (round(otro[0] - p.puntero_local[0]) + dx, round(otro[1] - p.puntero_local[1]) + dy)

    def clic(self, x, y):
        self.apuntar(x, y)
        p = self.protocolo
        p.leer()
        antes = p.botones
        self.entrada.boton(True)
        self.entrada.boton(False)
        return ew.esperar(lambda: (p.leer(), p.botones >= antes + 2)[1], 3)

    def clic_en_principal(self, principal, origen):
        """A click where the main window has no widget and the error window is
        not: whether there was such a place."""
        for x, y in ew.LIBRES:
            punto = (origen[0] + x, origen[1] + y)
            if self.apuntar(*punto) == principal.wl_surface:
                return self.clic(*punto)
        return False

    def comprobar_error_estandar(self):
        self.protocolo.leer()
        otras = [l for l in self.protocolo.lineas if l.strip() and not REGISTRO.match(l)]
        self.comprobar("nothing on standard error but the protocol log", not otras,
                       "%d other lines, the first: %r" % (len(otras), otras[:3]))


REGISTRO = re.compile(r"^\[\s*[\d.]+\] ")


def salir_saltando(motivo):
    print("SKIPPED: " + motivo)
    if os.environ.get("KOVLIX_SIN_SALTOS") == "1":
        print("KOVLIX_SIN_SALTOS=1: a compositor that cannot start is a failure")
        sys.exit(1)
    sys.exit(77)


def escenario(sesion, programa):
    p = sesion.protocolo
    relevo = sesion.relevo
    principal = ew.esperar(lambda: p.ventana("KOVLIX Calculadora"), 60)
    if not principal:
        sesion.comprobar("the main window maps", False, "no main window in 60 s")
        return
    centro = (PANTALLA[0] // 2, PANTALLA[1] // 2)
    origen = ew.esperar(lambda: sesion.origen(principal, centro), 15, 0.1)
    if not origen:
        sesion.comprobar("the main window maps", False, "the pointer never entered it")
        return
    # An invalid run (the fields are empty): the error window, and with it the
    # activation client and its pointer.
    sesion.clic(origen[0] + ew.CALCULAR[0], origen[1] + ew.CALCULAR[1])
    if relevo.que == "rueda":
        enviado = ew.esperar(lambda: relevo.visto("axis_value120"), 30)
        sesion.comprobar("the relay sent the program's own pointer an axis_value120 event",
                         enviado, "no second seat's pointer seen: %r" % relevo.notas)
        if not enviado:
            return
        # Handled once the program logs it; alive after it if it then still
        # takes a pointer motion.
        ew.esperar(lambda: (p.leer(), any(".axis_value120(" in l for l in p.lineas))[1], 10)
        vivo = sesion.apuntar(*centro) is not False and sesion.programa.poll() is None
        sesion.comprobar("  and the program lives through it", vivo,
                         "it ended, status %s" % sesion.programa.poll())
        if not vivo:
            return
    error = ew.esperar(lambda: p.ventana("Error"), 30)
    if not error:
        sesion.comprobar("an invalid run opens the error window", False, "none")
        return
    with open("/proc/%d/maps" % sesion.programa.pid) as archivo:
        mapas = {l.split(None, 5)[5].strip() for l in archivo if len(l.split(None, 5)) == 6}
    modulos = [m for m in mapas if os.path.basename(m) == MODULO]
    if relevo.que in MODULOS_QUE_NO_VALEN:
        sesion.comprobar("a module that %s is not mapped" % MODULOS_QUE_NO_VALEN[relevo.que],
                         not modulos, "%r" % modulos)
        sesion.comprobar("  and a click on the main window is taken all the same",
                         sesion.clic_en_principal(principal, origen))
        sesion.comprobar_error_estandar()
        return
    arbol = os.path.dirname(os.path.dirname(programa)) + os.sep
    sesion.comprobar("the activation module is loaded, from the program's own tree",
                     modulos and all(m.startswith(arbol) for m in modulos),
                     "%s mapped: %r" % (MODULO, modulos))

    # Clicks on the main window (under respuesta the first one's activation
    # is never answered): one must bring the keyboard back to the error
    # window. mutter gives the keyboard to the window clicked: it counts as
    # back only once it has been on the main window since the click.
    def con_teclado():
        p.leer()
        return p.teclado == error.wl_surface

    entrada_principal = re.compile(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@%d," %
                                   principal.wl_surface)
    vuelto = False
    for _ in range(CLICS):
        p.leer()
        desde = len(p.lineas)
        if not sesion.clic_en_principal(principal, origen):
            break
        if ew.esperar(con_teclado, 2, 0.05) and (relevo.que != "respuesta" or relevo.descartadas) \
                and any(entrada_principal.search(l) for l in p.lineas[desde:]):
            vuelto = True
            break
    if relevo.que == "respuesta":
        sesion.comprobar("the relay dropped the answer to an activation request",
                         relevo.descartadas == 1, "%r" % relevo.notas)
    sesion.comprobar("after %s, a click on the main window gives the keyboard back to the "
                     "error window" % {"rueda": "the pointer event", "fiel": "the error window opens",
                                       "respuesta": "an answer that never came"}[relevo.que],
                     vuelto, "the keyboard is on %s after %d clicks; %r" % (
                         "the error window" if con_teclado() else p.teclado, CLICS, relevo.notas))


# The copies of the program whose module must not be loaded, and why.
MODULOS_QUE_NO_VALEN = {"roto": "does not load",
                        "ajeno": "another user planted in a folder anyone can write to",
                        "fifo": "is a FIFO"}


def copia_con_modulo_roto(programa, temporal, que):
    """A copy of the program in a tree of its own, where it looks for the
    module: a file that is no shared object (roto), the program's own
    module planted by another (ajeno), or a FIFO (fifo); returns the copy."""
    carpeta = os.path.dirname(programa)
    arbol = os.path.dirname(carpeta)
    modulo = None
    for raiz, _, archivos in os.walk(arbol):
        if MODULO in archivos:
            modulo = os.path.join(raiz, MODULO)
            break
    if not modulo:
        raise RuntimeError("no %s under %s" % (MODULO, arbol))
    copia = os.path.join(temporal, "arbol", os.path.basename(carpeta))
    os.makedirs(copia)
    destino = os.path.join(copia, os.path.basename(programa))
    shutil.copy(programa, destino)
    roto = os.path.normpath(os.path.join(copia, os.path.relpath(modulo, carpeta)))
    os.makedirs(os.path.dirname(roto), exist_ok=True)
    if que == "fifo":
        os.mkfifo(roto)
    elif que == "ajeno":
        shutil.copy(modulo, roto)
        os.chmod(os.path.dirname(roto), 0o777)
        if os.geteuid() == 0:
            nadie = 65534
            os.chown(roto, nadie, nadie)
            os.chown(os.path.dirname(roto), nadie, nadie)
    else:
        with open(roto, "w") as archivo:
            archivo.write("not a shared object\n")
    return destino


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("rueda", "respuesta", "fiel", *MODULOS_QUE_NO_VALEN):
        print("usage: relevo_hostil.py rueda|respuesta|fiel|roto|ajeno|fifo PROGRAM IMAGES",
              file=sys.stderr)
        return 2
    que = sys.argv[1]
    programa, imagenes = os.path.realpath(sys.argv[2]), os.path.realpath(sys.argv[3])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    procesos = ew.Procesos()
    temporal = tempfile.mkdtemp(prefix="kovlix-relevo-")
    sesion = None
    try:
        sesion = Sesion(temporal, procesos, que)
        if que in MODULOS_QUE_NO_VALEN:
            programa = copia_con_modulo_roto(programa, temporal, que)
        sesion.iniciar_programa(programa, imagenes)
        escenario(sesion, programa)
        sesion.comprobar("the program still runs at the end", sesion.programa.poll() is None,
                         "it ended, status %s" % sesion.programa.returncode)
        sesion.entrada.cerrar()
    finally:
        procesos.parar_todos()
        if sesion:
            sesion.relevo.cerrar()
        if os.environ.get("KOVLIX_DETALLE"):
            print("kept: " + temporal)
        else:
            shutil.rmtree(temporal, ignore_errors=True)
    print("relay (%s): %d passed, %d failed" % (que, sesion.pasadas, sesion.fallidas))
    return 1 if sesion.fallidas else 0


if __name__ == "__main__":
    sys.exit(main())
