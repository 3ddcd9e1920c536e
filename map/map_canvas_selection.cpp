#include "map/map_canvas.h"

// The canvas's selection: the points the Select tool and the edits on a selection work
// on, drawn over the map, and kept only while the map still holds them where they were.

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstring>

namespace trovela {

void MapCanvas::paintSelection(QPainter& painter, const QRect& area) const {
    if (m_selection.empty() || !m_data) {
        return;
    }
    // One square outline, stamped at every selected point: ten thousand outlines
    // stroked one by one would take a frame and more.
    if (m_selectionStamp.isNull()) {
        m_selectionStamp = QPixmap(10, 10);
        m_selectionStamp.fill(Qt::transparent);
        QPainter stamp(&m_selectionStamp);
        stamp.setPen(QPen(QColor(255, 200, 0), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        stamp.drawRect(QRectF(1, 1, 8, 8));
    }
    const QRectF within = QRectF(area).adjusted(-6, -6, 6, 6);
    thread_local QList<QPainter::PixmapFragment> stamps;
    stamps.clear();
    for (const std::int32_t k : m_selection) {
        if (k < 0 || k >= static_cast<std::int32_t>(m_data->points.size())) {
            continue;
        }
        const MapPoint& p = m_data->points[static_cast<std::size_t>(k)];
        const QPointF at = m_viewport.toScreen(p.x, p.z, size());
        if (p.finite && within.contains(at)) {
            stamps.append(QPainter::PixmapFragment::create(at, QRectF(0, 0, 10, 10)));
        }
    }
    painter.drawPixmapFragments(stamps.constData(), static_cast<int>(stamps.size()),
                                m_selectionStamp);
}

void MapCanvas::keepSelectionFor(const MapData* next) {
    // The selection names points by index. An edit that renumbers them (a move along
    // the X order, its undo, the X-order fix, another program's change) would leave it
    // naming other points, which the next edit on the selection would change: it goes
    // unless every selected index still holds a point at the same place, of the same
    // type (a new Y, as the selection's own Y edit writes, keeps it).
    if (m_selection.empty() || !m_data) {
        return;
    }
    const bool same = next && std::all_of(m_selection.begin(), m_selection.end(),
                                          [&](std::int32_t k) {
        const auto at = static_cast<std::size_t>(k);
        if (at >= m_data->points.size() || at >= next->points.size()) {
            return false;
        }
        const MapPoint& was = m_data->points[at];
        const MapPoint& now = next->points[at];
        return std::memcmp(&was.x, &now.x, sizeof was.x) == 0 &&
               std::memcmp(&was.z, &now.z, sizeof was.z) == 0 && was.type == now.type;
    });
    if (!same) {
        setSelection({});
    }
}

void MapCanvas::setSelection(std::vector<std::int32_t> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points == m_selection) {
        return;
    }
    m_selection = std::move(points);
    update();
    emit selectionChanged();
}

std::vector<std::int32_t> MapCanvas::pointsIn(const QRectF& area) const {
    std::vector<std::int32_t> found;
    if (!m_data) {
        return found;
    }
    std::vector<std::int32_t> near;
    m_data->grid.queryPoints(m_viewport.worldRect(area, size()), near);
    for (const std::int32_t k : near) {
        const MapPoint& p = m_data->points[static_cast<std::size_t>(k)];
        if (m_show.shows(p) && area.contains(m_viewport.toScreen(p.x, p.z, size()))) {
            found.push_back(k);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::int32_t> MapCanvas::shownPoints() const {
    std::vector<std::int32_t> shown;
    if (!m_data) {
        return shown;
    }
    for (std::size_t k = 0; k < m_data->points.size(); ++k) {
        if (m_show.shows(m_data->points[k])) {
            shown.push_back(static_cast<std::int32_t>(k));
        }
    }
    return shown;
}

} // namespace trovela
