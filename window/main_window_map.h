#pragma once

// The map as the main window drives it: opened from the View menu and, while it is
// open, kept in step with the editor (the document, the point on show, the route being
// built), the coordinates typed for Add and the proximity search, the location file's
// named positions and the language; and what the map's tools ask for, done.

#include "editor/editor.h"
#include "map/map_tool.h"

#include <QList>
#include <QPointer>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QAction;
class QRadioButton;
class QLineEdit;
class QWidget;

namespace trovela {

class MapWindow;

class MapPresenter : public EditorListener, public MapRequests {
  public:
    /// The boxes of Add and the proximity search: the map marks their X, Z and range
    /// as the probe, and a place picked on it fills X, Y and Z.
    struct ProbeBoxes {
        QLineEdit* x;
        QLineEdit* y;
        QLineEdit* z;
        const QLineEdit* range;
        /// The frame of Add's type and route options; with the boxes' frame, what the
        /// map never covers when it opens.
        const QWidget* addOptions;
    };
    /// window is the main window: the map is its child window, disabled with it while
    /// the number-input dialog is open and deleted with it. goToPoint moves the browser
    /// to a point; feedback is where an edit asked for on the map shows its messages.
    MapPresenter(QWidget& window, Editor& editor, ProbeBoxes probe,
                 std::function<void(std::int32_t point)> goToPoint,
                 std::function<Feedback&()> feedback);
    ~MapPresenter() override;
    MapPresenter(const MapPresenter&) = delete;
    MapPresenter& operator=(const MapPresenter&) = delete;

    /// Opens the map, fitted to the network with the point on show ringed, or brings the
    /// open map to the front.
    void open();
    /// Closes the map when it is open.
    void close();
    /// The main window's actions whose keys work in the map window as well.
    void shareKeys(QList<QAction*> actions);
    /// Add's button and options, which the map's Route tool uses as the user would.
    struct AddControls {
        QAbstractButton* add;
        QRadioButton *bars, *pedestrian, *techno, *np;
        QRadioButton *start, *middle, *end;
    };
    void setAddControls(AddControls controls) { m_add = controls; }

    /// The probe boxes changed.
    void probeChanged();
    /// The location file was opened or closed: the map shows its named positions.
    void locationsChanged();
    void languageChanged(char code);

    void editorChanged(const EditorChange& change) override;

    void showPoint(std::int32_t point) override;
    void addLinkTo(std::int32_t point) override;
    void fix(const std::vector<Finding>& findings) override;
    /// Writes the place into the boxes, as many characters as they take.
    void useForAdd(double x, double z, std::optional<double> y) override;
    void editSelection(SelectionEdit edit, const std::vector<std::int32_t>& points) override;
    void changeSelectionY(const std::vector<std::int32_t>& points) override;
    RouteContext routeContext() const override;
    QString addRoutePoint(const RouteClick& click) override;
    QString joinRouteTo(std::int32_t point) override;
    void movePoint(std::int32_t point, double x, double z) override;
    void addLink(std::int32_t from, std::int32_t to, bool bothWays) override;
    void deleteLinks(std::int32_t from, std::int32_t to, bool bothWays) override;

  private:
    /// The map reads the document again (or shows none), with the route being built.
    void reload();
    /// Puts the new map beside the main window, in the screen's free part.
    void place();
    /// Shows the route being built, if any, on the map.
    void showRoute();
    /// Asks before edit changes points or links: the counts of preview. True to go on.
    bool confirmSelectionEdit(SelectionEdit edit, const SelectionPreview& preview);
    /// Says that the selection could not take the edit.
    void sayRefused(const StructuralOutcome& outcome);
    /// Wires the Edit menu's items of the selection's edits.
    void wireSelectionItems();
    /// Enables them while the map has points selected, in the interface's language.
    void showSelectionItems();

    QWidget& m_window;
    Editor& m_editor;
    ProbeBoxes m_probe;
    std::function<void(std::int32_t)> m_goToPoint;
    std::function<Feedback&()> m_feedback;
    QPointer<MapWindow> m_map; ///< the map while it is open
    QMetaObject::Connection m_mapClosed;
    QList<QAction*> m_sharedKeys;
    std::optional<AddControls> m_add;
};

} // namespace trovela
