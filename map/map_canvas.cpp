#include "map/map_canvas.h"

#include "lang/ui_texts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

} // namespace

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("mapCanvas");
    setMouseTracking(true);
    setMinimumSize(320, 240);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapCanvas::setData(const MapData* data) {
    m_data = data;
    if (!m_fitted) {
        fitAll();
    }
    update();
}

void MapCanvas::setOverlay(const MapOverlay& overlay) {
    m_overlay = overlay;
    update();
}

void MapCanvas::fitAll() {
    if (!m_data || m_data->points.empty()) {
        return;
    }
    const auto& b = m_data->bounds;
    m_viewport.centre = QPointF((double(b.minX) + b.maxX) / 2, (double(b.minZ) + b.maxZ) / 2);
    const double w = std::max(double(b.maxX) - b.minX, 1.0);
    const double h = std::max(double(b.maxZ) - b.minZ, 1.0);
    m_viewport.scale = std::min(width() / (w * 1.1), height() / (h * 1.1));
    if (!std::isfinite(m_viewport.scale) || m_viewport.scale <= 0) {
        m_viewport.scale = 1;
    }
    m_fitted = true;
    update();
}

void MapCanvas::centreOn(std::int32_t point) {
    if (!m_data || point < 0 || point >= std::int32_t(m_data->points.size())) {
        return;
    }
    const auto& p = m_data->points[static_cast<std::size_t>(point)];
    if (p.finite) {
        m_viewport.centre = QPointF(p.x, p.z);
        update();
    }
}

std::optional<std::int32_t> MapCanvas::pointAt(const QPointF& position) const {
    if (!m_data) {
        return std::nullopt;
    }
    const QSizeF canvas = size();
    const QPointF w = m_viewport.toWorld(position, canvas);
    const double r = mapPickRadius / m_viewport.scale;
    std::vector<std::int32_t> points;
    m_data->grid.queryPoints(
        {float(w.x() - r), float(w.y() - r), float(w.x() + r), float(w.y() + r)}, points);
    std::optional<std::int32_t> best;
    double bestDistance = mapPickRadius;
    for (auto k : points) {
        const auto& p = m_data->points[static_cast<std::size_t>(k)];
        const QPointF d = m_viewport.toScreen(p.x, p.z, canvas) - position;
        const double distance = std::hypot(d.x(), d.y());
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    static const MapData empty;
    paintMap(painter, size(), m_data ? *m_data : empty, m_viewport, m_overlay);
    paintLegend(painter, font(), m_language);
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    const QPointF at = event->position();
    const QPointF world = m_viewport.toWorld(at, size());
    const double factor = std::pow(1.0015, event->angleDelta().y());
    m_viewport.scale = std::clamp(m_viewport.scale * factor, 1e-6, 1e4);
    // Keep the world point under the cursor where it is.
    m_viewport.centre = QPointF(world.x() - (at.x() - width() / 2.0) / m_viewport.scale,
                                world.y() + (at.y() - height() / 2.0) / m_viewport.scale);
    update();
    event->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressedAt = event->position();
        m_lastDrag = event->position();
        m_dragged = false;
    }
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedAt && (event->buttons() & Qt::LeftButton)) {
        const QPointF d = event->position() - m_lastDrag;
        m_lastDrag = event->position();
        if ((event->position() - *m_pressedAt).manhattanLength() > 3) {
            m_dragged = true;
        }
        m_viewport.centre += QPointF(-d.x() / m_viewport.scale, d.y() / m_viewport.scale);
        update();
        return;
    }
    if (auto k = pointAt(event->position())) {
        const auto& p = m_data->points[static_cast<std::size_t>(*k)];
        QToolTip::showText(event->globalPosition().toPoint(),
                           QString("%1 %2\n%3 %4   %5 %6\nX %7   Y %8   Z %9")
                               .arg(text(MapText::PointWord, m_language))
                               .arg(*k)
                               .arg(text(MapText::HoverNp, m_language))
                               .arg(p.np)
                               .arg(text(MapText::HoverType, m_language))
                               .arg(p.type)
                               .arg(double(p.x), 0, 'g', 7)
                               .arg(double(p.y), 0, 'g', 7)
                               .arg(double(p.z), 0, 'g', 7),
                           this);
    } else {
        QToolTip::hideText();
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressedAt) {
        return;
    }
    m_pressedAt.reset();
    if (!m_dragged) {
        if (auto k = pointAt(event->position())) {
            emit pointClicked(*k);
        }
    }
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    if (m_data && !m_fitted) {
        fitAll();
    }
}

} // namespace trovela
