// What the map's Route tool asks for: the next point of a route, added by filling Add's
// boxes and pressing Add as the user would, so that the file, the route options, the
// beep and the message at the End are exactly Add's; and the join of the route to a
// point of the file.

#include "lang/route_texts.h"
#include "widgets/number_text.h"
#include "window/main_window_map.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>

namespace trovela {

namespace {

QString said(RouteText text, char code) {
    return QString::fromUtf8(routeText(text, code));
}

} // namespace

RouteContext MapPresenter::routeContext() const {
    return {m_editor.hasDocument(), m_editor.routeOpen(), m_add && m_add->np->isChecked()};
}

QString MapPresenter::addRoutePoint(const RouteClick& click) {
    const char code = m_editor.languageCode();
    if (!m_add) {
        return said(RouteText::NotWritten, code);
    }
    if (!m_editor.hasDocument()) {
        return said(RouteText::NoFile, code);
    }
    if (m_add->np->isChecked()) {
        return said(RouteText::NpChosen, code);
    }
    const bool fixedY = !click.fixedY.isEmpty();
    // Read as Add reads its Y box, which takes the text as typed.
    if (fixedY && !readNumber(click.fixedY, CommaRule::RetryAsDecimalPoint)) {
        return said(RouteText::YNotANumber, code);
    }
    useForAdd(click.x, click.z, fixedY ? std::nullopt : click.nearestY);
    if (fixedY) {
        m_probe.y->setText(click.fixedY);
    }
    // The route's first point is its Start; Add refuses a position that is not enabled.
    QRadioButton* position = m_editor.routeOptions().startEnabled ? m_add->start
                             : click.end                          ? m_add->end
                                                                  : m_add->middle;
    position->setChecked(true);
    const std::int32_t before = m_editor.pointCount();
    m_add->add->click();
    return m_editor.pointCount() > before ? QString() : said(RouteText::NothingAdded, code);
}

QString MapPresenter::joinRouteTo(std::int32_t point) {
    const char code = m_editor.languageCode();
    if (!m_add) {
        return said(RouteText::NotWritten, code);
    }
    const PointKind kind = m_add->np->isChecked()           ? PointKind::Np
                           : m_add->techno->isChecked()     ? PointKind::Techno
                           : m_add->pedestrian->isChecked() ? PointKind::Pedestrian
                                                            : PointKind::Bars;
    if (kind == PointKind::Np) {
        return said(RouteText::NpChosen, code);
    }
    const std::int32_t previous = m_editor.routeState().prevIndex;
    const StructuralOutcome outcome = m_editor.joinRoute(point, kind);
    if (outcome.done()) {
        return {};
    }
    if (outcome.status == StructuralStatus::NoDocument) {
        return said(RouteText::StartOnPoint, code);
    }
    if (outcome.status != StructuralStatus::Refused || !outcome.refusal) {
        return said(RouteText::NotWritten, code);
    }
    switch (outcome.refusal->why) {
    case EditRefusal::SamePoint:
        return said(RouteText::JoinPrevious, code).arg(previous);
    case EditRefusal::LinkExists:
        return said(RouteText::JoinLinked, code).arg(previous).arg(point);
    case EditRefusal::LinksFull:
        return said(RouteText::JoinFull, code).arg(point);
    case EditRefusal::DistanceNotFloat32:
        return said(RouteText::JoinTooFar, code).arg(previous).arg(point);
    default:
        return said(RouteText::NotWritten, code);
    }
}

} // namespace trovela
