#!/usr/bin/env python3
"""The Wayland compositor killed under the program, several times over.

Qt 5's Wayland plug-in ends the program with _exit(1) right after its warning
"The Wayland connection broke", where no exit hook runs. Each run starts a
headless weston of its own, the stand-in caida_del_compositor (the program's
own trace and message handling) with a slow reader on its standard output,
waits until its window is drawn and its trace is queued, and kills weston
outright. Then the warning must be on standard error, and each trace line
must have reached the reader or be counted in a report of dropped lines.

Usage: caida_del_compositor.py STAND_IN [RUNS]
Exit status 0 when every run passed, 77 when weston or the toolkit's Wayland
platform is missing (1 with KOVLIX_SIN_SALTOS=1).
"""
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

LINEAS = 1200


def saltar(motivo):
    print("skipped: " + motivo)
    sys.exit(1 if os.environ.get("KOVLIX_SIN_SALTOS") == "1" else 77)


def esperar(condicion, segundos):
    """Waits for `condicion`, at most `segundos`; its last value."""
    fin = time.monotonic() + segundos
    while True:
        valor = condicion()
        if valor or time.monotonic() > fin:
            return valor
        time.sleep(0.05)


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


def una_vuelta(programa, temporal):
    runtime = tempfile.mkdtemp(dir=temporal)
    os.chmod(runtime, 0o700)
    entorno = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    for nombre in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME"):
        entorno.pop(nombre, None)
    with open(os.path.join(runtime, "weston.log"), "w") as registro:
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=kovlix-caida",
             "--idle-time=0", "--no-config", "--width=640", "--height=480"],
            env=entorno, stdout=registro, stderr=subprocess.STDOUT)
    programa_vivo = None
    try:
        if not esperar(lambda: os.path.exists(os.path.join(runtime, "kovlix-caida")), 20):
            saltar("weston did not start")
        entorno_programa = dict(entorno, WAYLAND_DISPLAY="kovlix-caida",
                                QT_QPA_PLATFORM="wayland")
        leer, escribir = os.pipe()
        # A small pipe, read slowly: much of the trace is still queued in
        # the program when the compositor goes away.
        fcntl.fcntl(escribir, fcntl.F_SETPIPE_SZ, 4096)
        errores = open(os.path.join(runtime, "errores.txt"), "w+b")
        programa_vivo = subprocess.Popen([programa, str(LINEAS), runtime], env=entorno_programa,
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
                saltar("no Wayland platform for the toolkit")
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


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    programa = os.path.realpath(sys.argv[1])
    vueltas = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    if not shutil.which("weston"):
        saltar("no weston")
    fallidas = 0
    with tempfile.TemporaryDirectory() as temporal:
        for vuelta in range(1, vueltas + 1):
            problema = una_vuelta(programa, temporal)
            if problema:
                fallidas += 1
                print("run %d: %s" % (vuelta, problema))
    print("%s: in each of %d runs the warning and every trace line (or its report) got out"
          % ("FAIL" if fallidas else "ok", vueltas))
    return 1 if fallidas else 0


if __name__ == "__main__":
    sys.exit(main())
