/*
 * Describes the main window as data: one ordered list of controls and one of menu entries, which
 * the window turns into widgets. Each entry names its parent, so the frames form a tree, with
 * positions measured from the parent's corner. Order matters, because an entry further down lies
 * above an earlier one it overlaps, and parents come before their children. Both lists are built
 * on first use, then shared read-only. Captions are written in Russian; changing the language
 * works on the finished widgets and leaves these lists as they are.
 */
#include "browser/main_window_layout.h"

#include "waypoint/waypoint_file.h"

#include <array>

namespace trovela {

namespace {

using K = ControlKind;

// Colours with a role are named here so that controls with the same role stay alike: saveGreen,
// for example, marks the four save buttons of Frame1 and also the Add button. Colours that belong
// to a single spot, such as the tints of the nen boxes, are written directly in their entries.
const QColor maroon(128, 0, 0);
const QColor darkNavy(0, 0, 64);
const QColor navy(0, 0, 128);
const QColor languageBlue(0, 0, 192);
const QColor saveGreen(137, 215, 111);
const QColor gridGrey(192, 192, 192);

// Fonts that differ from the default. An entry without a font takes whatever ControlSpec gives by
// default, so changing one of these touches just the entries that name it. The two Arial fonts are
// used in the link grid alone.
constexpr FontSpec boldSans{FontFace::MsSansSerif, 8.25, true};
constexpr FontSpec axisFont{FontFace::MsSansSerif, 9.75, true};
constexpr FontSpec arial{FontFace::Arial, 8.25, false};
constexpr FontSpec arialBold{FontFace::Arial, 8.25, true};

/// One cell of a link-grid row; row r lies at linkGridRowY(r) and names its controls "<base>(r)".
struct GridCell {
    // A string literal without a row number; the loop in buildLayout adds "(r)". The table below
    // fills this struct by position, so reordering the members means reordering every row of it.
    const char* base;
    ControlKind kind;
    int x, width, height;
    // An empty optional means that the cell asks for no background of its own; it is passed on to
    // the ControlSpec unchanged.
    std::optional<QColor> backColour;
    FontSpec font;
    // Bits from the look namespace joined with |, where 0 means no special look.
    unsigned flags;
};

// The columns from left to right, in coordinates of Frame4. They must not overlap: Command5 covers
// 8 to 57, Command11 61 to 76, Text8 88 to 175 and Command12 179 to 194. The base names must stay
// as they are, since the window's GridRow ties its target, edit, distance and save members to
// exactly these four.
const std::array<GridCell, 4> linkGridRow{{
    {"Command5", K::GraphicButton, 8, 49, 15, std::nullopt, arialBold, 0},
    {"Command11", K::GraphicButton, 61, 15, 15, std::nullopt, {}, 0},
    {"Text8", K::TextBox, 88, 87, 14, gridGrey, arial, look::noBorder | look::centred},
    {"Command12", K::GraphicButton, 179, 15, 15, std::nullopt, {}, 0},
}};

// Builds the list from top to bottom, and the order of the calls is part of the result: it decides
// what covers what. Names must be unique, also against the menu names, because the window keeps
// controls and menu items in one hash keyed by name, and a second object under the same name would
// take the first one's place. Designated initialisers must follow the member order of ControlSpec,
// and members left out keep their defaults. A new caption or tooltip that depends on the language
// also needs handling in applyLanguage.
std::vector<ControlSpec> buildLayout() {
    using namespace look;
    std::vector<ControlSpec> c;

    // The point on show.
    c.push_back({.name = "Frame1", .kind = K::Frame, .parent = "", .rect = {0, 16, 193, 289}});
    c.push_back({.name = "Label7",
                 .kind = K::Label,
                 .parent = "Frame1",
                 .rect = {8, 10, 105, 17},
                 .text = "Порядковый номер",
                 .flags = transparent});
    // Has no text here because it changes with the point on show; the window holds this label as
    // m_indexLabel. The "(0)" is simply part of the name, and lookups must include it.
    c.push_back({.name = "Label8(0)",
                 .kind = K::Label,
                 .parent = "Frame1",
                 .rect = {112, 10, 49, 17},
                 .flags = transparent});
    c.push_back({.name = "Label3",
                 .kind = K::Label,
                 .parent = "Frame1",
                 .rect = {40, 32, 17, 25},
                 .text = "X",
                 .textColour = darkNavy,
                 .font = axisFont});
    // The X box has no save button beside it, unlike Y, Z and Н.Т., and the window declares no
    // save slot for X.
    c.push_back({.name = "Text2(0)",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {64, 32, 105, 19},
                 .flags = centred});
    c.push_back({.name = "Label5",
                 .kind = K::Label,
                 .parent = "Frame1",
                 .rect = {40, 56, 17, 17},
                 .text = "Y",
                 .textColour = darkNavy,
                 .font = axisFont});
    c.push_back({.name = "Text3(0)",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {64, 56, 105, 19},
                 .flags = centred});
    // The save buttons carry no caption, so the tooltip is what tells them apart. Their numbers
    // run against the order on screen: Command9 saves Y, Command8 saves Z and Command7 saves Н.Т.
    // Each starts at x 168, one pixel inside the right edge of its box (64 + 105 = 169), so box
    // and button look joined.
    c.push_back({.name = "Command9",
                 .kind = K::GraphicButton,
                 .parent = "Frame1",
                 .rect = {168, 56, 17, 17},
                 .backColour = saveGreen,
                 .flags = saveCursor,
                 .toolTip = "Сохранить значение Y"});
    c.push_back({.name = "Label4",
                 .kind = K::Label,
                 .parent = "Frame1",
                 .rect = {40, 80, 17, 25},
                 .text = "Z",
                 .textColour = darkNavy,
                 .font = axisFont});
    c.push_back({.name = "Text4(0)",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {64, 80, 105, 19},
                 .flags = centred});
    c.push_back({.name = "Command8",
                 .kind = K::GraphicButton,
                 .parent = "Frame1",
                 .rect = {168, 80, 17, 17},
                 .backColour = saveGreen,
                 .flags = saveCursor,
                 .toolTip = "Сохранить значение Z"});
    c.push_back({.name = "Label6",
                 .kind = K::Label,
                 .parent = "Frame1",
                 .rect = {32, 104, 33, 17},
                 .text = "Н.Т.",
                 .textColour = darkNavy,
                 .font = axisFont});
    c.push_back({.name = "Text1(0)",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {64, 104, 105, 19},
                 .flags = centred});
    c.push_back({.name = "Command7",
                 .kind = K::GraphicButton,
                 .parent = "Frame1",
                 .rect = {168, 105, 17, 17},
                 .backColour = saveGreen,
                 .flags = saveCursor,
                 .toolTip = "Сохранить значение Н.Т."});
    c.push_back({.name = "Label10",
                 .kind = K::Label,
                 .parent = "Frame1",
                 .rect = {32, 128, 25, 17},
                 .text = "Тип",
                 .textColour = darkNavy});
    // The one read-only box in the layout: it shows the type of the point, and the user cannot
    // type into it.
    c.push_back({.name = "Text6(0)",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {64, 128, 105, 19},
                 .flags = centred | readOnly});
    // The nen boxes form two rows with a tint for each field. nen31 and nen32 share a tint and
    // split one column: together they reach from 104 to 169, the same span as nen6 below them.
    c.push_back({.name = "nen1",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {8, 184, 49, 19},
                 .backColour = QColor(255, 224, 192),
                 .flags = centred});
    c.push_back({.name = "nen2",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {56, 184, 49, 19},
                 .backColour = QColor(255, 255, 192),
                 .flags = centred});
    c.push_back({.name = "nen31",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {104, 184, 33, 19},
                 .backColour = QColor(192, 255, 255),
                 .flags = centred});
    c.push_back({.name = "nen32",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {136, 184, 33, 19},
                 .backColour = QColor(192, 255, 255),
                 .flags = centred});
    // One button serves both rows of nen boxes, which is why it is 41 high: it runs from 184 to
    // 225, beside rows that start at 184 and 208. The window likewise has a single slot,
    // onSaveNen, for them.
    c.push_back({.name = "Command10",
                 .kind = K::GraphicButton,
                 .parent = "Frame1",
                 .rect = {168, 184, 17, 41},
                 .backColour = saveGreen,
                 .flags = saveCursor,
                 .toolTip = "Сохранить значение"});
    c.push_back({.name = "nen4",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {8, 208, 49, 19},
                 .backColour = QColor(255, 192, 255),
                 .flags = centred});
    c.push_back({.name = "nen5",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {56, 208, 49, 19},
                 .backColour = QColor(224, 224, 224),
                 .flags = centred});
    c.push_back({.name = "nen6",
                 .kind = K::TextBox,
                 .parent = "Frame1",
                 .rect = {104, 208, 65, 19},
                 .backColour = QColor(192, 255, 192),
                 .flags = centred});
    // The browser bar that selects the point on show. Despite the V in its name it lies flat, 177
    // wide and 17 high. No range is given here, because it depends on the point count of the
    // opened file and is set by loadPointCount.
    c.push_back(
        {.name = "VScroll1", .kind = K::ScrollBar, .parent = "Frame1", .rect = {8, 256, 177, 17}});

    // The link grid: a header, the dark strip behind the distances, 16 rows.
    c.push_back({.name = "Frame4", .kind = K::Frame, .parent = "", .rect = {192, 16, 211, 289}});
    // The four headings are placed by hand over the grid columns; Label13, for instance, spans 56
    // to 97 above Command11 at 61 to 76. Moving a column in linkGridRow does not move its heading.
    c.push_back({.name = "Label11",
                 .kind = K::Label,
                 .parent = "Frame4",
                 .rect = {17, 9, 25, 17},
                 .text = "Путь",
                 .flags = transparent});
    c.push_back({.name = "Label13",
                 .kind = K::Label,
                 .parent = "Frame4",
                 .rect = {56, 8, 41, 17},
                 .text = "Изм."});
    c.push_back({.name = "Label14",
                 .kind = K::Label,
                 .parent = "Frame4",
                 .rect = {96, 9, 65, 17},
                 .text = "Расстояние",
                 .flags = transparent});
    c.push_back({.name = "Label15",
                 .kind = K::Label,
                 .parent = "Frame4",
                 .rect = {172, 10, 33, 17},
                 .text = "Сохр."});
    // Must be added before the grid rows, or it would cover the distance boxes instead of lying
    // behind them. Its right edge, 90 + 85 = 175, meets that of Text8.
    c.push_back({.name = "Shape1",
                 .kind = K::Shape,
                 .parent = "Frame4",
                 .rect = {90, 24, 85, 257},
                 .backColour = QColor(64, 64, 64)});
    // Adds the cells row by row, so row 3 yields Command5(3), Command11(3), Text8(3) and
    // Command12(3), all at height linkGridRowY(3). The window's m_grid array is sized by the same
    // constant, so the two stay in step. The heights of Shape1 and Frame4 are fixed numbers and
    // would have to be adjusted by hand if the row count changed.
    for (int row = 0; row < layout::linkGridRows; ++row) {
        for (const GridCell& cell : linkGridRow) {
            // The base is turned into a std::string first, since a char pointer and a literal
            // cannot be joined with +.
            c.push_back({.name = std::string(cell.base) + "(" + std::to_string(row) + ")",
                         .kind = cell.kind,
                         .parent = "Frame4",
                         .rect = {cell.x, linkGridRowY(row), cell.width, cell.height},
                         .backColour = cell.backColour,
                         .font = cell.font,
                         .flags = cell.flags});
        }
    }

    // Go to index and the searches.
    c.push_back({.name = "Frame3", .kind = K::Frame, .parent = "", .rect = {400, 16, 241, 145}});
    c.push_back({.name = "Command1",
                 .kind = K::Button,
                 .parent = "Frame3",
                 .rect = {8, 17, 73, 30},
                 .text = "Перейти на точу №"});
    c.push_back({.name = "Text5",
                 .kind = K::TextBox,
                 .parent = "Frame3",
                 .rect = {88, 19, 137, 19},
                 .flags = centred});
    c.push_back({.name = "Command3",
                 .kind = K::Button,
                 .parent = "Frame3",
                 .rect = {8, 48, 73, 26},
                 .text = "Найти Н.Т"});
    // Takes at most five characters, so the largest plain number that fits is 99999. Text5 above
    // sets no such limit.
    c.push_back({.name = "Text7",
                 .kind = K::TextBox,
                 .parent = "Frame3",
                 .rect = {88, 48, 137, 19},
                 .flags = centred,
                 .maxLength = 5});
    // Starts without items; they depend on the language and are put in by applyLanguage.
    c.push_back(
        {.name = "Combo1", .kind = K::ComboBox, .parent = "Frame3", .rect = {8, 88, 225, 21}});
    c.push_back({.name = "Command4",
                 .kind = K::Button,
                 .parent = "Frame3",
                 .rect = {8, 112, 193, 23},
                 .text = "Найти тип"});

    // The location list.
    c.push_back({.name = "Frame5", .kind = K::Frame, .parent = "", .rect = {400, 152, 241, 305}});
    c.push_back({.name = "Label20",
                 .kind = K::Label,
                 .parent = "Frame5",
                 .rect = {8, 13, 233, 17},
                 .text = "Список координат из файла локаций:",
                 .font = boldSans,
                 .flags = transparent});
    // Starts empty and is filled from the location file once one is open. Its frame ends at 152 +
    // 305 = 457, level with the bottom of Frame9 at 360 + 97.
    c.push_back(
        {.name = "List1", .kind = K::ListBox, .parent = "Frame5", .rect = {8, 32, 225, 264}});

    // Coordinates for Add and the proximity search.
    c.push_back({.name = "Frame8", .kind = K::Frame, .parent = "", .rect = {0, 296, 401, 73}});
    c.push_back({.name = "Label16",
                 .kind = K::Label,
                 .parent = "Frame8",
                 .rect = {32, 24, 17, 17},
                 .text = "X",
                 .textColour = darkNavy,
                 .font = axisFont,
                 .flags = transparent});
    c.push_back({.name = "Label17",
                 .kind = K::Label,
                 .parent = "Frame8",
                 .rect = {112, 24, 17, 17},
                 .text = "Y",
                 .textColour = darkNavy,
                 .font = axisFont,
                 .flags = transparent});
    c.push_back({.name = "Label18",
                 .kind = K::Label,
                 .parent = "Frame8",
                 .rect = {176, 24, 17, 17},
                 .text = "Z",
                 .textColour = darkNavy,
                 .font = axisFont,
                 .flags = transparent});
    c.push_back({.name = "Label19",
                 .kind = K::Label,
                 .parent = "Frame8",
                 .rect = {200, 13, 81, 25},
                 .text = "Диапазон поиска",
                 .flags = centred | transparent});
    // These three coordinate boxes serve both Add and the proximity search, and an open map
    // follows them too. Nine characters include the sign and the decimal point: "-1234.567" just
    // fits, and one more digit does not.
    c.push_back({.name = "Text10",
                 .kind = K::TextBox,
                 .parent = "Frame8",
                 .rect = {8, 40, 65, 23},
                 .flags = centred,
                 .maxLength = 9});
    c.push_back({.name = "Text11",
                 .kind = K::TextBox,
                 .parent = "Frame8",
                 .rect = {80, 40, 64, 23},
                 .flags = centred,
                 .maxLength = 9});
    c.push_back({.name = "Text12",
                 .kind = K::TextBox,
                 .parent = "Frame8",
                 .rect = {152, 40, 65, 23},
                 .flags = centred,
                 .maxLength = 9});
    // The search distance, taken to either side of a coordinate: with 10, an X of 100 stands for
    // 90 to 110. The preset text gives the search a usable value from the start, and two
    // characters limit it to 99.
    c.push_back({.name = "Text14",
                 .kind = K::TextBox,
                 .parent = "Frame8",
                 .rect = {224, 40, 33, 23},
                 .text = "10",
                 .textColour = QColor(192, 0, 0),
                 .backColour = QColor(224, 224, 224),
                 .flags = centred,
                 .maxLength = 2,
                 .toolTip = "Поиск координат +/- заданное число"});
    c.push_back({.name = "Command6",
                 .kind = K::GraphicButton,
                 .parent = "Frame8",
                 .rect = {264, 32, 59, 33},
                 .text = "Найти",
                 .toolTip = "Найти точку"});
    c.push_back({.name = "Command2",
                 .kind = K::GraphicButton,
                 .parent = "Frame8",
                 .rect = {328, 32, 69, 33},
                 .text = "Добавить",
                 .backColour = saveGreen,
                 .font = boldSans,
                 .toolTip = "Добавить точку"});

    // Type and route-position options for Add.
    c.push_back({.name = "Frame9", .kind = K::Frame, .parent = "", .rect = {0, 360, 401, 97}});
    // A frame inside a frame, so offsets add up: Option1 in the neighbouring Frame10 lies at x 0 +
    // 264 + 8 = 272 and y 360 + 16 + 19 = 395 of the window area.
    c.push_back({.name = "Frame11",
                 .kind = K::Frame,
                 .parent = "Frame9",
                 .rect = {8, 16, 249, 73},
                 .text = "Тип точки"});
    // Each group of options has exactly one entry flagged as selected: this one, Option1 in
    // Frame10 and Option9 in Frame2. That way every choice has an answer before the user clicks.
    // Moving the flag changes the default, and it must be taken off the old entry.
    c.push_back({.name = "Option4",
                 .kind = K::Option,
                 .parent = "Frame11",
                 .rect = {8, 17, 105, 17},
                 .text = "Для баров и т.п.",
                 .flags = selected});
    c.push_back({.name = "Option5",
                 .kind = K::Option,
                 .parent = "Frame11",
                 .rect = {8, 34, 129, 17},
                 .text = "Пешеходная"});
    c.push_back({.name = "Option6",
                 .kind = K::Option,
                 .parent = "Frame11",
                 .rect = {8, 53, 121, 13},
                 .text = "Техноточка"});
    c.push_back({.name = "Option7",
                 .kind = K::Option,
                 .parent = "Frame11",
                 .rect = {144, 16, 41, 13},
                 .text = "Н.Т.",
                 .textColour = navy});
    c.push_back({.name = "Frame10",
                 .kind = K::Frame,
                 .parent = "Frame9",
                 .rect = {264, 16, 129, 73},
                 .text = "Положение точки"});
    c.push_back({.name = "Option1",
                 .kind = K::Option,
                 .parent = "Frame10",
                 .rect = {8, 19, 97, 13},
                 .text = "Начальная",
                 .flags = selected});
    c.push_back({.name = "Option2",
                 .kind = K::Option,
                 .parent = "Frame10",
                 .rect = {8, 35, 108, 13},
                 .text = "Промежуточная"});
    c.push_back({.name = "Option3",
                 .kind = K::Option,
                 .parent = "Frame10",
                 .rect = {8, 52, 81, 13},
                 .text = "Конечная"});
    // Lies exactly over Frame10 and hides the route options while it is shown.
    c.push_back({.name = "Frame7",
                 .kind = K::Frame,
                 .parent = "Frame9",
                 .rect = {264, 16, 129, 73},
                 .text = "Положение точки",
                 .flags = hidden});

    // Path of the open file.
    c.push_back({.name = "Frame6", .kind = K::Frame, .parent = "", .rect = {0, 448, 641, 33}});
    // Empty until a file is open. It takes nearly the full width of the window, 609 of 641, to
    // leave room for long paths.
    c.push_back({.name = "Label9",
                 .kind = K::Label,
                 .parent = "Frame6",
                 .rect = {16, 12, 609, 17},
                 .textColour = navy,
                 .font = boldSans});

    // Count and language. Last, so that it lies above the top edges of the frames below it.
    c.push_back({.name = "Frame2", .kind = K::Frame, .parent = "", .rect = {0, 0, 641, 25}});
    c.push_back({.name = "Label2",
                 .kind = K::Label,
                 .parent = "Frame2",
                 .rect = {8, 8, 89, 15},
                 .text = "Всего точек:",
                 .textColour = maroon,
                 .font = boldSans,
                 .flags = transparent});
    // The number itself, kept apart from its caption in Label2 so that a new count or a new
    // language changes just one of the two.
    c.push_back({.name = "Label1(0)",
                 .kind = K::Label,
                 .parent = "Frame2",
                 .rect = {96, 9, 89, 13},
                 .textColour = maroon,
                 .font = boldSans,
                 .flags = transparent});
    // Selected at first to agree with the Russian captions in this list. The buttons appear as
    // RUS, ENG, FRA but are named Option9, Option8, Option10, so the language cannot be worked out
    // from the order of the numbers.
    c.push_back({.name = "Option9",
                 .kind = K::Option,
                 .parent = "Frame2",
                 .rect = {496, 8, 49, 13},
                 .text = "RUS",
                 .textColour = languageBlue,
                 .flags = selected});
    c.push_back({.name = "Option8",
                 .kind = K::Option,
                 .parent = "Frame2",
                 .rect = {544, 8, 49, 13},
                 .text = "ENG",
                 .textColour = languageBlue});
    c.push_back({.name = "Option10",
                 .kind = K::Option,
                 .parent = "Frame2",
                 .rect = {592, 8, 41, 13},
                 .text = "FRA",
                 .textColour = languageBlue});
    return c;
}

} // namespace

// The local static is built on the first call, and C++ guarantees that this happens once even if
// threads race. The returned reference stays valid until the program shuts down, so callers need
// no copy.
const std::vector<ControlSpec>& mainWindowLayout() {
    static const std::vector<ControlSpec> layout = buildLayout();
    return layout;
}

// Each entry gives a name, the name of its parent menu, a caption and optionally whether it is
// enabled. A null parent marks a top-level menu, here file, view and help. Each menu stands before
// its items, and the items appear in this order, so a new item belongs after its menu at the place
// where it should show. The names double as lookup keys, as in control("open1"), so renaming one
// affects the code that asks for it.
const std::vector<MenuSpec>& mainWindowMenus() {
    static const std::vector<MenuSpec> menus{
        {"file", nullptr, "Файл"},
        {"open1", "file", "Открыть check.bin"},
        // A separator drawn as text: twelve underscores, never enabled.
        {"zzzzz", "file", "____________", false},
        {"otkl", "file", "Открыть файл локаций"},
        {"view", nullptr, "Вид"},
        {"mapItem", "view", "Карта"},
        {"help", nullptr, "Помощь"},
        {"opr", "help", "О программе"},
    };
    return menus;
}

} // namespace trovela
