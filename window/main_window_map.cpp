#include "window/main_window_map.h"

#include "map/map_window.h"
#include "widgets/number_text.h"

#include <QLineEdit>

namespace trovela {

MapPresenter::MapPresenter(QWidget& window, const Editor& editor, ProbeBoxes probe,
                           std::function<void(std::int32_t point)> goToPoint,
                           std::function<void(std::int32_t point)> linkTo)
    : m_window(window), m_editor(editor), m_probe(probe), m_goToPoint(std::move(goToPoint)),
      m_linkTo(std::move(linkTo)) {}

void MapPresenter::open() {
    if (m_map) {
        m_map->show();
        m_map->raise();
        m_map->activateWindow();
        return;
    }
    m_map = new MapWindow(&m_window);
    m_map->setAttribute(Qt::WA_DeleteOnClose);
    m_map->setLanguage(m_editor.languageCode());
    QObject::connect(m_map, &MapWindow::pointActivated, &m_window,
                     [this](std::int32_t point) { m_goToPoint(point); });
    QObject::connect(m_map, &MapWindow::linkRequested, &m_window,
                     [this](std::int32_t point) { m_linkTo(point); });
    QObject::connect(m_map, &MapWindow::fixRequested, &m_window,
                     [this](const std::vector<Finding>& findings) {
                         if (m_fix) {
                             m_fix(findings);
                         }
                     });
    QObject::connect(m_map, &MapWindow::coordinatesPicked, &m_window,
                     [this](double x, double z, std::optional<double> y) { useForAdd(x, z, y); });
    documentWritten();
    probeChanged();
    locationsChanged();
    if (m_editor.hasDocument()) {
        m_map->setCurrentPoint(m_editor.currentPoint());
    }
    m_map->show();
}

void MapPresenter::close() {
    if (m_map) {
        m_map->close();
    }
}

void MapPresenter::documentWritten() {
    if (!m_map) {
        return;
    }
    if (m_editor.hasDocument()) {
        m_map->loadFile(m_editor.documentPath());
    } else {
        m_map->loadFile({});
    }
    routeChanged();
}

void MapPresenter::routeChanged() {
    // A route is being built while Start is disabled: Middle or End comes next.
    const bool building = m_editor.hasDocument() && !m_editor.routeOptions().startEnabled;
    const RouteState& route = m_editor.routeState();
    m_map->setRoute(building ? std::optional<QPointF>(QPointF(route.prevX, route.prevZ))
                             : std::nullopt);
    m_map->setOpenSlot(m_editor.checkOptions().openSlot);
}

void MapPresenter::useForAdd(double x, double z, std::optional<double> y) {
    constexpr int boxWidth = 9; // what Text10, Text11 and Text12 take
    m_probe.x->setText(formatToFit(x, boxWidth));
    if (y) {
        m_probe.y->setText(formatToFit(*y, boxWidth));
    }
    m_probe.z->setText(formatToFit(z, boxWidth));
}

void MapPresenter::pointShown(std::int32_t index) {
    if (m_map) {
        m_map->setCurrentPoint(index);
    }
}

void MapPresenter::probeChanged() {
    if (!m_map) {
        return;
    }
    // Read as Add and the proximity search read them.
    m_map->setProbe(ProximityInput{readNumber(m_probe.x->text(), CommaRule::RetryAsDecimalPoint),
                                   readNumber(m_probe.z->text(), CommaRule::RetryAsDecimalPoint),
                                   readNumber(m_probe.range->text())});
}

void MapPresenter::locationsChanged() {
    if (!m_map) {
        return;
    }
    std::vector<MapMarker> markers;
    // The map marks every named position, so it reads the whole location file; the list
    // itself never does.
    if (auto places = m_editor.locations().places()) {
        markers.reserve(places->size());
        for (LocationPlace& place : *places) {
            markers.push_back({std::move(place.name), place.x, place.z});
        }
    }
    m_map->setMarkers(std::move(markers));
}

void MapPresenter::languageChanged(char code) {
    if (m_map) {
        m_map->setLanguage(code);
    }
}

} // namespace trovela
