/*
 * Builds the legend panel over the map, which both explains the symbols and lets the user change
 * the show options. m_options holds the current state: a user's click changes it and emits
 * optionsChanged with the full set, while setOptions brings the widgets in line without emitting.
 * m_typeBoxes and m_categories run in parallel, index by index, and are renewed together through
 * setCategories. Texts are filled in by applyTexts alone, so a change of language needs no new
 * widgets. Whatever changes the content ends in fitSize, because the panel sets its own size.
 */
#include "map/map_legend.h"

#include "lang/map_view_texts.h"
#include "map/map_painter.h"
#include "widgets/number_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace trovela {

namespace {

QString text(MapText t, char code) {
    return QString::fromUtf8(mapText(t, code));
}

QString text(MapViewText t, char code) {
    return QString::fromUtf8(mapViewText(t, code));
}

constexpr int symbolSide = 20;

// draw receives the centre of the square, so symbols are drawn around that point and not from a
// corner.
QPixmap symbolPixmap(const std::function<void(QPainter&, const QPointF&)>& draw) {
    QPixmap pixmap(symbolSide, symbolSide);
    // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QPointF(symbolSide / 2.0, symbolSide / 2.0));
    return pixmap;
}

QPixmap categoryPixmap(int category) {
    return symbolPixmap([category](QPainter& painter, const QPointF& at) {
        painter.fillRect(QRectF(at - QPointF(4, 4), QSizeF(8, 8)), colourOf(category));
    });
}

/// The colour bar of the height scale, low on the left.
class HeightBar : public QWidget {
  public:
    explicit HeightBar(QWidget* parent) : QWidget(parent) { setFixedHeight(10); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        // Nine samples of heightColour, at 0, 0.125 and so on to 1; the gradient blends linearly
        // between them, so the bar approximates the colours between samples.
        constexpr int stops = 8;
        for (int k = 0; k <= stops; ++k) {
            gradient.setColorAt(double(k) / stops, heightColour(double(k) / stops));
        }
        painter.fillRect(rect(), gradient);
    }
};

/// Whether the last legend was folded: the next map window opens its legend so.
bool lastFolded = false;

} // namespace

MapLegend::MapLegend(QWidget* parent) : QFrame(parent) {
    setObjectName("mapLegendPanel");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette ground = palette();
    // An alpha of 235 out of 255 lets a little of the map show through. The colour takes effect
    // because the frame fills its own background.
    ground.setColor(QPalette::Window, QColor(255, 255, 255, 235));
    setPalette(ground);

    m_title = new QToolButton(this);
    m_title->setObjectName("mapLegendFold");
    m_title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_title->setAutoRaise(true);
    m_title->setArrowType(Qt::DownArrow);
    // Clicking a control of the legend leaves the keyboard focus where it was; the combo and the
    // check boxes do the same.
    m_title->setFocusPolicy(Qt::NoFocus);
    connect(m_title, &QToolButton::clicked, this, [this] { setFolded(!m_folded); });

    m_body = new QWidget(this);
    m_body->setObjectName("mapLegendBody");
    m_types = new QWidget(m_body);
    auto* typesLayout = new QVBoxLayout(m_types);
    typesLayout->setContentsMargins(0, 0, 0, 0);
    typesLayout->setSpacing(0);

    m_colourBy = new QComboBox(m_body);
    m_colourBy->setObjectName("mapColourBy");
    // Two empty entries, named later by applyTexts. Their order is fixed: index 0 is colouring by
    // type and index 1 by height, here and in setOptions.
    m_colourBy->addItems({QString(), QString()});
    m_colourBy->setFocusPolicy(Qt::NoFocus);
    // activated comes only from the user's choice, not from setCurrentIndex, so setOptions can set
    // the entry without a signal blocker.
    connect(m_colourBy, &QComboBox::activated, this, [this](int index) {
        m_options.colourByHeight = index == 1;
        m_scaleRow->setVisible(m_options.colourByHeight);
        fitSize();
        emit optionsChanged(m_options);
    });

    m_scaleRow = new QWidget(m_body);
    m_scaleRow->setObjectName("mapHeightScale");
    m_scaleLow = new QLabel(m_scaleRow);
    m_scaleLow->setObjectName("mapHeightLow");
    m_scaleHigh = new QLabel(m_scaleRow);
    m_scaleHigh->setObjectName("mapHeightHigh");
    auto* scaleLayout = new QHBoxLayout(m_scaleRow);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    scaleLayout->addWidget(m_scaleLow);
    // The stretch of 1 gives the bar the width that the two labels leave over.
    scaleLayout->addWidget(new HeightBar(m_scaleRow), 1);
    scaleLayout->addWidget(m_scaleHigh);
    m_scaleRow->setVisible(false);

    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(2);
    bodyLayout->addWidget(m_types);
    bodyLayout->addWidget(m_colourBy);
    bodyLayout->addWidget(m_scaleRow);

    // Adds an icon with a label that is still empty, and keeps the label with the function that
    // finds its words. applyTexts calls that function again for each language, so a row added here
    // needs no further code there.
    auto symbolRow = [&](QWidget* parent, QLayout* layout, LegendSymbol symbol,
                         std::function<QString(char)> words) {
        auto* row = new QWidget(parent);
        auto* icon = new QLabel(row);
        icon->setPixmap(symbolPixmap([symbol](QPainter& painter, const QPointF& at) {
            drawLegendSymbol(painter, symbol, at);
        }));
        auto* label = new QLabel(row);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(2, 0, 0, 0);
        rowLayout->addWidget(icon);
        rowLayout->addWidget(label, 1);
        layout->addWidget(row);
        m_symbolTexts.emplace_back(label, std::move(words));
    };
    symbolRow(m_body, bodyLayout, LegendSymbol::OneWay,
              [](char code) { return text(MapText::OneWay, code); });
    symbolRow(m_body, bodyLayout, LegendSymbol::CurrentLinks,
              [](char code) { return text(MapViewText::CurrentLinks, code); });
    symbolRow(m_body, bodyLayout, LegendSymbol::Location,
              [](char code) { return text(MapText::Location, code); });
    symbolRow(m_body, bodyLayout, LegendSymbol::Fault,
              [](char code) { return text(MapText::Fault, code); });

    m_marks = new QCheckBox(m_body);
    m_marks->setObjectName("mapMarks");
    m_marks->setFocusPolicy(Qt::NoFocus);
    connect(m_marks, &QCheckBox::toggled, this, [this](bool on) {
        // Stops a state that m_options already holds from being announced again.
        if (on == m_options.marks) {
            return;
        }
        m_options.marks = on;
        m_markRows->setVisible(on);
        fitSize();
        emit optionsChanged(m_options);
    });
    bodyLayout->addWidget(m_marks);
    m_markRows = new QWidget(m_body);
    auto* markLayout = new QVBoxLayout(m_markRows);
    markLayout->setContentsMargins(0, 0, 0, 0);
    markLayout->setSpacing(0);
    symbolRow(m_markRows, markLayout, LegendSymbol::Unreached,
              [](char code) { return text(MapViewText::Unreached, code); });
    symbolRow(m_markRows, markLayout, LegendSymbol::Unlinked,
              [](char code) { return text(MapViewText::Unlinked, code); });
    m_markRows->setVisible(false);
    bodyLayout->addWidget(m_markRows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_body);
    // Comes after all widgets and the layout exist, since it writes to each label and then
    // measures the panel.
    applyTexts();
    if (lastFolded) {
        setFolded(true);
    }
}

void MapLegend::setCategories(const std::vector<int>& categories) {
    // An unchanged list keeps the existing boxes. Options are not touched either way, so a hidden
    // category that is missing from one map is still hidden when a later map has it.
    if (categories == m_categories) {
        return;
    }
    m_categories = categories;
    rebuildTypes();
}

void MapLegend::rebuildTypes() {
    // Deleting a box also takes it out of its parent and layout, so only the list of pointers
    // remains to be cleared.
    for (QCheckBox* box : m_typeBoxes) {
        delete box;
    }
    m_typeBoxes.clear();
    for (const int c : m_categories) {
        auto* box = new QCheckBox(m_types);
        box->setObjectName(QStringLiteral("mapLegendType%1").arg(c));
        box->setIcon(categoryPixmap(c));
        box->setFocusPolicy(Qt::NoFocus);
        // Set before the signal is connected, so that building the boxes reports no change. A
        // checked box means shown, the opposite of the bit in hiddenCategories.
        box->setChecked(!m_options.hides(c));
        connect(box, &QCheckBox::toggled, this, [this, c](bool shown) {
            if (shown == !m_options.hides(c)) {
                return;
            }
            m_options.setHidden(c, !shown);
            emit optionsChanged(m_options);
        });
        m_types->layout()->addWidget(box);
        m_typeBoxes.push_back(box);
    }
    applyTexts();
}

// Takes over options from outside and does not emit optionsChanged, so a caller that passes on
// what it received starts no loop.
void MapLegend::setOptions(const MapShowOptions& options) {
    m_options = options;
    for (std::size_t k = 0; k < m_typeBoxes.size(); ++k) {
        // Blocks toggled for this box while it is set, until the end of this pass of the loop.
        const QSignalBlocker quiet(m_typeBoxes[k]);
        m_typeBoxes[k]->setChecked(!options.hides(m_categories[k]));
    }
    m_colourBy->setCurrentIndex(options.colourByHeight ? 1 : 0);
    m_scaleRow->setVisible(options.colourByHeight);
    {
        const QSignalBlocker quiet(m_marks);
        m_marks->setChecked(options.marks);
    }
    // Done by hand, because the blocked signal did not run the handler that otherwise shows or
    // hides these rows.
    m_markRows->setVisible(options.marks);
    fitSize();
}

void MapLegend::setHeightScale(std::optional<HeightScale> scale) {
    m_scale = scale;
    // Without a scale, when no shown point has a finite height, both ends show a dash instead of a
    // number.
    m_scaleLow->setText(scale ? formatFloat(scale->low) : QStringLiteral("–"));
    m_scaleHigh->setText(scale ? formatFloat(scale->high) : QStringLiteral("–"));
    fitSize();
}

void MapLegend::setLanguage(char code) {
    m_language = code;
    applyTexts();
}

void MapLegend::setFolded(bool folded) {
    m_folded = folded;
    // Shared by all legends in the process and not stored beyond it; the constructor reads it for
    // the next one.
    lastFolded = folded;
    m_body->setVisible(!folded);
    m_title->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    fitSize();
}

void MapLegend::applyTexts() {
    const char code = m_language;
    m_title->setText(text(MapText::Legend, code));
    m_title->setToolTip(text(MapViewText::FoldTip, code));
    for (std::size_t k = 0; k < m_typeBoxes.size(); ++k) {
        // Relies on m_categories having been replaced before the boxes were rebuilt, so that entry
        // k names the category of box k.
        m_typeBoxes[k]->setText(QString::fromStdString(typeCategoryLabel(m_categories[k], code)));
        m_typeBoxes[k]->setToolTip(text(MapViewText::TypeTip, code));
    }
    m_colourBy->setItemText(0, text(MapViewText::ColourByType, code));
    m_colourBy->setItemText(1, text(MapViewText::ColourByHeight, code));
    m_scaleRow->setToolTip(text(MapViewText::ScaleTip, code));
    m_marks->setText(text(MapViewText::Marks, code));
    for (const auto& [label, words] : m_symbolTexts) {
        label->setText(words(code));
    }
    // Words differ in length between languages, so the panel is measured again.
    fitSize();
}

void MapLegend::fitSize() {
    if (layout()) {
        // Showing, hiding or renaming a child only schedules a new layout for later. Activating it
        // now makes sizeHint count the change at once; otherwise a freshly folded panel could keep
        // its old height.
        layout()->activate();
    }
    resize(sizeHint());
}

} // namespace trovela
