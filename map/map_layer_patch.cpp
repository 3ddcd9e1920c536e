// The network's picture brought up to date after a patch of its data: the places where
// points or segments were drawn before or are drawn now are painted again, whole, and
// the rest of the picture is kept.

#include "map/map_layer.h"
#include "map/map_painter.h"

#include <QPainter>

namespace trovela {

namespace {

/// Room around a dot, a ring or a segment's box that its drawing may take: the fault
/// ring, the dot and an arrow's barbs.
constexpr double drawnMargin = 10;
/// Beyond this many places, or this share of the picture, it is painted whole.
constexpr std::size_t mostPlaces = 256;
constexpr double mostShare = 0.25;

} // namespace

bool NetworkLayer::repaint(std::shared_ptr<const MapData> data, const MapDelta& delta) {
    if (m_image.isNull() || !m_data || !data ||
        dotSizeFor(pointsInView(*data, m_view, m_size)) != m_dot) {
        return false;
    }
    const QRectF canvas(QPointF(0, 0), m_size);
    std::vector<QRectF> places;
    auto screen = [&](const MapData& in, std::int32_t k) {
        const MapPoint& p = in.points[static_cast<std::size_t>(k)];
        return m_view.toScreen(p.x, p.z, m_size);
    };
    auto finite = [](const MapData& in, std::int32_t k) {
        return k < static_cast<std::int32_t>(in.points.size()) &&
               in.points[static_cast<std::size_t>(k)].finite;
    };
    auto place = [&](QRectF box) {
        box = box.normalized().adjusted(-drawnMargin, -drawnMargin, drawnMargin, drawnMargin) &
              canvas;
        if (!box.isEmpty()) {
            places.push_back(box);
        }
    };
    auto placePoints = [&](const MapData& in, const std::vector<std::int32_t>& points) {
        for (const std::int32_t k : points) {
            if (finite(in, k)) {
                place(QRectF(screen(in, k), QSizeF(0, 0)));
            }
        }
    };
    placePoints(*m_data, delta.pointsBefore);
    placePoints(*data, delta.points);
    auto placeSegments = [&](const MapData& in, const std::vector<MapSegment>& segments) {
        for (const MapSegment& s : segments) {
            if (finite(in, s.from) && finite(in, s.to)) {
                place(QRectF(screen(in, s.from), screen(in, s.to)));
            }
        }
    };
    placeSegments(*m_data, delta.removed);
    placeSegments(*data, delta.added);
    double area = 0;
    for (const QRectF& box : places) {
        area += box.width() * box.height();
    }
    if (places.size() > mostPlaces || area > mostShare * m_size.width() * m_size.height()) {
        return false;
    }

    m_data = std::move(data);
    QPainter painter(&m_image);
    const qreal dpr = m_image.devicePixelRatio();
    for (const QRectF& box : places) {
        // Whole device pixels, so that the pixels at the edges are painted as a painting
        // of the whole picture paints them.
        const QRect pixels =
            QRectF(box.topLeft() * dpr, box.bottomRight() * dpr).toAlignedRect();
        const QRectF aligned(QPointF(pixels.left() / dpr, pixels.top() / dpr),
                             QSizeF(pixels.width() / dpr, pixels.height() / dpr));
        painter.setClipRect(aligned);
        paintArea(painter, aligned);
    }
    return true;
}

} // namespace trovela
