#pragma once

// The map as the main window drives it: opened from the View menu and, while it is
// open, kept in step with the document, the point on show, the coordinates typed for
// Add and the proximity search, the location file's named positions and the language.

#include "editor/editor.h"

#include <QPointer>
#include <cstdint>
#include <functional>

class QLineEdit;
class QWidget;

namespace trovela {

class MapWindow;

class MapPresenter {
  public:
    /// The boxes of Add and the proximity search: the map marks their X, Z and range
    /// as the probe, and a place picked on it fills X, Y and Z.
    struct ProbeBoxes {
        QLineEdit* x;
        QLineEdit* y;
        QLineEdit* z;
        const QLineEdit* range;
    };
    /// window is the main window: the map is its child window, disabled with it while
    /// the number-input dialog is open and deleted with it. goToPoint moves the browser
    /// to a point the user picked on the map; linkTo adds a link from the point on show
    /// to one picked on the map.
    MapPresenter(QWidget& window, const Editor& editor, ProbeBoxes probe,
                 std::function<void(std::int32_t point)> goToPoint,
                 std::function<void(std::int32_t point)> linkTo);

    /// Opens the map, fitted to the network with the point on show ringed, or brings the
    /// open map to the front.
    void open();
    /// Closes the map when it is open.
    void close();

    /// After every action that wrote the document or opened another: the map reads it
    /// again.
    void documentWritten();
    /// The browser shows the point with this index.
    void pointShown(std::int32_t index);
    /// The probe boxes changed.
    void probeChanged();
    /// The location file was opened or closed: the map shows its named positions.
    void locationsChanged();
    void languageChanged(char code);
    /// What the map's faults list asks for: the findings to fix in one step.
    void setFixer(std::function<void(const std::vector<Finding>&)> fix) { m_fix = std::move(fix); }

  private:
    /// Shows the route being built, if any, on the map.
    void routeChanged();
    /// Writes a place picked on the map into the boxes, as many characters as they take.
    void useForAdd(double x, double z, std::optional<double> y);

    QWidget& m_window;
    const Editor& m_editor;
    ProbeBoxes m_probe;
    std::function<void(std::int32_t)> m_goToPoint;
    std::function<void(std::int32_t)> m_linkTo;
    std::function<void(const std::vector<Finding>&)> m_fix;
    QPointer<MapWindow> m_map; ///< the map while it is open
};

} // namespace trovela
