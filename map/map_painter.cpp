/*
 * Turns map data into QPainter calls in two layers, the network below and the overlay above, and
 * draws the legend's symbols with the same colours. Both layers place things with
 * MapViewport::toScreen and skip much of what cannot touch the area asked for; ringArea,
 * probeAreas, routeArea and currentLinksArea tell which pixels the overlay's parts cover. Markers
 * pass through placeMarkers first and paintOverlay draws from its result, so both calls need the
 * same markers, viewport and size. Links and dots are gathered in lists of one colour before
 * drawing. The painter keeps the last pen and brush set here.
 */
#include "map/map_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace trovela {

namespace {

constexpr double arrowMinLength = 24; // a one-way link shorter on screen has no arrow
// The barbs run this far back from the tip and half as far out to each side; lineArea derives its
// padding from it.
constexpr double arrowSize = 7;
constexpr double faultRing = 6;    // radius of the ring around a faulty point
constexpr double currentRing = 10; // outer radius of the rings around the point on show

const QColor background(250, 250, 246);
// Also the colour of dots whose Y is no finite number while colouring by height.
const QColor twoWayColour(160, 160, 160);
const QColor oneWayColour(230, 120, 20);
const QColor faultColour(220, 0, 0);
const QColor probeColour(0, 120, 200);
const QColor markerColour(120, 0, 160);
const QColor routeColour(0, 150, 60);
const QColor currentLinkColour(20, 20, 120);
const QColor unreachedColour(200, 0, 200);
const QColor unlinkedColour(40, 40, 40);

/// Colouring by height draws its dots in this many steps of the scale, one batch each.
constexpr int heightSteps = 32;

/// The two strokes of the arrow of a one-way link from a to b, once it is long enough.
void addArrow(QList<QLineF>& arrows, const QPointF& a, const QPointF& b) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // The test also keeps the division below from a zero length, as when both ends fall on one
    // pixel.
    if (length >= arrowMinLength) {
        const QPointF u = d / length;
        const QPointF n(-u.y(), u.x());
        // At 60% of the way the tip stays clear of the dot at b. On a link of 24 pixels it lies
        // 14.4 from a and 9.6 from b, and the barbs end 7.4 from a.
        const QPointF tip = a + d * 0.6;
        arrows.append(QLineF(tip, tip - u * arrowSize + n * (arrowSize / 2)));
        arrows.append(QLineF(tip, tip - u * arrowSize - n * (arrowSize / 2)));
    }
}

// One colour a type category, in the order of the type list; the related codes share a
// hue family (pedestrians green, traffic blue and brown, rails purple and red, stops
// gold, missions cyan).
constexpr std::array<QRgb, typeCategoryCount> categoryColours = {
    qRgb(30, 150, 30), qRgb(0, 140, 110),  qRgb(150, 170, 0),  qRgb(40, 90, 220),
    qRgb(140, 90, 40), qRgb(200, 40, 160), qRgb(130, 60, 200), qRgb(230, 100, 180),
    qRgb(170, 30, 60), qRgb(230, 180, 0),  qRgb(180, 120, 0),  qRgb(0, 170, 190),
    qRgb(0, 100, 140), qRgb(90, 90, 90)};

// Uses the painter's current pen and brush; callers set no brush first, so that only the outline
// shows.
void drawDiamond(QPainter& painter, const QPointF& at, double r) {
    const QPointF corners[] = {at + QPointF(-r, 0), at + QPointF(0, -r), at + QPointF(r, 0),
                               at + QPointF(0, r)};
    painter.drawPolygon(corners, 4);
}

} // namespace

// Screen y grows downwards and Z upwards, so the bottom left corner holds the lowest X and Z. With
// a canvas of 200 by 100, centre (0, 0) and scale 2, the whole canvas gives X from -50 to 50 and Z
// from -25 to 25.
MapRect MapViewport::worldRect(const QRectF& area, const QSizeF& size) const {
    const QPointF low = toWorld(area.bottomLeft(), size);
    const QPointF high = toWorld(area.topRight(), size);
    return {float(low.x()), float(low.y()), float(high.x()), float(high.y())};
}

MapViewport fittedView(const MapData& data, const QSizeF& size) {
    const auto& b = data.bounds;
    MapViewport view;
    // Widened to double before adding, so that the sum of two large floats keeps its precision.
    view.centre = QPointF((double(b.minX) + b.maxX) / 2, (double(b.minZ) + b.maxZ) / 2);
    // At least one unit, so that a single point, or points in one straight row, do not divide by
    // zero.
    const double w = std::max(double(b.maxX) - b.minX, 1.0);
    const double h = std::max(double(b.maxZ) - b.minZ, 1.0);
    // The tighter side decides. A network of 1000 by 500 on a canvas of 800 by 600 gives min(800 /
    // 1100, 600 / 550), about 0.73 pixels per unit, and fills about 91% of the width.
    view.scale = std::min(size.width() / (w * 1.1), size.height() / (h * 1.1));
    // A canvas with no width or height gives scale 0, and bounds that are not finite give no
    // usable number; toWorld divides by the scale, so 1 stands in.
    if (!std::isfinite(view.scale) || view.scale <= 0) {
        view.scale = 1;
    }
    return view;
}

QColor mapBackground() {
    return background;
}

// A category outside the table takes the first or the last colour instead of reading past the
// array.
QColor colourOf(int category) {
    return QColor(
        categoryColours[static_cast<std::size_t>(std::clamp(category, 0, typeCategoryCount - 1))]);
}

QColor heightColour(double t) {
    // Low blue through cyan, green and yellow to high red.
    static constexpr std::array<QRgb, 5> stops = {qRgb(40, 60, 220), qRgb(0, 175, 200),
                                                  qRgb(40, 170, 40), qRgb(230, 190, 0),
                                                  qRgb(215, 40, 20)};
    // NaN would pass through clamp and make the cast below undefined, so a t that is not finite
    // counts as 0. The result runs from 0 to 4 over the five stops.
    const double at = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * (stops.size() - 1);
    // Stops one short of the last entry because i + 1 is read too: t = 1 gives at = 4, i = 3 and f
    // = 1, which is exactly the last stop.
    const auto i = std::min(static_cast<std::size_t>(at), stops.size() - 2);
    const double f = at - double(i);
    // Linear blend of one channel. For t = 0.6, at is 2.4, so i = 2 and f = 0.4: red goes from 40
    // towards 230 and gives 116, green gives 178 and blue 24.
    auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
    return QColor(mix(qRed(stops[i]), qRed(stops[i + 1])),
                  mix(qGreen(stops[i]), qGreen(stops[i + 1])),
                  mix(qBlue(stops[i]), qBlue(stops[i + 1])));
}

// PointMark::None draws nothing. The shapes reach 6 pixels from the point plus half the pen, which
// must stay inside the margin of paintNetworkOver and the 9 pixels promised for legend symbols.
void drawPointMark(QPainter& painter, PointMark mark, const QPointF& at) {
    painter.setBrush(Qt::NoBrush);
    if (mark == PointMark::Unreached) {
        // A triangle pointing down: nothing comes into it.
        painter.setPen(QPen(unreachedColour, 1.5));
        const QPointF corners[] = {at + QPointF(-6, -5), at + QPointF(6, -5), at + QPointF(0, 6)};
        painter.drawPolygon(corners, 3);
    } else if (mark == PointMark::Unlinked) {
        painter.setPen(QPen(unlinkedColour, 1.5));
        painter.drawRect(QRectF(at - QPointF(5, 5), QSizeF(10, 10)));
    }
}

// The limits belong to the larger size: 2000 points still give 5 and 2001 give 3. Count over the
// whole canvas, as paintMap does, even when painting a part of it, or dots would differ in size
// between the parts.
double dotSizeFor(std::size_t pointsInView) {
    return pointsInView <= 2000 ? 5 : pointsInView <= 20000 ? 3 : 1.5;
}

// Counts by position alone, so points of hidden types are included and hiding a type does not
// change the dot size.
std::size_t pointsInView(const MapData& data, const MapViewport& viewport, const QSizeF& size) {
    // Kept between calls to reuse its memory.
    thread_local std::vector<std::int32_t> points;
    data.grid.queryPoints(viewport.worldRect(QRectF(QPointF(0, 0), size), size), points);
    return points.size();
}

void paintNetwork(QPainter& painter, const QSizeF& size, const MapData& data,
                  const MapViewport& viewport, const QRectF& area, double dot,
                  const NetworkStyle* style) {
    // Done before the check for an empty network, so a map without points still gets its ground.
    painter.fillRect(area, background);
    paintNetworkOver(painter, size, data, viewport, area, dot, style);
}

// Paints in the order links, dots, marks, rings, so that what matters more lies on top. The grid
// picks the candidates for links, dots and marks, while the rings come from the list of faulty
// points.
void paintNetworkOver(QPainter& painter, const QSizeF& size, const MapData& data,
                      const MapViewport& viewport, const QRectF& area, double dot,
                      const NetworkStyle* style) {
    if (data.points.empty()) {
        return;
    }
    // The larger of 6 and 6 + 2, so 8 pixels: a ring of radius 6 with its pen still shows when its
    // point lies just outside area.
    const double margin = std::max(mapPickRadius, faultRing + 2);
    thread_local std::vector<std::int32_t> points, segments;
    data.grid.query(viewport.worldRect(area.adjusted(-margin, -margin, margin, margin), size),
                    data.segments, points, segments);

    auto screen = [&](std::int32_t k) {
        const auto& p = data.points[static_cast<std::size_t>(k)];
        return viewport.toScreen(p.x, p.z, size);
    };
    const MapShowOptions options = style ? style->options : MapShowOptions{};
    // Spares the lookup of both ends of a link and of each dot's category when no type is hidden.
    const bool filtered = options.hiddenCategories != 0;
    auto hidden = [&](std::int32_t k) {
        return options.hides(data.points[static_cast<std::size_t>(k)].category);
    };

    thread_local QList<QLineF> twoWay, oneWay, arrows;
    // The lists outlive the call, so without clearing them the lines of the previous painting
    // would be drawn again.
    twoWay.clear();
    oneWay.clear();
    arrows.clear();
    for (auto s : segments) {
        const auto& segment = data.segments[static_cast<std::size_t>(s)];
        if (filtered && (hidden(segment.from) || hidden(segment.to))) {
            continue; // a link into a hidden point goes with it
        }
        const QPointF a = screen(segment.from);
        const QPointF b = screen(segment.to);
        if (!segment.oneWay) {
            twoWay.append(QLineF(a, b));
            continue;
        }
        oneWay.append(QLineF(a, b));
        addArrow(arrows, a, b);
    }
    // Two-way links go first, so that the one-way links and their arrows lie over them where they
    // cross.
    painter.setPen(QPen(twoWayColour, 1));
    painter.drawLines(twoWay);
    painter.setPen(QPen(oneWayColour, 1));
    painter.drawLines(oneWay);
    painter.drawLines(arrows);

    // Dots in batches of one colour: a type category each, or a step of the height scale.
    const std::optional<HeightScale> heights = style ? style->heights : std::nullopt;
    // Room for whichever colouring needs more lists: one for each category, or 32 height steps and
    // one more for points without a usable Y.
    constexpr std::size_t batches = std::max<std::size_t>(typeCategoryCount, heightSteps + 1);
    thread_local std::array<QList<QPointF>, batches> byColour;
    for (auto& list : byColour) {
        list.clear();
    }
    for (auto k : points) {
        const auto& p = data.points[static_cast<std::size_t>(k)];
        if (filtered && options.hides(p.category)) {
            continue;
        }
        // The category is used directly as an index here, so it must stay below batches.
        std::size_t batch = p.category;
        // The position times 32, cut to a whole number, picks the step: 0.5 goes to step 16. The
        // top of the scale, 1.0, would give 32, which is the batch for unusable heights, so it is
        // held at 31.
        if (heights) {
            // A Y that is no number has a batch of its own, past the scale's steps.
            batch = std::isfinite(p.y) ? std::min<std::size_t>(
                                             static_cast<std::size_t>(heights->position(p.y) *
                                                                      heightSteps),
                                             heightSteps - 1)
                                       : heightSteps;
        }
        byColour[batch].append(viewport.toScreen(p.x, p.z, size));
    }
    for (std::size_t c = 0; c < byColour.size(); ++c) {
        if (!byColour[c].isEmpty()) {
            // A height step takes the colour of its middle: step 0 is drawn at 0.5 / 32, about
            // 0.016, and step 31 at about 0.984.
            const QColor colour =
                !heights ? colourOf(int(c))
                : c < heightSteps ? heightColour((double(c) + 0.5) / heightSteps)
                                  : twoWayColour;
            // With a square cap a point comes out as a square whose side is the pen's width, here
            // dot.
            painter.setPen(QPen(colour, dot, Qt::SolidLine, Qt::SquareCap));
            painter.drawPoints(byColour[c].constData(), static_cast<int>(byColour[c].size()));
        }
    }

    // A separate pass after the dots, so that a neighbour's dot does not cover a mark.
    if (style && !style->marks.empty()) {
        for (auto k : points) {
            const PointMark mark = style->markOf(k);
            if (mark != PointMark::None && !(filtered && hidden(k))) {
                drawPointMark(painter, mark, screen(k));
            }
        }
    }

    // Without this a brush set by the caller would fill the rings and cover their dots.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faultColour, 1.5));
    const QRectF near = area.adjusted(-margin, -margin, margin, margin);
    for (const std::int32_t k : data.faultyPoints) {
        // Walks all faulty points whatever the view, so each is tested against the widened area
        // here. The finite check comes first because a point without usable coordinates has no
        // place on screen.
        if (data.points[static_cast<std::size_t>(k)].finite && !(filtered && hidden(k)) &&
            near.contains(screen(k))) {
            painter.drawEllipse(screen(k), faultRing, faultRing);
        }
    }
}

// Places labels greedily: a marker earlier in the list keeps its label and a later one that would
// overlap it loses its own. The list's order is therefore the priority, and the result keeps that
// order.
std::vector<PlacedMarker> placeMarkers(const std::vector<MapMarker>& markers,
                                       const MapViewport& viewport, const QSizeF& size,
                                       const QFontMetricsF& metrics) {
    // Labels placed so far, by the cells of a coarse grid that their boxes touch.
    constexpr double cell = 32;
    std::unordered_map<std::int64_t, std::vector<QRectF>> placedIn;
    // Calls visit for the cells a box touches and stops with true once visit returns true.
    // Overlapping boxes share at least one cell, so comparing within cells finds every overlap. A
    // box from x 10 to 70 and y 20 to 34 touches columns 0 to 2 and rows 0 and 1. Floor keeps
    // negative coordinates in cells of their own, where a plain cast would merge -1 into cell 0.
    auto cellsOf = [&](const QRectF& r, auto&& visit) {
        for (auto cy = std::int64_t(std::floor(r.top() / cell));
             cy <= std::int64_t(std::floor(r.bottom() / cell)); ++cy) {
            for (auto cx = std::int64_t(std::floor(r.left() / cell));
                 cx <= std::int64_t(std::floor(r.right() / cell)); ++cx) {
                // Row and column packed into one key. Should two cells ever share a key, it costs
                // a few extra comparisons and no wrong result, since the boxes themselves are
                // compared.
                if (visit(cy * 1'000'003 + cx)) {
                    return true;
                }
            }
        }
        return false;
    };
    // Wider on the left because names normally stand to the right of their diamond, so a marker
    // off the left edge can still show part of its name.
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
        // Puts the text's baseline 4 pixels above the point: with an ascent of 12 and a height of
        // 16, the box runs from 16 pixels above the point down to its level.
        m.label = QRectF(at + QPointF(6, -4 - metrics.ascent()), text);
        // Moved only if the name fits on the left. On a canvas 800 wide, a name of 60 at x 760
        // would end at 826, so its right edge goes to 754. Where neither side has room it stays on
        // the right and is cut.
        if (m.label.right() > size.width() && at.x() - 6 - text.width() >= 0) {
            m.label.moveRight(at.x() - 6); // to the left, where the edge would cut it
        }
        // The visitor returns true at the first overlap, which ends the search and leaves the
        // label out; a blank name gets no label either.
        m.labelShown = !name.trimmed().isEmpty() && !cellsOf(m.label, [&](std::int64_t c) {
            const auto found = placedIn.find(c);
            return found != placedIn.end() &&
                   std::any_of(found->second.begin(), found->second.end(),
                               [&](const QRectF& r) { return r.intersects(m.label); });
        });
        if (m.labelShown) {
            // Returning false makes the walk go on, so the box is entered in all its cells. A
            // label left out is not entered and blocks no later one.
            cellsOf(m.label, [&](std::int64_t c) {
                placedIn[c].push_back(m.label);
                return false;
            });
        }
        // Kept without a label too, since its diamond is still drawn.
        placed.push_back(m);
    }
    return placed;
}

// The outer ring's radius of 10 and 3 more for the pen, so a square of 26 pixels. The smaller
// hover ring and the ring of the route's previous point fit in it as well.
QRectF ringArea(const QPointF& at) {
    const double r = currentRing + 3;
    return {at - QPointF(r, r), QSizeF(2 * r, 2 * r)};
}

// Has to match what paintOverlay draws for the probe and the square: if the cross or its pen grows
// there, these areas must grow too.
std::vector<QRectF> probeAreas(const MapOverlay& overlay, const MapViewport& viewport,
                               const QSizeF& size) {
    std::vector<QRectF> areas;
    if (overlay.probe) {
        const QPointF at = viewport.toScreen(overlay.probe->x(), overlay.probe->y(), size);
        // The arms of the cross reach 8 pixels; the other 2 leave room for the pen.
        areas.emplace_back(at - QPointF(10, 10), QSizeF(20, 20));
    }
    if (overlay.square) {
        const MapRect a = overlay.square->area();
        const QRectF r =
            QRectF(viewport.toScreen(a.minX, a.maxZ, size), viewport.toScreen(a.maxX, a.minZ, size))
                .normalized();
        // Four strips, 4 pixels wide, along the edges instead of the whole square, so that a large
        // square does not claim its untouched inside. An outline from (100, 50) to (300, 150) has
        // its top strip at (98, 48), 204 by 4.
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
    // With routeToCursor set but no cursor on the canvas, the line still falls back to the cross.
    if (overlay.probe && !(overlay.routeToCursor && overlay.cursor)) {
        return viewport.toScreen(overlay.probe->x(), overlay.probe->y(), size);
    }
    // Already in canvas pixels, unlike the probe, which is in world units; empty when there is no
    // cursor.
    return overlay.cursor;
}

QRectF routeArea(const MapOverlay& overlay, const MapViewport& viewport, const QSizeF& size) {
    if (!overlay.routeFrom) {
        return {};
    }
    const QPointF from = viewport.toScreen(overlay.routeFrom->x(), overlay.routeFrom->y(), size);
    QRectF area = ringArea(from);
    if (const auto to = routeStepEnd(overlay, viewport, size)) {
        // Normalized first, because on a line running left or up the padding would otherwise
        // shrink the box. The padding also gives a level line, whose box has no height, an area of
        // 4 pixels.
        area |= QRectF(from, *to).normalized().adjusted(-2, -2, 2, 2);
    }
    return area;
}

namespace {

/// The lines of the links of the point on show, on the canvas, each with its segment.
std::vector<std::pair<QLineF, const MapSegment*>> currentLinkLines(const MapData& data,
                                                                   const MapOverlay& overlay,
                                                                   const MapViewport& viewport,
                                                                   const QSizeF& size) {
    // The segment pointers refer into data.segments, so the result holds only while that list
    // stays unchanged.
    std::vector<std::pair<QLineF, const MapSegment*>> lines;
    for (const std::int32_t s : overlay.currentLinks) {
        // An index that does not fit this data is skipped, not read.
        if (s < 0 || s >= std::int32_t(data.segments.size())) {
            continue;
        }
        const MapSegment& segment = data.segments[static_cast<std::size_t>(s)];
        const auto& a = data.points[static_cast<std::size_t>(segment.from)];
        const auto& b = data.points[static_cast<std::size_t>(segment.to)];
        lines.emplace_back(
            QLineF(viewport.toScreen(a.x, a.z, size), viewport.toScreen(b.x, b.z, size)),
            &segment);
    }
    return lines;
}

/// The canvas area a link's line covers, its arrow included.
QRectF lineArea(const QLineF& line) {
    // 9 pixels on each side, ample for barbs that stand 3.5 off the line and for the pen. It also
    // keeps the box of a level or upright line from being empty.
    const double reach = arrowSize + 2;
    return QRectF(line.p1(), line.p2()).normalized().adjusted(-reach, -reach, reach, reach);
}

} // namespace

// One box around all the links together, so it can cover much ground that none of them crosses.
// Without links it is a null rectangle.
QRectF currentLinksArea(const MapData& data, const MapOverlay& overlay,
                        const MapViewport& viewport, const QSizeF& size) {
    QRectF area;
    for (const auto& [line, segment] : currentLinkLines(data, overlay, viewport, size)) {
        area |= lineArea(line);
    }
    return area;
}

// Later parts cover earlier ones: links of the point on show, diamonds, labels, square, cross,
// route, hover ring, then the rings of the point on show. The entries of placed index
// overlay.markers, so they must have been made from that same list.
void paintOverlay(QPainter& painter, const QSizeF& size, const MapData& data,
                  const MapViewport& viewport, const MapOverlay& overlay,
                  const std::vector<PlacedMarker>& placed, const QRectF& area) {
    painter.setBrush(Qt::NoBrush);
    if (!overlay.currentLinks.empty()) {
        // Over every other link, thicker and dark, with the arrows of the one-way ones.
        QList<QLineF> lines, arrows;
        for (const auto& [line, segment] : currentLinkLines(data, overlay, viewport, size)) {
            // Compares bounding boxes, so a slanting link may be drawn although it misses area,
            // but none that touches it is left out.
            if (lineArea(line).intersects(area)) {
                lines.append(line);
                if (segment->oneWay) {
                    addArrow(arrows, line.p1(), line.p2());
                }
            }
        }
        painter.setPen(QPen(currentLinkColour, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLines(lines);
        painter.setPen(QPen(currentLinkColour, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLines(arrows);
    }
    // A diamond reaches 4 pixels from its centre plus the pen, so 6 finds those that stick into
    // area from outside.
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
            // drawText starts at the baseline, which lies one descent above the bottom of the box.
            // This fits only if the painter has the font whose metrics were given to placeMarkers.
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
    // Gives no position for -1, which stands for no point, for an index past the data and for a
    // point whose coordinates are not finite, so the callers below simply skip those.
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
    // A black ring of radius 8 inside a white one of radius 10 stands out on light and dark ground
    // alike, and both stay outside the hover ring of radius 5 when it is the same point.
    if (const auto at = drawnPoint(overlay.currentPoint); at && ringArea(*at).intersects(area)) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawEllipse(*at, currentRing - 2, currentRing - 2);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawEllipse(*at, currentRing, currentRing);
    }
}

// Passes no style, so the points of all types show, coloured by type and without marks. The empty
// list of placed markers leaves out the diamonds as well as the names.
void paintMap(QPainter& painter, const QSizeF& size, const MapData& data,
              const MapViewport& viewport, const MapOverlay& overlay) {
    const QRectF all(QPointF(0, 0), size);
    paintNetwork(painter, size, data, viewport, all,
                 dotSizeFor(pointsInView(data, viewport, size)));
    paintOverlay(painter, size, data, viewport, overlay, {}, all);
}

void drawLegendSymbol(QPainter& painter, LegendSymbol symbol, const QPointF& at) {
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case LegendSymbol::OneWay:
        painter.setPen(QPen(oneWayColour, 1.5));
        // Draws its own arrow head at the end of the line, as 16 pixels are fewer than the 24 that
        // addArrow asks for.
        painter.drawLine(at + QPointF(-8, 0), at + QPointF(8, 0));
        painter.drawLine(at + QPointF(4, -3), at + QPointF(8, 0));
        painter.drawLine(at + QPointF(4, 3), at + QPointF(8, 0));
        break;
    case LegendSymbol::Location:
        painter.setPen(QPen(markerColour, 1.5));
        drawDiamond(painter, at, 4);
        break;
    case LegendSymbol::Fault:
        painter.setPen(QPen(faultColour, 1.5));
        painter.drawEllipse(at, faultRing, faultRing);
        break;
    case LegendSymbol::CurrentLinks:
        painter.setPen(QPen(currentLinkColour, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at + QPointF(-8, 0), at + QPointF(8, 0));
        break;
    case LegendSymbol::Unreached:
        drawPointMark(painter, PointMark::Unreached, at);
        break;
    case LegendSymbol::Unlinked:
        drawPointMark(painter, PointMark::Unlinked, at);
        break;
    }
}

} // namespace trovela
