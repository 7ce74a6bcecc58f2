/*
 * Runs the program through iniciar, whose event loop status becomes the exit code.
 */
#include "prueba1.h"

int main(int argc, char **argv) { return iniciar(argc, argv); }
