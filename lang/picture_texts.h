#pragma once

// Texts of the picture under the map: the map window's controls for it, the dialog that
// places it, and what the status line says of it.

#include "lang/ui_texts.h"

#include <string_view>

namespace trovela {

enum class PictureText {
    Open,            ///< button: choose a picture
    OpenTitle,       ///< the open dialog's title
    OpenFilter,      ///< the open dialog's filter; %1 the patterns
    Place,           ///< button: place the picture by pairs
    Hide,            ///< check box: hide the picture
    Opacity,         ///< label of the opacity slider
    Loading,         ///< status while decoding; %1 the percent done
    Missing,         ///< status; %1 the picture's path
    NotRegularFile,  ///< status; %1 the picture's path
    Unreadable,      ///< status; %1 the picture's path
    TooLarge,        ///< status; %1 the picture's path
    DocumentNotFile, ///< status; %1 the .trovela-map's path
    DocumentUnread,  ///< status; %1 the .trovela-map's path
    DocumentBad,     ///< status; %1 the .trovela-map's path, %2 the byte of the fault
    NotWritten,      ///< status; %1 the .trovela-map's path
    Placed,          ///< status once placed; %1 the .trovela-map's path
    PlaceTitle,      ///< the placing dialog's title
    PlaceHelp,       ///< the placing dialog's explanation
    PictureX,        ///< column: the pixel's column on the picture
    PictureY,        ///< column: the pixel's row on the picture
    WorldX,          ///< column: X on the ground
    WorldZ,          ///< column: Z on the ground
    PickOnMap,       ///< button: the next clicks on the map give a pair
    PickPixel,       ///< while picking: click the picture
    PickPlace,       ///< while picking: click a point of the file
    NamedPosition,   ///< combo box's first entry: the place from a named position
    AddPair,         ///< button: a pair typed by hand
    RemovePair,      ///< button
    Rotation,        ///< check box: the fit may turn the picture
    Residual,        ///< %1 the root mean square, %2 the largest miss, in world units
    Exact,           ///< two pairs with rotation: matched exactly
    Apply,           ///< button: place the picture so and keep it
    Cancel,          ///< button
    TooFewPairs,     ///< the fit's refusals (FitRefusal)
    NotANumber,
    SamePixel,
    SamePlace,
    UpsideDown,
};

/// The text in the language of code (UTF-8).
std::string_view pictureText(PictureText text, char code);

} // namespace trovela
