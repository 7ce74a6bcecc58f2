// The dots per inch the toolkit takes for an X screen, where the screen's
// size in whole millimetres would give it a scale factor of its own.
#pragma once

namespace kovlix {

// The factor for a screen whose dots per inch are `ppp`, over a base of
// `base` (96 on X11), on an X screen `ancho` pixels wide. An X server keeps
// its screen's width in whole millimetres, and without Xft.dpi Qt 5 works
// the dots per inch out from them: a 96 dpi server's 1366 pixels are 361 mm,
// 96.11 dpi, a factor of 1.0012. Where the width at a whole factor rounds to
// the same millimetres, that whole factor; any other factor (Xft.dpi 120 or
// 144 on the same screen) as it is.
double factor_de_pantalla(double ppp, double base, int ancho);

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
void fijar_ppp_sin_redondeo_de_milimetros(int argc, char **argv);

// Once the application object exists: what fijar_ppp_sin_redondeo_de_milimetros
// told the toolkit is for it alone, not for the programs it starts (the web
// browser), and the program's own look at the X server ends (its connection
// stays open until the toolkit has one).
void soltar_ppp_sin_redondeo_de_milimetros();

} // namespace kovlix
