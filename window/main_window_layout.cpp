/*
 * Describes the main window as data: where each control lies and how it looks, the order in which
 * Tab visits the frames, and the menus. The control list is joined from a table before the link
 * grid, rows generated from one row pattern, and a table after it. Its order matters twice: a
 * parent must stand before its children, and of overlapping siblings the later one lies on top.
 * Each list is built on first request and then shared by reference for the rest of the run. The
 * names are the keys by which the window later finds its widgets, so renaming one here means
 * renaming it there too.
 */
#include "window/main_window_layout.h"

#include "editor/editor_events.h"

#include <iterator>

namespace trovela {

namespace {

using enum ControlKind;
using namespace look;

// The colours, fonts and styles are copied into the tables below. Objects in one source file are
// initialised in the order they are defined, so a shared value must stay above everything that
// uses it.
const QColor maroon(128, 0, 0);
const QColor darkNavy(0, 0, 64);
const QColor navy(0, 0, 128);
// Used through languageOption and once more directly by Option9, which needs a flag of its own.
// Changing it here keeps the three language options alike.
const QColor languageBlue(0, 0, 192);
// Marks the buttons that write something: the four save buttons of Frame1 through saveButton, and
// Command2, which adds a point and sets its own font beside this colour.
const QColor saveGreen(137, 215, 111);
// The distance boxes start on this background; it belongs to the colouring that LinkGridRow calls
// Look::Design.
const QColor gridGrey(192, 192, 192);

constexpr FontSpec boldSans{FontFace::MsSansSerif, 8.25, true};
// Larger than the other fonts, 9.75 against 8.25, so that the short captions beside the coordinate
// boxes stand out.
constexpr FontSpec axisFont{FontFace::MsSansSerif, 9.75, true};
constexpr FontSpec arial{FontFace::Arial, 8.25, false};
constexpr FontSpec arialBold{FontFace::Arial, 8.25, true};

// The looks that several controls share.
const ControlStyle plain{};
// Differs from plain only in the transparent flag.
const ControlStyle overFrame{.flags = transparent};
const ControlStyle axisCaption{.textColour = darkNavy, .font = axisFont};
// The same as axisCaption but for the transparent flag. The captions in Frame1 use the one, those
// in Frame8 the other, so a change of colour or font has to be made in both.
const ControlStyle axisOverFrame{.textColour = darkNavy, .font = axisFont, .flags = transparent};
const ControlStyle centredBox{.flags = centred};
// For the save buttons of the point on show only. The save buttons of the link grid, Command12,
// use plain.
const ControlStyle saveButton{.backColour = saveGreen, .flags = saveCursor};
// Nine characters include the sign and the decimal point: "-1234.567" just fits. The boxes of the
// point on show use centredBox instead, which sets no limit, because they also have to show stored
// values.
const ControlStyle coordinateBox{.flags = centred, .maxLength = 9};
// Shared by the caption Label2 and the number Label1(0) beside it, so that the two read as one
// line.
const ControlStyle countCaption{.textColour = maroon, .font = boldSans, .flags = transparent};
const ControlStyle languageOption{.textColour = languageBlue};
// Two characters make 99 the largest range that can be typed; the starting text "10" of Text14
// fits. Designated initialisers must follow the order in which ControlStyle declares its members,
// so a new one goes in at its declared place, not simply at the end.
const ControlStyle rangeBox{.textColour = QColor(192, 0, 0),
                            .backColour = QColor(224, 224, 224),
                            .flags = centred,
                            .maxLength = 2};

/// A centred box on a background of its own.
ControlStyle centredOn(const QColor& back) {
    // The members not named here keep the defaults of ControlStyle, so these boxes differ from
    // centredBox in the background alone.
    return {.backColour = back, .flags = centred};
}

// clang-format off

/// The controls created before the link grid's rows: the point on show and the grid's
/// header.
const ControlSpec beforeLinkGrid[] = {
    // name       parent        x    y    w    h   kind           text                style, tooltip
    // The point on show.
    {"Frame1",    "",        {  0,  16, 193, 289}, Frame,         "",                 plain},
    {"Label7",    "Frame1",  {  8,  10, 105,  17}, Label,         "Порядковый номер", overFrame},
    {"Label8(0)", "Frame1",  {112,  10,  49,  17}, Label,         "",                 overFrame},
    {"Label3",    "Frame1",  { 40,  32,  17,  25}, Label,         "X",                axisCaption},
    {"Text2(0)",  "Frame1",  { 64,  32, 105,  19}, TextBox,       "",                 centredBox},
    {"Label5",    "Frame1",  { 40,  56,  17,  17}, Label,         "Y",                axisCaption},
    {"Text3(0)",  "Frame1",  { 64,  56, 105,  19}, TextBox,       "",                 centredBox},
    {"Command9",  "Frame1",  {168,  56,  17,  17}, GraphicButton, "",                 saveButton, "Сохранить значение Y"},
    {"Label4",    "Frame1",  { 40,  80,  17,  25}, Label,         "Z",                axisCaption},
    {"Text4(0)",  "Frame1",  { 64,  80, 105,  19}, TextBox,       "",                 centredBox},
    {"Command8",  "Frame1",  {168,  80,  17,  17}, GraphicButton, "",                 saveButton, "Сохранить значение Z"},
    {"Label6",    "Frame1",  { 32, 104,  33,  17}, Label,         "Н.Т.",             axisCaption},
    {"Text1(0)",  "Frame1",  { 64, 104, 105,  19}, TextBox,       "",                 centredBox},
    {"Command7",  "Frame1",  {168, 105,  17,  17}, GraphicButton, "",                 saveButton, "Сохранить значение Н.Т."},
    {"Label10",   "Frame1",  { 32, 128,  25,  17}, Label,         "Тип",              {.textColour = darkNavy}},
    {"Text6(0)",  "Frame1",  { 64, 128, 105,  19}, TextBox,       "",                 {.flags = centred | readOnly}},
    {"nen1",      "Frame1",  {  8, 184,  49,  19}, TextBox,       "",                 centredOn(QColor(255, 224, 192))},
    {"nen2",      "Frame1",  { 56, 184,  49,  19}, TextBox,       "",                 centredOn(QColor(255, 255, 192))},
    {"nen31",     "Frame1",  {104, 184,  33,  19}, TextBox,       "",                 centredOn(QColor(192, 255, 255))},
    {"nen32",     "Frame1",  {136, 184,  33,  19}, TextBox,       "",                 centredOn(QColor(192, 255, 255))},
    {"Command10", "Frame1",  {168, 184,  17,  41}, GraphicButton, "",                 saveButton, "Сохранить значение"},
    {"nen4",      "Frame1",  {  8, 208,  49,  19}, TextBox,       "",                 centredOn(QColor(255, 192, 255))},
    {"nen5",      "Frame1",  { 56, 208,  49,  19}, TextBox,       "",                 centredOn(QColor(224, 224, 224))},
    {"nen6",      "Frame1",  {104, 208,  65,  19}, TextBox,       "",                 centredOn(QColor(192, 255, 192))},
    {"VScroll1",  "Frame1",  {  8, 256, 177,  17}, ScrollBar,     "",                 plain},

    // The link grid: a header and the dark strip behind the distances; the rows follow.
    {"Frame4",    "",        {192,  16, 211, 289}, Frame,         "",                 plain},
    {"Label11",   "Frame4",  { 17,   9,  25,  17}, Label,         "Путь",             overFrame},
    {"Label13",   "Frame4",  { 56,   8,  41,  17}, Label,         "Изм.",             plain},
    {"Label14",   "Frame4",  { 96,   9,  65,  17}, Label,         "Расстояние",       overFrame},
    {"Label15",   "Frame4",  {172,  10,  33,  17}, Label,         "Сохр.",            plain},
    {"Shape1",    "Frame4",  { 90,  24,  85, 257}, Shape,         "",                 {.backColour = QColor(64, 64, 64)}},
};

/// One cell of a link-grid row; row r lies at linkGridRowY(r) in Frame4 and names its
/// controls "<base>(r)".
struct GridCell {
    // The name without its row number; buildLayout appends that.
    const char* base;
    // Relative to Frame4. There is no y here, since it is the one coordinate that changes from row
    // to row.
    int x, width, height;
    ControlKind kind;
    ControlStyle style;
};

// One entry per column, from left to right. Text8 runs from 88 to 88 + 87 = 175, and the dark
// strip Shape1 from 90 to 90 + 85 = 175, so a distance box covers the strip's full width. Moving
// or resizing one means adjusting the other.
const GridCell linkGridRow[] = {
    // base         x   w   h  kind           style
    {"Command5",    8, 49, 15, GraphicButton, {.font = arialBold}},
    {"Command11",  61, 15, 15, GraphicButton, plain},
    {"Text8",      88, 87, 14, TextBox,       {.backColour = gridGrey, .font = arial, .flags = noBorder | centred}},
    {"Command12", 179, 15, 15, GraphicButton, plain},
};

/// The controls created after the link grid's rows.
const ControlSpec afterLinkGrid[] = {
    // name       parent        x    y    w    h   kind           text                style, tooltip
    // Go to index and the searches.
    {"Frame3",    "",        {400,  16, 241, 145}, Frame,         "",                 plain},
    {"Command1",  "Frame3",  {  8,  17,  73,  30}, Button,        "Перейти на точу №", plain},
    {"Text5",     "Frame3",  { 88,  19, 137,  19}, TextBox,       "",                 centredBox},
    {"Command3",  "Frame3",  {  8,  48,  73,  26}, Button,        "Найти Н.Т",        plain},
    {"Text7",     "Frame3",  { 88,  48, 137,  19}, TextBox,       "",                 {.flags = centred, .maxLength = 5}},
    {"Combo1",    "Frame3",  {  8,  88, 225,  21}, ComboBox,      "",                 plain},
    {"Command4",  "Frame3",  {  8, 112, 193,  23}, Button,        "Найти тип",        plain},

    // The location list.
    {"Frame5",    "",        {400, 152, 241, 305}, Frame,         "",                 plain},
    {"Label20",   "Frame5",  {  8,  13, 233,  17}, Label,         "Список координат из файла локаций:", {.font = boldSans, .flags = transparent}},
    {"List1",     "Frame5",  {  8,  32, 225, 264}, ListBox,       "",                 plain},

    // Coordinates for Add and the proximity search.
    {"Frame8",    "",        {  0, 296, 401,  73}, Frame,         "",                 plain},
    {"Label16",   "Frame8",  { 32,  24,  17,  17}, Label,         "X",                axisOverFrame},
    {"Label17",   "Frame8",  {112,  24,  17,  17}, Label,         "Y",                axisOverFrame},
    {"Label18",   "Frame8",  {176,  24,  17,  17}, Label,         "Z",                axisOverFrame},
    {"Label19",   "Frame8",  {200,  13,  81,  25}, Label,         "Диапазон поиска",  {.flags = centred | transparent}},
    {"Text10",    "Frame8",  {  8,  40,  65,  23}, TextBox,       "",                 coordinateBox},
    {"Text11",    "Frame8",  { 80,  40,  64,  23}, TextBox,       "",                 coordinateBox},
    {"Text12",    "Frame8",  {152,  40,  65,  23}, TextBox,       "",                 coordinateBox},
    {"Text14",    "Frame8",  {224,  40,  33,  23}, TextBox,       "10",               rangeBox, "Поиск координат +/- заданное число"},
    {"Command6",  "Frame8",  {264,  32,  59,  33}, GraphicButton, "Найти",            plain, "Найти точку"},
    {"Command2",  "Frame8",  {328,  32,  69,  33}, GraphicButton, "Добавить",         {.backColour = saveGreen, .font = boldSans}, "Добавить точку"},

    // Type and route-position options for Add.
    {"Frame9",    "",        {  0, 360, 401,  97}, Frame,         "",                 plain},
    {"Frame11",   "Frame9",  {  8,  16, 249,  73}, Frame,         "Тип точки",        plain},
    {"Option4",   "Frame11", {  8,  17, 105,  17}, Option,        "Для баров и т.п.", {.flags = selected}},
    {"Option5",   "Frame11", {  8,  34, 129,  17}, Option,        "Пешеходная",       plain},
    {"Option6",   "Frame11", {  8,  53, 121,  13}, Option,        "Техноточка",       plain},
    {"Option7",   "Frame11", {144,  16,  41,  13}, Option,        "Н.Т.",             {.textColour = navy}},
    {"Frame10",   "Frame9",  {264,  16, 129,  73}, Frame,         "Положение точки",  plain},
    {"Option1",   "Frame10", {  8,  19,  97,  13}, Option,        "Начальная",        {.flags = selected}},
    {"Option2",   "Frame10", {  8,  35, 108,  13}, Option,        "Промежуточная",    plain},
    {"Option3",   "Frame10", {  8,  52,  81,  13}, Option,        "Конечная",         plain},
    // Lies exactly over Frame10 and hides the route options while it is shown.
    {"Frame7",    "Frame9",  {264,  16, 129,  73}, Frame,         "Положение точки",  {.flags = hidden}},

    // Path of the open file.
    {"Frame6",    "",        {  0, 448, 641,  33}, Frame,         "",                 plain},
    {"Label9",    "Frame6",  { 16,  12, 609,  17}, Label,         "",                 {.textColour = navy, .font = boldSans}},

    // Count and language. Last, so that it lies above the top edges of the frames below it.
    {"Frame2",    "",        {  0,   0, 641,  25}, Frame,         "",                 plain},
    {"Label2",    "Frame2",  {  8,   8,  89,  15}, Label,         "Всего точек:",     countCaption},
    {"Label1(0)", "Frame2",  { 96,   9,  89,  13}, Label,         "",                 countCaption},
    {"Option9",   "Frame2",  {496,   8,  49,  13}, Option,        "RUS",              {.textColour = languageBlue, .flags = selected}},
    {"Option8",   "Frame2",  {544,   8,  49,  13}, Option,        "ENG",              languageOption},
    {"Option10",  "Frame2",  {592,   8,  41,  13}, Option,        "FRA",              languageOption},
};

// clang-format on

std::vector<ControlSpec> buildLayout() {
    // Frame4 and Shape1 come from this first table, so they precede the grid's rows: the rows find
    // their parent already made, and the distance boxes lie above the strip instead of behind it.
    std::vector<ControlSpec> layout(std::begin(beforeLinkGrid), std::end(beforeLinkGrid));
    // The same constant sizes MainWindowControls::grid, so the controls made here and the pointers
    // to them stay equal in number.
    for (int row = 0; row < linkGridRows; ++row) {
        for (const GridCell& cell : linkGridRow) {
            // Row 3 of the first cell becomes "Command5(3)" at x 8, 49 wide and 15 high, with its
            // y from linkGridRowY(3). The base is turned into a std::string first because two
            // character pointers cannot be added. Text and tooltip are left at their defaults.
            layout.push_back({.name = std::string(cell.base) + "(" + std::to_string(row) + ")",
                              .parent = "Frame4",
                              .rect = {cell.x, linkGridRowY(row), cell.width, cell.height},
                              .kind = cell.kind,
                              .style = cell.style});
        }
    }
    // These come last because the frames overlap. Frame1 ends at 16 + 289 = 305 while Frame8
    // starts at 296, so the later Frame8 covers the lower nine pixels of Frame1. Sorting the
    // tables differently would change which edges show.
    layout.insert(layout.end(), std::begin(afterLinkGrid), std::end(afterLinkGrid));
    return layout;
}

} // namespace

const std::vector<ControlSpec>& mainWindowLayout() {
    // Built on the first call and never changed, so references to it stay valid. That first call
    // has to come after the tables above are initialised, so not from the initialiser of a global
    // in another source file.
    static const std::vector<ControlSpec> layout = buildLayout();
    return layout;
}

// Kept apart from the layout because the layout's order already decides what lies on top. Frame6
// is left out: it holds only a label, which has nothing to focus. Frame8 leads because a route is
// typed there; wireRouteKeys sets the finer order from Text10 through the options in Frame9 to
// Command2, and puts the first focus in Text10.
const std::vector<std::string>& mainWindowTabOrder() {
    static const std::vector<std::string> frames{"Frame8", "Frame9", "Frame1", "Frame4",
                                                 "Frame2", "Frame3", "Frame5"};
    return frames;
}

const std::vector<MenuSpec>& mainWindowMenus() {
    // A null parent makes a menu of the bar, and a null text a separator. Each menu stands before
    // its items. Undo and Redo have no key here because wireHistory sets theirs, two for Redo.
    // Items marked false start disabled, and a disabled item's key does nothing: Ctrl+Shift+M
    // stays without effect until EditMenu::show enables movePoint for an open document. That
    // method also replaces the texts of Undo and Redo, so those given here are only the first
    // ones.
    static const std::vector<MenuSpec> menus{
        {"file", nullptr, "Файл"},
        {"open1", "file", "Открыть check.bin", "Ctrl+O"},
        // A separator drawn as text: twelve underscores, never enabled.
        {"zzzzz", "file", "____________", nullptr, false},
        {"otkl", "file", "Открыть файл локаций", "Ctrl+L"},
        // Undo and Redo name what they take back once there is something to.
        {"edit", nullptr, "Правка"},
        {"undo", "edit", "Отменить", nullptr, false},
        {"redo", "edit", "Повторить", nullptr, false},
        {"editSeparator", "edit", nullptr},
        // Enabled while a point is on show.
        {"deletePoint", "edit", "Удалить точку", nullptr, false},
        {"addLink", "edit", "Добавить связь…", nullptr, false},
        {"deleteLinks", "edit", "Удалить связь…", nullptr, false},
        {"movePoint", "edit", "Переместить точку…", "Ctrl+Shift+M", false},
        // Enabled while a route is being built.
        {"endRoute", "edit", "Закончить маршрут здесь", nullptr, false},
        // Enabled while the map has points selected.
        {"selectionSeparator", "edit", nullptr},
        {"deleteSelected", "edit", "Удалить выбранные точки…", nullptr, false},
        {"setSelectedY", "edit", "Изменить Y выбранных точек…", nullptr, false},
        {"deleteLinksAmong", "edit", "Удалить связи между выбранными точками…", nullptr, false},
        {"makeTwoWay", "edit", "Сделать связи между выбранными точками двусторонними…", nullptr,
         false},
        {"view", nullptr, "Вид"},
        {"mapItem", "view", "Карта", "Ctrl+M"},
        {"help", nullptr, "Помощь"},
        {"opr", "help", "О программе", "F1"},
    };
    return menus;
}

} // namespace trovela
