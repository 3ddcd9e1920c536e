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
