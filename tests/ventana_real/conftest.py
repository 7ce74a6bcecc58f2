"""pytest's set-up for the Python suites here (escritorio_wayland.py,
relevo_hostil.py, caida_del_compositor.py, accesibilidad.py; what they share
to drive a session is apoyo_sesiones.py): the program and its pictures from
the command line, a mark per compositor and per relay scenario, rows left
out where they do not apply, and skips that ctest and ./check see.
"""
import os

import pytest

COMPOSITORES = ("mutter", "gnome_shell", "kwin", "weston")
# What the hostile relay of relevo_hostil.py does, one ctest test each.
ESCENARIOS = ("rueda", "respuesta", "fiel", "roto", "ajeno", "fifo")
SALTO = 77  # ctest's SKIP_RETURN_CODE


def pytest_addoption(parser):
    parser.addoption("--programa", required=True, help="the program to run")
    parser.addoption("--imagenes", default=None, help="the folder of its pictures")
    parser.addoption("--entrada-falsa", default=None, help="kwin's input client")
    parser.addoption("--qt", type=int, default=5, choices=(5, 6),
                     help="the toolkit the program was built with")
    parser.addoption("--version-qt", default="",
                     help="the toolkit's version, as 6.8.2 (what its frame counts differs)")


def pytest_configure(config):
    for compositor in COMPOSITORES:
        config.addinivalue_line("markers", compositor + ": the rows under " + compositor)
    for escenario in ESCENARIOS:
        config.addinivalue_line("markers", escenario + ": the relay's rows of " + escenario)
    config.addinivalue_line("markers", "solo(condicion): a row only for the sessions (or "
                                       "scenarios) where condicion(sesion, qt) holds")


def pytest_collection_modifyitems(config, items):
    """A row that does not apply to a session or a scenario (its mark solo) is
    left out of it, deselected, not skipped: a skip here means something is
    missing."""
    fuera = []
    for item in items:
        marca = item.get_closest_marker("solo")
        parametros = item.callspec.params if hasattr(item, "callspec") else {}
        sesion = parametros.get("sesion", parametros.get("escenario"))
        if marca and sesion is not None and not marca.args[0](sesion,
                                                               config.getoption("qt")):
            fuera.append(item)
    if fuera:
        config.hook.pytest_deselected(items=fuera)
        items[:] = [item for item in items if item not in fuera]


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """With KOVLIX_SIN_SALTOS=1 (./check and CI) a skip, a compositor that
    cannot start here, is a failure."""
    resultado = yield
    informe = resultado.get_result()
    # An expected failure is reported as a skip that carries "wasxfail".
    saltada = informe.skipped and not hasattr(informe, "wasxfail")
    if saltada and os.environ.get("KOVLIX_SIN_SALTOS") == "1":
        motivo = informe.longrepr[2] if isinstance(informe.longrepr, tuple) else informe.longrepr
        informe.outcome = "failed"
        informe.longrepr = "KOVLIX_SIN_SALTOS=1, so a skip is a failure: %s" % (motivo,)


def pytest_sessionfinish(session, exitstatus):
    """A run that skipped rows and failed none ends with status 77, which
    ctest reports as skipped."""
    informes = session.config.pluginmanager.get_plugin("terminalreporter")
    if exitstatus == 0 and informes and informes.stats.get("skipped"):
        session.exitstatus = SALTO
