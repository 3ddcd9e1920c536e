#pragma once

// Texts of the map's legend: the type filter, the choice of colours with the height
// scale, and the marks of points that no link reaches.

#include "lang/ui_texts.h"

#include <string_view>

namespace trovela {

enum class MapViewText {
    FoldTip,        ///< tooltip of the legend's title: fold or unfold it
    TypeTip,        ///< tooltip of a type's check box
    ColourByType,   ///< colour choice
    ColourByHeight, ///< colour choice
    ScaleTip,       ///< tooltip of the height scale
    CurrentLinks,   ///< legend: the links of the point on show
    Marks,          ///< check box: mark the points that no link reaches
    Unreached,      ///< legend: no link leads to the point
    Unlinked,       ///< legend: the point has no links
};

/// The text in the language of code (UTF-8).
std::string_view mapViewText(MapViewText text, char code);

} // namespace trovela
