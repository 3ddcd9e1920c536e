#pragma once

// The main window's controls as widgets: built once from the design tables
// (main_window_layout.h), and the ones the window's actions use found once, by name,
// into typed pointers. No action looks a control up by its name; a name the tables
// lack stops the program when the window is built, not inside an action.

#include "editor/editor_events.h"

#include <QHash>
#include <QString>
#include <array>

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenuBar;
class QObject;
class QRadioButton;
class QScrollBar;
class QWidget;

namespace trovela {

class FlatTextBox;
class GraphicButton;

/// Every control, menu and menu item of the main window by its objectName.
using ControlsByName = QHash<QString, QObject*>;

/// Builds every frame and control of the design table inside client, in the table's
/// order, and sets the order Tab moves the focus in by the window's groups. The
/// captions of labels and options are left as designed, not yet fitted (fitCaption):
/// the window's language replaces most of them first.
ControlsByName buildControls(QWidget& client);
/// Builds the menus of the menu table into menuBar and adds them and their items to
/// controls.
void buildMenus(QMenuBar& menuBar, ControlsByName& controls);

/// One row of the link grid.
struct LinkGridRow {
    GraphicButton* target = nullptr; ///< Command5(r): the target's index; a click follows it
    GraphicButton* edit = nullptr;   ///< Command11(r): opens Vvod for a new target
    FlatTextBox* distance = nullptr; ///< Text8(r)
    GraphicButton* save = nullptr;   ///< Command12(r)
    /// The colouring the row shows now; the design's until a point is first shown.
    enum class Look { Design, Link, Empty } look = Look::Design;
};

/// The controls the window's actions read, fill or wire, by what they are for.
struct MainWindowControls {
    /// The boxes of the point on show, in the order of PointRecord's fields:
    /// Text2(0), Text3(0), Text4(0), Text6(0), Text1(0), nen1 to nen6.
    struct PointFields {
        QLineEdit *x, *y, *z, *type, *np, *nen1, *nen2, *nen31, *nen32, *nen4, *nen5, *nen6;
    } fields{};
    QLabel* index = nullptr;            ///< Label8(0): the index of the point on show
    QLabel* pointCount = nullptr;       ///< Label1(0)
    QLabel* documentPath = nullptr;     ///< Label9
    QScrollBar* scrollBar = nullptr;    ///< VScroll1, the browser: its position is the point's index + 1
    QAbstractButton* saveY = nullptr;   ///< Command9
    QAbstractButton* saveZ = nullptr;   ///< Command8
    QAbstractButton* saveNp = nullptr;  ///< Command7
    QAbstractButton* saveNen = nullptr; ///< Command10
    std::array<LinkGridRow, linkGridRows> grid{};

    QLineEdit* goToIndex = nullptr;      ///< Text5
    QAbstractButton* goTo = nullptr;     ///< Command1
    QLineEdit* npNumber = nullptr;       ///< Text7: the N.P. number to find
    QAbstractButton* findNp = nullptr;   ///< Command3
    QComboBox* types = nullptr;          ///< Combo1: the type to find
    QAbstractButton* findType = nullptr; ///< Command4

    /// The coordinates of Add and the proximity search, and the search's range:
    /// Text10, Text11, Text12, Text14.
    QLineEdit *x = nullptr, *y = nullptr, *z = nullptr, *range = nullptr;
    QAbstractButton* findNearby = nullptr; ///< Command6
    QAbstractButton* add = nullptr;        ///< Command2
    /// The kind of point Add inserts: Option4 to Option7.
    QRadioButton *bars = nullptr, *pedestrian = nullptr, *techno = nullptr, *npPoint = nullptr;
    /// Its place in the route: Option1 to Option3.
    QRadioButton *routeStart = nullptr, *routeMiddle = nullptr, *routeEnd = nullptr;
    QWidget* routeCover = nullptr;  ///< Frame7: covers the route options for an N.P. point
    QListView* locations = nullptr; ///< List1: the names of the location file

    /// The language options: Option8, Option9, Option10.
    QRadioButton *english = nullptr, *russian = nullptr, *french = nullptr;

    QAction* open = nullptr;          ///< open1
    QAction* openLocations = nullptr; ///< otkl
    QAction* map = nullptr;           ///< mapItem
    QAction* undo = nullptr;          ///< undo
    QAction* redo = nullptr;          ///< redo
    QAction* deletePoint = nullptr;   ///< deletePoint: the point on show
    QAction* addLink = nullptr;       ///< addLink: from the point on show
    QAction* deleteLinks = nullptr;   ///< deleteLinks: one of every link of the point on show
    QAction* movePoint = nullptr;     ///< movePoint: the point on show
    QAction* endRoute = nullptr;      ///< endRoute: the route being built ends at its last point
    QAction* about = nullptr;         ///< opr
};

/// Finds in controls every control MainWindowControls names. A control that is
/// missing or not of the expected kind ends the program at once, naming it.
MainWindowControls findControls(const ControlsByName& controls);

} // namespace trovela
