/*
 * Keeps a painted picture of the network and reuses its pixels when the view changes. render
 * paints the whole canvas once through paintArea; panTo shifts the pixels and sends each uncovered
 * strip through paintStrip to the same paintArea, so old and new parts match. draw copies the
 * picture as it is when the views are equal and otherwise transforms it. m_view must describe what
 * m_image shows at any moment, since both the strips and draw are computed from it.
 */
#include "map/map_layer.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace trovela {

namespace {

/// Moves the pixels of image by (dx, dy) in place; what they leave keeps old pixels,
/// to be painted over. A 32-bit image only.
void shiftPixels(QImage& image, int dx, int dy) {
    const int w = image.width(), h = image.height();
    // Needs |dx| no larger than the width, or the count would wrap; panTo refuses larger moves
    // beforehand. For a width of 100 and dx of -3, 97 pixels go from column 3 to column 0.
    const auto rowBytes = static_cast<std::size_t>(w - std::abs(dx)) * 4;
    const int from = dx < 0 ? -dx : 0, to = dx > 0 ? dx : 0;
    auto moveRow = [&](int y) {
        // memmove, because with dy 0 the source and target overlap within one row.
        std::memmove(image.scanLine(y + dy) + to * 4, image.constScanLine(y) + from * 4, rowBytes);
    };
    // Moving down starts at the bottom row and moving up at the top one, so that no row is
    // overwritten before it has been copied.
    if (dy > 0) {
        for (int y = h - 1 - dy; y >= 0; --y) {
            moveRow(y);
        }
    } else {
        for (int y = -dy; y < h; ++y) {
            moveRow(y);
        }
    }
}

} // namespace

NetworkLayer NetworkLayer::render(std::shared_ptr<const MapData> data, const MapViewport& view,
                                  const QSize& size, qreal dpr, MapBackground background,
                                  std::shared_ptr<const NetworkStyle> style) {
    NetworkLayer layer;
    layer.m_data = std::move(data);
    layer.m_style = std::move(style);
    layer.m_background = std::move(background);
    layer.m_view = view;
    layer.m_size = QSizeF(size);
    layer.m_image = QImage(size * dpr, QImage::Format_RGB32);
    layer.m_image.setDevicePixelRatio(dpr);
    if (layer.m_image.isNull()) {
        return layer;
    }
    // Fixed here for the life of the picture; a strip painted with a newly computed size would not
    // match the dots beside it.
    layer.m_dot = dotSizeFor(pointsInView(*layer.m_data, view, layer.m_size));
    QPainter painter(&layer.m_image);
    layer.paintArea(painter, QRectF(QPointF(0, 0), layer.m_size));
    return layer;
}

void NetworkLayer::paintArea(QPainter& painter, const QRectF& area) const {
    if (!m_background.visible()) {
        paintNetwork(painter, m_size, *m_data, m_view, area, m_dot, m_style.get());
        return;
    }
    painter.fillRect(area, mapBackground());
    paintBackground(painter, m_size, m_view, m_background, area);
    paintNetworkOver(painter, m_size, *m_data, m_view, area, m_dot, m_style.get());
}

bool NetworkLayer::fits(const MapData* data, const QSize& size, qreal dpr,
                        const MapBackground& background, const NetworkStyle* style) const {
    // Data and style are compared by address. The layer shares ownership of both, so their
    // addresses cannot pass to other objects meanwhile.
    return !m_image.isNull() && m_data.get() == data && m_style.get() == style &&
           m_size == QSizeF(size) && m_image.devicePixelRatio() == dpr &&
           m_background == background;
}

bool NetworkLayer::panTo(MapViewport& view) {
    if (m_image.isNull() || !sameScale(view)) {
        return false;
    }
    const double perUnit = view.scale * m_image.devicePixelRatio();
    // Whole device pixels, so that the shift needs no resampling. With 3 pixels per unit, moving
    // the centre right by 10.1 gives -30.3, rounded to -30, and the centre really moves by 10. The
    // y difference is reversed because world y grows upwards on the screen.
    const double dx = std::round((m_view.centre.x() - view.centre.x()) * perUnit);
    const double dy = std::round((view.centre.y() - m_view.centre.y()) * perUnit);
    if (std::abs(dx) >= m_image.width() || std::abs(dy) >= m_image.height()) {
        return false;
    }
    if (dx != 0 || dy != 0) {
        const int ix = static_cast<int>(dx), iy = static_cast<int>(dy);
        shiftPixels(m_image, ix, iy);
        // Must come before the strips are painted, as paintArea places the network by m_view.
        m_view.centre += QPointF(-dx / perUnit, dy / perUnit);
        const qreal dpr = m_image.devicePixelRatio();
        const double w = m_size.width(), h = m_size.height();
        if (ix != 0) {
            // Content moved right uncovers the left edge, content moved left the right one.
            // Dividing by dpr turns device pixels back into the painter's logical ones.
            paintStrip(ix > 0 ? QRectF(0, 0, ix / dpr, h) : QRectF(w + ix / dpr, 0, -ix / dpr, h));
        }
        if (iy != 0) {
            paintStrip(iy > 0 ? QRectF(0, 0, w, iy / dpr) : QRectF(0, h + iy / dpr, w, -iy / dpr));
        }
    }
    view = m_view;
    return true;
}

void NetworkLayer::paintStrip(const QRectF& strip) {
    QPainter painter(&m_image);
    // Dots and lines that reach past the strip would otherwise be drawn a second time over the
    // pixels kept beside it.
    painter.setClipRect(strip);
    paintArea(painter, strip);
    ++m_strips;
}

void NetworkLayer::draw(QPainter& painter, const MapViewport& view) const {
    if (view == m_view) {
        painter.drawImage(QPointF(0, 0), m_image);
        return;
    }
    // A world point that the picture shows at p0 lies, in view, at
    // size/2 + (p0 - size/2) * k + (the centres' difference) * scale.
    const double k = view.scale / m_view.scale;
    const QPointF half(m_size.width() / 2, m_size.height() / 2);
    // The calls apply to a point in reverse order: to the centre, scaled, then moved out again. On
    // a canvas 200 wide with the same centre and k of 2, x 120 becomes 100 + 20 * 2 = 140.
    QTransform transform;
    transform.translate(half.x() + (m_view.centre.x() - view.centre.x()) * view.scale,
                        half.y() + (view.centre.y() - m_view.centre.y()) * view.scale);
    transform.scale(k, k);
    transform.translate(-half.x(), -half.y());
    painter.save();
    // Filled before the transform is set, so that the whole canvas gets the ground even where a
    // shrunken or shifted picture leaves it bare.
    painter.fillRect(QRectF(QPointF(0, 0), m_size), mapBackground());
    painter.setTransform(transform, true);
    painter.drawImage(QPointF(0, 0), m_image);
    painter.restore();
}

} // namespace trovela
