# Fails when the build leaves the Wayland activation out (cmake -P, with
# COMPLETA: the configuration's verdict, and MODULO: the module's file, or
# nothing when it is not built): such a program cannot bring its error
# window back in front on Wayland, and must not pass the tests.
if(NOT COMPLETA)
  message(FATAL_ERROR "This build leaves the Wayland activation out (see the feature summary "
                      "of the configuration: interfaz_de_plataforma, activacion_wayland).")
endif()
if(NOT MODULO OR NOT EXISTS "${MODULO}")
  message(FATAL_ERROR "The Wayland activation module was not built (${MODULO}).")
endif()
