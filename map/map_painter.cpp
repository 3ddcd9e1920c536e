#include "map/map_painter.h"

#include "lang/ui_texts.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

constexpr double arrowMinLength = 24; // a one-way link shorter on screen has no arrow
constexpr double arrowSize = 7;

const QColor background(250, 250, 246);
const QColor twoWayColour(160, 160, 160);
const QColor oneWayColour(230, 120, 20);
const QColor faultColour(220, 0, 0);
const QColor probeColour(0, 120, 200);
const QColor markerColour(120, 0, 160);

MapText legendText(PointClass c) {
    switch (c) {
    case PointClass::Pedestrian:
        return MapText::Pedestrian;
    case PointClass::AiTraffic:
        return MapText::AiTraffic;
    case PointClass::Rail:
        return MapText::Rail;
    case PointClass::TramStop:
        return MapText::TramStop;
    case PointClass::Special:
        return MapText::Special;
    case PointClass::Other:
        break;
    }
    return MapText::OtherType;
}

} // namespace

QColor colourOf(PointClass pointClass) {
    switch (pointClass) {
    case PointClass::Pedestrian:
        return {30, 150, 30};
    case PointClass::AiTraffic:
        return {40, 90, 220};
    case PointClass::Rail:
        return {200, 40, 160};
    case PointClass::TramStop:
        return {230, 170, 0};
    case PointClass::Special:
        return {0, 170, 190};
    case PointClass::Other:
        break;
    }
    return {90, 90, 90};
}

void paintMap(QPainter& painter, const QSizeF& size, const MapData& data,
              const MapViewport& viewport, const MapOverlay& overlay) {
    painter.fillRect(QRectF(QPointF(0, 0), size), background);
    if (data.points.empty()) {
        return;
    }
    const QPointF low = viewport.toWorld({0, size.height()}, size);
    const QPointF high = viewport.toWorld({size.width(), 0}, size);
    const double margin = mapPickRadius / viewport.scale;
    const MapRect view{float(low.x() - margin), float(low.y() - margin), float(high.x() + margin),
                       float(high.y() + margin)};

    thread_local std::vector<std::int32_t> points, segments;
    data.grid.query(view, data.segments, points, segments);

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

    thread_local std::array<QList<QPointF>, pointClassCount> byClass;
    for (auto& list : byClass) {
        list.clear();
    }
    for (auto k : points) {
        const auto& p = data.points[static_cast<std::size_t>(k)];
        byClass[static_cast<std::size_t>(p.pointClass)].append(viewport.toScreen(p.x, p.z, size));
    }
    // Fewer, larger dots when zoomed in; one-pixel dots when thousands are in view.
    const double dot = points.size() <= 2000 ? 5 : points.size() <= 20000 ? 3 : 1.5;
    for (std::size_t c = 0; c < byClass.size(); ++c) {
        if (!byClass[c].isEmpty()) {
            painter.setPen(
                QPen(colourOf(static_cast<PointClass>(c)), dot, Qt::SolidLine, Qt::SquareCap));
            painter.drawPoints(byClass[c].constData(), static_cast<int>(byClass[c].size()));
        }
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faultColour, 1.5));
    for (auto k : overlay.faultyPoints) {
        if (k >= 0 && k < static_cast<std::int32_t>(data.points.size()) &&
            data.points[static_cast<std::size_t>(k)].finite) {
            painter.drawEllipse(screen(k), 6, 6);
        }
    }
    for (const auto& marker : overlay.markers) {
        const QPointF at = viewport.toScreen(marker.x, marker.z, size);
        if (!QRectF(QPointF(-50, -20), size + QSizeF(100, 40)).contains(at)) {
            continue;
        }
        painter.setPen(QPen(markerColour, 1.5));
        painter.drawLine(at + QPointF(-4, 0), at + QPointF(0, -4));
        painter.drawLine(at + QPointF(0, -4), at + QPointF(4, 0));
        painter.drawLine(at + QPointF(4, 0), at + QPointF(0, 4));
        painter.drawLine(at + QPointF(0, 4), at + QPointF(-4, 0));
        painter.drawText(at + QPointF(6, -4), QString::fromStdString(marker.name));
    }
    if (overlay.probe) {
        const QPointF at = viewport.toScreen(overlay.probe->x(), overlay.probe->y(), size);
        const double half = overlay.probeRange * viewport.scale;
        painter.setPen(QPen(probeColour, 1.5));
        painter.drawLine(at + QPointF(-8, 0), at + QPointF(8, 0));
        painter.drawLine(at + QPointF(0, -8), at + QPointF(0, 8));
        painter.drawRect(QRectF(at - QPointF(half, half), QSizeF(2 * half, 2 * half)));
    }
    if (overlay.currentPoint >= 0 && overlay.currentPoint < std::int32_t(data.points.size()) &&
        data.points[static_cast<std::size_t>(overlay.currentPoint)].finite) {
        const QPointF at = screen(overlay.currentPoint);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawEllipse(at, 8, 8);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawEllipse(at, 10, 10);
    }
}

void paintLegend(QPainter& painter, const QFont& font, char code) {
    const QFontMetrics metrics(font);
    const int line = metrics.height() + 2;
    const int rows = pointClassCount + 2;
    int widest = 0;
    for (int c = 0; c < pointClassCount; ++c) {
        widest = std::max(
            widest, metrics.horizontalAdvance(text(legendText(static_cast<PointClass>(c)), code)));
    }
    widest = std::max({widest, metrics.horizontalAdvance(text(MapText::OneWay, code)),
                       metrics.horizontalAdvance(text(MapText::Location, code))});
    const QRect box(8, 8, widest + 34, rows * line + 8);
    painter.setPen(QPen(QColor(180, 180, 180), 1));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(box);
    int y = box.top() + 4 + line / 2;
    for (int c = 0; c < pointClassCount; ++c, y += line) {
        painter.setPen(QPen(colourOf(static_cast<PointClass>(c)), 6, Qt::SolidLine, Qt::SquareCap));
        painter.drawPoint(QPointF(box.left() + 14, y));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(box.left() + 26, y + metrics.ascent() / 2 - 1),
                         text(legendText(static_cast<PointClass>(c)), code));
    }
    painter.setPen(QPen(oneWayColour, 1.5));
    painter.drawLine(QPointF(box.left() + 6, y), QPointF(box.left() + 22, y));
    painter.drawLine(QPointF(box.left() + 18, y - 3), QPointF(box.left() + 22, y));
    painter.drawLine(QPointF(box.left() + 18, y + 3), QPointF(box.left() + 22, y));
    painter.setPen(Qt::black);
    painter.drawText(QPoint(box.left() + 26, y + metrics.ascent() / 2 - 1),
                     text(MapText::OneWay, code));
    y += line;
    painter.setPen(QPen(markerColour, 1.5));
    painter.drawLine(QPointF(box.left() + 10, y), QPointF(box.left() + 14, y - 4));
    painter.drawLine(QPointF(box.left() + 14, y - 4), QPointF(box.left() + 18, y));
    painter.drawLine(QPointF(box.left() + 18, y), QPointF(box.left() + 14, y + 4));
    painter.drawLine(QPointF(box.left() + 14, y + 4), QPointF(box.left() + 10, y));
    painter.setPen(Qt::black);
    painter.drawText(QPoint(box.left() + 26, y + metrics.ascent() / 2 - 1),
                     text(MapText::Location, code));
    painter.setBrush(Qt::NoBrush);
}

} // namespace trovela
