#pragma once

// The map window: the map of the open file (see map_painter.h) on its canvas, buttons
// to fit it all, centre on the point on show and show the legend, and the list of what
// the checker finds in the file, as trovela-cli check prints it, each finding leading
// to the point it names. It never writes the file.

#include "map/map_canvas.h"
#include "map/picture_panel.h"
#include "waypoint/checker.h"

#include <filesystem>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace trovela {

class FaultsPane;

class MapWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MapWindow(QWidget* parent = nullptr);

    /// Reads the file again (after it was written or another one opened): at once the
    /// first time, in the background after that, so that the edit that wrote the file
    /// shows in the main window first. Another file than before is fitted in view.
    void loadFile(const std::filesystem::path& path);
    /// Whether the map shows the file as last loaded (nothing is read in the background).
    bool isUpToDate() const { return !m_canvas->isBusy(); }
    /// Rings the point on show.
    void setCurrentPoint(std::int32_t point);
    /// Marks X and Z of the boxes with a cross and the square of the proximity search
    /// with these inputs.
    void setProbe(const ProximityInput& input);
    /// The named positions of the location file.
    void setMarkers(std::vector<MapMarker> markers);
    /// X and Z of the previous point of the route being built; none while no route is.
    void setRoute(std::optional<QPointF> from);
    /// The slot the route being built fills next, which the map neither draws nor lists
    /// among the faults; none while no route is.
    void setOpenSlot(std::optional<LinkSlot> slot);
    /// Shows the window's texts, the legend and the faults in the language of code.
    void setLanguage(char code);
    /// Centres the map on the point on show.
    void centreOnCurrent();

    const MapData& data() const { return m_canvas->data(); }
    const MapOverlay& overlay() const { return m_canvas->overlay(); }
    MapCanvas* canvas() const { return m_canvas; }
    /// The controls of the picture under the map.
    PicturePanel* picture() const { return m_picture; }
    /// Where the canvas's tool and the list of faults send what the user asks for.
    void setRequests(MapRequests* requests);

    /// The map's tools, each with its key.
    enum class Tool { Browse, Select, Route, Move, Link };
    void setTool(Tool tool);
    Tool currentTool() const { return m_tool; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void applyTexts();
    /// The Route tool's texts, and what its next click does.
    void applyRouteTexts();
    /// What the tool's next click does, in the status line.
    void showToolStatus();
    /// The selection's count, by type, in the side panel.
    void showSelection();
    /// Lists the file's findings in the interface language.
    void showFindings();

    std::filesystem::path m_path; ///< of the map shown or being read
    char m_language = 'e';
    MapCanvas* m_canvas = nullptr;
    QPushButton* m_fitAll = nullptr;
    QPushButton* m_centre = nullptr;
    QPushButton* m_legend = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_route = nullptr;
    QLineEdit* m_routeY = nullptr; ///< the Route tool's fixed Y, empty for the nearest point's
    QLabel* m_routeYLabel = nullptr;
    QPushButton* m_move = nullptr;
    QPushButton* m_link = nullptr;
    QLabel* m_toolStatus = nullptr; ///< what the next click does
    QLabel* m_selected = nullptr; ///< the selection's count by type
    Tool m_tool = Tool::Browse;
    std::optional<LinkSlot> m_openSlot;
    FaultsPane* m_faults = nullptr;
    PicturePanel* m_picture = nullptr;
    QLabel* m_status = nullptr; ///< what the map has to say of its picture
};

} // namespace trovela
