// The dots per inch the toolkit takes for an X screen, where the screen's
// size in whole millimetres would give it a scale factor of its own.
#pragma once

#include <chrono>
#include <string_view>

namespace kovlix {

// The factor for a screen whose dots per inch are `ppp`, over a base of
// `base` (96 on X11), on an X screen `ancho` pixels wide. An X server keeps
// its screen's width in whole millimetres, and without Xft.dpi Qt 5 works
// the dots per inch out from them: a 96 dpi server's 1366 pixels are 361 mm,
// 96.11 dpi, a factor of 1.0012. Where the width at a whole factor rounds to
// the same millimetres, that whole factor; any other factor (Xft.dpi 120 or
// 144 on the same screen) as it is.
double factor_de_pantalla(double ppp, double base, int ancho);

// The largest whole factor taken for a screen's rounded millimetres: past
// it (a screen of a few millimetres, tens of thousands of dots per inch)
// the millimetres are no measure at all, and the toolkit is left alone.
constexpr double factor_entero_maximo = 4;

// What the X resources (the root window's RESOURCE_MANAGER text, `recursos`)
// say of Xft.dpi, read as the toolkit reads them: lines "Xft.dpi:<tab>"
// whose value is a whole number (QByteArray::toInt: "+144", " 144 "), else
// a decimal one rounded ("144.0"); the last such line counts, and a value
// of 0 or less sets nothing. `dudoso` where the program cannot be sure what
// the toolkit makes of it: the text was not read whole (`entero` false), a
// value beyond any whole number, or a line naming Xft.dpi written otherwise
// ("Xft.dpi: 144", with a space), which other readers of the resources take.
enum class XftDpi { ninguno, fijado, dudoso };
XftDpi leer_xft_dpi(std::string_view recursos, bool entero);

// How long the program's own look at the X server may take: a server that
// accepts the connection and never answers would otherwise hold start-up
// for good, and the toolkit's own connection after it.
constexpr std::chrono::seconds plazo_de_la_pantalla(10);

// Has the toolkit take a whole factor where factor_de_pantalla gives one for
// the X screen's millimetres (they alone make it fractional, or it is whole
// already): Qt 5 on X11 without Xft.dpi, one X screen, and no dots per inch
// or screen factors of the user's own (QT_FONT_DPI, QT_SCREEN_SCALE_FACTORS);
// the toolkit is then told the exact dots per inch (QT_FONT_DPI) for its
// start-up, and draws and hints as on a screen of exactly those, whether or
// not its release takes the dots per inch from the millimetres by itself
// (Qt 5.15.15 in Debian 13 takes 96 without Xft.dpi, Debian 12's 5.15.8
// takes the millimetres' own). A global QT_SCALE_FACTOR still
// applies on top. `argv` is what the application object will get (its
// -display or -platform point the toolkit elsewhere, and nothing is done).
// Call before the application object is created.
//
// The look at the X server (with either toolkit, where its platform is
// X11) has a time limit, `plazo`: false when the server took the connection
// and did not answer within it, and the program cannot start there (the
// toolkit would wait for good); true otherwise, a display that cannot be
// reached at all included, which the toolkit reports itself.
bool fijar_ppp_sin_redondeo_de_milimetros(int argc, char **argv,
                                          std::chrono::milliseconds plazo = plazo_de_la_pantalla);

// Once the application object exists: what fijar_ppp_sin_redondeo_de_milimetros
// told the toolkit is for it alone, not for the programs it starts (the web
// browser), and the program's own look at the X server ends (its connection
// stays open until the toolkit has one).
void soltar_ppp_sin_redondeo_de_milimetros();

} // namespace kovlix
