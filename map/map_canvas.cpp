/*
 * Shows the map in two levels: a network layer kept between paints, and above it the markers,
 * rings, route, selection and the tool's own marks. New data comes through setData() or from the
 * worker through adoptLoaded(); restyle() then brings style, legend and the current point's links
 * in line with it. A layer is used only while it fits the data, size, pixel ratio, background and
 * style on show, which bringLayerUpToDate() checks at each paint. Mouse, wheel and key events go
 * to the tool.
 */
#include "map/map_canvas.h"

#include "lang/ui_texts.h"
#include "map/browse_tool.h"
#include "map/map_legend.h"
#include "widgets/number_text.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

} // namespace

MapCanvas::MapCanvas(QWidget* parent)
    : QWidget(parent),
      m_worker([this](auto data, auto layer) { adoptLoaded(std::move(data), std::move(layer)); },
               [this](auto layer) { adoptLayer(std::move(layer)); }) {
    setObjectName("mapCanvas");
    // Moves have to arrive with no button down too, or the tool could not follow the cursor.
    setMouseTracking(true);
    // A click gives it the keyboard, for its tool's keys (Esc) and the editor's.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    // Qt no longer clears the widget before a paint, so paintEvent() begins with the layer or a
    // plain fill.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_legend = new MapLegend(this);
    connect(m_legend, &MapLegend::optionsChanged, this,
            [this](const MapShowOptions& options) { setShowOptions(options); });
    placeLegend();
    // The event handlers use m_tool without a check, so there has to be one from the start.
    m_tool = std::make_unique<BrowseTool>(*this);
}

void MapCanvas::setTool(std::unique_ptr<MapTool> tool) {
    // Destroys the tool in use, so a tool must not touch its own members after it has led to this
    // call. A null tool would break the next event or paint.
    m_tool = std::move(tool);
    update();
}

void MapCanvas::placeLegend() {
    // Over the top left corner, unless a window lays it out beside the canvas.
    if (m_legend->parentWidget() == this) {
        m_legend->move(8, 8);
    }
    m_legend->setVisible(m_legendShown);
}

void MapCanvas::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        m_legend->setLanguage(m_language); // its size follows the font
    }
    QWidget::changeEvent(event);
}

void MapCanvas::setShowOptions(const MapShowOptions& options) {
    if (options == m_show) {
        return;
    }
    // Set before restyle(), which compares the style's options with it.
    m_show = options;
    restyle();
    // A hidden point can be neither picked nor edited from the map.
    std::vector<std::int32_t> kept;
    for (const std::int32_t k : m_selection) {
        if (k < std::int32_t(data().points.size()) &&
            m_show.shows(data().points[static_cast<std::size_t>(k)])) {
            kept.push_back(k);
        }
    }
    setSelection(std::move(kept));
    // The point under the cursor may be among those now hidden, so its ring goes until the cursor
    // moves again.
    if (m_overlay.hoveredPoint >= 0) {
        setHovered(-1);
    }
    emit showOptionsChanged();
}

// Only the options are compared here, not the data the style was made for. Whoever replaces m_data
// must therefore also reset m_style or put a matching one in place, or the old data's style would
// stay in use.
void MapCanvas::restyle() {
    if (!m_data) {
        m_style.reset();
    } else if (!m_style || m_style->options != m_show) {
        m_style = makeNetworkStyle(*m_data, m_show);
    }
    m_legend->setCategories(m_data ? categoriesIn(*m_data) : std::vector<int>{});
    m_legend->setOptions(m_show);
    m_legend->setHeightScale(m_style ? m_style->heights : std::nullopt);
    updateCurrentLinks();
    update();
}

// Looks up the links of the current point again and repaints the area they covered before together
// with the one they cover now, so that no old line is left behind.
void MapCanvas::updateCurrentLinks() {
    const QRect before =
        currentLinksArea(data(), m_overlay, m_viewport, size()).toAlignedRect();
    // The index is built once for each data set. It is remembered through a weak pointer, which
    // does not keep replaced data alive; once that data is gone, lock() gives null and the index
    // is built again.
    if (m_data && m_segmentsIndexed.lock() != m_data) {
        m_segmentIndex = SegmentIndex(*m_data);
        m_segmentsIndexed = m_data;
    }
    m_overlay.currentLinks = m_data
                                 ? m_segmentIndex.segmentsOf(*m_data, m_overlay.currentPoint, m_show)
                                 : std::vector<std::int32_t>{};
    update(before | currentLinksArea(data(), m_overlay, m_viewport, size()).toAlignedRect());
}

const MapData& MapCanvas::data() const {
    // Lets callers loop over the points or check an index against their number without asking
    // first whether there is data.
    static const MapData empty;
    return m_data ? *m_data : empty;
}

void MapCanvas::setData(std::shared_ptr<const MapData> data) {
    // Comes before the assignment, while m_data is still the data that the selection's indexes
    // refer to.
    keepSelectionFor(data.get());
    m_data = std::move(data);
    m_reading = false;
    m_style.reset();
    restyle();
    setLayer({});
    m_overlay.hoveredPoint = -1;
    m_placedFor.reset();
    if (!m_fitted) {
        fitAll();
    }
    update();
}

void MapCanvas::followInBackground(const std::filesystem::path& path, CheckOptions check) {
    // A load asked before and not begun stays a load.
    const bool waiting = m_loadAsked.has_value() && !m_followAsked;
    // Clears m_followAsked, so the flag is read before this call and set after it. A follow asked
    // after a waiting load thus stays a load, while a follow after a waiting follow stays a
    // follow.
    loadInBackground(path, false, std::move(check));
    m_followAsked = !waiting;
}

void MapCanvas::loadInBackground(const std::filesystem::path& path, bool fit,
                                 CheckOptions check) {
    m_followAsked = false;
    // A wish to fit is kept until a load is adopted: a later request without it does not cancel
    // it.
    m_fitLoaded = m_fitLoaded || fit || !m_fitted;
    m_reading = true;
    // Begun once the event loop is free again: the edit that wrote the file is shown
    // in the main window first, without the reading beside it.
    const bool waiting = m_loadAsked.has_value();
    m_loadAsked = path;
    m_loadCheck = std::move(check);
    // The timer set by the earlier request has not fired yet and will find the new path and check,
    // so several requests in a row lead to one reading.
    if (waiting) {
        return;
    }
    QTimer::singleShot(0, this, [this] {
        // Size and view are taken when the reading begins, not when it was asked for, so a pan or
        // a resize between the two counts.
        const QSize canvas = size();
        const MapViewport current = m_viewport;
        const bool fitted = m_fitLoaded;
        // Following builds on the data and layer at hand, so it needs data and a view that stays;
        // a view still to be fitted takes the full load.
        if (m_followAsked && !fitted && m_data) {
            m_followAsked = false;
            m_worker.follow(*m_loadAsked, m_layer, current, canvas, devicePixelRatioF(),
                            m_background, m_loadCheck, m_show);
            m_loadAsked.reset();
            return;
        }
        m_followAsked = false;
        m_worker.load(
            *m_loadAsked,
            [canvas, current, fitted](const MapData& data) {
                // Works on captured copies and touches no member of the canvas, which may have
                // been panned since.
                return fitted ? fittedView(data, QSizeF(canvas)) : current;
            },
            canvas, devicePixelRatioF(), m_background, m_loadCheck, m_show);
        m_loadAsked.reset();
    });
}

// Takes over what the worker has read. The same data pointer as before means that the points are
// unchanged, so selection, hover and style are kept and just the layer is offered.
void MapCanvas::adoptLoaded(std::shared_ptr<const MapData> data, NetworkLayer layer) {
    if (data && data == m_data && !m_fitLoaded) {
        m_reading = false;
        adoptLayer(std::move(layer)); // the edit changed nothing the map shows
        return;
    }
    keepSelectionFor(data.get());
    m_data = std::move(data);
    // fits() is given the style by its address, so the layer's own style has to become m_style for
    // the layer to be accepted. With null, restyle() makes a new style and this layer is turned
    // down.
    m_reading = false;
    // The style the layer was painted in, unless the options changed since it was asked.
    m_style = layer.style() && layer.style()->options == m_show ? layer.style() : nullptr;
    restyle();
    m_overlay.hoveredPoint = -1;
    m_placedFor.reset();
    if (m_fitLoaded && m_data) {
        m_viewport = fittedView(*m_data, QSizeF(size()));
        m_fitted = true;
        m_keepFitted = true;
    }
    m_fitLoaded = false;
    // The old layer goes first: should the new one not fit, the next paint renders another instead
    // of showing the old data.
    setLayer({});
    adoptLayer(std::move(layer));
    update();
    emit dataReplaced();
}

void MapCanvas::adoptLayer(NetworkLayer layer) {
    // A layer painted for a size, background or style that has changed meanwhile is dropped; the
    // next paint sees to a fitting one.
    if (layer.fits(m_data.get(), size(), devicePixelRatioF(), m_background, m_style.get())) {
        setLayer(std::move(layer));
        ++m_networkPaints;
        update();
    }
}

void MapCanvas::setLayer(NetworkLayer layer) {
    // Adds the outgoing layer's strips to the total before that layer is lost.
    m_stripsBefore += m_layer.stripsPainted();
    m_layer = std::move(layer);
}

void MapCanvas::setBackground(MapBackground background) {
    if (background == m_background) {
        return;
    }
    // The layer is not dropped here: it no longer fits the new background, so the next paint
    // renders it again.
    m_background = std::move(background);
    update();
}

void MapCanvas::setCurrentPoint(std::int32_t point) {
    if (point == m_overlay.currentPoint) {
        return;
    }
    // The ring is repainted at the old point and at the new one; the links come last, as they are
    // looked up by the point just set.
    updateAround(m_overlay.currentPoint);
    m_overlay.currentPoint = point;
    updateAround(point);
    updateCurrentLinks();
}

void MapCanvas::setProbe(std::optional<QPointF> xz, std::optional<RangeSquare> square) {
    if (xz == m_overlay.probe && square == m_overlay.square) {
        return;
    }
    // Called on both sides of the change, since the areas to repaint follow from the overlay's
    // values at the time: first where the probe was, then where it is.
    updateProbe();
    m_overlay.probe = xz;
    m_overlay.square = square;
    updateProbe();
}

void MapCanvas::setMarkers(std::vector<MapMarker> markers) {
    m_overlay.markers = std::move(markers);
    m_placedFor.reset();
    update();
}

void MapCanvas::setRoute(std::optional<QPointF> from) {
    if (from == m_overlay.routeFrom) {
        return;
    }
    // The route's area is taken before and after the change, so that the old line is erased and
    // the new one drawn.
    update(routeArea(m_overlay, m_viewport, size()).toAlignedRect().adjusted(-1, -1, 1, 1));
    m_overlay.routeFrom = from;
    update(routeArea(m_overlay, m_viewport, size()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void MapCanvas::setCursorAt(std::optional<QPointF> at) {
    // Without a route nothing is drawn to the cursor, so its position is kept for later without a
    // repaint.
    if (!m_overlay.routeFrom) {
        m_overlay.cursor = at;
        return;
    }
    update(routeArea(m_overlay, m_viewport, size()).toAlignedRect().adjusted(-1, -1, 1, 1));
    m_overlay.cursor = at;
    update(routeArea(m_overlay, m_viewport, size()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void MapCanvas::setRouteToCursor(bool toCursor) {
    update(routeArea(m_overlay, m_viewport, size()).toAlignedRect().adjusted(-1, -1, 1, 1));
    m_overlay.routeToCursor = toCursor;
    update(routeArea(m_overlay, m_viewport, size()).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// Goes through all points and compares squared distances on the ground, where ground.y() holds z.
// For ground (7, 0) and points at x 0 and x 10, both with z 0, the squares are 49 and 9, so the
// second gives its y. Of equally near points the first wins; without a finite point there is no
// result.
std::optional<double> MapCanvas::nearestY(const QPointF& ground) const {
    std::optional<double> y;
    double best = 0;
    for (const MapPoint& p : data().points) {
        const double dx = p.x - ground.x(), dz = p.z - ground.y();
        if (p.finite && (!y || dx * dx + dz * dz < best)) {
            best = dx * dx + dz * dz;
            y = p.y;
        }
    }
    return y;
}

QMenu* MapCanvas::menuAt(const QPointF& position) {
    return m_tool->menuAt(position);
}

void MapCanvas::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is owned here and deleted once it closes; null means that there is nothing to
    // offer.
    if (std::unique_ptr<QMenu> menu{menuAt(event->pos())}) {
        menu->exec(event->globalPos());
    }
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
    m_tool->keyPressed(*event);
    // Qt delivers a key event already accepted, so a tool must ignore() a key it has no use for if
    // it is to reach the parent widget.
    if (!event->isAccepted()) {
        QWidget::keyPressEvent(event);
    }
}

void MapCanvas::setLanguage(char code) {
    m_language = code;
    m_legend->setLanguage(code);
    update();
}

void MapCanvas::setLegendShown(bool shown) {
    m_legendShown = shown;
    m_legend->setVisible(shown);
}

void MapCanvas::updateAround(std::int32_t point) {
    // An index of -1 stands for no point, so callers may pass the old or new value of a ring
    // unchecked.
    if (point < 0 || point >= std::int32_t(data().points.size())) {
        return;
    }
    const auto& p = data().points[static_cast<std::size_t>(point)];
    if (p.finite) {
        update(
            ringArea(m_viewport.toScreen(p.x, p.z, size())).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void MapCanvas::updateProbe() {
    const QRectF canvas(rect());
    for (const QRectF& area : probeAreas(m_overlay, m_viewport, size())) {
        // Clipped before the conversion to whole pixels, because zoomed in the range square can
        // reach far beyond the canvas.
        const QRectF shown = area.intersected(canvas);
        if (!shown.isEmpty()) {
            update(shown.toAlignedRect().adjusted(-1, -1, 1, 1));
        }
    }
    // The route's next step is drawn to the cross.
    if (m_overlay.routeFrom) {
        update(routeArea(m_overlay, m_viewport, size()).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void MapCanvas::fitAll() {
    // With no points to fit, m_fitted stays as it was, so a later resize or load can still make
    // the first fit.
    if (!m_data || m_data->points.empty()) {
        return;
    }
    m_viewport = fittedView(*m_data, QSizeF(size()));
    m_fitted = true;
    // While this is set, a resize fits the map again. Panning, zooming and centring clear it, so a
    // view the user chose is kept.
    m_keepFitted = true;
    update();
}

void MapCanvas::centreOn(std::int32_t point) {
    if (point < 0 || point >= std::int32_t(data().points.size())) {
        return;
    }
    const auto& p = data().points[static_cast<std::size_t>(point)];
    if (p.finite) {
        m_viewport.centre = QPointF(p.x, p.z);
        m_keepFitted = false;
        update();
    }
}

std::optional<std::int32_t> MapCanvas::pointAt(const QPointF& position) const {
    if (!m_data) {
        return std::nullopt;
    }
    const QSizeF canvas = size();
    const double r = mapPickRadius;
    std::vector<std::int32_t> points;
    // The grid is asked for a square, but the pick area is a circle: a point r to the right and r
    // below is in the square, yet about 1.41 r away, and is passed over below.
    m_data->grid.queryPoints(
        m_viewport.worldRect(QRectF(position - QPointF(r, r), QSizeF(2 * r, 2 * r)), canvas),
        points);
    std::optional<std::int32_t> best;
    double bestDistance = mapPickRadius;
    for (auto k : points) {
        const auto& p = m_data->points[static_cast<std::size_t>(k)];
        // What is not drawn must not be picked.
        if (!m_show.shows(p)) {
            continue;
        }
        const QPointF d = m_viewport.toScreen(p.x, p.z, canvas) - position;
        const double distance = std::hypot(d.x(), d.y());
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = k;
        }
    }
    return best;
}

void MapCanvas::bringLayerUpToDate() {
    if (!m_data) {
        setLayer({});
        return;
    }
    const qreal dpr = devicePixelRatioF();
    if (m_layer.fits(m_data.get(), size(), dpr, m_background, m_style.get())) {
        // A pan at the same scale ends here if the layer can be moved to the new view; if not, it
        // is rendered again below.
        if (m_layer.panTo(m_viewport)) {
            return;
        }
        if (!m_layer.sameScale(m_viewport)) {
            // Zoomed: the layer is drawn scaled until it is painted at the new scale,
            // in the background as soon as the worker is free. A painting still under
            // way for an earlier step is shown when it comes, and its arrival asks for
            // the scale on show then: the sharp picture follows the wheel's last step
            // by at most two paintings.
            if (!m_worker.isBusy()) {
                m_worker.paint(m_data, m_viewport, size(), dpr, m_background, m_style);
            }
            return;
        }
    }
    // Reached without a fitting layer or when panTo() fails. This renders within the paint event,
    // so the paint waits for it.
    setLayer(NetworkLayer::render(m_data, m_viewport, size(), dpr, m_background, m_style));
    ++m_networkPaints;
}

bool MapCanvas::networkSharp() const {
    return m_data &&
           m_layer.fits(m_data.get(), size(), devicePixelRatioF(), m_background, m_style.get()) &&
           m_layer.sameScale(m_viewport);
}

const std::vector<PlacedMarker>& MapCanvas::placedMarkers() const {
    // The view alone tells whether the placing still holds, so setMarkers() and resizeEvent() have
    // to reset m_placedFor.
    if (m_placedFor != m_viewport) {
        m_placed = placeMarkers(m_overlay.markers, m_viewport, size(), QFontMetricsF(font()));
        m_placedFor = m_viewport;
    }
    return m_placed;
}

void MapCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Has to come before the layer is drawn, as it may move or replace it.
    bringLayerUpToDate();
    if (m_layer.isNull()) {
        painter.fillRect(rect(), mapBackground());
    } else {
        m_layer.draw(painter, m_viewport);
    }
    const auto& placed = placedMarkers();
    // A few small areas (rings that moved) one by one, anything else at once.
    const QRegion region = event->region();
    if (region.rectCount() <= 4) {
        for (const QRect& area : region) {
            paintOverlay(painter, size(), data(), m_viewport, m_overlay, placed, area);
        }
    } else {
        paintOverlay(painter, size(), data(), m_viewport, m_overlay, placed, region.boundingRect());
    }
    // Drawn after the overlay, with the tool's marks last, so these are never covered.
    paintSelection(painter, region.boundingRect());
    m_tool->paintOverlay(painter, region.boundingRect());
}

void MapCanvas::zoomAt(const QPointF& at, double factor) {
    // Taken before the scale changes. On a canvas 800 wide with centre x 0 and scale 1, x 600 is
    // world 200; at factor 2 the centre moves to 200 - 200 / 2 = 100, which puts world 200 at x
    // 600 again. As the clamped scale is used, a zoom at either limit leaves the view where it is.
    const QPointF world = m_viewport.toWorld(at, size());
    m_viewport.scale = std::clamp(m_viewport.scale * factor, 1e-6, 1e4);
    // Keep the world point under the cursor where it is.
    m_viewport.centre = QPointF(world.x() - (at.x() - width() / 2.0) / m_viewport.scale,
                                world.y() + (at.y() - height() / 2.0) / m_viewport.scale);
    m_keepFitted = false;
    update();
}

void MapCanvas::panBy(const QPointF& d, const QPointF& cursor) {
    // The centre moves against the drag: at scale 2, a drag of 50 pixels to the right takes 25
    // from its x. The sign differs for y because z grows upwards on the screen.
    m_viewport.centre += QPointF(-d.x() / m_viewport.scale, d.y() / m_viewport.scale);
    m_keepFitted = false;
    // Set directly rather than through setCursorAt(), as the whole canvas is repainted anyway.
    m_overlay.cursor = cursor;
    update();
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    m_tool->wheelTurned(*event);
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    m_tool->mousePressed(*event);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    m_tool->mouseMoved(*event);
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    m_tool->mouseReleased(*event);
}

QString MapCanvas::hoverTextAt(const QPointF& position) const {
    QStringList lines;
    if (const auto k = pointAt(position)) {
        // pointAt() finds nothing without data, so m_data is set here.
        const auto& p = m_data->points[static_cast<std::size_t>(*k)];
        lines << QStringLiteral("%1 %2").arg(text(MapText::PointWord, m_language)).arg(*k)
              << QStringLiteral("%1 %2   %3 %4")
                     .arg(text(MapText::HoverNp, m_language), formatInt(p.np),
                          text(MapText::HoverType, m_language), formatInt(p.type))
              << QStringLiteral("X %1   Y %2   Z %3")
                     .arg(formatFloat(p.x), formatFloat(p.y), formatFloat(p.z));
    }
    // Named positions under the cursor, whose labels may have been left out.
    for (const auto& m : placedMarkers()) {
        const QPointF d = m.at - position;
        if (std::hypot(d.x(), d.y()) <= mapPickRadius) {
            lines << QString::fromStdString(
                m_overlay.markers[static_cast<std::size_t>(m.marker)].name);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void MapCanvas::setHovered(std::int32_t point) {
    if (point == m_overlay.hoveredPoint) {
        return;
    }
    // Only the surroundings of the two rings are repainted, which keeps moving the cursor over a
    // large map cheap.
    updateAround(m_overlay.hoveredPoint);
    m_overlay.hoveredPoint = point;
    updateAround(point);
}

void MapCanvas::leaveEvent(QEvent*) {
    m_tool->cursorLeft();
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    m_placedFor.reset(); // the same view puts the markers elsewhere on another size
    // A view that was never fitted, or is still the fitted one, follows the new size; a view the
    // user moved keeps its centre and scale.
    if (m_data && (!m_fitted || m_keepFitted)) {
        fitAll();
    }
}

} // namespace trovela
