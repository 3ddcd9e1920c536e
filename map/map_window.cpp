#include "map/map_window.h"

#include "lang/ui_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

constexpr double pickRadius = 6;      // pixels around a point that still pick it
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
    const double margin = pickRadius / viewport.scale;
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
    const double r = pickRadius / m_viewport.scale;
    std::vector<std::int32_t> points;
    m_data->grid.queryPoints(
        {float(w.x() - r), float(w.y() - r), float(w.x() + r), float(w.y() + r)}, points);
    std::optional<std::int32_t> best;
    double bestDistance = pickRadius;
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
    paintLegend(painter);
}

void MapCanvas::paintLegend(QPainter& painter) {
    const QFontMetrics metrics(font());
    const int line = metrics.height() + 2;
    const int rows = pointClassCount + 2;
    int widest = 0;
    for (int c = 0; c < pointClassCount; ++c) {
        widest = std::max(widest, metrics.horizontalAdvance(
                                      text(legendText(static_cast<PointClass>(c)), m_language)));
    }
    widest = std::max({widest, metrics.horizontalAdvance(text(MapText::OneWay, m_language)),
                       metrics.horizontalAdvance(text(MapText::Location, m_language))});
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
                         text(legendText(static_cast<PointClass>(c)), m_language));
    }
    painter.setPen(QPen(oneWayColour, 1.5));
    painter.drawLine(QPointF(box.left() + 6, y), QPointF(box.left() + 22, y));
    painter.drawLine(QPointF(box.left() + 18, y - 3), QPointF(box.left() + 22, y));
    painter.drawLine(QPointF(box.left() + 18, y + 3), QPointF(box.left() + 22, y));
    painter.setPen(Qt::black);
    painter.drawText(QPoint(box.left() + 26, y + metrics.ascent() / 2 - 1),
                     text(MapText::OneWay, m_language));
    y += line;
    painter.setPen(QPen(markerColour, 1.5));
    painter.drawLine(QPointF(box.left() + 10, y), QPointF(box.left() + 14, y - 4));
    painter.drawLine(QPointF(box.left() + 14, y - 4), QPointF(box.left() + 18, y));
    painter.drawLine(QPointF(box.left() + 18, y), QPointF(box.left() + 14, y + 4));
    painter.drawLine(QPointF(box.left() + 14, y + 4), QPointF(box.left() + 10, y));
    painter.setPen(Qt::black);
    painter.drawText(QPoint(box.left() + 26, y + metrics.ascent() / 2 - 1),
                     text(MapText::Location, m_language));
    painter.setBrush(Qt::NoBrush);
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

MapWindow::MapWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("mapWindow");
    resize(900, 640);
    m_canvas = new MapCanvas(this);
    m_fitAll = new QPushButton(this);
    m_fitAll->setObjectName("mapFitAll");
    m_centre = new QPushButton(this);
    m_centre->setObjectName("mapCentre");
    m_findingsTitle = new QLabel(this);
    m_findingsTitle->setObjectName("mapFindingsTitle");
    m_findingsList = new QListWidget(this);
    m_findingsList->setObjectName("mapFindings");
    m_findingsList->setFixedWidth(240);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_fitAll);
    buttons->addWidget(m_centre);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(m_canvas, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_findingsTitle);
    right->addWidget(m_findingsList, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(m_fitAll, &QPushButton::clicked, m_canvas, &MapCanvas::fitAll);
    connect(m_centre, &QPushButton::clicked, this, &MapWindow::centreOnCurrent);
    connect(m_canvas, &MapCanvas::pointClicked, this, &MapWindow::pointActivated);
    const auto showFinding = [this](QListWidgetItem* item) {
        emit pointActivated(item->data(Qt::UserRole).toInt());
    };
    connect(m_findingsList, &QListWidget::itemActivated, this, showFinding);
    connect(m_findingsList, &QListWidget::itemClicked, this, showFinding);
    applyTexts();
}

void MapWindow::loadFile(const std::filesystem::path& path) {
    auto data = path.empty() ? Result<MapData>(Error{ErrorCode::NoDocument}) : loadMapData(path);
    m_data = data ? std::move(*data) : MapData{};
    m_canvas->setData(&m_data);
    showFindings();
}

void MapWindow::setCurrentPoint(std::int32_t point) {
    m_overlay.currentPoint = point;
    m_canvas->setOverlay(m_overlay);
}

void MapWindow::setProbe(std::optional<QPointF> xz, double range) {
    m_overlay.probe = xz;
    m_overlay.probeRange = range;
    m_canvas->setOverlay(m_overlay);
}

void MapWindow::setMarkers(std::vector<MapMarker> markers) {
    m_overlay.markers = std::move(markers);
    m_canvas->setOverlay(m_overlay);
}

void MapWindow::showFindings() {
    m_overlay.faultyPoints.clear();
    m_findingsList->clear();
    for (const auto& f : m_data.findings) {
        auto* item =
            new QListWidgetItem(QString::fromStdString(describe(f, m_language)), m_findingsList);
        item->setData(Qt::UserRole, f.point);
        if (f.point >= 0) {
            m_overlay.faultyPoints.push_back(f.point);
        }
    }
    m_canvas->setOverlay(m_overlay);
}

void MapWindow::setLanguage(char code) {
    m_language = code;
    showFindings();
    m_canvas->setLanguage(code);
    applyTexts();
    m_canvas->update();
}

void MapWindow::centreOnCurrent() {
    m_canvas->centreOn(m_overlay.currentPoint);
}

void MapWindow::applyTexts() {
    setWindowTitle(text(MapText::Title, m_language) + " - Trovela");
    m_fitAll->setText(text(MapText::FitAll, m_language));
    m_centre->setText(text(MapText::CentrePoint, m_language));
    m_findingsTitle->setText(text(MapText::Findings, m_language));
}

} // namespace trovela
