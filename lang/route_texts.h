#pragma once

// Texts of the map's Route tool: its button and Y box, what the status line says the
// next click does, and why a click added or joined nothing.

#include "lang/ui_texts.h"

#include <string_view>

namespace trovela {

enum class RouteText {
    Tool,          ///< tool button (key R)
    FixedYLabel,   ///< label of the box of a fixed Y
    FixedYHint,    ///< the box's text while empty
    FixedYTooltip, ///< the box's tooltip
    NextStart,     ///< status: no route is open, a click starts one
    NextMiddle,    ///< status: a route is open
    NoFile,        ///< status: no file is open
    NpChosen,      ///< status and refusal: the main window has N.P. chosen
    YNotANumber,   ///< refusal: the typed Y is no number
    NothingAdded,  ///< refusal: Add wrote nothing there
    StartOnPoint,  ///< refusal: a click on a point while no route is open
    JoinPrevious,  ///< refusal: %1 is the route's last point
    JoinLinked,    ///< refusal: the route's last point %1 already links to %2
    JoinFull,      ///< refusal: point %1 already has 255 links
    JoinTooFar,    ///< refusal: %1 and %2 too far apart for a float32 distance
    NotWritten,    ///< refusal: the file could not be read or written
};

/// The text in the language of code (UTF-8), with %1, %2 for numbers.
std::string_view routeText(RouteText text, char code);

} // namespace trovela
