#pragma once

// Every text of the interface that depends on the language, as data: one column per
// language. The windows look their texts up here by control name and language code;
// no other file holds interface wording.
//
// Language codes are the characters 'r' (Russian), 'e' (English) and 'f' (French).
// Any other code reads the English column. All texts are UTF-8.

#include "waypoint/checker.h"
#include "waypoint/edit_kind.h"
#include "waypoint/point_types.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trovela {

/// The program's name, as the window titles and the About window show it.
inline constexpr std::string_view programTitle = "Trovela";

/// One text in the three languages. A language without its own text holds nothing.
struct LanguageTexts {
    std::optional<std::string_view> russian;
    std::optional<std::string_view> english;
    std::optional<std::string_view> french;

    /// The text of the language with this code; English for an unknown code.
    std::optional<std::string_view> forCode(char code) const;
};

/// The text of the row with this key in a table of rows that each hold a key and its
/// LanguageTexts, in the language of code; empty for a key the table lacks.
template <typename Row, std::size_t count, typename Key>
std::string_view rowText(const Row (&rows)[count], Key key, char code) {
    for (const Row& row : rows) {
        if (row.key == key) {
            return row.texts.forCode(code).value_or(std::string_view{});
        }
    }
    return {};
}

enum class TextProperty { Caption, Tooltip };

/// One row of the language table: a control of the main window (its object name),
/// the property that the language routine sets, and the text in each language.
struct ControlText {
    std::string_view control;
    TextProperty property;
    LanguageTexts texts;
};

/// The language table of the main window: captions of labels, buttons, frames,
/// options and menus, and the tooltips that change with the language. Russian sets
/// no tooltip (its column is empty for them).
std::span<const ControlText> languageTable();

/// A text to set on a control.
struct AppliedText {
    std::string_view control;
    TextProperty property;
    std::string_view text;
};

/// Everything the language routine sets for a code: the table's column, and for
/// Russian also its design tooltips. The Combo1 items are not part of it
/// (see typeSearchText).
std::vector<AppliedText> textsForLanguage(char code);

/// The text of Combo1's item index, the type pointTypeTable[index], in a language;
/// empty for an index out of range.
std::string_view typeSearchText(std::size_t index, char code);

/// Message boxes. Each has one OK button; its text stands in the caption unless
/// a body is named.
enum class Message {
    NpHeldBody,         ///< body of the box refusing an N.P. number another point holds
    NpHeldCaption,      ///< its caption
    NpSavedCaption,     ///< caption of the box announcing that the N.P. number is written
    NpNotFound,         ///< the N.P. search found no point
    PointNotFound,      ///< the proximity search found no point
    RouteCreated,       ///< a route has been completed (the same in every language)
    FileChangedCaption, ///< caption of the box saying another program changed the document
    FileChangedBody,    ///< its body when the document has been read again
    FileUnreadableBody, ///< its body when the changed document can no longer be browsed
    LinkLimitCaption,   ///< caption of the box refusing a link to a point with 255 links
    LinkLimitBody,      ///< its body: %1 the point
    DeletePointCaption, ///< caption of the box asking before a point is deleted
    DeletePointBody,    ///< its body: %1 the point, %2 the links into it that go with it
    MovePointCaption,   ///< caption of the box refusing a move
    MoveNotFloat32Body, ///< its body for a coordinate a float32 cannot hold: %1 the point
    MoveDistanceBody,   ///< its body for a distance a float32 cannot hold: %1, %2 the points
    FileLockedCaption,  ///< caption of the box saying another writer holds the document's lock
    FileLockedBody,     ///< its body: %1 the seconds waited; nothing was written
    FileGoneBody,       ///< body (caption FileChangedCaption) when Undo finds the file gone
};

std::string_view messageText(Message message, char code);
/// A message's text with %1, %2, ... replaced by the numbers in turn.
std::string messageText(Message message, char code, std::initializer_list<std::int64_t> numbers);

enum class HistoryDirection { Undo, Redo };

/// The text of the Edit menu's Undo or Redo item: the verb alone while there is nothing
/// to take back (or make again), else the verb and the edit with the index of its point,
/// as in "Undo Add of point 57".
std::string historyItemText(HistoryDirection direction, std::optional<EditKind> edit,
                            std::int32_t point, char code);

/// The file-open dialogs.
enum class Dialog {
    OpenCheckBin,     ///< open a check.bin (menu open1)
    OpenLocationFile, ///< open a location file (menu otkl)
};

std::string_view dialogTitle(Dialog dialog, char code);

/// Texts of the number-input dialog Vvod. French uses the English texts.
struct VvodTexts {
    std::string_view prompt; ///< Label1
    std::string_view cancel; ///< Command2
};

VvodTexts vvodTexts(char code);
/// The dialog's caption and its OK button read the same in every language.
inline constexpr std::string_view vvodCaption = "Ввод значения";
inline constexpr std::string_view vvodOk = "OK";

/// Texts of the structural edits' dialogs and menus in the main window.
enum class EditText {
    DeleteButton,    ///< the button of the confirmation that deletes the point
    Cancel,          ///< the button that does nothing, in the confirmation and the add-link dialog
    AddLinkTitle,    ///< caption of the add-link dialog
    AddLinkPrompt,   ///< its prompt: %1 the point on show
    BothWays,        ///< its choice of the link back as well
    DeleteLink,      ///< the link grid's menu item
    MovePointTitle,  ///< caption of the move dialog
    MovePointPrompt, ///< its prompt: %1 the point on show
    KeepDistances,   ///< its choice of leaving the links' distances as they are
};

std::string_view editText(EditText text, char code);
/// The same with %1, %2, ... replaced by the numbers in turn.
std::string editText(EditText text, char code, std::initializer_list<std::int64_t> numbers);
/// The add-link and move dialogs' OK button reads the same in every language.
inline constexpr std::string_view addLinkOk = "OK";

/// Texts of the About window except the author and contact lines, which are
/// settings of the build.
struct AboutTexts {
    std::string caption;          ///< window caption: prefix and the program's title
    std::string_view title;       ///< lblTitle
    std::string version;          ///< lblVersion: the version word, major "." minor
    std::string_view description; ///< op
};

AboutTexts aboutTexts(char code, int major, int minor);

/// Texts of the map window.
enum class MapText {
    Title,       ///< window caption
    FitAll,      ///< button: show the whole network
    CentrePoint, ///< button: centre the point on show
    Legend,      ///< button: show or hide the legend
    Findings,    ///< heading of the list of faults
    NoFindings,  ///< the list of faults when the checker finds nothing
    OtherTypes,  ///< legend: the type codes that the type list does not offer
    OneWay,      ///< legend: a link with no link back
    Location,    ///< legend: a named position of the location file
    Fault,       ///< legend: the ring around a point that a finding names
    ErrorWord,   ///< a finding's level, as trovela-cli check prints it in English
    WarningWord,
    FileWord,    ///< where a finding about the file as a whole stands
    PointWord,   ///< "point" before an index
    LinkWord,    ///< "link" before a row
    HoverNp,     ///< hover text: the N.P. number's label
    HoverType,   ///< hover text: the type's label
    ShowPoint,   ///< menu on a point: put it on show
    UseForAdd,   ///< menu on the ground: its X and Z (and the nearest point's Y) for Add
    AddLinkHere, ///< menu on a point: a link to it from the point on show
    // The map's tools and the edits on its selection; %1, %2 numbers where they stand.
    ToolBrowse,         ///< tool button: browse (key B)
    ToolSelect,         ///< tool button: select (key S)
    StatusBrowse,       ///< status line: what a click does while browsing
    StatusSelect,       ///< status line: what a click does while selecting
    ToolMove,           ///< tool button: move (key M)
    ToolLink,           ///< tool button: link (key L)
    StatusMove,         ///< status line: what a drag does with the move tool
    StatusLinkFirst,    ///< status line: the link tool before its first point
    StatusLinkSecond,   ///< status line: the link tool with point %1 chosen
    SelectedCount,      ///< side panel: %1 points selected
    DeleteSelected,     ///< menu: delete the selected points
    SetSelectedY,       ///< menu: set or shift their Y
    DeleteLinksAmong,   ///< menu: delete the links among them
    MakeTwoWay,         ///< menu: make the links among them two-way
    DeletePointsBody,   ///< confirmation: %1 points, %2 links of other points into them
    DeleteLinksBody,    ///< confirmation: %2 links among %1 points
    TwoWayBody,         ///< confirmation: %2 back links among %1 points
    SelectionRefused,   ///< the edit cannot be made on the selection
    SetYTitle,          ///< caption of the Y dialog and of the confirmations
    SetYTo,             ///< Y dialog: set Y to the value
    ShiftYBy,           ///< Y dialog: add the value to Y
    YNotFloat32,        ///< Y dialog: %1 the point whose new Y is no float32
    Fix,         ///< button and menu item: mend the selected finding
    FixAll,      ///< button: mend every finding of the selected one's kind
    ShownKinds,  ///< button: the menu of check boxes, one a kind, that hide or show it
    NoFix,       ///< tooltip of the Fix button for a finding that has no fix
    CutTitle,    ///< caption of the question before the bytes after the last link go
    CutQuestion, ///< its text
};

std::string_view mapText(MapText text, char code);

/// The message of a checker's finding in a language other than English, with %1, %2,
/// ... for its arguments (see findingTemplate); nothing where the language has none,
/// and for English, whose text is the checker's own.
std::optional<std::string_view> findingText(FindingKind kind, char code);

} // namespace trovela
