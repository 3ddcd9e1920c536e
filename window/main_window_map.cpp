#include "window/main_window_map.h"

#include "map/map_window.h"
#include "widgets/number_text.h"
#include "window/map_placement.h"
#include "window/move_refusal.h"

#include <QAction>
#include <QLineEdit>
#include <QScreen>
#include <cmath>
#include <limits>

namespace trovela {

MapPresenter::MapPresenter(QWidget& window, Editor& editor, ProbeBoxes probe,
                           std::function<void(std::int32_t point)> goToPoint,
                           std::function<Feedback&()> feedback)
    : m_window(window), m_editor(editor), m_probe(probe), m_goToPoint(std::move(goToPoint)),
      m_feedback(std::move(feedback)) {
    m_editor.addListener(*this);
    wireSelectionItems();
}

MapPresenter::~MapPresenter() {
    // The map may outlive the presenter while the main window goes.
    QObject::disconnect(m_mapClosed);
    m_editor.removeListener(*this);
}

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
    m_map->setRequests(this);
    QObject::connect(m_map->canvas(), &MapCanvas::selectionChanged, m_map,
                     [this] { showSelectionItems(); });
    // The window is half destroyed by then: it is no map to ask for its selection.
    m_mapClosed = QObject::connect(m_map, &QObject::destroyed, &m_window, [this] {
        m_map = nullptr;
        showSelectionItems();
    });
    m_map->addActions(m_sharedKeys);
    reload();
    probeChanged();
    locationsChanged();
    if (m_editor.hasDocument()) {
        m_map->setCurrentPoint(m_editor.currentPoint());
    }
    place();
    m_map->show();
}

void MapPresenter::place() {
    const QScreen* screen = m_window.screen();
    if (!screen) {
        return;
    }
    const auto onScreen = [](const QWidget& w) {
        return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
    };
    const QRect add = onScreen(*m_probe.x->parentWidget()) | onScreen(*m_probe.addOptions);
    const QRect mainFrame = m_window.frameGeometry();
    // The map's title bar and borders take as much as the main window's.
    const QSize decorations = mainFrame.size() - m_window.size();
    const QRect placed = mapFramePlacement(screen->availableGeometry(), mainFrame, add,
                                           m_map->minimumSizeHint() + decorations);
    m_map->resize(placed.size() - decorations);
    m_map->move(placed.topLeft()); // where its frame goes
}

void MapPresenter::shareKeys(QList<QAction*> actions) {
    m_sharedKeys = std::move(actions);
    if (m_map) {
        m_map->addActions(m_sharedKeys);
    }
}

void MapPresenter::close() {
    if (m_map) {
        m_map->close();
    }
}

void MapPresenter::editorChanged(const EditorChange& change) {
    if (!m_map) {
        return;
    }
    // A selection names points by index: it goes when they are renumbered.
    if (change.document != DocumentEvent::None ||
        (change.written && change.written->countChanged)) {
        m_map->canvas()->setSelection({});
    }
    if (change.document != DocumentEvent::None || change.written) {
        reload();
    } else if (change.routeChanged) {
        showRoute();
    }
    if (change.pointShown && m_editor.hasDocument()) {
        m_map->setCurrentPoint(change.pointShown->index);
    }
}

void MapPresenter::reload() {
    if (m_editor.hasDocument()) {
        m_map->loadFile(m_editor.documentPath());
    } else {
        m_map->loadFile({});
    }
    showRoute();
}

void MapPresenter::showPoint(std::int32_t point) {
    m_goToPoint(point);
}

void MapPresenter::addLinkTo(std::int32_t point) {
    if (m_editor.hasDocument()) {
        m_editor.addLink(m_editor.currentPoint(), point, false, m_feedback());
    }
}

void MapPresenter::movePoint(std::int32_t point, double x, double z) {
    tellMoveRefusal(m_editor.movePointOnGround(point, x, z), m_editor.languageCode(),
                    m_feedback());
}

void MapPresenter::addLink(std::int32_t from, std::int32_t to, bool bothWays) {
    m_editor.addLink(from, to, bothWays, m_feedback());
}

void MapPresenter::deleteLinks(std::int32_t from, std::int32_t to, bool bothWays) {
    m_editor.deleteLinksBetween(from, to, bothWays, m_feedback());
}

void MapPresenter::fix(const std::vector<Finding>& findings) {
    m_editor.fix(findings);
}

void MapPresenter::showRoute() {
    // A route is being built while Start is disabled: Middle or End comes next.
    const bool building = m_editor.hasDocument() && !m_editor.routeOptions().startEnabled;
    const RouteState& route = m_editor.routeState();
    m_map->setRoute(building ? std::optional<QPointF>(QPointF(route.prevX, route.prevZ))
                             : std::nullopt);
    m_map->setOpenSlot(m_editor.checkOptions().openSlot);
}

void MapPresenter::useForAdd(double x, double z, std::optional<double> y) {
    constexpr int boxWidth = 9; // what Text10, Text11 and Text12 take
    // Add keeps each as a float32: the shortest text that gives that float32 back, rounded
    // to the box where even that is longer.
    const auto shortest = [](double value) {
        if (!(std::fabs(value) <= std::numeric_limits<float>::max())) {
            return formatToFit(value, boxWidth); // no float32: Add refuses it as typed
        }
        return formatFloatToFit(static_cast<float>(value), boxWidth);
    };
    m_probe.x->setText(shortest(x));
    if (y) {
        m_probe.y->setText(shortest(*y));
    }
    m_probe.z->setText(shortest(z));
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
    showSelectionItems();
}

} // namespace trovela
