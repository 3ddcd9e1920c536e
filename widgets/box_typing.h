#pragma once

// Which text boxes hold typing of the user's own that is neither saved nor replaced:
// Ctrl+Z in such a box takes that typing back with the box's own undo, and elsewhere
// acts on the file.

class QLineEdit;

namespace trovela {

/// Starts following what is typed into box. From then on its text as the program last
/// set it (showing a point fills it, clearing empties it) counts as untyped.
void followTyping(QLineEdit* box);

/// True when box holds typing since the program last set its text or since it was
/// saved, which the box's own undo can take back. False for a box not followed.
bool holdsUnsavedTyping(const QLineEdit* box);

/// What box shows is now written to the file: typing from here on is unsaved again,
/// and the box's undo takes back no more than that typing.
void markTypingSaved(QLineEdit* box);

} // namespace trovela
