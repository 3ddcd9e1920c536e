#include "map/map_window.h"

#include "lang/ui_texts.h"
#include "map/faults_pane.h"

#include <QHBoxLayout>
#include <QLabel>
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
    m_faults = new FaultsPane(this);
    m_picture = new PicturePanel(*m_canvas, this);
    m_status = new QLabel(this);
    m_status->setObjectName("mapStatus");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_fitAll);
    buttons->addWidget(m_centre);
    buttons->addWidget(m_legend);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addWidget(m_picture);
    left->addWidget(m_canvas, 1);
    left->addWidget(m_status);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_faults);

    connect(m_fitAll, &QPushButton::clicked, m_canvas, &MapCanvas::fitAll);
    connect(m_centre, &QPushButton::clicked, this, &MapWindow::centreOnCurrent);
    connect(m_legend, &QPushButton::toggled, m_canvas, &MapCanvas::setLegendShown);
    connect(m_canvas, &MapCanvas::dataReplaced, this, &MapWindow::showFindings);
    connect(m_canvas, &MapCanvas::dataReplaced, m_picture, &PicturePanel::networkChanged);
    connect(m_picture, &PicturePanel::statusChanged, m_status, &QLabel::setText);
    connect(m_faults, &FaultsPane::pointActivated, this, [this](std::int32_t point) {
        if (m_canvas->requests()) {
            m_canvas->requests()->showPoint(point);
        }
    });
    connect(m_faults, &FaultsPane::fixRequested, this, [this](const std::vector<Finding>& findings) {
        if (m_canvas->requests()) {
            m_canvas->requests()->fix(findings);
        }
    });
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

void MapWindow::setOpenSlot(std::optional<LinkSlot> slot) {
    if (slot != m_openSlot) {
        m_openSlot = slot;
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

void MapWindow::applyTexts() {
    setWindowTitle(text(MapText::Title, m_language) + " - Trovela");
    m_fitAll->setText(text(MapText::FitAll, m_language));
    m_centre->setText(text(MapText::CentrePoint, m_language));
    m_legend->setText(text(MapText::Legend, m_language));
}

} // namespace trovela
