#pragma once

// The map window: the map of the open file (see map_painter.h) on its canvas, buttons
// to fit it all or centre on the point on show, and the list of the faults the checker
// finds, each leading to its point. It never writes the file.

#include "map/map_canvas.h"

#include <filesystem>
#include <optional>
#include <vector>

class QListWidget;
class QPushButton;
class QLabel;

namespace trovela {

class MapWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MapWindow(QWidget* parent = nullptr);

    /// Reads the file again (after it was written or another one opened).
    void loadFile(const std::filesystem::path& path);
    /// Rings the point on show.
    void setCurrentPoint(std::int32_t point);
    /// Marks X and Z of the boxes with the square of the search range; none hides it.
    void setProbe(std::optional<QPointF> xz, double range);
    /// The named positions of the location file.
    void setMarkers(std::vector<MapMarker> markers);
    /// Shows the window's texts, the legend and the faults in the language of code.
    void setLanguage(char code);
    /// Centres the map on the point on show.
    void centreOnCurrent();

    const MapData& data() const { return m_data; }
    const MapOverlay& overlay() const { return m_overlay; }
    MapCanvas* canvas() const { return m_canvas; }

  signals:
    /// The user clicked a point (on the map or in the list of faults).
    void pointActivated(std::int32_t point);

  private:
    void applyTexts();
    /// Lists the file's faults in the interface language and rings them on the map.
    void showFindings();

    MapData m_data;
    MapOverlay m_overlay;
    char m_language = 'e';
    MapCanvas* m_canvas = nullptr;
    QPushButton* m_fitAll = nullptr;
    QPushButton* m_centre = nullptr;
    QLabel* m_findingsTitle = nullptr;
    QListWidget* m_findingsList = nullptr;
};

} // namespace trovela
