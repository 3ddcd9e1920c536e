/*
 * Reads map clicks as alternating halves of a pair and draws the pairs over the map. One flag
 * decides whether clicked() takes a click as a pixel or as a place, and an accepted click flips it
 * before the matching callback runs. The tool does not keep what was clicked: its marks come from
 * the list last given to setPairs(), so whoever receives the callbacks has to hand the pairs back.
 */
#include "map/place_picture_tool.h"

#include "map/map_canvas.h"

#include <QPainter>

namespace trovela {

PlacePictureTool::PlacePictureTool(MapCanvas& canvas, std::function<void(QPointF)> pixelPicked,
                                   std::function<void(QPointF)> placePicked)
    : BrowseTool(canvas), m_pixelPicked(std::move(pixelPicked)),
      m_placePicked(std::move(placePicked)) {}

void PlacePictureTool::setPairs(std::vector<PairInMaking> pairs) {
    m_pairs = std::move(pairs);
    canvas().update();
}

void PlacePictureTool::clicked(const QPointF& position) {
    MapCanvas& map = canvas();
    const MapBackground& background = map.background();
    if (m_awaitsPixel) {
        if (!background.picture) {
            return;
        }
        const QPointF ground = map.viewport().toWorld(position, map.size());
        const PicturePlacement& p = background.placement;
        const QPointF pixel(p.toPictureU(ground.x(), ground.y()),
                            p.toPictureV(ground.x(), ground.y()));
        const QSize size = background.picture->size();
        // Both edges count as inside: on a picture 100 wide, u from 0 to 100 passes and 100.5 is
        // dropped, with the tool still waiting for a pixel.
        if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() > size.width() ||
            pixel.y() > size.height()) {
            return;
        }
        // Flipped before the callback, so that a setAwaitsPixel() made inside it is not
        // overwritten here.
        m_awaitsPixel = false;
        m_pixelPicked(pixel);
        return;
    }
    if (const auto k = map.pointAt(position)) {
        const MapPoint& point = map.data().points[static_cast<std::size_t>(*k)];
        m_awaitsPixel = true;
        m_placePicked(QPointF(point.x, point.z));
    }
}

QMenu* PlacePictureTool::menuAt(const QPointF&) {
    return nullptr;
}

void PlacePictureTool::paintOverlay(QPainter& painter, const QRect& area) {
    const MapCanvas& map = canvas();
    const MapBackground& background = map.background();
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = map.size();
    const QColor pairColour(230, 40, 160);
    for (const auto& pair : m_pairs) {
        std::optional<QPointF> pixelAt, placeAt;
        // The cross goes through the placement on show, so the dashed line shows how far that
        // placement misses the pair's place.
        if (pair.pixel && background.picture) {
            const PicturePlacement& p = background.placement;
            pixelAt = map.viewport().toScreen(p.toWorldX(pair.pixel->x(), pair.pixel->y()),
                                              p.toWorldZ(pair.pixel->x(), pair.pixel->y()), size);
        }
        if (pair.place) {
            placeAt = map.viewport().toScreen(pair.place->x(), pair.place->y(), size);
        }
        painter.setPen(QPen(pairColour, 2));
        painter.setBrush(Qt::NoBrush);
        if (pixelAt) {
            painter.drawLine(*pixelAt - QPointF(6, 6), *pixelAt + QPointF(6, 6));
            painter.drawLine(*pixelAt - QPointF(6, -6), *pixelAt + QPointF(6, -6));
        }
        if (placeAt) {
            painter.drawEllipse(*placeAt, 7, 7);
        }
        if (pixelAt && placeAt) {
            painter.setPen(QPen(pairColour, 1, Qt::DashLine));
            painter.drawLine(*pixelAt, *placeAt);
        }
    }
    painter.restore();
}

} // namespace trovela
