#pragma once

// What the map draws: the network seen from above (X to the right, Z up), points
// coloured by type, links as lines with arrows on one-way links, and over them the
// point on show, the probe of the Add/search boxes with its range, the named positions
// of the location file and the faults the checker finds; and the legend of it all.

#include "map/map_data.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QFont;
class QPainter;

namespace trovela {

/// Pixels around a point that still pick it; the map is also drawn that far past its
/// edges, so that a dot cut by the edge shows.
inline constexpr double mapPickRadius = 6;

/// A named position drawn on the map.
struct MapMarker {
    std::string name; ///< UTF-8
    float x = 0, z = 0;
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

/// Paints the legend in the top left corner: the colour of each point class, the
/// one-way link and the named position, in the language of code, with font.
void paintLegend(QPainter& painter, const QFont& font, char code);

} // namespace trovela
