"""The real program under mutter (headless, as in escritorio_wayland.py), with
a hostile relay between the two that does one of what a compositor may do
and a client must live with, a scenario each (a mark each):
  rueda: it sends an axis_value120 event (wl_pointer's tenth) to every
  pointer the program takes from a seat bound on any registry but its
  first (the toolkit's is the first; the activation client binds its
  own), whatever version the seat was bound at;
  respuesta: it drops the compositor's first answer (done) to an
  activation token;
  fiel: nothing (the package suite runs the installed program so);
  roto: nothing, but the program runs from a copy of its tree whose
  module is a file that does not load;
  ajeno: the same, its module a sound one, but planted by another user
  (owned by nobody, as root) in a folder anyone can write to;
  fifo: the same, its module a FIFO that nobody writes to.
In every scenario the relay hides GTK's gtk_shell1 from the program, as a
compositor without it (kwin, weston) has it: with it the error window is a
modal dialog for mutter, which then keeps clicks on the main window to
itself, and no activation is asked for.
The rows, in order over one session per scenario: the main window maps; an
invalid run opens the error window (rueda: the relay sent its pointer event,
and the program lives through it); the activation module is loaded from the
program's own tree (the parent of its folder: the build tree, or the
install's prefix), or under roto, ajeno and fifo not at all, and the
program runs on without it (and is not held by a FIFO), a click on the
main window included, saying nothing on
standard error but the protocol log; a click on the locked main window
gives the keyboard back to the error window (respuesta: after the answer
that never came, that is, the unanswered request does not hold back every
later one); the program still runs at the end. A row that needs a window
opens it itself when the rows before have not.

Run by pytest, one scenario a run by its mark:
  pytest-3 relevo_hostil.py -m rueda --programa PROGRAM --imagenes IMAGES
mutter missing, or not starting, skips (status 77; a failure with
KOVLIX_SIN_SALTOS=1, conftest.py). KOVLIX_DETALLE=1 keeps the run's folder.
"""
import array
import os
import re
import selectors
import shutil
import socket
import struct
import subprocess
import threading

import pytest

# The suites' session, input, protocol log reader and process groups.
import apoyo_sesiones as apoyo

# Opcodes of the messages the relay reads; the rest it passes on untouched.
DISPLAY_GET_REGISTRY = 1  # request of wl_display@1
DISPLAY_DELETE_ID = 1  # event of wl_display@1
REGISTRY_BIND = 0
REGISTRY_GLOBAL = 0  # event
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
        elif self.tipo.get(objeto, (None,))[0] == "wl_registry" and opcode == REGISTRY_GLOBAL \
                and _cadena(mensaje, 12)[0] == "gtk_shell1":
            # Through it the program makes the error window a modal dialog,
            # and mutter then keeps the clicks on the main window to itself:
            # the activation these scenarios are about is asked for on them.
            return []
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


PRINCIPAL = "KOVLIX Calculadora"


class Relevada(apoyo.Mandos):
    """mutter, headless, with its remote desktop input (the desktop suite's
    session); the relay in front of it; and the program, its protocol log on
    standard error. What the rows before found is kept for the rows after."""

    def __init__(self, escritorio, que, programa, imagenes):
        self.escritorio = escritorio
        self.relevo = Relevo(escritorio.runtime, "kovlix-relevo", escritorio.socket, que)
        super().__init__(escritorio.entrada,
                         apoyo.Protocolo(os.path.join(escritorio.temporal, "wayland.log")))
        entorno = dict(escritorio.entorno_del_programa(), WAYLAND_DISPLAY="kovlix-relevo")
        self.arbol = os.path.dirname(os.path.dirname(programa)) + os.sep
        self.programa = escritorio.procesos.iniciar(
            [programa], cwd=imagenes, env=entorno, stdout=subprocess.DEVNULL,
            stderr=open(self.protocolo.ruta, "w"))
        self._principal = None
        self.origen_principal = None
        self._error = None

    def principal(self):
        """The main window and where its contents start: the row fails
        without."""
        if self._principal:
            return self._principal
        p = self.protocolo
        principal = apoyo.esperar(lambda: p.ventana(PRINCIPAL), 60)
        if not principal:
            pytest.fail("no main window in 60 s")
        centro = (self.escritorio.pantalla[0] // 2, self.escritorio.pantalla[1] // 2)
        origen = apoyo.esperar(lambda: self.calibrar(principal, centro), 15, 0.1)
        if not origen:
            pytest.fail("the pointer never entered the main window")
        self.origen_principal = self.punto(principal, origen, apoyo.ANCHO_PRINCIPAL,
                                           apoyo.ALTO_PRINCIPAL, 0, 0)
        self._principal = principal
        return principal

    def en_principal(self, x, y):
        self.principal()
        return (self.origen_principal[0] + x, self.origen_principal[1] + y)

    def abrir_error(self):
        """An invalid run (the fields are empty): the error window, and with
        it the activation client and its pointer. Whether Calcular's click got
        through."""
        return self.clic(*self.en_principal(*apoyo.CALCULAR))

    def error(self):
        """The error window, from an invalid run if the rows before opened
        none: the row fails without."""
        if not self._error:
            if not self.protocolo.ventana("Error"):
                self.abrir_error()
            self._error = apoyo.esperar(lambda: self.protocolo.ventana("Error"), 30)
            if not self._error:
                pytest.fail("an invalid run opened no error window")
        return self._error

    def clic_en_principal(self):
        """A click where the main window has no widget and the error window is
        not: whether there was such a place."""
        principal = self.principal()
        for x, y in apoyo.LIBRES:
            punto = self.en_principal(x, y)
            if self.apuntar(*punto) == principal.wl_surface:
                return self.clic(*punto)
        return False

    def modulos(self):
        """The program's mappings of the activation module."""
        with open("/proc/%d/maps" % self.programa.pid) as archivo:
            mapas = {l.split(None, 5)[5].strip() for l in archivo if len(l.split(None, 5)) == 6}
        return [m for m in mapas if os.path.basename(m) == MODULO]


@pytest.fixture(scope="module", params=[pytest.param(q, marks=getattr(pytest.mark, q), id=q)
                                        for q in ("rueda", "respuesta", "fiel", *MODULOS_QUE_NO_VALEN)])
def escenario(request):
    return request.param


@pytest.fixture(scope="module")
def relevada(escenario, request):
    programa = os.path.realpath(request.config.getoption("programa"))
    imagenes = os.path.realpath(request.config.getoption("imagenes"))
    with apoyo.escritorio_abierto(apoyo.Sesion("mutter", "mutter"), "kovlix-relevo-",
                                  request.config.getoption("qt")) as escritorio:
        if escenario in MODULOS_QUE_NO_VALEN:
            programa = copia_con_modulo_roto(programa, escritorio.temporal, escenario)
        actual = Relevada(escritorio, escenario, programa, imagenes)
        escritorio.al_cerrar.append(actual.relevo.cerrar)
        yield actual


# --- the rows, in order over one session per scenario ----------------------


def test_la_ventana_principal_mapea(relevada):
    assert relevada.principal().app_id == apoyo.APP_ID


@apoyo.solo(lambda escenario, qt: escenario == "rueda")
def test_rueda_el_relevo_manda_su_evento_al_puntero_del_programa(relevada):
    """Sent when the activation client takes its seat's pointer: when the
    error window first opens."""
    relevo = relevada.relevo
    if not relevada.protocolo.ventana("Error"):
        assert relevada.abrir_error(), "Calcular's click never reached the program"
    assert apoyo.esperar(lambda: relevo.visto("axis_value120"), 30), \
        "no second seat's pointer seen: %r" % relevo.notas


@apoyo.solo(lambda escenario, qt: escenario == "rueda")
def test_rueda_y_el_programa_lo_sobrevive(relevada):
    """Handled once the program logs it; alive after it if it then still
    takes a pointer motion."""
    p = relevada.protocolo
    assert relevada.relevo.visto("axis_value120"), "the row before sent no event"
    assert apoyo.esperar(lambda: (p.leer(), any(".axis_value120(" in l for l in p.lineas))[1],
                         10), "the program never logged the event"
    vivo = relevada.apuntar(*relevada.en_principal(*apoyo.LIBRES[0])) is not False
    assert vivo and relevada.programa.poll() is None, \
        "it ended, status %s" % relevada.programa.poll()


def test_una_corrida_invalida_abre_el_error(relevada):
    relevada.error()


@apoyo.solo(lambda escenario, qt: escenario not in MODULOS_QUE_NO_VALEN)
def test_el_modulo_de_activacion_es_el_del_arbol_del_programa(relevada):
    relevada.error()
    modulos = relevada.modulos()
    assert modulos and all(m.startswith(relevada.arbol) for m in modulos), \
        "%s mapped: %r" % (MODULO, modulos)


@apoyo.solo(lambda escenario, qt: escenario in MODULOS_QUE_NO_VALEN)
def test_un_modulo_que_no_vale_no_se_mapea(relevada, escenario):
    relevada.error()
    assert not relevada.modulos(), "a module that %s is mapped: %r" % (
        MODULOS_QUE_NO_VALEN[escenario], relevada.modulos())


@apoyo.solo(lambda escenario, qt: escenario in MODULOS_QUE_NO_VALEN)
def test_sin_modulo_un_clic_en_la_principal_se_toma_igual(relevada):
    relevada.error()
    assert relevada.clic_en_principal(), "the click never reached the program"


@apoyo.solo(lambda escenario, qt: escenario in MODULOS_QUE_NO_VALEN)
def test_sin_modulo_nada_en_la_salida_de_errores_sino_el_registro(relevada):
    relevada.error()
    relevada.protocolo.leer()
    otras = [l for l in relevada.protocolo.lineas
             if l.strip() and not apoyo.LINEA_DEL_REGISTRO.match(l)]
    assert not otras, "%d other lines, the first: %r" % (len(otras), otras[:3])


@apoyo.solo(lambda escenario, qt: escenario not in MODULOS_QUE_NO_VALEN)
def test_un_clic_en_la_principal_devuelve_el_teclado_al_error(relevada, escenario):
    """Clicks on the main window (under respuesta the first one's activation
    is never answered): one must bring the keyboard back to the error
    window. mutter gives the keyboard to the window clicked: it counts as
    back only once it has been on the main window since the click."""
    p, relevo = relevada.protocolo, relevada.relevo
    error, principal = relevada.error(), relevada.principal()

    def con_teclado():
        p.leer()
        return p.teclado == error.wl_surface

    entrada_principal = re.compile(r"wl_keyboard[@#]\d+\.enter\(\d+, wl_surface[@#]%d," %
                                   principal.wl_surface)
    vuelto = False
    for _ in range(CLICS):
        p.leer()
        desde = len(p.lineas)
        if not relevada.clic_en_principal():
            break
        if apoyo.esperar(con_teclado, 2, 0.05) and (escenario != "respuesta" or relevo.descartadas) \
                and any(entrada_principal.search(l) for l in p.lineas[desde:]):
            vuelto = True
            break
    if escenario == "respuesta":
        assert relevo.descartadas == 1, \
            "the relay did not drop the answer to an activation request: %r" % relevo.notas
    assert vuelto, "the keyboard is on %s after %d clicks; %r" % (
        "the error window" if con_teclado() else p.teclado, CLICS, relevo.notas)


def test_el_programa_sigue_corriendo_al_final(relevada):
    relevada.principal()
    assert relevada.programa.poll() is None, "it ended, status %s" % relevada.programa.returncode
