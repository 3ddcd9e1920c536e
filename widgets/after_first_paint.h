#pragma once

// Work that the first picture of a window does not need (decoding the program's icon
// and cursor pictures, handing them to the window system), done right after it.

#include <QObject>
#include <functional>

namespace trovela {

/// Runs work once, right after the first paint that watched receives (a widget, or the
/// application for the first paint of any widget): from an event of the lowest
/// priority, so after the paint and whatever was queued beside it. Nothing runs when
/// watched goes first.
void afterFirstPaint(QObject& watched, std::function<void()> work);

} // namespace trovela
