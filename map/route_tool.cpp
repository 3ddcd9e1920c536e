#include "map/route_tool.h"

#include "lang/route_texts.h"
#include "map/map_canvas.h"

#include <QLineEdit>
#include <QMouseEvent>

namespace trovela {

RouteTool::RouteTool(MapCanvas& canvas, const QLineEdit* fixedY,
                     std::function<void(const QString&)> status)
    : BrowseTool(canvas), m_fixedY(fixedY), m_status(std::move(status)) {}

void RouteTool::mouseMoved(QMouseEvent& event) {
    BrowseTool::mouseMoved(event);
    refreshStatus(); // the type chosen in the main window may have changed meanwhile
}

void RouteTool::mouseReleased(QMouseEvent& event) {
    m_shift = event.modifiers() & Qt::ShiftModifier;
    BrowseTool::mouseReleased(event);
    m_shift = false;
}

void RouteTool::clicked(const QPointF& position) {
    MapRequests* editor = requests();
    if (!editor) {
        return;
    }
    MapCanvas& map = canvas();
    const RouteContext context = editor->routeContext();
    if (const auto point = map.pointAt(position)) {
        m_refusal = context.routeOpen ? editor->joinRouteTo(*point)
                                      : QString::fromUtf8(routeText(RouteText::StartOnPoint,
                                                                    map.language()));
    } else {
        const QPointF ground = map.viewport().toWorld(position, map.size());
        RouteClick click{ground.x(), ground.y(), map.nearestY(ground),
                         m_fixedY ? m_fixedY->text().trimmed() : QString(), m_shift};
        m_refusal = editor->addRoutePoint(click);
    }
    m_shown.clear();
    refreshStatus();
}

QString RouteTool::statusText() const {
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
    const QString text = statusText();
    if (text != m_shown && m_status) {
        m_shown = text;
        m_status(text);
    }
}

} // namespace trovela
