// The mark on an input field that the last run could not use: its theme's
// background tinted red (under a dark theme as under a light one, so that its
// text still reads), and a warning sign at its end so that the mark does not
// rest on telling colours apart; the tooltip and the accessible description
// say in words what the field expects.
#pragma once

class QLineEdit;
class QString;

namespace kovlix {

// Marks `campo` (or updates its reason if it is marked already).
void marcar(QLineEdit *campo, const QString &motivo);
// Takes the mark away: the window's palette, no sign, no tooltip.
void desmarcar(QLineEdit *campo);

} // namespace kovlix
