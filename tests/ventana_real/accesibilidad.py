"""The real program read as a screen reader reads it: started from its
picture folder in a real X server with a window manager, driven with real
X events from xdotool, and its two result labels read through the
accessibility bus (AT-SPI) after each run; every control that takes the
focus has a name, the warning signs of marked fields say what the field
expects, and the error message can be read from the control that has the
focus when the error window opens. One program for the rows, in order; a
row that needs a run, or the error window, makes it itself.

Run by pytest in a private D-Bus session inside a private X server:
  con_xvfb.sh --wm dbus-run-session -- pytest-3 accesibilidad.py \\
      --programa PROGRAM --imagenes IMAGES
Needs Debian's at-spi2-core and python3-pyatspi (hence /usr/bin/python3).
Every wait is bounded.
"""
import os
import subprocess
import tempfile

import pyatspi
import pytest

import apoyo_sesiones

ESPERA = 10.0  # seconds any one thing may take to show
# pyatspi calls AT-SPI's older names for what it offers; nothing to mend here.
pytestmark = pytest.mark.filterwarnings("ignore::DeprecationWarning:pyatspi")


def esperar(condicion, segundos=ESPERA, paso=0.05):
    """Polls condicion() until it returns something true, for a bounded time;
    a look that fails counts as false (the tree changes under us while a
    window maps)."""
    def mirar():
        try:
            return condicion()
        except Exception:
            return None

    return apoyo_sesiones.esperar(mirar, segundos, paso) or None


def xdotool(*argumentos):
    subprocess.run(["xdotool", *argumentos], check=True, timeout=ESPERA,
                   stdout=subprocess.DEVNULL)


def descendientes(nodo):
    for hijo in nodo:
        if hijo is None:
            continue
        yield hijo
        yield from descendientes(hijo)


def enfocables(raiz):
    return [n for n in descendientes(raiz) if n.getState().contains(pyatspi.STATE_FOCUSABLE)]


def sin_nombre(raiz):
    """The focusable controls under raiz that a screen reader could only
    announce by their role."""
    return [f"{n.getRoleName()} at {centro(n)}" for n in enfocables(raiz) if not n.name.strip()]


def enfocado(raiz):
    return next((n for n in descendientes(raiz) if n.getState().contains(pyatspi.STATE_FOCUSED)),
                None)


def se_lee_desde(objeto):
    """What a screen reader can read of objeto besides its role: its name, its
    description and the names of what describes it."""
    objeto.clear_cache()
    textos = [objeto.name, objeto.description]
    for relacion in objeto.getRelationSet():
        if relacion.getRelationType() == pyatspi.RELATION_DESCRIBED_BY:
            textos += [relacion.getTarget(i).name for i in range(relacion.getNTargets())]
    return " ".join(t for t in textos if t)


def centro(objeto):
    caja = objeto.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return caja.x + caja.width // 2, caja.y + caja.height // 2


def clic(objeto):
    x, y = centro(objeto)
    xdotool("mousemove", str(x), str(y), "click", "1")


def texto(objeto):
    """What a label shows: its accessible name (Qt labels offer no text
    interface), asked of the program afresh rather than from a cache."""
    objeto.clear_cache()
    return objeto.name


class Ventana:
    """The main window as the accessibility bus shows it."""

    def __init__(self, raiz):
        self.raiz = raiz
        nodos = list(descendientes(raiz))
        self.etiquetas = [n for n in nodos if n.getRole() == pyatspi.ROLE_LABEL]
        self.campos = {n.name: n for n in nodos if n.getRole() == pyatspi.ROLE_TEXT}
        self.botones = {n.name: n for n in nodos if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        self.costo = self.al_lado_de("Costo total de la pieza:")
        self.precio = self.al_lado_de("Precio final sugerido:")

    def al_lado_de(self, leyenda):
        """The label that shows the amount in the row of a caption: to its
        right, at its height, and not the "$" sign."""
        (titulo,) = [e for e in self.etiquetas if e.name == leyenda]
        tx, ty = centro(titulo)
        en_la_fila = [e for e in self.etiquetas
                      if e is not titulo and abs(centro(e)[1] - ty) <= 3
                      and centro(e)[0] > tx and e.name != "$"]
        assert len(en_la_fila) == 1, f"{leyenda}: {[e.name for e in en_la_fila]}"
        return en_la_fila[0]

    def importes(self):
        return texto(self.costo), texto(self.precio)


# Field prompts, as the fields are named on the bus, in input order.
CAMPOS = [
    "Ingrese el costo energético en Kw/h",
    "Ingrese el costo del insumo por Kg",
    "Ingrese la cantidad de tiempo de impresión (Horas)",
    "Ingrese la cantidad de tiempo de impresión (Minutos)",
    "Ingrese el peso final de la pieza en gramos",
    "Ingrese la cantidad de piezas producidas",
]


VALIDA = ["10", "900", "2", "30", "50", "1"]
INVALIDA = ["0,15", "1800", "3", "15", "42", "0"]  # no pieces
SENAL = "Se espera un número entero de piezas, 1 o más"


class Lectura:
    """The program as the rows read it: its process, its X window, and its
    tree on the accessibility bus."""

    def __init__(self, proceso):
        self.proceso = proceso
        ventana_x = esperar(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^KOVLIX Calculadora$"],
            capture_output=True, text=True, timeout=ESPERA).stdout.split())
        if not ventana_x:
            pytest.fail("the main window never mapped")
        self.ventana_x = ventana_x[0]
        self.app = esperar(self.aplicacion, 20)
        if not self.app:
            pytest.fail("the program is not on the accessibility bus")
        self.raiz = esperar(lambda: self.ventana("KOVLIX Calculadora"))
        if not self.raiz:
            pytest.fail("its main window is not on the accessibility bus")
        self.v = esperar(lambda: Ventana(self.raiz))
        if not self.v:
            pytest.fail("the main window does not show the two result labels")

    def aplicacion(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.proceso.pid:
                return app
        return None

    def ventana(self, nombre):
        return next((n for n in self.app if n is not None and n.name == nombre), None)

    def correr(self, campos):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.ventana_x], timeout=ESPERA,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for nombre, valor in zip(CAMPOS, campos):
            clic(self.v.campos[nombre])
            xdotool("key", "ctrl+a", "BackSpace")
            xdotool("type", "--delay", "15", "--", valor)
        # The click comes after the typed keys in the X server's one stream
        # of events to the program.
        clic(self.v.botones["Calcular"])

    def muestra(self, esperado):
        """Whether the amounts come to read esperado."""
        return esperar(lambda: self.v.importes() == esperado)

    def calcular_habilitado(self):
        return self.v.botones["Calcular"].getState().contains(pyatspi.STATE_ENABLED)

    def error(self):
        """The error window of an invalid run, from a new one when none is
        shown (the row fails without)."""
        error = self.ventana("Error")
        if not (error and error.getState().contains(pyatspi.STATE_SHOWING)):
            self.correr(INVALIDA)
            error = esperar(lambda: self.ventana("Error"))
        if not error:
            pytest.fail("an invalid run opened no error window")
        return error

    def cerrar_error(self):
        """Aceptar on the error window, when one is shown: whether Calcular
        is enabled again."""
        error = self.ventana("Error")
        if error and error.getState().contains(pyatspi.STATE_SHOWING):
            aceptar = next(n for n in descendientes(error)
                           if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Aceptar")
            clic(aceptar)
        return esperar(self.calcular_habilitado)


@pytest.fixture(scope="module")
def lectura(request):
    programa = os.path.realpath(request.config.getoption("programa"))
    imagenes = os.path.realpath(request.config.getoption("imagenes"))
    entorno = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   QT_ACCESSIBILITY="1")
    procesos = apoyo_sesiones.Procesos()
    with tempfile.TemporaryDirectory() as temporal:
        with open(os.path.join(temporal, "traza.txt"), "w") as traza:
            proceso = procesos.iniciar([programa], cwd=imagenes, env=entorno, stdout=traza,
                                       stderr=subprocess.DEVNULL)
            try:
                yield Lectura(proceso)
            finally:
                procesos.parar_todos()


# --- the rows, in order over one program -----------------------------------


def test_los_seis_campos_por_nombre(lectura):
    assert all(c in lectura.v.campos for c in CAMPOS), sorted(lectura.v.campos)


def test_los_importes_leen_0_al_empezar(lectura):
    """Before any run: the rows that run one come after."""
    assert lectura.v.importes() == ("0", "0")


def test_todo_control_enfocable_tiene_nombre(lectura):
    assert not sin_nombre(lectura.raiz), sin_nombre(lectura.raiz)


def test_el_logo_y_el_banner_dicen_lo_que_abren(lectura):
    botones = lectura.v.botones
    assert "Abrir la página de KOVLIX" in botones \
        and "Anuncio de KOVLIX: abrir la página de KOVLIX" in botones, sorted(botones)


@pytest.mark.parametrize("campos, esperado", [
    pytest.param(VALIDA, ("65.0", "385.0"), id="una_pieza"),
    pytest.param(["0,15", "1800", "3", "15", "42", "10"], ("76.05", "444.56"),
                 id="diez_piezas_coma_decimal"),
])
def test_una_corrida_valida_muestra_sus_importes(lectura, campos, esperado):
    assert lectura.cerrar_error(), "Calcular stays disabled"
    lectura.correr(campos)
    assert lectura.muestra(esperado), "read %s" % (lectura.v.importes(),)


def test_una_corrida_invalida_muestra_0_y_abre_el_error(lectura):
    """After a valid run, so that the amounts had something else to show."""
    assert lectura.cerrar_error(), "Calcular stays disabled"
    lectura.correr(VALIDA)
    assert lectura.muestra(("65.0", "385.0")), "read %s" % (lectura.v.importes(),)
    lectura.correr(INVALIDA)
    assert lectura.muestra(("0", "0")), "read %s" % (lectura.v.importes(),)
    assert esperar(lambda: lectura.ventana("Error")), "no error window"


def test_el_error_tiene_el_foco_en_aceptar(lectura):
    foco = esperar(lambda: enfocado(lectura.error()))
    assert foco and foco.name == "Aceptar", foco and foco.name


def test_cuya_lectura_tiene_el_mensaje(lectura):
    foco = esperar(lambda: enfocado(lectura.error()))
    leido = se_lee_desde(foco) if foco else ""
    assert "Los datos ingresados no son validos" in leido, repr(leido)


def test_todo_control_del_error_tiene_nombre(lectura):
    error = lectura.error()
    assert not sin_nombre(error), sin_nombre(error)


def test_el_campo_marcado_lleva_una_senal_nombrada_por_lo_que_espera(lectura):
    """The number of pieces was marked: its sign is named by what the field
    expects, as the field's description says."""
    lectura.error()
    piezas = lectura.v.campos[CAMPOS[5]]
    senales = esperar(lambda: [n for n in descendientes(piezas)
                               if n.getRole() == pyatspi.ROLE_PUSH_BUTTON])
    assert senales and len(senales) == 1, senales
    piezas.clear_cache()
    assert senales[0].name == SENAL and senales[0].name == piezas.description, \
        "%r, field: %r" % (senales[0].name, piezas.description)


def test_y_calcular_esta_deshabilitado(lectura):
    lectura.error()
    assert esperar(lambda: not lectura.calcular_habilitado())


def test_aceptar_habilita_calcular_y_los_importes_siguen_en_0(lectura):
    lectura.error()
    assert lectura.cerrar_error(), "Calcular stays disabled"
    assert lectura.muestra(("0", "0")), "read %s" % (lectura.v.importes(),)


def test_tras_el_error_una_corrida_valida_muestra_sus_importes(lectura):
    lectura.error()
    assert lectura.cerrar_error(), "Calcular stays disabled"
    lectura.correr(VALIDA)
    assert lectura.muestra(("65.0", "385.0")), "read %s" % (lectura.v.importes(),)


def test_escape_termina_el_programa_con_estado_0(lectura):
    """The last row: the program ends."""
    assert lectura.cerrar_error(), "Calcular stays disabled"
    subprocess.run(["xdotool", "windowactivate", "--sync", lectura.ventana_x, "key", "Escape"],
                   timeout=ESPERA, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        estado = lectura.proceso.wait(ESPERA)
    except subprocess.TimeoutExpired:
        estado = None
    assert estado == 0, "status %s" % estado
