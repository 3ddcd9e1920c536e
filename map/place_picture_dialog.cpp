/*
 * Edits the pairs that place a picture, with the table's text as their one store. Typing, picking
 * on the map and choosing a named position all change cells, and refresh then reads the table
 * again, fits it, sets the Apply button and the message and hands the rows to the picking tool.
 * While picking is on, the canvas holds a PlacePictureTool that calls back into this dialog, so
 * every way of closing must put a BrowseTool back. Apply passes the complete pairs to the callback
 * given at construction.
 */
#include "map/place_picture_dialog.h"

#include "lang/picture_texts.h"
#include "map/map_canvas.h"
#include "widgets/number_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace trovela {

namespace {

QString shown(PictureText t, char code) {
    return QString::fromUtf8(pictureText(t, code));
}

/// A number as the table shows it: the user's decimal separator, no group separators,
/// enough digits to read back the same.
QString numberText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 10);
}

// The order of a row's cells, which addRow and rows rely on; columnCount comes last so that it
// equals their number.
enum Column { PixelU, PixelV, PlaceX, PlaceZ, columnCount };

} // namespace

QString refusalText(FitRefusal refusal, char code) {
    switch (refusal) {
    case FitRefusal::TooFewPairs:
        return shown(PictureText::TooFewPairs, code);
    case FitRefusal::NotANumber:
        return shown(PictureText::NotANumber, code);
    case FitRefusal::SamePixel:
        return shown(PictureText::SamePixel, code);
    case FitRefusal::SamePlace:
        return shown(PictureText::SamePlace, code);
    case FitRefusal::UpsideDown:
        return shown(PictureText::UpsideDown, code);
    }
    return {};
}

PlacePictureDialog::PlacePictureDialog(MapCanvas& canvas, char code,
                                       std::function<void(std::vector<PlacementPair>, bool)> place,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool), m_canvas(&canvas), m_code(code), m_place(std::move(place)) {
    setObjectName("placePicture");
    setWindowTitle(shown(PictureText::PlaceTitle, code));
    m_help = new QLabel(shown(PictureText::PlaceHelp, code), this);
    m_help->setWordWrap(true);
    m_table = new QTableWidget(0, columnCount, this);
    m_table->setObjectName("picturePairs");
    m_table->setHorizontalHeaderLabels(
        {shown(PictureText::PictureX, code), shown(PictureText::PictureY, code),
         shown(PictureText::WorldX, code), shown(PictureText::WorldZ, code)});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pick = new QPushButton(shown(PictureText::PickOnMap, code), this);
    m_pick->setObjectName("picturePick");
    m_pick->setCheckable(true);
    m_add = new QPushButton(shown(PictureText::AddPair, code), this);
    m_add->setObjectName("pictureAddPair");
    m_remove = new QPushButton(shown(PictureText::RemovePair, code), this);
    m_remove->setObjectName("pictureRemovePair");
    m_named = new QComboBox(this);
    m_named->setObjectName("pictureNamedPosition");
    // Entry 0 is a heading, so marker i stands at entry i + 1, and a count of 1 means there is
    // nothing to choose.
    m_named->addItem(shown(PictureText::NamedPosition, code));
    for (const MapMarker& marker : canvas.overlay().markers) {
        m_named->addItem(QString::fromStdString(marker.name));
    }
    m_named->setEnabled(m_named->count() > 1);
    m_rotation = new QCheckBox(shown(PictureText::Rotation, code), this);
    m_rotation->setObjectName("pictureRotation");
    m_rotation->setChecked(true);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName("picturePrompt");
    m_residual = new QLabel(this);
    m_residual->setObjectName("pictureResidual");
    m_apply = new QPushButton(shown(PictureText::Apply, code), this);
    m_apply->setObjectName("pictureApply");
    m_apply->setDefault(true);
    auto* cancel = new QPushButton(shown(PictureText::Cancel, code), this);
    cancel->setObjectName("pictureCancel");

    auto* editing = new QHBoxLayout;
    editing->addWidget(m_pick);
    editing->addWidget(m_add);
    editing->addWidget(m_remove);
    editing->addWidget(m_named, 1);
    auto* closing = new QHBoxLayout;
    closing->addWidget(m_rotation);
    closing->addStretch();
    closing->addWidget(m_apply);
    closing->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_help);
    layout->addWidget(m_table, 1);
    layout->addLayout(editing);
    layout->addWidget(m_prompt);
    layout->addWidget(m_residual);
    layout->addLayout(closing);
    resize(520, 360);

    connect(m_pick, &QPushButton::toggled, this, [this](bool on) {
        if (on) {
            pick();
        } else {
            restoreBrowsing();
        }
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        addRow({});
        m_table->setCurrentCell(m_table->rowCount() - 1, PixelU);
        refresh();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int row = m_table->currentRow();
        if (row >= 0) {
            m_table->removeRow(row);
            refresh();
        }
    });
    // activated comes from the user's choice and not from setCurrentIndex, so namedPositionChosen
    // can go back to the heading without calling itself.
    connect(m_named, &QComboBox::activated, this, &PlacePictureDialog::namedPositionChosen);
    connect(m_rotation, &QCheckBox::toggled, this, &PlacePictureDialog::refresh);
    connect(m_table, &QTableWidget::itemChanged, this, [this] {
        // Cells filled by code also emit itemChanged; m_filling keeps those from refreshing on a
        // row that is half written.
        if (!m_filling) {
            refresh();
        }
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // Fitted once more at the click, so the callback gets only pairs that place a picture. It
        // runs before accept, which closes the dialog.
        if (fit()) {
            m_place(pairs(), m_rotation->isChecked());
            accept();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With no rows yet this disables Apply and shows the message for too few pairs.
    refresh();
}

// The panel may delete the dialog without closing it, so done is not sure to have run. The tool's
// callbacks hold this pointer and must not outlive it.
PlacePictureDialog::~PlacePictureDialog() {
    restoreBrowsing();
}

// accept and reject both end here, so the browsing tool is back before finished is emitted.
void PlacePictureDialog::done(int result) {
    restoreBrowsing();
    QDialog::done(result);
}

// Null when the canvas is gone or has another tool; callers use this to ask whether picking is on.
PlacePictureTool* PlacePictureDialog::tool() const {
    return m_canvas ? dynamic_cast<PlacePictureTool*>(&m_canvas->tool()) : nullptr;
}

void PlacePictureDialog::restoreBrowsing() {
    // Only the picking tool is replaced; a tool that something else has set since stays in place.
    if (tool()) {
        m_canvas->setTool(std::make_unique<BrowseTool>(*m_canvas));
    }
    m_prompt->clear();
    if (m_pick->isChecked()) {
        // Unchecking would emit toggled and lead back into this function. When the user unchecked
        // the button, it is already up and this step is skipped.
        const QSignalBlocker quiet(m_pick);
        m_pick->setChecked(false);
    }
}

void PlacePictureDialog::pick() {
    if (!m_canvas) {
        return;
    }
    m_canvas->setTool(std::make_unique<PlacePictureTool>(
        *m_canvas, [this](QPointF pixel) { pixelPicked(pixel); },
        [this](QPointF place) { placePicked(place); }));
    m_prompt->setText(shown(PictureText::PickPixel, m_code));
    // Hands the rows already in the table to the new tool, which starts without them.
    refresh();
}

void PlacePictureDialog::setPairs(const std::vector<PlacementPair>& pairs, bool rotation) {
    m_table->setRowCount(0);
    for (const auto& p : pairs) {
        addRow({QPointF(p.u, p.v), QPointF(p.x, p.z)});
    }
    m_rotation->setChecked(rotation);
    // toggled fires only when the check box changes, so the refresh is also called outright.
    refresh();
}

// Appends a row and makes all four cells, empty where a half is missing, so that placePicked can
// write to them without a null test. It does not refresh; callers do that once the row is whole.
void PlacePictureDialog::addRow(const PairInMaking& pair) {
    m_filling = true;
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const std::optional<double> values[] = {
        pair.pixel ? std::optional(pair.pixel->x()) : std::nullopt,
        pair.pixel ? std::optional(pair.pixel->y()) : std::nullopt,
        pair.place ? std::optional(pair.place->x()) : std::nullopt,
        pair.place ? std::optional(pair.place->y()) : std::nullopt};
    for (int column = 0; column < columnCount; ++column) {
        m_table->setItem(row, column,
                         new QTableWidgetItem(values[column] ? numberText(*values[column]) : ""));
    }
    m_filling = false;
}

void PlacePictureDialog::pixelPicked(QPointF pixel) {
    addRow({pixel, std::nullopt});
    // Makes the new row current, which is where rowForPlace looks first. Picking pixel (120, 80)
    // and then place (5000, -300) thus fills one row: 120, 80, 5000, -300.
    m_table->setCurrentCell(m_table->rowCount() - 1, PlaceX);
    m_prompt->setText(shown(PictureText::PickPlace, m_code));
    refresh();
}

// The current row comes first, even if it has a place already, which is then overwritten; without
// one the last row is taken, and an empty table gets a blank row. The result is therefore always a
// valid row.
int PlacePictureDialog::rowForPlace() {
    if (m_table->currentRow() >= 0) {
        return m_table->currentRow();
    }
    if (m_table->rowCount() == 0) {
        addRow({});
    }
    return m_table->rowCount() - 1;
}

void PlacePictureDialog::placePicked(QPointF place) {
    const int row = rowForPlace();
    // Both cells change under the flag, so no fit is made from the new X with the old Z. The
    // point's y carries the world's Z.
    m_filling = true;
    m_table->item(row, PlaceX)->setText(numberText(place.x()));
    m_table->item(row, PlaceZ)->setText(numberText(place.y()));
    m_filling = false;
    m_prompt->setText(shown(PictureText::PickPixel, m_code));
    refresh();
}

void PlacePictureDialog::namedPositionChosen(int index) {
    if (!m_canvas) {
        return;
    }
    const auto& markers = m_canvas->overlay().markers;
    // The box was filled at construction, so the index is checked against the markers the canvas
    // has now.
    if (index >= 1 && index <= int(markers.size())) {
        const MapMarker& marker = markers[static_cast<std::size_t>(index - 1)];
        placePicked(QPointF(marker.x, marker.z));
        if (PlacePictureTool* picking = tool()) {
            // The place came from the list and not from a click on the map, so the tool is told
            // that a pixel is due next, as the prompt now says.
            picking->setAwaitsPixel(true);
        }
    }
    m_named->setCurrentIndex(0);
}

// Gives one entry for each row, complete or not. Half a coordinate counts as none: a row with 120
// and 80 but only an X for its place has a pixel and no place.
std::vector<PairInMaking> PlacePictureDialog::rows() const {
    std::vector<PairInMaking> made;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        std::optional<double> v[columnCount];
        for (int column = 0; column < columnCount; ++column) {
            if (const QTableWidgetItem* item = m_table->item(row, column)) {
                v[column] = readNumber(item->text());
            }
        }
        PairInMaking pair;
        if (v[PixelU] && v[PixelV]) {
            pair.pixel = QPointF(*v[PixelU], *v[PixelV]);
        }
        if (v[PlaceX] && v[PlaceZ]) {
            pair.place = QPointF(*v[PlaceX], *v[PlaceZ]);
        }
        made.push_back(pair);
    }
    return made;
}

// Rows still in the making are left out and do not block the fit: three rows of which one lacks
// its place give two pairs, enough to place the picture.
std::vector<PlacementPair> PlacePictureDialog::pairs() const {
    std::vector<PlacementPair> complete;
    for (const auto& pair : rows()) {
        if (pair.pixel && pair.place) {
            complete.push_back(
                {pair.pixel->x(), pair.pixel->y(), pair.place->x(), pair.place->y()});
        }
    }
    return complete;
}

Result<PlacementFit, FitRefusal> PlacePictureDialog::fit() const {
    return fitPlacement(pairs(), m_rotation->isChecked());
}

void PlacePictureDialog::refresh() {
    const auto fitted = fit();
    m_apply->setEnabled(fitted.ok());
    if (!fitted) {
        m_residual->setText(refusalText(fitted.error(), m_code));
    } else if (pairs().size() == 2 && m_rotation->isChecked()) {
        m_residual->setText(shown(PictureText::Exact, m_code));
    } else {
        QLocale locale;
        m_residual->setText(shown(PictureText::Residual, m_code)
                                .arg(locale.toString(fitted->rmsResidual, 'f', 2),
                                     locale.toString(fitted->maxResidual, 'f', 2)));
    }
    if (PlacePictureTool* picking = tool()) {
        // The tool gets the incomplete rows as well, so a pixel still waiting for its place
        // reaches it too.
        picking->setPairs(rows());
    }
}

} // namespace trovela
