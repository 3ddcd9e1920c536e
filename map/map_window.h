#pragma once

// The map window: the whole network seen from above (X to the right, Z up), points
// coloured by type, links as lines with arrows on one-way links, the point on show,
// the coordinates of the Add/search boxes with the search range, the named positions
// of the location file, and the faults the checker finds. It never writes the file.

#include "map/map_data.h"

#include <QPointF>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QLabel;

namespace trovela {

/// A named position drawn on the map.
struct MapMarker {
    std::string name; ///< UTF-8
    float x = 0, z = 0;
};

/// One fault of the file, as the map lists and draws it.
struct MapFinding {
    std::int32_t point = -1;
    std::optional<int> linkRow;
    std::string text; ///< UTF-8, in the interface language
};

/// What lies over the network: the point on show, the probe of the boxes, markers.
struct MapOverlay {
    std::int32_t currentPoint = -1;
    std::optional<QPointF> probe; ///< X and Z of the boxes
    double probeRange = 0;        ///< half the side of the square around the probe
    std::vector<MapMarker> markers;
    std::vector<std::int32_t> faultyPoints;
};

/// The part of the world on show: the world point at the centre and pixels per unit.
struct MapViewport {
    QPointF centre;
    double scale = 1;

    QPointF toScreen(double x, double z, const QSizeF& size) const {
        return {size.width() / 2 + (x - centre.x()) * scale,
                size.height() / 2 - (z - centre.y()) * scale};
    }
    QPointF toWorld(const QPointF& p, const QSizeF& size) const {
        return {centre.x() + (p.x() - size.width() / 2) / scale,
                centre.y() - (p.y() - size.height() / 2) / scale};
    }
};

/// The colour of a point class, the same on the map and in its legend.
QColor colourOf(PointClass pointClass);

/// Paints the network into painter over a canvas of size: only what the grid finds in
/// view, points as dots (smaller when many are visible), one-way links with arrows
/// once they are long enough on screen to carry one.
void paintMap(QPainter& painter, const QSizeF& size, const MapData& data,
              const MapViewport& viewport, const MapOverlay& overlay);

class MapCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void setData(const MapData* data);
    void setOverlay(const MapOverlay& overlay);
    void setLanguage(char code) { m_language = code; }
    void fitAll();
    void centreOn(std::int32_t point);
    const MapViewport& viewport() const { return m_viewport; }
    /// The point drawn nearest to a position on the canvas, within a few pixels.
    std::optional<std::int32_t> pointAt(const QPointF& position) const;

  signals:
    void pointClicked(std::int32_t point);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paintLegend(QPainter& painter);

    const MapData* m_data = nullptr;
    MapOverlay m_overlay;
    MapViewport m_viewport;
    bool m_fitted = false;
    char m_language = 'e';
    std::optional<QPointF> m_pressedAt;
    QPointF m_lastDrag;
    bool m_dragged = false;
};

class MapWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MapWindow(QWidget* parent = nullptr);

    /// Reads the file again (after it was written or another one opened).
    void loadFile(const std::filesystem::path& path);
    void setCurrentPoint(std::int32_t point);
    void setProbe(std::optional<QPointF> xz, double range);
    void setMarkers(std::vector<MapMarker> markers);
    void setFindings(std::vector<MapFinding> findings);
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

    MapData m_data;
    MapOverlay m_overlay;
    std::vector<MapFinding> m_findings;
    char m_language = 'e';
    MapCanvas* m_canvas = nullptr;
    QPushButton* m_fitAll = nullptr;
    QPushButton* m_centre = nullptr;
    QLabel* m_findingsTitle = nullptr;
    QListWidget* m_findingsList = nullptr;
};

} // namespace trovela
