#include "map/map_painter.h"

#include "lang/ui_texts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

constexpr double arrowMinLength = 24; // a one-way link shorter on screen has no arrow
constexpr double arrowSize = 7;
constexpr double faultRing = 6;    // radius of the ring around a faulty point
constexpr double currentRing = 10; // outer radius of the rings around the point on show

const QColor background(250, 250, 246);
const QColor twoWayColour(160, 160, 160);
const QColor oneWayColour(230, 120, 20);
const QColor faultColour(220, 0, 0);
const QColor probeColour(0, 120, 200);
const QColor markerColour(120, 0, 160);
const QColor routeColour(0, 150, 60);

// One colour a type category, in the order of the type list; the related codes share a
// hue family (pedestrians green, traffic blue and brown, rails purple and red, stops
// gold, missions cyan).
constexpr std::array<QRgb, typeCategoryCount> categoryColours = {
    qRgb(30, 150, 30), qRgb(0, 140, 110),  qRgb(150, 170, 0),  qRgb(40, 90, 220),
    qRgb(140, 90, 40), qRgb(200, 40, 160), qRgb(130, 60, 200), qRgb(230, 100, 180),
    qRgb(170, 30, 60), qRgb(230, 180, 0),  qRgb(180, 120, 0),  qRgb(0, 170, 190),
    qRgb(0, 100, 140), qRgb(90, 90, 90)};

void drawDiamond(QPainter& painter, const QPointF& at, double r) {
    const QPointF corners[] = {at + QPointF(-r, 0), at + QPointF(0, -r), at + QPointF(r, 0),
                               at + QPointF(0, r)};
    painter.drawPolygon(corners, 4);
}

} // namespace

MapRect MapViewport::worldRect(const QRectF& area, const QSizeF& size) const {
    const QPointF low = toWorld(area.bottomLeft(), size);
    const QPointF high = toWorld(area.topRight(), size);
    return {float(low.x()), float(low.y()), float(high.x()), float(high.y())};
}

MapViewport fittedView(const MapData& data, const QSizeF& size) {
    const auto& b = data.bounds;
    MapViewport view;
    view.centre = QPointF((double(b.minX) + b.maxX) / 2, (double(b.minZ) + b.maxZ) / 2);
    const double w = std::max(double(b.maxX) - b.minX, 1.0);
    const double h = std::max(double(b.maxZ) - b.minZ, 1.0);
    view.scale = std::min(size.width() / (w * 1.1), size.height() / (h * 1.1));
    if (!std::isfinite(view.scale) || view.scale <= 0) {
        view.scale = 1;
    }
    return view;
}

QColor mapBackground() {
    return background;
}

QColor colourOf(int category) {
    return QColor(
        categoryColours[static_cast<std::size_t>(std::clamp(category, 0, typeCategoryCount - 1))]);
}

double dotSizeFor(std::size_t pointsInView) {
    return pointsInView <= 2000 ? 5 : pointsInView <= 20000 ? 3 : 1.5;
}

std::size_t pointsInView(const MapData& data, const MapViewport& viewport, const QSizeF& size) {
    thread_local std::vector<std::int32_t> points;
    data.grid.queryPoints(viewport.worldRect(QRectF(QPointF(0, 0), size), size), points);
    return points.size();
}

void paintNetwork(QPainter& painter, const QSizeF& size, const MapData& data,
                  const MapViewport& viewport, const QRectF& area, double dot) {
    painter.fillRect(area, background);
    paintNetworkOver(painter, size, data, viewport, area, dot);
}

void paintNetworkOver(QPainter& painter, const QSizeF& size, const MapData& data,
                      const MapViewport& viewport, const QRectF& area, double dot) {
    if (data.points.empty()) {
        return;
    }
    const double margin = std::max(mapPickRadius, faultRing + 2);
    thread_local std::vector<std::int32_t> points, segments;
    data.grid.query(viewport.worldRect(area.adjusted(-margin, -margin, margin, margin), size),
                    data.segments, points, segments);

    auto screen = [&](std::int32_t k) {
        const auto& p = data.points[static_cast<std::size_t>(k)];
        return viewport.toScreen(p.x, p.z, size);
    };

    thread_local QList<QLineF> twoWay, oneWay, arrows;
    twoWay.clear();
    oneWay.clear();
    arrows.clear();
    for (auto s : segments) {
        const auto& segment = data.segments[static_cast<std::size_t>(s)];
        const QPointF a = screen(segment.from);
        const QPointF b = screen(segment.to);
        if (!segment.oneWay) {
            twoWay.append(QLineF(a, b));
            continue;
        }
        oneWay.append(QLineF(a, b));
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        if (length >= arrowMinLength) {
            const QPointF u = d / length;
            const QPointF n(-u.y(), u.x());
            const QPointF tip = a + d * 0.6;
            arrows.append(QLineF(tip, tip - u * arrowSize + n * (arrowSize / 2)));
            arrows.append(QLineF(tip, tip - u * arrowSize - n * (arrowSize / 2)));
        }
    }
    painter.setPen(QPen(twoWayColour, 1));
    painter.drawLines(twoWay);
    painter.setPen(QPen(oneWayColour, 1));
    painter.drawLines(oneWay);
    painter.drawLines(arrows);

    thread_local std::array<QList<QPointF>, typeCategoryCount> byCategory;
    for (auto& list : byCategory) {
        list.clear();
    }
    for (auto k : points) {
        const auto& p = data.points[static_cast<std::size_t>(k)];
        byCategory[p.category].append(viewport.toScreen(p.x, p.z, size));
    }
    for (std::size_t c = 0; c < byCategory.size(); ++c) {
        if (!byCategory[c].isEmpty()) {
            painter.setPen(QPen(colourOf(int(c)), dot, Qt::SolidLine, Qt::SquareCap));
            painter.drawPoints(byCategory[c].constData(), static_cast<int>(byCategory[c].size()));
        }
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faultColour, 1.5));
    const QRectF near = area.adjusted(-margin, -margin, margin, margin);
    for (const std::int32_t k : data.faultyPoints) {
        if (data.points[static_cast<std::size_t>(k)].finite && near.contains(screen(k))) {
            painter.drawEllipse(screen(k), faultRing, faultRing);
        }
    }
}

std::vector<PlacedMarker> placeMarkers(const std::vector<MapMarker>& markers,
                                       const MapViewport& viewport, const QSizeF& size,
                                       const QFontMetricsF& metrics) {
    // Labels placed so far, by the cells of a coarse grid that their boxes touch.
    constexpr double cell = 32;
    std::unordered_map<std::int64_t, std::vector<QRectF>> placedIn;
    auto cellsOf = [&](const QRectF& r, auto&& visit) {
        for (auto cy = std::int64_t(std::floor(r.top() / cell));
             cy <= std::int64_t(std::floor(r.bottom() / cell)); ++cy) {
            for (auto cx = std::int64_t(std::floor(r.left() / cell));
                 cx <= std::int64_t(std::floor(r.right() / cell)); ++cx) {
                if (visit(cy * 1'000'003 + cx)) {
                    return true;
                }
            }
        }
        return false;
    };
    const QRectF canvas = QRectF(QPointF(0, 0), size).adjusted(-200, -20, 20, 20);
    std::vector<PlacedMarker> placed;
    for (std::size_t k = 0; k < markers.size(); ++k) {
        const QPointF at = viewport.toScreen(markers[k].x, markers[k].z, size);
        if (!canvas.contains(at)) {
            continue;
        }
        PlacedMarker m;
        m.marker = static_cast<int>(k);
        m.at = at;
        const QString name = QString::fromStdString(markers[k].name);
        const QSizeF text(metrics.horizontalAdvance(name), metrics.height());
        m.label = QRectF(at + QPointF(6, -4 - metrics.ascent()), text);
        if (m.label.right() > size.width() && at.x() - 6 - text.width() >= 0) {
            m.label.moveRight(at.x() - 6); // to the left, where the edge would cut it
        }
        m.labelShown = !name.trimmed().isEmpty() && !cellsOf(m.label, [&](std::int64_t c) {
            const auto found = placedIn.find(c);
            return found != placedIn.end() &&
                   std::any_of(found->second.begin(), found->second.end(),
                               [&](const QRectF& r) { return r.intersects(m.label); });
        });
        if (m.labelShown) {
            cellsOf(m.label, [&](std::int64_t c) {
                placedIn[c].push_back(m.label);
                return false;
            });
        }
        placed.push_back(m);
    }
    return placed;
}

QRectF ringArea(const QPointF& at) {
    const double r = currentRing + 3;
    return {at - QPointF(r, r), QSizeF(2 * r, 2 * r)};
}

std::vector<QRectF> probeAreas(const MapOverlay& overlay, const MapViewport& viewport,
                               const QSizeF& size) {
    std::vector<QRectF> areas;
    if (overlay.probe) {
        const QPointF at = viewport.toScreen(overlay.probe->x(), overlay.probe->y(), size);
        areas.emplace_back(at - QPointF(10, 10), QSizeF(20, 20));
    }
    if (overlay.square) {
        const MapRect a = overlay.square->area();
        const QRectF r =
            QRectF(viewport.toScreen(a.minX, a.maxZ, size), viewport.toScreen(a.maxX, a.minZ, size))
                .normalized();
        const double w = 2;
        areas.emplace_back(r.left() - w, r.top() - w, r.width() + 2 * w, 2 * w);
        areas.emplace_back(r.left() - w, r.bottom() - w, r.width() + 2 * w, 2 * w);
        areas.emplace_back(r.left() - w, r.top() - w, 2 * w, r.height() + 2 * w);
        areas.emplace_back(r.right() - w, r.top() - w, 2 * w, r.height() + 2 * w);
    }
    return areas;
}

std::optional<QPointF> routeStepEnd(const MapOverlay& overlay, const MapViewport& viewport,
                                    const QSizeF& size) {
    if (overlay.probe && !(overlay.routeToCursor && overlay.cursor)) {
        return viewport.toScreen(overlay.probe->x(), overlay.probe->y(), size);
    }
    return overlay.cursor;
}

QRectF routeArea(const MapOverlay& overlay, const MapViewport& viewport, const QSizeF& size) {
    if (!overlay.routeFrom) {
        return {};
    }
    const QPointF from = viewport.toScreen(overlay.routeFrom->x(), overlay.routeFrom->y(), size);
    QRectF area = ringArea(from);
    if (const auto to = routeStepEnd(overlay, viewport, size)) {
        area |= QRectF(from, *to).normalized().adjusted(-2, -2, 2, 2);
    }
    return area;
}

void paintOverlay(QPainter& painter, const QSizeF& size, const MapData& data,
                  const MapViewport& viewport, const MapOverlay& overlay,
                  const std::vector<PlacedMarker>& placed, const QRectF& area) {
    painter.setBrush(Qt::NoBrush);
    const QRectF near = area.adjusted(-6, -6, 6, 6);
    painter.setPen(QPen(markerColour, 1.5));
    for (const auto& m : placed) {
        if (near.contains(m.at)) {
            drawDiamond(painter, m.at, 4);
        }
    }
    // Labels over every diamond, each on a pale ground that keeps it readable.
    const double descent = painter.fontMetrics().descent();
    for (const auto& m : placed) {
        if (m.labelShown && m.label.intersects(area)) {
            painter.fillRect(m.label, QColor(255, 255, 255, 190));
            painter.setPen(markerColour);
            painter.drawText(
                m.label.bottomLeft() - QPointF(0, descent),
                QString::fromStdString(overlay.markers[static_cast<std::size_t>(m.marker)].name));
        }
    }
    if (overlay.square) {
        const MapRect a = overlay.square->area();
        painter.setPen(QPen(probeColour, 1.5));
        painter.drawRect(
            QRectF(viewport.toScreen(a.minX, a.maxZ, size), viewport.toScreen(a.maxX, a.minZ, size))
                .normalized());
    }
    if (overlay.probe) {
        const QPointF at = viewport.toScreen(overlay.probe->x(), overlay.probe->y(), size);
        painter.setPen(QPen(probeColour, 1.5));
        painter.drawLine(at + QPointF(-8, 0), at + QPointF(8, 0));
        painter.drawLine(at + QPointF(0, -8), at + QPointF(0, 8));
    }
    auto drawnPoint = [&](std::int32_t k) -> std::optional<QPointF> {
        if (k < 0 || k >= std::int32_t(data.points.size()) ||
            !data.points[static_cast<std::size_t>(k)].finite) {
            return std::nullopt;
        }
        const auto& p = data.points[static_cast<std::size_t>(k)];
        return viewport.toScreen(p.x, p.z, size);
    };
    if (overlay.routeFrom && routeArea(overlay, viewport, size).intersects(area)) {
        const QPointF from =
            viewport.toScreen(overlay.routeFrom->x(), overlay.routeFrom->y(), size);
        painter.setPen(QPen(routeColour, 2));
        painter.drawEllipse(from, currentRing, currentRing);
        if (const auto to = routeStepEnd(overlay, viewport, size)) {
            painter.setPen(QPen(routeColour, 1.5, Qt::DashLine));
            painter.drawLine(from, *to);
        }
    }
    if (const auto at = drawnPoint(overlay.hoveredPoint); at && ringArea(*at).intersects(area)) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawEllipse(*at, 5, 5);
    }
    if (const auto at = drawnPoint(overlay.currentPoint); at && ringArea(*at).intersects(area)) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawEllipse(*at, currentRing - 2, currentRing - 2);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawEllipse(*at, currentRing, currentRing);
    }
}

void paintMap(QPainter& painter, const QSizeF& size, const MapData& data,
              const MapViewport& viewport, const MapOverlay& overlay) {
    const QRectF all(QPointF(0, 0), size);
    paintNetwork(painter, size, data, viewport, all,
                 dotSizeFor(pointsInView(data, viewport, size)));
    paintOverlay(painter, size, data, viewport, overlay, {}, all);
}

namespace {

struct LegendRows {
    std::vector<QString> texts; ///< the categories, then the one-way link, marker, fault
    double line = 0;
    double widest = 0;
};

LegendRows legendRows(const QFont& font, char code) {
    const QFontMetricsF metrics(font);
    LegendRows rows;
    for (int c = 0; c < typeCategoryCount; ++c) {
        rows.texts.push_back(QString::fromStdString(typeCategoryLabel(c, code)));
    }
    rows.texts.push_back(text(MapText::OneWay, code));
    rows.texts.push_back(text(MapText::Location, code));
    rows.texts.push_back(text(MapText::Fault, code));
    rows.line = metrics.height() + 2;
    for (const auto& t : rows.texts) {
        rows.widest = std::max(rows.widest, metrics.horizontalAdvance(t));
    }
    return rows;
}

QRectF legendBox(const LegendRows& rows) {
    return {8, 8, rows.widest + 34, double(rows.texts.size()) * rows.line + 8};
}

} // namespace

QRectF legendArea(const QFont& font, char code) {
    return legendBox(legendRows(font, code)).adjusted(-1, -1, 1, 1);
}

void paintLegend(QPainter& painter, const QFont& font, char code) {
    const LegendRows rows = legendRows(font, code);
    const QFontMetricsF metrics(font);
    const QRectF box = legendBox(rows);
    painter.setFont(font);
    painter.setPen(QPen(QColor(180, 180, 180), 1));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    const double x = box.left();
    double y = box.top() + 4 + rows.line / 2;
    auto label = [&](const QString& t) {
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 26, y + metrics.ascent() / 2 - 1), t);
        y += rows.line;
    };
    for (int c = 0; c < typeCategoryCount; ++c) {
        painter.setPen(QPen(colourOf(c), 6, Qt::SolidLine, Qt::SquareCap));
        painter.drawPoint(QPointF(x + 14, y));
        label(rows.texts[static_cast<std::size_t>(c)]);
    }
    painter.setPen(QPen(oneWayColour, 1.5));
    painter.drawLine(QPointF(x + 6, y), QPointF(x + 22, y));
    painter.drawLine(QPointF(x + 18, y - 3), QPointF(x + 22, y));
    painter.drawLine(QPointF(x + 18, y + 3), QPointF(x + 22, y));
    label(rows.texts[typeCategoryCount]);
    painter.setPen(QPen(markerColour, 1.5));
    drawDiamond(painter, QPointF(x + 14, y), 4);
    label(rows.texts[typeCategoryCount + 1]);
    painter.setPen(QPen(faultColour, 1.5));
    painter.drawEllipse(QPointF(x + 14, y), faultRing, faultRing);
    label(rows.texts[typeCategoryCount + 2]);
}

} // namespace trovela
