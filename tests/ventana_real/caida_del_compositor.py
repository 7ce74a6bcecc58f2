"""The Wayland compositor killed under the program, several times over.

Qt 5's Wayland plug-in ends the program with _exit(1) right after its warning
"The Wayland connection broke", where no exit hook runs. Each run starts a
headless weston of its own, the stand-in caida_del_compositor (the program's
own trace and message handling) with a slow reader on its standard output,
waits until its window is drawn and its trace is queued, and kills weston
outright. Then the warning must be on standard error, and each trace line
must have reached the reader or be counted in a report of dropped lines.

Run by pytest, each run a row (each with a weston of its own):
  pytest-3 caida_del_compositor.py --programa STAND_IN
weston or the toolkit's Wayland platform missing skips (status 77; a
failure with KOVLIX_SIN_SALTOS=1, conftest.py).
"""
import fcntl
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import pytest

from apoyo_sesiones import Procesos, esperar

LINEAS = 1200
VUELTAS = 5


def lector_lento(tubo, destino):
    """Reads the trace 256 bytes at a time, 5 ms apart, to its end."""
    while True:
        bloque = os.read(tubo, 256)
        if not bloque:
            break
        destino.append(bloque)
        time.sleep(0.005)


def comprobar_traza(texto):
    """None when every numbered line came in order, each gap preceded by a
    report of exactly its size, and lines plus reported make all of them;
    otherwise what is wrong."""
    siguiente = 0
    saltar_n = 0
    informadas = 0
    llegadas = 0
    lineas = texto.split("\n")
    if lineas[-1] != "":
        return "the trace ends in a torn line: %r" % lineas[-1]
    for linea in lineas[:-1]:
        m = re.fullmatch(r"linea (\d+) (x*)", linea)
        if m and len(m.group(2)) == int(m.group(1)) % 97:
            siguiente += saltar_n
            saltar_n = 0
            if int(m.group(1)) != siguiente:
                return "line %s where %d was due" % (m.group(1), siguiente)
            siguiente += 1
            llegadas += 1
            continue
        m = re.fullmatch(r"Se descartaron (\d+) lineas de la traza", linea)
        n = int(m.group(1)) if m else (1 if linea == "Se descarto 1 linea de la traza" else 0)
        if n == 0:
            return "unexpected line %r" % linea
        saltar_n += n
        informadas += n
    if llegadas + informadas != LINEAS:
        return "%d lines came and %d were reported dropped, of %d" % (
            llegadas, informadas, LINEAS)
    return None


def una_vuelta(programa, runtime, procesos):
    """One run: None when it passed, else what went wrong."""
    os.chmod(runtime, 0o700)
    entorno = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    for nombre in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME"):
        entorno.pop(nombre, None)
    with open(os.path.join(runtime, "weston.log"), "w") as registro:
        weston = procesos.iniciar(
            ["weston", "--backend=headless-backend.so", "--socket=kovlix-caida",
             "--idle-time=0", "--no-config", "--width=640", "--height=480"],
            env=entorno, stdout=registro, stderr=subprocess.STDOUT)
    programa_vivo = None
    try:
        if not esperar(lambda: os.path.exists(os.path.join(runtime, "kovlix-caida")), 20):
            pytest.skip("weston did not start")
        entorno_programa = dict(entorno, WAYLAND_DISPLAY="kovlix-caida",
                                QT_QPA_PLATFORM="wayland")
        leer, escribir = os.pipe()
        # A small pipe, read slowly: much of the trace is still queued in
        # the program when the compositor goes away.
        fcntl.fcntl(escribir, fcntl.F_SETPIPE_SZ, 4096)
        errores = open(os.path.join(runtime, "errores.txt"), "w+b")
        programa_vivo = procesos.iniciar([programa, str(LINEAS), runtime], env=entorno_programa,
                                         stdout=escribir, stderr=errores)
        os.close(escribir)
        trozos = []
        hilo = threading.Thread(target=lector_lento, args=(leer, trozos))
        hilo.start()
        lista = os.path.join(runtime, "lista")
        if not esperar(lambda: os.path.exists(lista) or programa_vivo.poll() is not None, 30) \
                or not os.path.exists(lista):
            errores.seek(0)
            texto = errores.read().decode(errors="replace")
            if "Could not find the Qt platform plugin" in texto or \
                    "could not find or load the Qt platform plugin" in texto.lower():
                pytest.skip("no Wayland platform for the toolkit")
            return "the window was not drawn; standard error:\n" + texto
        weston.send_signal(signal.SIGKILL)
        weston.wait()
        try:
            estado = programa_vivo.wait(30)
        except subprocess.TimeoutExpired:
            return "the program did not end when the compositor went away"
        hilo.join(30)
        os.close(leer)
        errores.seek(0)
        avisos = errores.read().decode(errors="replace")
        fallos = []
        if estado != 1:
            fallos.append("ended with status %s" % estado)
        if "The Wayland connection broke" not in avisos:
            fallos.append("no \"The Wayland connection broke\" on standard error, which was:\n"
                          + avisos)
        problema = comprobar_traza(b"".join(trozos).decode(errors="replace"))
        if problema:
            fallos.append(problema)
        return "; ".join(fallos) or None
    finally:
        if weston.poll() is None:
            weston.kill()
            weston.wait()
        if programa_vivo and programa_vivo.poll() is None:
            programa_vivo.kill()
            programa_vivo.wait()


@pytest.mark.parametrize("vuelta", range(1, VUELTAS + 1))
def test_el_aviso_y_toda_la_traza_salen_aunque_el_compositor_caiga(vuelta, request):
    """Each run on its own: the warning and every trace line (or its report)
    got out."""
    if not shutil.which("weston"):
        pytest.skip("no weston")
    programa = os.path.realpath(request.config.getoption("programa"))
    procesos = Procesos()
    # A short folder of its own: the compositor's socket is in it.
    with tempfile.TemporaryDirectory(prefix="kovlix-caida-") as runtime:
        try:
            problema = una_vuelta(programa, runtime, procesos)
        finally:
            procesos.parar_todos()
    assert problema is None, problema
