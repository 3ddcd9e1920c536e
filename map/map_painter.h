#pragma once

// What the map draws: the network seen from above (X to the right, Z up), points
// coloured by type, links as lines with arrows on one-way links and rings around the
// points the checker's findings name; over it the point on show, the probe of the
// Add/search boxes with the search's square, the named positions of the location file
// and the point under the cursor; and the symbols of the legend (map_legend.h).

#include "map/map_data.h"
#include "map/map_filter.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QFont;
class QFontMetricsF;
class QPainter;

namespace trovela {

/// Pixels around a point that still pick it; the network is also drawn that far past
/// the area asked for, so that a dot or ring cut by its edge shows.
inline constexpr double mapPickRadius = 6;

/// A named position drawn on the map.
struct MapMarker {
    std::string name; ///< UTF-8
    float x = 0, z = 0;
};

/// What lies over the network.
struct MapOverlay {
    std::int32_t currentPoint = -1;
    std::optional<QPointF> probe;      ///< X and Z typed in the boxes
    std::optional<RangeSquare> square; ///< the proximity search's square
    std::int32_t hoveredPoint = -1;    ///< the point under the cursor
    std::vector<MapMarker> markers;
    /// The route being built: X and Z of its previous point, and where the cursor is on
    /// the canvas, to which a dashed line runs from it.
    std::optional<QPointF> routeFrom;
    std::optional<QPointF> cursor;
    /// The segments into and out of the point on show (indexes into the data's), drawn
    /// over every other link.
    std::vector<std::int32_t> currentLinks;
    /// The line runs to the cursor even where the cross of the typed coordinates is (the
    /// Route tool: its next click goes where the cursor is).
    bool routeToCursor = false;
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
    /// The ground that an area of the canvas shows.
    MapRect worldRect(const QRectF& area, const QSizeF& size) const;
    bool operator==(const MapViewport&) const = default;
};

/// The view that shows the whole network (its bounds, see MapData) with a margin.
MapViewport fittedView(const MapData& data, const QSizeF& size);

/// The colour of the ground where nothing is drawn.
QColor mapBackground();

/// The colour of a type category (see typeCategory), the same on the map and in its legend.
QColor colourOf(int category);
/// The colour of a height at position t (0 the lowest, 1 the highest) of its scale, the
/// same on the map and in the legend's colour bar.
QColor heightColour(double t);
/// The marks of points that no link reaches and of points with no links, drawn around
/// a point at screen position at; also the legend's symbols.
void drawPointMark(QPainter& painter, PointMark mark, const QPointF& at);

/// The side of the dots when this many points are in view: larger when zoomed in, one
/// pixel and a half when thousands are.
double dotSizeFor(std::size_t pointsInView);
/// How many points lie in the view (as the grid finds them).
std::size_t pointsInView(const MapData& data, const MapViewport& viewport, const QSizeF& size);

/// Paints the network over area of a canvas of size: its background, then what the
/// grid finds there, points as dots of side dot, one-way links with arrows once they
/// are long enough on screen to carry one, and the rings of the faulty points. The
/// painter should clip to area; only what may show in it is drawn. style, when given,
/// leaves out the hidden types and every link into them, colours by height and marks
/// the points that no link reaches.
void paintNetwork(QPainter& painter, const QSizeF& size, const MapData& data,
                  const MapViewport& viewport, const QRectF& area, double dot,
                  const NetworkStyle* style = nullptr);
/// paintNetwork over what area already shows (a picture under the map), without its
/// background.
void paintNetworkOver(QPainter& painter, const QSizeF& size, const MapData& data,
                      const MapViewport& viewport, const QRectF& area, double dot,
                      const NetworkStyle* style = nullptr);

/// Where a named position stands on the canvas, and its label unless it would cover
/// another one.
struct PlacedMarker {
    int marker = 0; ///< index in the overlay's markers
    QPointF at;     ///< the diamond's centre
    QRectF label;   ///< where the name stands
    bool labelShown = false;
};

/// The markers in view, their labels placed in order and left out where they would
/// overlap one already placed.
std::vector<PlacedMarker> placeMarkers(const std::vector<MapMarker>& markers,
                                       const MapViewport& viewport, const QSizeF& size,
                                       const QFontMetricsF& metrics);

/// The canvas area that a ring around a point at screen position at covers.
QRectF ringArea(const QPointF& at);
/// The canvas area the probe covers: the cross, and the outline of the square.
std::vector<QRectF> probeAreas(const MapOverlay& overlay, const MapViewport& viewport,
                               const QSizeF& size);

/// Where the dashed line of the route's next step ends, in canvas pixels: at the cross
/// of Add's boxes, where the next point will go; at the cursor while the boxes hold no
/// place, or with routeToCursor while the cursor is on the map; nothing without either.
std::optional<QPointF> routeStepEnd(const MapOverlay& overlay, const MapViewport& viewport,
                                    const QSizeF& size);

/// The canvas area the route being built covers: the ring of its previous point and the
/// dashed line of its next step.
QRectF routeArea(const MapOverlay& overlay, const MapViewport& viewport, const QSizeF& size);

/// The canvas area the links of the point on show cover.
QRectF currentLinksArea(const MapData& data, const MapOverlay& overlay,
                        const MapViewport& viewport, const QSizeF& size);

/// Paints the overlay over area: the markers and the labels placed, the probe, the
/// links of the point on show, the route being built, the point under the cursor and the
/// point on show.
void paintOverlay(QPainter& painter, const QSizeF& size, const MapData& data,
                  const MapViewport& viewport, const MapOverlay& overlay,
                  const std::vector<PlacedMarker>& placed, const QRectF& area);

/// The legend's symbols of what the map draws besides the points.
enum class LegendSymbol { OneWay, Location, Fault, CurrentLinks, Unreached, Unlinked };
/// Draws a legend symbol centred at a point, within 9 pixels of it each way.
void drawLegendSymbol(QPainter& painter, LegendSymbol symbol, const QPointF& at);

/// The network and the overlay over the whole canvas, at once (no labels).
void paintMap(QPainter& painter, const QSizeF& size, const MapData& data,
              const MapViewport& viewport, const MapOverlay& overlay);

} // namespace trovela
