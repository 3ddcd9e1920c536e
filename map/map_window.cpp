#include "map/map_window.h"

#include "lang/ui_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

} // namespace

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
    m_legend->setChecked(m_canvas->legendShown());
    m_findingsTitle = new QLabel(this);
    m_findingsTitle->setObjectName("mapFindingsTitle");
    m_findingsList = new QListWidget(this);
    m_findingsList->setObjectName("mapFindings");
    m_findingsList->setFixedWidth(300);
    m_findingsList->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_fitAll);
    buttons->addWidget(m_centre);
    buttons->addWidget(m_legend);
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
    connect(m_legend, &QPushButton::toggled, m_canvas, &MapCanvas::setLegendShown);
    connect(m_canvas, &MapCanvas::dataReplaced, this, &MapWindow::showFindings);
    const auto showFinding = [this](QListWidgetItem* item) {
        const int point = item->data(Qt::UserRole).toInt();
        if (point >= 0 && m_canvas->requests()) {
            m_canvas->requests()->showPoint(point);
        }
    };
    connect(m_findingsList, &QListWidget::itemActivated, this, showFinding);
    connect(m_findingsList, &QListWidget::itemClicked, this, showFinding);
    applyTexts();
}

void MapWindow::loadFile(const std::filesystem::path& path) {
    const bool anotherFile = path != m_path;
    if (path.empty() || m_path.empty()) {
        auto data =
            path.empty() ? Result<MapData>(Error{ErrorCode::NoDocument}) : loadMapData(path);
        m_canvas->setData(data ? std::make_shared<const MapData>(std::move(*data)) : nullptr);
        showFindings();
    } else {
        m_canvas->loadInBackground(path, anotherFile);
    }
    m_path = path;
}

void MapWindow::setRequests(MapRequests* requests) {
    m_canvas->setRequests(requests);
}

void MapWindow::setCurrentPoint(std::int32_t point) {
    m_canvas->setCurrentPoint(point);
}

void MapWindow::setProbe(const ProximityInput& input) {
    m_canvas->setProbe(input.x && input.z ? std::optional<QPointF>(QPointF(*input.x, *input.z))
                                          : std::nullopt,
                       rangeSquare(input));
}

void MapWindow::setMarkers(std::vector<MapMarker> markers) {
    m_canvas->setMarkers(std::move(markers));
}

void MapWindow::setRoute(std::optional<QPointF> from) {
    m_canvas->setRoute(from);
}

void MapWindow::showFindings() {
    m_findingsList->clear();
    if (!m_canvas->hasData()) {
        return;
    }
    for (const auto& f : data().findings) {
        auto* item = new QListWidgetItem(QString::fromStdString(describeFinding(f, m_language)),
                                         m_findingsList);
        item->setData(Qt::UserRole, f.point);
    }
    if (data().findings.empty()) {
        auto* item = new QListWidgetItem(text(MapText::NoFindings, m_language), m_findingsList);
        item->setData(Qt::UserRole, -1);
    }
}

void MapWindow::setLanguage(char code) {
    m_language = code;
    showFindings();
    m_canvas->setLanguage(code);
    applyTexts();
}

void MapWindow::centreOnCurrent() {
    m_canvas->centreOn(m_canvas->overlay().currentPoint);
}

void MapWindow::applyTexts() {
    setWindowTitle(text(MapText::Title, m_language) + " - Trovela");
    m_fitAll->setText(text(MapText::FitAll, m_language));
    m_centre->setText(text(MapText::CentrePoint, m_language));
    m_legend->setText(text(MapText::Legend, m_language));
    m_findingsTitle->setText(text(MapText::Findings, m_language));
}

} // namespace trovela
