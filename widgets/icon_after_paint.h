#pragma once

// The program's icon given to its windows once the first of them has painted: decoding
// its eight sizes (and, on X11, sending them to the window manager) is work the first
// picture of the window does not need, so it waits until that picture is up.

namespace trovela {

/// Makes trovelaIcon() the application's window icon, which every window without one of
/// its own shows, right after the first paint of any widget. Call once the QApplication
/// exists; later calls change nothing.
void giveIconAfterFirstPaint();

} // namespace trovela
