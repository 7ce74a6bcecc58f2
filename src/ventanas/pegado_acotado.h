// A paste into a field cut to the field's room before the field takes it.
#pragma once

class QLineEdit;

namespace kovlix {

// The toolkit's field keeps of a paste only what fits its maximum length
// (32,767 characters), but takes it one character at a time with a copy of
// what remains at each, some 2 G instructions for a MiB. Pastes into
// `campo` (ctrl+V and shift+Insert, the context menu's "Pegar", and on X11
// the middle button's selection) that do not fit are cut to the field's
// room first: the field keeps exactly the characters it would have kept,
// at the same cost as a paste of that room, and its undo takes back the
// paste alone, as the toolkit's own paste. A paste that fits is the
// toolkit's own.
void acotar_pegados(QLineEdit *campo);

} // namespace kovlix
