#!/usr/bin/python3
# The real program read as a screen reader reads it: started from its
# picture folder in a real X server with a window manager, driven with real
# X events from xdotool, and its two result labels read through the
# accessibility bus (AT-SPI) after each run; every control that takes the
# focus has a name, the warning signs of marked fields say what the field
# expects, and the error message can be read from the control that has the
# focus when the error window opens.
#
# Run it in a private D-Bus session inside a private X server:
#   tests/ventana_real/con_xvfb.sh --wm dbus-run-session -- tests/ventana_real/accesibilidad.py PROGRAM IMAGES_DIR
# Needs Debian's at-spi2-core and python3-pyatspi (hence /usr/bin/python3).
# Every wait is bounded.
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

ESPERA = 10.0  # seconds any one thing may take to show


def esperar(condicion, segundos=ESPERA, paso=0.05):
    """Polls condicion() until it returns something true, for a bounded time."""
    limite = time.monotonic() + segundos
    while True:
        try:
            valor = condicion()
        except Exception:  # the tree changes under us while the window maps
            valor = None
        if valor:
            return valor
        if time.monotonic() > limite:
            return None
        time.sleep(paso)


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


def main():
    programa = os.path.realpath(sys.argv[1])
    imagenes = os.path.realpath(sys.argv[2])
    entorno = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   QT_ACCESSIBILITY="1")
    resultados = {"ok": 0, "fallidas": 0}

    def comprobar(nombre, condicion, detalle=""):
        if condicion:
            resultados["ok"] += 1
            print(f"ok: {nombre}", flush=True)
        else:
            resultados["fallidas"] += 1
            print(f"FAILED: {nombre} {detalle}", flush=True)
        return condicion

    with tempfile.TemporaryDirectory() as temporal:
        traza = open(os.path.join(temporal, "traza.txt"), "w")
        proceso = subprocess.Popen([programa], cwd=imagenes, env=entorno, stdout=traza,
                                   stderr=subprocess.DEVNULL)
        try:
            ventana_x = esperar(lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^KOVLIX Calculadora$"],
                capture_output=True, text=True, timeout=ESPERA).stdout.split())
            if not comprobar("main window maps", ventana_x):
                return 1
            ventana_x = ventana_x[0]

            def aplicacion():
                for app in pyatspi.Registry.getDesktop(0):
                    if app is not None and app.get_process_id() == proceso.pid:
                        return app
                return None

            app = esperar(aplicacion, 20)
            if not comprobar("the program is on the accessibility bus", app):
                return 1
            raiz = esperar(lambda: next((n for n in app if n is not None
                                         and n.name == "KOVLIX Calculadora"), None))
            if not comprobar("with its main window", raiz):
                return 1
            v = esperar(lambda: Ventana(raiz))
            if not comprobar("which shows the two result labels", v):
                return 1
            comprobar("and its six fields by name", all(c in v.campos for c in CAMPOS),
                      sorted(v.campos))
            comprobar("both amounts read 0 at start", v.importes() == ("0", "0"), v.importes())
            comprobar("every control that takes the focus has a name", not sin_nombre(raiz),
                      sin_nombre(raiz))
            comprobar("the logo and the banner say what they open",
                      "Abrir la página de KOVLIX" in v.botones
                      and "Anuncio de KOVLIX: abrir la página de KOVLIX" in v.botones,
                      sorted(v.botones))

            def correr(campos):
                subprocess.run(["xdotool", "windowactivate", "--sync", ventana_x], timeout=ESPERA,
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for nombre, valor in zip(CAMPOS, campos):
                    clic(v.campos[nombre])
                    xdotool("key", "ctrl+a", "BackSpace")
                    xdotool("type", "--delay", "15", "--", valor)
                # The click comes after the typed keys in the X server's one
                # stream of events to the program.
                clic(v.botones["Calcular"])

            def muestra(nombre, esperado):
                visto = esperar(lambda: v.importes() == esperado)
                comprobar(nombre, visto, f"expected {esperado}, read {v.importes()}")

            correr(["10", "900", "2", "30", "50", "1"])
            muestra("one piece: 65.0 and 385.0", ("65.0", "385.0"))
            correr(["0,15", "1800", "3", "15", "42", "10"])
            muestra("ten pieces, decimal comma: 76.05 and 444.56", ("76.05", "444.56"))

            correr(["0,15", "1800", "3", "15", "42", "0"])
            muestra("an invalid run: 0 and 0", ("0", "0"))
            error = esperar(lambda: next((n for n in app if n is not None
                                          and n.name == "Error"), None))
            comprobar("it opens the error window", error)
            if error:
                foco = esperar(lambda: enfocado(error))
                comprobar("with the focus on Aceptar", foco and foco.name == "Aceptar",
                          foco and foco.name)
                leido = se_lee_desde(foco) if foco else ""
                comprobar("whose reading holds the message",
                          "Los datos ingresados no son validos" in leido, repr(leido))
                comprobar("every control of the error window has a name", not sin_nombre(error),
                          sin_nombre(error))
            # The number of pieces was marked: its sign is named by what the
            # field expects, as the field's description says.
            piezas = v.campos[CAMPOS[5]]
            senales = esperar(lambda: [n for n in descendientes(piezas)
                                       if n.getRole() == pyatspi.ROLE_PUSH_BUTTON])
            comprobar("the marked field carries one warning sign", senales and len(senales) == 1,
                      senales)
            if senales:
                piezas.clear_cache()
                comprobar("named by what the field expects",
                          senales[0].name == "Se espera un número entero de piezas, 1 o más"
                          and senales[0].name == piezas.description,
                          f"{senales[0].name!r}, field: {piezas.description!r}")
            bloqueado = esperar(lambda: not v.botones["Calcular"].getState().contains(
                pyatspi.STATE_ENABLED))
            comprobar("and Calcular is disabled", bloqueado)
            if error:
                aceptar = next(n for n in descendientes(error)
                               if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Aceptar")
                clic(aceptar)
                comprobar("Aceptar enables Calcular again", esperar(
                    lambda: v.botones["Calcular"].getState().contains(pyatspi.STATE_ENABLED)))
            muestra("the amounts stay 0 until the next valid run", ("0", "0"))

            correr(["10", "900", "2", "30", "50", "1"])
            muestra("after which a valid run shows 65.0 and 385.0 again", ("65.0", "385.0"))

            subprocess.run(["xdotool", "windowactivate", "--sync", ventana_x, "key", "Escape"],
                           timeout=ESPERA, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                estado = proceso.wait(ESPERA)
            except subprocess.TimeoutExpired:
                estado = None
            comprobar("Escape ends the program with status 0", estado == 0, f"status {estado}")
        finally:
            if proceso.poll() is None:
                proceso.kill()
                proceso.wait(ESPERA)
            traza.close()
    print(f"{resultados['ok']} passed, {resultados['fallidas']} failed")
    return 1 if resultados["fallidas"] else 0


if __name__ == "__main__":
    sys.exit(main())
