/*
 * Carries out each click as one step on the route through requests(), and keeps a status text on
 * the outcome. A click is stored as ground coordinates with its Shift state; it runs at once when
 * the map is idle, else it joins a queue that a timer empties in order of arrival. step() joins
 * the route to a point or adds a new one, and the text it gets back becomes the refusal that
 * status() puts first.
 */
#include "map/route_tool.h"

#include "lang/route_texts.h"
#include "map/map_canvas.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace trovela {

RouteTool::RouteTool(MapCanvas& canvas, const QLineEdit* fixedY)
    : BrowseTool(canvas), m_fixedY(fixedY), m_ready(std::make_unique<QTimer>()) {
    m_ready->setInterval(5);
    // The timer is both sender and context, and the tool owns it, so the connection ends with the
    // tool and the lambda cannot outlive this.
    QObject::connect(m_ready.get(), &QTimer::timeout, m_ready.get(), [this] { stepWhenReady(); });
}

RouteTool::~RouteTool() = default;

void RouteTool::mouseMoved(QMouseEvent& event) {
    BrowseTool::mouseMoved(event);
    refreshStatus(); // the type chosen in the main window may have changed meanwhile
}

void RouteTool::mouseReleased(QMouseEvent& event) {
    // clicked() gets a position without modifiers, so Shift is kept here while the base class
    // handles the release.
    m_shift = event.modifiers() & Qt::ShiftModifier;
    BrowseTool::mouseReleased(event);
    m_shift = false;
}

void RouteTool::clicked(const QPointF& position) {
    MapCanvas& map = canvas();
    const Click click{map.viewport().toWorld(position, map.size()), m_shift};
    // While the map reads the file again its indexes and heights may be those before
    // the last write: the click waits for it.
    if (map.isReading() || !m_waiting.empty()) {
        // A click made while others wait goes behind them even if the map is idle by now, or it
        // would overtake them.
        m_waiting.push_back(click);
        m_ready->start();
        return;
    }
    step(click);
}

void RouteTool::stepWhenReady() {
    if (canvas().isReading()) {
        return;
    }
    if (m_waiting.empty()) {
        m_ready->stop();
        return;
    }
    const Click click = m_waiting.front();
    // One click per tick: the step may set the map reading again, and the next click then has to
    // wait for that.
    m_waiting.pop_front();
    step(click);
}

void RouteTool::step(const Click& click) {
    MapRequests* editor = requests();
    if (!editor) {
        return;
    }
    MapCanvas& map = canvas();
    const RouteContext context = editor->routeContext();
    // Worked out afresh from the ground, because the view may have moved while the click waited.
    const QPointF position = map.viewport().toScreen(click.ground.x(), click.ground.y(), map.size());
    if (const auto point = map.pointAt(position)) {
        m_refusal = context.routeOpen ? editor->joinRouteTo(*point)
                                      : QString::fromUtf8(routeText(RouteText::StartOnPoint,
                                                                    map.language()));
    } else {
        const QPointF& ground = click.ground;
        m_refusal = editor->addRoutePoint({ground.x(), ground.y(), map.nearestY(ground),
                                           m_fixedY ? m_fixedY->text().trimmed() : QString(),
                                           click.shift});
    }
    m_shown.clear();
    refreshStatus();
}

QString RouteTool::status() const {
    const char code = canvas().language();
    const RouteContext context = requests() ? requests()->routeContext() : RouteContext{};
    const RouteText next = !context.document  ? RouteText::NoFile
                           : context.npChosen ? RouteText::NpChosen
                           : context.routeOpen ? RouteText::NextMiddle
                                               : RouteText::NextStart;
    QString text = QString::fromUtf8(routeText(next, code));
    if (!m_refusal.isEmpty() && m_refusal != text) {
        text = m_refusal + QStringLiteral("  ") + text;
    }
    return text;
}

void RouteTool::refreshStatus() {
    const QString text = status();
    if (text != m_shown) {
        m_shown = text;
        emit canvas().toolStatusChanged();
    }
}

} // namespace trovela
