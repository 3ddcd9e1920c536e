/*
 * Builds the map window around one canvas and keeps the state the canvas is driven by: the file's
 * path, the language, the open slot and the current tool. A file goes from loadFile to the canvas,
 * read at once or in the background, and the canvas's dataReplaced signal then refreshes the
 * findings and the selection's count. Buttons and keys both end in setTool, which replaces the
 * canvas's tool and brings the buttons, the Y box and the texts into line with it. What the user
 * asks for in the faults pane goes out through the canvas's MapRequests, when it has one.
 */
#include "map/map_window.h"

#include "lang/ui_texts.h"
#include "map/browse_tool.h"
#include "map/faults_pane.h"
#include "map/link_tool.h"
#include "map/map_legend.h"
#include "map/move_tool.h"
#include "map/route_tool.h"
#include "map/select_tool.h"
#include "lang/route_texts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

} // namespace

// The order matters: the canvas comes first, because the legend button reads its state and the
// picture panel takes a reference to it, and applyTexts comes last, because it writes to nearly
// every widget made here. It also asks the canvas's tool for its status, so the canvas must have a
// tool before setTool is ever called. The widgets are children of the window, which deletes them.
MapWindow::MapWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("mapWindow");
    resize(900, 640);
    m_canvas = new MapCanvas(this);
    m_fitAll = new QPushButton(this);
    m_fitAll->setObjectName("mapFitAll");
    m_centre = new QPushButton(this);
    m_centre->setObjectName("mapCentre");
    m_legend = new QPushButton(this);
    m_legend->setObjectName("mapLegend");
    m_legend->setCheckable(true);
    // Set before toggled is connected below, so taking over the canvas's state does not call back
    // into it.
    m_legend->setChecked(m_canvas->legendShown());
    m_faults = new FaultsPane(this);
    m_browse = new QPushButton(this);
    m_browse->setObjectName("mapToolBrowse");
    m_select = new QPushButton(this);
    m_select->setObjectName("mapToolSelect");
    m_route = new QPushButton(this);
    m_route->setObjectName("mapToolRoute");
    m_routeYLabel = new QLabel(this);
    m_routeY = new QLineEdit(this);
    m_routeY->setObjectName("mapRouteY");
    m_routeY->setMaxLength(9); // what the Y box of Add takes
    m_routeY->setFixedWidth(80);
    m_routeYLabel->setBuddy(m_routeY);
    m_routeYLabel->hide();
    m_routeY->hide();
    m_move = new QPushButton(this);
    m_move->setObjectName("mapToolMove");
    m_link = new QPushButton(this);
    m_link->setObjectName("mapToolLink");
    // A button group is exclusive by default: checking one tool's button unchecks the one before,
    // which setTool relies on when a key chose the tool.
    auto* tools = new QButtonGroup(this);
    for (QPushButton* button : {m_browse, m_select, m_route, m_move, m_link}) {
        button->setCheckable(true);
        // A click on a tool's button leaves the keyboard focus where it was, so that keys go on
        // reaching the map.
        button->setFocusPolicy(Qt::NoFocus);
        tools->addButton(button);
    }
    m_browse->setChecked(true);
    m_toolStatus = new QLabel(this);
    m_toolStatus->setObjectName("mapToolStatus");
    // Two lines, whatever the text and the language: a longer text would widen the
    // window, or a wrapped one shrink the map, moving the points under the cursor.
    m_toolStatus->setWordWrap(true);
    m_toolStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_toolStatus->setFixedHeight(2 * m_toolStatus->fontMetrics().lineSpacing() + 2);
    m_selected = new QLabel(this);
    m_selected->setObjectName("mapSelection");
    m_selected->setWordWrap(true);
    m_picture = new PicturePanel(*m_canvas, this);
    m_status = new QLabel(this);
    m_status->setObjectName("mapStatus");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_browse);
    buttons->addWidget(m_select);
    buttons->addWidget(m_route);
    buttons->addWidget(m_routeYLabel);
    buttons->addWidget(m_routeY);
    buttons->addWidget(m_move);
    buttons->addWidget(m_link);
    buttons->addSpacing(12);
    buttons->addWidget(m_fitAll);
    buttons->addWidget(m_centre);
    buttons->addWidget(m_legend);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(m_picture);
    // The legend beside the map, where it covers none of it.
    auto* mapRow = new QHBoxLayout;
    // Stretch 0 here and 1 for the canvas: the map takes the width that is left over when the
    // window grows.
    mapRow->addWidget(m_canvas->legend(), 0, Qt::AlignTop);
    mapRow->addWidget(m_canvas, 1);
    left->addLayout(mapRow, 1);
    left->addWidget(m_toolStatus);
    left->addWidget(m_status);
    left->addWidget(m_selected);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_faults);

    connect(m_fitAll, &QPushButton::clicked, m_canvas, &MapCanvas::fitAll);
    connect(m_centre, &QPushButton::clicked, this, &MapWindow::centreOnCurrent);
    connect(m_legend, &QPushButton::toggled, m_canvas, &MapCanvas::setLegendShown);
    connect(m_canvas, &MapCanvas::dataReplaced, this, &MapWindow::showFindings);
    connect(m_canvas, &MapCanvas::dataReplaced, this, &MapWindow::showSelection);
    connect(m_canvas, &MapCanvas::selectionChanged, this, &MapWindow::showSelection);
    // clicked, unlike toggled, is not sent by setChecked, so the setChecked inside setTool does
    // not run setTool again.
    connect(m_browse, &QPushButton::clicked, this, [this] { setTool(Tool::Browse); });
    connect(m_select, &QPushButton::clicked, this, [this] { setTool(Tool::Select); });
    connect(m_route, &QPushButton::clicked, this, [this] { setTool(Tool::Route); });
    connect(m_move, &QPushButton::clicked, this, [this] { setTool(Tool::Move); });
    connect(m_link, &QPushButton::clicked, this, [this] { setTool(Tool::Link); });
    connect(m_canvas, &MapCanvas::toolStatusChanged, this, &MapWindow::showToolStatus);
    connect(m_canvas, &MapCanvas::dataReplaced, m_picture, &PicturePanel::networkChanged);
    connect(m_picture, &PicturePanel::statusChanged, m_status, &QLabel::setText);
    connect(m_faults, &FaultsPane::pointActivated, this, [this](std::int32_t point) {
        // Looked up at each activation, not when connecting: setRequests may come later than the
        // constructor, and without requests the list does nothing.
        if (m_canvas->requests()) {
            m_canvas->requests()->showPoint(point);
        }
    });
    connect(m_faults, &FaultsPane::fixRequested, this,
            [this](const std::vector<Finding>& findings) {
                if (m_canvas->requests()) {
                    m_canvas->requests()->fix(findings);
                }
            });
    applyTexts();
}

// The cases for a call, by the path held before it: from none to a.x it reads at once, from a.x to
// a.x it follows the edit in the background, from a.x to b.x it loads b.x in the background, and
// from a.x to none it drops the map at once. The path is kept even when the read fails, so asking
// for the same file again is a follow.
void MapWindow::loadFile(const std::filesystem::path& path) {
    // Must be worked out before m_path is overwritten below; the picture panel's turn comes after
    // that and still needs the answer.
    const bool anotherFile = path != m_path;
    if (path.empty() || m_path.empty()) {
        auto data = path.empty() ? Result<MapData>(Error{ErrorCode::NoDocument})
                                 : loadMapData(path, CheckOptions{m_openSlot});
        // No document and a failed read end alike: the canvas gets null, and the findings are
        // cleared.
        m_canvas->setData(data ? std::make_shared<const MapData>(std::move(*data)) : nullptr);
        showFindings();
    } else if (anotherFile) {
        // The findings are not listed here, since the old map is still in place; dataReplaced does
        // it once the new one arrives.
        m_canvas->loadInBackground(path, true, CheckOptions{m_openSlot});
    } else {
        m_canvas->followInBackground(path, CheckOptions{m_openSlot});
    }
    m_path = path;
    // Its own picture with another file; the same one stays as it is through the edits.
    if (anotherFile) {
        m_picture->openFor(path);
    }
}

void MapWindow::setRequests(MapRequests* requests) {
    m_canvas->setRequests(requests);
}

void MapWindow::setCurrentPoint(std::int32_t point) {
    m_canvas->setCurrentPoint(point);
}

void MapWindow::setProbe(const ProximityInput& input) {
    // The cross needs both coordinates: with X filled and Z empty there is none. Z becomes the y
    // of the QPointF, as in the other ground positions here.
    m_canvas->setProbe(input.x && input.z ? std::optional<QPointF>(QPointF(*input.x, *input.z))
                                          : std::nullopt,
                       rangeSquare(input));
}

void MapWindow::setMarkers(std::vector<MapMarker> markers) {
    m_canvas->setMarkers(std::move(markers));
}

void MapWindow::setRoute(std::optional<QPointF> from) {
    m_canvas->setRoute(from);
    showToolStatus(); // the Route tool's next click does another thing
}

// Setting the slot it already has costs nothing. With no file open the slot is only remembered,
// and the next loadFile passes it on in its CheckOptions.
void MapWindow::setOpenSlot(std::optional<LinkSlot> slot) {
    if (slot != m_openSlot) {
        m_openSlot = slot;
        // The slot is no link of the map: read again without it (or with it, now that
        // it is a link of its own).
        if (!m_path.empty()) {
            m_canvas->followInBackground(m_path, CheckOptions{m_openSlot});
        }
        // The background read has not delivered yet, so this lists the present map's findings
        // against the new slot; dataReplaced lists them again from the new map.
        showFindings();
    }
}

void MapWindow::showFindings() {
    if (!m_canvas->hasData()) {
        m_faults->clear();
        return;
    }
    m_faults->setFindings(data().findings, m_openSlot, m_language);
}

// m_language is stored first because showFindings and applyTexts read it from there.
void MapWindow::setLanguage(char code) {
    m_language = code;
    showFindings();
    m_canvas->setLanguage(code);
    m_picture->setLanguage(code);
    applyTexts();
}

void MapWindow::centreOnCurrent() {
    m_canvas->centreOn(m_canvas->overlay().currentPoint);
}

// Makes a new tool each time, even for the tool already chosen, so whatever the old one held, such
// as a drag half done, does not carry over. The canvas is handed ownership of it.
void MapWindow::setTool(Tool tool) {
    switch (tool) {
    case Tool::Select:
        m_canvas->setTool(std::make_unique<SelectTool>(*m_canvas));
        m_select->setChecked(true);
        break;
    case Tool::Route:
        // The Y box belongs to the window and is only hidden with other tools, so a typed Y is
        // still there when the Route tool comes back.
        m_canvas->setTool(std::make_unique<RouteTool>(*m_canvas, m_routeY));
        m_route->setChecked(true);
        break;
    case Tool::Move:
        m_canvas->setTool(std::make_unique<MoveTool>(*m_canvas));
        m_move->setChecked(true);
        break;
    case Tool::Link:
        m_canvas->setTool(std::make_unique<LinkTool>(*m_canvas));
        m_link->setChecked(true);
        break;
    case Tool::Browse:
        m_canvas->setTool(std::make_unique<BrowseTool>(*m_canvas));
        m_browse->setChecked(true);
        break;
    }
    // Must precede applyTexts, which reaches showToolStatus, where m_tool picks the fixed text.
    m_tool = tool;
    m_canvas->setRouteToCursor(tool == Tool::Route);
    m_routeYLabel->setVisible(tool == Tool::Route);
    m_routeY->setVisible(tool == Tool::Route);
    m_canvas->update();
    applyTexts();
}

void MapWindow::keyPressEvent(QKeyEvent* event) {
    // The tools' keys, unless the tool took the key itself (Esc ends its drag first).
    if (event->modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_B:
    case Qt::Key_Escape:
        setTool(Tool::Browse);
        break;
    case Qt::Key_S:
        setTool(Tool::Select);
        break;
    case Qt::Key_R:
        setTool(Tool::Route);
        break;
    case Qt::Key_M:
        setTool(Tool::Move);
        break;
    case Qt::Key_L:
        setTool(Tool::Link);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Shows the total and then one line for each category, in ascending order of category because
// std::map sorts its keys. Points of categories 4, 1 and 4 give a count of 3, then category 1 with
// 1 and category 4 with 2. With nothing selected or no map the label is hidden and takes no room.
void MapWindow::showSelection() {
    const auto& selection = m_canvas->selection();
    if (selection.empty() || !m_canvas->hasData()) {
        m_selected->clear();
        m_selected->hide();
        return;
    }
    std::map<int, int> byCategory;
    for (const std::int32_t k : selection) {
        // The selection holds indexes into the map's points, and the map can be replaced by a
        // shorter one; an index out of range is passed over instead of read.
        if (k >= 0 && k < static_cast<std::int32_t>(data().points.size())) {
            ++byCategory[data().points[static_cast<std::size_t>(k)].category];
        }
    }
    QString shown = text(MapText::SelectedCount, m_language).arg(selection.size());
    for (const auto& [category, count] : byCategory) {
        shown += QStringLiteral("\n%1: %2")
                     .arg(QString::fromStdString(typeCategoryLabel(category, m_language)))
                     .arg(count);
    }
    m_selected->setText(shown);
    m_selected->show();
}

// Also run by setTool, not just on a change of language. The status and the selection come last,
// as they are composed from the language and the present state rather than being fixed labels.
void MapWindow::applyTexts() {
    setWindowTitle(text(MapText::Title, m_language) + " - Trovela");
    m_fitAll->setText(text(MapText::FitAll, m_language));
    m_centre->setText(text(MapText::CentrePoint, m_language));
    m_legend->setText(text(MapText::Legend, m_language));
    m_browse->setText(text(MapText::ToolBrowse, m_language));
    m_select->setText(text(MapText::ToolSelect, m_language));
    m_move->setText(text(MapText::ToolMove, m_language));
    m_link->setText(text(MapText::ToolLink, m_language));
    applyRouteTexts();
    showToolStatus();
    showSelection();
}

void MapWindow::applyRouteTexts() {
    const auto route = [this](RouteText t) { return QString::fromUtf8(routeText(t, m_language)); };
    m_route->setText(route(RouteText::Tool));
    m_routeYLabel->setText(route(RouteText::FixedYLabel));
    m_routeY->setPlaceholderText(route(RouteText::FixedYHint));
    m_routeY->setToolTip(route(RouteText::FixedYTooltip));
}

// The tool's own status wins; the fixed text by m_tool is used only when that is empty. Run it
// again whenever the tool's answer may have changed, as setRoute does.
void MapWindow::showToolStatus() {
    QString shown = m_canvas->tool().status();
    if (shown.isEmpty()) {
        switch (m_tool) {
        case Tool::Select:
            shown = text(MapText::StatusSelect, m_language);
            break;
        case Tool::Move:
            shown = text(MapText::StatusMove, m_language);
            break;
        default:
            shown = text(MapText::StatusBrowse, m_language);
            break;
        }
    }
    m_toolStatus->setText(shown);
}

} // namespace trovela
