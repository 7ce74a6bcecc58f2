// The input fields as a screen reader reads them: at each Tab, the field's
// name, its role and its text.
#pragma once

class QLineEdit;

namespace kovlix {

// Every line edit of the program offers the accessibility bus a text
// interface whose attribute run covers its whole text. The toolkit's own
// gives each character an empty run (start and end at that character), and
// Orca, joining the runs into the line it speaks, leaves out the last
// character: "0,1" for "0,15". Needs the application object; call it before
// the windows are shown. Calling it again changes nothing.
void instalar_campos_accesibles();

// A line edit that takes the focus by Tab selects its text, and the toolkit
// tells the bus of the caret and the selection before it tells of the focus.
// Orca takes the caret's event on a focused field for the focus itself,
// silently, and then says nothing for the focus that follows: Tab into an
// empty field says nothing at all. While a screen reader listens, `campo`
// takes such a focus without selecting, so the toolkit's focus event comes
// first, and selects its text right after, or before the next key, click or
// loss of the focus, whichever comes first: as it would have.
void anunciar_foco_antes(QLineEdit *campo);

} // namespace kovlix
