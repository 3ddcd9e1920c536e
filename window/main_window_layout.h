#pragma once

// The main window's look as data: every frame and control with its place, size,
// design text, colours and font, and the menu bar. The window is built from these
// tables; what the controls do is wired elsewhere.

#include "widgets/fonts.h"

#include <QColor>
#include <QRect>
#include <optional>
#include <string>
#include <vector>

namespace trovela {

/// The client area under the menu bar; the layout is fixed.
inline constexpr int mainClientWidth = 639;
inline constexpr int mainClientHeight = 478;

enum class ControlKind {
    Frame,         ///< a border grouping controls, optionally with a caption
    Label,         ///< static text
    TextBox,       ///< one-line text box
    Button,        ///< ordinary push button
    GraphicButton, ///< flat button painted in its own background colour
    Option,        ///< option (radio) button; the options of one frame form a group
    ComboBox,      ///< drop-down list, nothing chosen at first
    ListBox,       ///< list of names
    ScrollBar,     ///< horizontal scroll bar
    Shape,         ///< filled rectangle without border
};

/// Looks a control may carry.
namespace look {
inline constexpr unsigned centred = 1u << 0;     ///< text centred (text boxes, labels)
inline constexpr unsigned readOnly = 1u << 1;    ///< text box the user cannot type in
inline constexpr unsigned hidden = 1u << 2;      ///< not shown at design
inline constexpr unsigned selected = 1u << 3;    ///< option selected at design
inline constexpr unsigned transparent = 1u << 4; ///< label drawn over its frame's background
inline constexpr unsigned noBorder = 1u << 5;    ///< text box without a frame
inline constexpr unsigned saveCursor = 1u << 6;  ///< the save buttons' own mouse cursor
} // namespace look

/// How a control looks beyond its kind and place.
struct ControlStyle {
    std::optional<QColor> textColour = std::nullopt;
    std::optional<QColor> backColour = std::nullopt;
    FontSpec font = {};
    unsigned flags = 0; ///< look:: bits
    int maxLength = 0;  ///< text boxes: 0 for no limit
};

/// One row of the design table: a frame or control.
struct ControlSpec {
    std::string name;   ///< objectName, arrays as "Command5(3)"
    std::string parent; ///< containing frame; empty for the client area
    QRect rect;         ///< relative to the containing frame
    ControlKind kind;
    const char* text = ""; ///< design caption or text (UTF-8)
    ControlStyle style = {};
    const char* toolTip = ""; ///< design tooltip (UTF-8)
};

/// Every frame and control in creation order: a container comes before what it holds,
/// and a later sibling lies above an earlier one where their rectangles overlap.
const std::vector<ControlSpec>& mainWindowLayout();

/// The frames of the client area in the order Tab visits their controls: the coordinates
/// with Add and Add's options first, where a route is typed; then the point on show and
/// its link grid; then the right column from the top, the language, the go-to and the
/// searches, and last the location list, whose next stop is Add's X again. Inside a frame
/// (and the frames within it) Tab follows the layout's order.
const std::vector<std::string>& mainWindowTabOrder();

/// The y of row r of the link grid inside Frame4.
constexpr int linkGridRowY(int row) {
    return 24 + 16 * row;
}

struct MenuSpec {
    const char* name; ///< objectName of the menu (top level) or of its action
    const char* menu; ///< nullptr for a top-level menu, else the menu that holds the item
    const char* text; ///< nullptr for a separator
    /// The item's shortcut as QKeySequence's portable text ("Ctrl+O"), shown beside it
    /// in the menu; nullptr for none.
    const char* shortcut = nullptr;
    bool enabled = true;
};

/// The menu bar: top-level menus, each followed by its items.
const std::vector<MenuSpec>& mainWindowMenus();

} // namespace trovela
