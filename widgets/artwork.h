#pragma once

// The program's pictures, built in from resources/trovela.qrc.

#include <QCursor>
#include <QIcon>

namespace trovela {

/// The application icon, a small network of waypoints, in every size it is drawn at.
QIcon trovelaIcon();
/// The 32 x 32 mouse cursor of the save buttons: a pen over a disk, the pen's tip the
/// hot spot.
QCursor saveCursor();

} // namespace trovela
