#pragma once

// Where the map window opens: beside the main window, in the largest part of the screen
// the main window leaves free, and never over the boxes and options of Add.

#include <QRect>
#include <QSize>

namespace trovela {

/// The smallest map frame that is worth a place of its own beside the main window.
inline constexpr QSize smallestMapBeside{480, 360};

/// The frame (title bar and borders included) the map window takes on screen, a screen
/// whose free area is available, next to the main window's frame main; add is where
/// Add's boxes and options lie on screen, smallest the least frame the map can take (at
/// least smallestMapBeside). The largest free part of the screen right of, left of, below
/// or above main that holds smallest, all of it; without one, the screen right of add's
/// right edge as far as it goes, moved left (over add if it must) until it is as wide as
/// smallest.
QRect mapFramePlacement(const QRect& available, const QRect& main, const QRect& add,
                        QSize smallest = smallestMapBeside);

} // namespace trovela
