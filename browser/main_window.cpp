#include "browser/main_window.h"

#include "browser/main_window_layout.h"
#include "widgets/artwork.h"
#include "widgets/digit_only_filter.h"
#include "widgets/flat_widgets.h"
#include "widgets/fonts.h"
#include "widgets/message_box_feedback.h"
#include "widgets/number_text.h"
#include "widgets/path_text.h"
#include "browser/vvod.h"
#include "lang/about_window.h"
#include "lang/lang_setting.h"
#include "lang/ui_texts.h"
#include "map/map_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cassert>

namespace trovela {

namespace {

/// Sets a caption or tooltip on whatever kind of control carries it.
void setControlText(QObject* control, TextProperty property, const QString& text) {
    if (property == TextProperty::Tooltip) {
        if (auto* widget = qobject_cast<QWidget*>(control)) {
            widget->setToolTip(text);
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        frame->setTitle(text);
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
    }
}

QString rowName(const char* base, int row) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(row);
}

/// Remembers what a float box was given when its point was shown, so that a save can
/// tell an untouched box from an edited one.
constexpr const char* shownTextProperty = "trovelaShownText";

void showStoredFloat(QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setProperty(shownTextProperty, text);
}

// The two looks of a link-grid row.
const QColor linkTargetColour(206, 255, 203);
const QColor linkButtonColour(137, 215, 111);
const QColor emptyRowColour(192, 192, 192);

QWidget* makeControl(const ControlSpec& design, QWidget* parent) {
    const QString text = QString::fromUtf8(design.text);
    QWidget* widget = nullptr;
    QPalette palette = parent->palette();
    switch (design.kind) {
    case ControlKind::Frame: {
        auto* frame = new FrameBox(text, parent);
        frame->setAutoFillBackground(true);
        widget = frame;
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setWordWrap(true);
        label->setAlignment(((design.flags & look::centred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        label->setAutoFillBackground(!(design.flags & look::transparent));
        widget = label;
        break;
    }
    case ControlKind::TextBox: {
        FlatTextBox* flat = nullptr;
        QLineEdit* box = nullptr;
        if (design.flags & look::noBorder) {
            box = flat = new FlatTextBox(text, parent);
            palette = flat->palette();
        } else {
            box = new QLineEdit(text, parent);
        }
        box->setAlignment((design.flags & look::centred) ? Qt::AlignCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
        box->setReadOnly(design.flags & look::readOnly);
        if (design.maxLength > 0) {
            box->setMaxLength(design.maxLength);
        }
        if (flat && design.backColour) {
            flat->setFill(*design.backColour);
        } else if (design.backColour) {
            palette.setColor(QPalette::Base, *design.backColour);
        }
        widget = box;
        break;
    }
    case ControlKind::Button:
        widget = new CaptionButton(text, parent);
        break;
    case ControlKind::GraphicButton: {
        auto* button = new GraphicButton(text, parent);
        if (design.backColour) {
            button->setFace(*design.backColour);
        }
        widget = button;
        break;
    }
    case ControlKind::Option: {
        auto* option = new QRadioButton(text, parent);
        option->setStyle(optionStyle());
        option->setChecked(design.flags & look::selected);
        widget = option;
        break;
    }
    case ControlKind::ComboBox:
        widget = new QComboBox(parent); // empty, so nothing is chosen
        break;
    case ControlKind::ListBox:
        widget = new QListWidget(parent);
        break;
    case ControlKind::ScrollBar:
        widget = new QScrollBar(Qt::Horizontal, parent);
        break;
    case ControlKind::Shape:
        widget = new QWidget(parent);
        widget->setAutoFillBackground(true);
        break;
    }
    assert(widget);
    if (design.kind != ControlKind::TextBox && design.kind != ControlKind::GraphicButton &&
        design.backColour) {
        palette.setColor(QPalette::Window, *design.backColour);
    }
    if (design.textColour) {
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            palette.setColor(role, *design.textColour);
        }
    }
    widget->setPalette(palette);
    widget->setObjectName(QString::fromStdString(design.name));
    widget->setFont(controlFont(design.font));
    widget->setGeometry(design.rect);
    if (*design.toolTip) {
        widget->setToolTip(QString::fromUtf8(design.toolTip));
    }
    if (design.flags & look::saveCursor) {
        widget->setCursor(saveCursor());
    }
    if (design.flags & look::hidden) {
        widget->hide();
    }
    return widget;
}

} // namespace

MainWindow::MainWindow(std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent), m_programFolder(std::move(programFolder)),
      m_digitOnly(new DigitOnlyFilter(this)),
      m_messageBoxes(std::make_unique<MessageBoxFeedback>(this)) {
    setObjectName(QStringLiteral("Form1"));
    // The route options change before the message that ends a route.
    m_messageBoxes->setBeforeMessage([this] { showRouteOptions(); });
    setFont(controlFont({}));
    setWindowIcon(trovelaIcon());
    buildControls();
    buildMenus();
    wireEvents();
    startUp();
}

namespace {

/// The open dialog for an existing file: one filter, shown by its label alone, and
/// the last chosen file offered first; nothing when the user cancels.
std::optional<std::filesystem::path> chooseExistingFile(QWidget* parent, const char* name,
                                                        const QString& title, const QString& filter,
                                                        const std::filesystem::path& last) {
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QString::fromUtf8(name));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!last.empty()) {
        dialog.selectFile(pathToQString(last));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return qStringToPath(dialog.selectedFiles().constFirst());
}

} // namespace

QString checkBinDialogTitle(char languageCode) {
    return QString::fromUtf8(dialogTitle(Dialog::OpenCheckBin, languageCode));
}

// ----- the map

void MainWindow::onMap() {
    if (m_map) {
        m_map->show();
        m_map->raise();
        m_map->activateWindow();
        return;
    }
    // A child window: it is disabled with the main window while Vvod is open, and goes
    // with it.
    m_map = new MapWindow(this);
    m_map->setAttribute(Qt::WA_DeleteOnClose);
    m_map->setLanguage(m_editor.languageCode());
    connect(m_map, &MapWindow::pointActivated, this,
            [this](std::int32_t point) { goToIndex(point); });
    documentWritten();
    probeChanged();
    locationsChanged();
    if (m_editor.hasDocument()) {
        m_map->setCurrentPoint(m_editor.currentPoint());
        m_map->centreOnCurrent();
    }
    m_map->show();
}

void MainWindow::documentWritten() {
    if (!m_map) {
        return;
    }
    if (m_editor.hasDocument()) {
        m_map->loadFile(m_editor.documentPath());
    } else {
        m_map->loadFile({});
    }
}

void MainWindow::probeChanged() {
    if (!m_map) {
        return;
    }
    const auto x = readNumber(control<QLineEdit>("Text10")->text());
    const auto z = readNumber(control<QLineEdit>("Text12")->text());
    const auto range = readNumber(control<QLineEdit>("Text14")->text());
    m_map->setProbe(x && z ? std::optional<QPointF>(QPointF(*x, *z)) : std::nullopt,
                    range ? std::max(*range, 0.0) : 0.0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_map) {
        m_map->close();
    }
    QMainWindow::closeEvent(event);
}

MainWindow::~MainWindow() {
    // The About window has no parent, so that it stays when the main window closes;
    // it goes with the window object all the same.
    delete m_about;
}

void MainWindow::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1.client"));
    client->setFixedSize(mainClientWidth, mainClientHeight);
    setCentralWidget(client);
    // The window's size follows its fixed content: the client area and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    for (const ControlSpec& design : mainWindowLayout()) {
        QWidget* parent =
            design.parent.empty()
                ? client
                : qobject_cast<QWidget*>(m_controls.value(QString::fromStdString(design.parent)));
        assert(parent);
        QWidget* widget = makeControl(design, parent);
        m_controls.insert(widget->objectName(), widget);
        if (design.kind == ControlKind::Shape) {
            widget->lower(); // a filled rectangle lies beneath the controls of its frame
        }
    }

    m_fields = {control<QLineEdit>("Text2(0)"), control<QLineEdit>("Text3(0)"),
                control<QLineEdit>("Text4(0)"), control<QLineEdit>("Text6(0)"),
                control<QLineEdit>("Text1(0)"), control<QLineEdit>("nen1"),
                control<QLineEdit>("nen2"),     control<QLineEdit>("nen31"),
                control<QLineEdit>("nen32"),    control<QLineEdit>("nen4"),
                control<QLineEdit>("nen5"),     control<QLineEdit>("nen6")};
    m_indexLabel = control<QLabel>("Label8(0)");
    for (int r = 0; r < layout::linkGridRows; ++r) {
        GridRow& row = m_grid[static_cast<std::size_t>(r)];
        row.target = control<GraphicButton>(rowName("Command5", r));
        row.edit = control<GraphicButton>(rowName("Command11", r));
        row.distance = control<FlatTextBox>(rowName("Text8", r));
        row.save = control<GraphicButton>(rowName("Command12", r));
    }

    m_browser = control<QScrollBar>("VScroll1");
    // A dragged thumb shows its point once released, not on the way.
    m_browser->setTracking(false);
    m_browser->setRange(1, 1);
    m_browser->setSingleStep(1);
    m_browser->setPageStep(1);
}

void MainWindow::buildMenus() {
    QMenu* current = nullptr;
    for (const MenuSpec& design : mainWindowMenus()) {
        const QString name = QString::fromUtf8(design.name);
        const QString text = QString::fromUtf8(design.text);
        if (!design.menu) {
            current = menuBar()->addMenu(text);
            current->setObjectName(name);
            current->menuAction()->setObjectName(name + QStringLiteral(".menu"));
            m_controls.insert(name, current);
            continue;
        }
        QAction* action = current->addAction(text);
        action->setObjectName(name);
        action->setEnabled(design.enabled);
        m_controls.insert(name, action);
    }
}

void MainWindow::wireEvents() {
    auto clicked = [this](const char* name, void (MainWindow::*slot)()) {
        connect(control<QAbstractButton>(QString::fromUtf8(name)), &QAbstractButton::clicked, this,
                slot);
    };
    connect(control<QAction>("open1"), &QAction::triggered, this, &MainWindow::onOpen);
    connect(control<QAction>("mapItem"), &QAction::triggered, this, &MainWindow::onMap);
    for (const char* box : {"Text10", "Text12", "Text14"}) {
        connect(control<QLineEdit>(QString::fromUtf8(box)), &QLineEdit::textChanged, this,
                &MainWindow::probeChanged);
    }
    connect(m_browser, &QScrollBar::valueChanged, this, &MainWindow::onBrowserPositionChanged);
    clicked("Command1", &MainWindow::onGoTo);
    for (int r = 0; r < layout::linkGridRows; ++r) {
        const GridRow& row = m_grid[static_cast<std::size_t>(r)];
        connect(row.target, &QPushButton::clicked, this, [this, r] { onFollowLink(r); });
        connect(row.edit, &QPushButton::clicked, this, [this, r] { onEditLinkTarget(r); });
        connect(row.save, &QPushButton::clicked, this, [this, r] { onSaveLinkRow(r); });
    }
    clicked("Command9", &MainWindow::onSaveY);
    clicked("Command8", &MainWindow::onSaveZ);
    clicked("Command7", &MainWindow::onSaveNp);
    clicked("Command10", &MainWindow::onSaveNen);
    clicked("Command3", &MainWindow::onFindNp);
    control<QLineEdit>("Text7")->installEventFilter(m_digitOnly);
    connect(control<QComboBox>("Combo1"), &QComboBox::activated, this, &MainWindow::onTypeChosen);
    clicked("Command4", &MainWindow::onFindType);
    clicked("Command2", &MainWindow::onAdd);
    for (const char* option : {"Option4", "Option5", "Option6", "Option7"}) {
        clicked(option, &MainWindow::onTypeOptionClicked);
    }
    connect(control<QAction>("otkl"), &QAction::triggered, this, &MainWindow::onOpenLocationFile);
    connect(control<QListWidget>("List1"), &QListWidget::currentRowChanged, this,
            &MainWindow::onLocationPicked);
    // A click on the entry already picked picks it again, over what was typed since.
    connect(control<QListWidget>("List1"), &QListWidget::itemClicked, this,
            &MainWindow::onLocationPicked);
    clicked("Command6", &MainWindow::onFindNearby);
    const std::pair<const char*, char> languages[] = {
        {"Option8", 'e'}, {"Option9", 'r'}, {"Option10", 'f'}};
    for (const auto& [option, code] : languages) {
        connect(control<QRadioButton>(QString::fromUtf8(option)), &QRadioButton::clicked, this,
                [this, code = code] { onLanguageChosen(code); });
    }
    connect(control<QAction>("opr"), &QAction::triggered, this, &MainWindow::onAbout);
}

void MainWindow::startUp() {
    // The stored choice is applied as a click on its option would, and that option
    // replaces the design's selection (RUS) before the window is first shown.
    const char code = readLanguageSetting(m_programFolder);
    onLanguageChosen(code);
    const char* option = code == 'r' ? "Option9" : code == 'f' ? "Option10" : "Option8";
    control<QRadioButton>(QString::fromUtf8(option))->setChecked(true);
    setWindowTitle(QStringLiteral("%1 %2.%3")
                       .arg(QString::fromUtf8(programTitle), QString::number(TROVELA_VERSION_MAJOR),
                            QString::number(TROVELA_VERSION_MINOR)));
    control<QComboBox>("Combo1")->setEnabled(false);
    m_browser->setEnabled(false);
    for (GridRow& row : m_grid) {
        row.target->setEnabled(false);
        row.edit->setEnabled(false);
        row.save->setEnabled(false);
    }
}

void MainWindow::applyLanguage() {
    const char code = m_editor.languageCode();
    for (const AppliedText& text : textsForLanguage(code)) {
        setControlText(m_controls.value(QString::fromUtf8(text.control)), text.property,
                       QString::fromUtf8(text.text));
    }
    // The 13 items are made once; later only their texts change, so the chosen
    // entry stays chosen.
    auto* types = control<QComboBox>("Combo1");
    const bool firstFill = types->count() == 0;
    for (std::size_t i = 0; i < typeSearchTable.size(); ++i) {
        const QString text = QString::fromUtf8(typeSearchText(i, code));
        const int item = static_cast<int>(i);
        if (item < types->count()) {
            types->setItemText(item, text);
        } else {
            types->addItem(text);
        }
    }
    if (firstFill) {
        types->setCurrentIndex(-1); // adding the first item would choose it
    }
    if (m_map) {
        m_map->setLanguage(code);
    }
}

// ----- opening and browsing

void MainWindow::onOpen() {
    // Before the dialog, so that a cancelled open resets the route options too.
    m_editor.resetRouteOptions();
    showRouteOptions();

    const auto chosen = m_chooseCheckBin ? m_chooseCheckBin(m_lastCheckBin)
                                         : chooseCheckBinInDialog(m_lastCheckBin);
    if (!chosen) {
        return;
    }
    m_lastCheckBin = *chosen;
    const OpenOutcome outcome = m_editor.open(*chosen);
    if (outcome.status == OpenStatus::Failed) {
        return; // the previous document stays, shown as it was
    }
    if (!loadPointCount(outcome)) {
        return;
    }
    control<QComboBox>("Combo1")->setEnabled(true);
    control<QLabel>("Label9")->setText(pathToQString(m_editor.documentPath()));
    documentWritten();
}

std::optional<std::filesystem::path>
MainWindow::chooseCheckBinInDialog(const std::filesystem::path& last) {
    // Shown as "(check.bin)"; the pattern in the last parentheses is hidden.
    return chooseExistingFile(this, "CommonDialog1", checkBinDialogTitle(m_editor.languageCode()),
                              QStringLiteral("(check.bin) (*.bin)"), last);
}

bool MainWindow::loadPointCount(const OpenOutcome& outcome) {
    control<QLabel>("Label1(0)")->setText(formatInt(outcome.pointCount));
    if (outcome.status != OpenStatus::Opened) {
        showNoPoint();
        return false;
    }
    m_browser->setEnabled(true);
    {
        // The range may pull the old position into the new one; only the final
        // position 1 shows a point. The minimum and the steps stay as buildControls
        // set them: an opened file has at least one point, so the maximum never
        // goes below 1.
        const QSignalBlocker quiet(m_browser);
        m_browser->setMaximum(outcome.pointCount);
    }
    // Point 0 of the new file is shown even when the position was 1 already.
    moveBrowserTo(1, true);
    return true;
}

void MainWindow::showNoPoint() {
    m_browser->setEnabled(false);
    control<QComboBox>("Combo1")->setEnabled(false);
    showPointFields(std::nullopt);
    m_indexLabel->clear();
    for (GridRow& row : m_grid) {
        showEmptyRow(row);
    }
    // The path line names the open document, and there is none now.
    control<QLabel>("Label9")->clear();
}

void MainWindow::moveBrowserTo(int position, bool forceShow) {
    if (!m_editor.hasDocument()) {
        return; // no point to show, and the scroll bar must not pretend otherwise
    }
    const int before = m_browser->value();
    m_browser->setValue(position); // a change of position shows the point
    if (forceShow && m_browser->value() == before) {
        showPoint(before);
    }
}

void MainWindow::onBrowserPositionChanged(int position) {
    showPoint(position);
}

void MainWindow::showPoint(int position) {
    const PointView view = m_editor.showPoint(position);
    if (m_map) {
        m_map->setCurrentPoint(view.index);
    }
    showPointFields(view.point);
    m_indexLabel->setText(formatInt(view.index));
    for (std::size_t r = 0; r < m_grid.size(); ++r) {
        if (r < view.links.size()) {
            showLinkRow(m_grid[r], view.links[r]);
        } else {
            showEmptyRow(m_grid[r]);
        }
    }
}

void MainWindow::showPointFields(const std::optional<PointRecord>& point) {
    const FieldBoxes& f = m_fields;
    QLineEdit* const boxes[] = {f.x,    f.y,     f.z,     f.type, f.np,   f.nen1,
                                f.nen2, f.nen31, f.nen32, f.nen4, f.nen5, f.nen6};
    if (!point) {
        for (QLineEdit* box : boxes) {
            box->clear();
        }
        return;
    }
    const PointRecord& p = *point;
    f.x->setText(formatFloat(p.x));
    showStoredFloat(f.y, formatFloat(p.y));
    showStoredFloat(f.z, formatFloat(p.z));
    f.type->setText(formatInt(p.type));
    f.np->setText(formatInt(p.np));
    f.nen1->setText(formatInt(p.nen1));
    f.nen2->setText(formatInt(p.nen2));
    f.nen31->setText(formatInt(p.nen31));
    f.nen32->setText(formatInt(p.nen32));
    f.nen4->setText(formatInt(p.nen4));
    f.nen5->setText(formatInt(p.nen5));
    f.nen6->setText(formatInt(p.nen6));
}

void MainWindow::showLinkRow(GridRow& row, const LinkRecord& link) {
    if (row.look != GridRow::Look::Link) {
        row.look = GridRow::Look::Link;
        row.target->setFace(linkTargetColour);
        row.edit->setFace(linkButtonColour);
        row.save->setFace(linkButtonColour);
        row.distance->setFill(linkTargetColour);
        row.target->setEnabled(true);
        row.edit->setEnabled(true);
        row.save->setEnabled(true);
    }
    row.target->setText(formatInt(link.target));
    showStoredFloat(row.distance, formatFloat(link.distance));
}

void MainWindow::showEmptyRow(GridRow& row) {
    if (row.look != GridRow::Look::Empty) {
        row.look = GridRow::Look::Empty;
        row.target->setFace(emptyRowColour);
        row.edit->setFace(emptyRowColour);
        row.save->setFace(emptyRowColour);
        row.distance->setFill(emptyRowColour);
        row.target->setEnabled(false);
        row.edit->setEnabled(false);
        row.save->setEnabled(false);
    }
    row.target->setText(QString());
    showStoredFloat(row.distance, QString());
}

void MainWindow::showRouteOptions() {
    const RouteOptions& options = m_editor.routeOptions();
    auto* start = control<QRadioButton>("Option1");
    auto* middle = control<QRadioButton>("Option2");
    auto* end = control<QRadioButton>("Option3");
    start->setEnabled(options.startEnabled);
    middle->setEnabled(options.middleEnabled);
    end->setEnabled(options.endEnabled);
    switch (options.selected) {
    case RoutePosition::Start:
        start->setChecked(true);
        break;
    case RoutePosition::Middle:
        middle->setChecked(true);
        break;
    case RoutePosition::End:
        end->setChecked(true);
        break;
    }
}

void MainWindow::goToIndex(std::optional<double> index) {
    if (const auto position = m_editor.positionForIndex(index)) {
        moveBrowserTo(*position);
    }
}

void MainWindow::onGoTo() {
    goToIndex(readNumber(control<QLineEdit>("Text5")->text()));
}

void MainWindow::onFollowLink(int row) {
    goToIndex(readNumber(m_grid[static_cast<std::size_t>(row)].target->text()));
}

// ----- editing point fields and links

void MainWindow::setFeedback(Feedback* feedback) {
    m_feedback = feedback;
}

Vvod* MainWindow::numberInput() const {
    return m_vvod.data();
}

Feedback& MainWindow::actionFeedback() {
    return m_feedback ? *m_feedback : static_cast<Feedback&>(*m_messageBoxes);
}

bool MainWindow::readEditedFloat(const QLineEdit* box, std::optional<double>& value) {
    const bool edited =
        box->isModified() || box->text() != box->property(shownTextProperty).toString();
    value.reset();
    if (!edited) {
        return true;
    }
    value = readNumber(box->text());
    return value.has_value();
}

void MainWindow::onSaveY() {
    std::optional<double> y;
    if (!m_fields.y->text().isEmpty() && readEditedFloat(m_fields.y, y)) {
        if (m_editor.saveY(y)) {
            documentWritten();
        }
    }
}

void MainWindow::onSaveZ() {
    std::optional<double> z;
    if (!m_fields.z->text().isEmpty() && readEditedFloat(m_fields.z, z)) {
        if (m_editor.saveZ(z)) {
            documentWritten();
        }
    }
}

void MainWindow::onSaveNp() {
    if (const auto np = readNumber(m_fields.np->text())) {
        if (m_editor.saveNp(*np, actionFeedback())) {
            documentWritten();
        }
    }
}

void MainWindow::onSaveNen() {
    // The save is tied to the Z box: with Z empty nothing is saved.
    if (m_fields.z->text().isEmpty()) {
        return;
    }
    const FieldBoxes& f = m_fields;
    std::array<double, 7> values{};
    const QLineEdit* const boxes[] = {f.nen1, f.nen2, f.nen31, f.nen32, f.nen4, f.nen5, f.nen6};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto value = readNumber(boxes[i]->text());
        if (!value) {
            return;
        }
        values[i] = *value;
    }
    if (m_editor.saveNen(
            {values[0], values[1], values[2], values[3], values[4], values[5], values[6]})) {
        documentWritten();
    }
}

void MainWindow::onEditLinkTarget(int row) {
    // Not modal: only the disabled main window keeps the user to the dialog. The dialog
    // is created after the main window is disabled and enabled on its own, so that it
    // alone takes input.
    setEnabled(false);
    if (m_vvod) {
        m_vvod->finish();
    }
    auto* vvod = new Vvod(m_editor.languageCode(), this);
    vvod->setEnabled(true);
    connect(vvod, &Vvod::accepted, this, &MainWindow::onNumberInputAccepted);
    connect(vvod, &Vvod::cancelled, this, &MainWindow::endLinkEdit);
    vvod->centreOver(*this);
    vvod->show();
    vvod->activateWindow();
    m_vvod = vvod;
    m_editor.beginLinkEdit(row);
}

void MainWindow::onNumberInputAccepted(const QString& text) {
    const int row = m_editor.editedLinkRow();
    if (row < 0 || row >= layout::linkGridRows) {
        endLinkEdit();
        return;
    }
    GridRow& gridRow = m_grid[static_cast<std::size_t>(row)];
    const auto target = readNumber(text);
    std::optional<double> distance;
    const bool distanceRead = readEditedFloat(gridRow.distance, distance);
    const Status written = target && distanceRead ? m_editor.acceptLinkEdit(*target, distance)
                                                  : Status(Error{ErrorCode::InvalidInput});
    if (!written && written.error().code == ErrorCode::InvalidInput) {
        // A number the link cannot take: the dialog stays open for another try.
        actionFeedback().beep();
        return;
    }
    if (written) {
        // Shown as typed: "007" stays "007" on the button, while 7 is written.
        gridRow.target->setText(text);
    }
    endLinkEdit();
    if (written) {
        documentWritten();
    }
}

void MainWindow::endLinkEdit() {
    // The dialog is deleted once control returns to the event loop; from now on it is
    // gone for the window.
    if (Vvod* vvod = m_vvod.data()) {
        m_vvod = nullptr;
        vvod->finish();
    }
    setEnabled(true);
    activateWindow();
    setFocus();
}

void MainWindow::onSaveLinkRow(int row) {
    m_editor.beginLinkEdit(row);
    const GridRow& gridRow = m_grid[static_cast<std::size_t>(row)];
    std::optional<double> distance;
    if (!readEditedFloat(gridRow.distance, distance)) {
        return;
    }
    const auto target = readNumber(gridRow.target->text());
    const auto type = readNumber(m_fields.type->text());
    if (target && type) {
        if (m_editor.saveLinkRow(row, distance, *target, *type)) {
            documentWritten();
        }
    }
}

// ----- actions wired here and carried out elsewhere

void MainWindow::onFindNp() {
    const QString text = control<QLineEdit>("Text7")->text();
    // Only the digits 0 to 9 make an N.P. number; pasted text may hold anything else.
    if (text.isEmpty() || !allDigits(text)) {
        return;
    }
    const auto value = readNumber(text);
    if (!value) {
        return;
    }
    // The number shown for the point on show, typed again: go on after that point,
    // so that pressing again steps through the points that carry it.
    const bool startAfterCurrent = text == m_fields.np->text();
    if (const auto position = m_editor.findNp(*value, startAfterCurrent, actionFeedback())) {
        moveBrowserTo(*position);
    }
}

void MainWindow::onTypeChosen() {
    moveBrowserTo(1);
}

void MainWindow::onFindType() {
    if (const auto position = m_editor.findNextType(control<QComboBox>("Combo1")->currentIndex())) {
        moveBrowserTo(*position);
    }
}

void MainWindow::onAdd() {
    const auto checked = [this](const char* name) {
        return control<QRadioButton>(QString::fromUtf8(name))->isChecked();
    };
    AddInput input;
    input.x = readNumber(control<QLineEdit>("Text10")->text());
    input.y = readNumber(control<QLineEdit>("Text11")->text());
    input.z = readNumber(control<QLineEdit>("Text12")->text());
    input.kind = checked("Option7")   ? PointKind::Np
                 : checked("Option6") ? PointKind::Techno
                 : checked("Option5") ? PointKind::Pedestrian
                                      : PointKind::Bars;
    input.position = checked("Option3")   ? RoutePosition::End
                     : checked("Option2") ? RoutePosition::Middle
                                          : RoutePosition::Start;
    const AddOutcome outcome = m_editor.add(input, actionFeedback());
    showRouteOptions();
    if (!outcome.inserted) {
        return;
    }
    control<QLabel>("Label1(0)")->setText(formatInt(outcome.pointCount));
    m_browser->setMaximum(m_browser->maximum() + 1);
    documentWritten();
    // The new point may take the index on show: it is shown all the same.
    moveBrowserTo(outcome.newIndex + 1, true);
}

void MainWindow::onTypeOptionClicked() {
    // Frame7 covers the route options while the N.P. type is selected.
    control<QWidget>("Frame7")->setVisible(control<QRadioButton>("Option7")->isChecked());
}

// ----- the location list and the proximity search

void MainWindow::onOpenLocationFile() {
    // Before the dialog: a cancelled open leaves no location file and an empty list.
    m_editor.locations().close();
    locationsChanged();
    auto* list = control<QListWidget>("List1");
    {
        const QSignalBlocker quiet(list);
        list->clear();
    }

    const auto chosen = m_chooseLocationFile ? m_chooseLocationFile(m_lastLocationFile)
                                             : chooseLocationFileInDialog(m_lastLocationFile);
    if (!chosen) {
        return;
    }
    m_lastLocationFile = *chosen;
    const auto names = m_editor.locations().open(*chosen);
    if (!names) {
        return;
    }
    QStringList items;
    items.reserve(static_cast<qsizetype>(names->size()));
    for (const std::string& name : *names) {
        items.append(QString::fromStdString(name));
    }
    const QSignalBlocker quiet(list);
    list->addItems(items);
    list->setCurrentRow(-1); // nothing is picked until the user picks
    locationsChanged();
}

void MainWindow::locationsChanged() {
    if (!m_map) {
        return;
    }
    std::vector<MapMarker> markers;
    const auto& locations = m_editor.locations();
    for (std::size_t k = 0; k < locations.places().size(); ++k) {
        if (const auto& place = locations.places()[k]) {
            markers.push_back({locations.names()[k], place->x, place->z});
        }
    }
    m_map->setMarkers(std::move(markers));
}

std::optional<std::filesystem::path>
MainWindow::chooseLocationFileInDialog(const std::filesystem::path& last) {
    // Shown as "(*.bin)"; the pattern in the last parentheses is hidden.
    return chooseExistingFile(
        this, "CommonDialog2",
        QString::fromUtf8(dialogTitle(Dialog::OpenLocationFile, m_editor.languageCode())),
        QStringLiteral("(*.bin) (*.bin)"), last);
}

void MainWindow::onLocationPicked() {
    const int row = control<QListWidget>("List1")->currentRow();
    if (row < 0) {
        return;
    }
    const auto picked = m_editor.locations().pick(row);
    if (!picked) {
        return; // the file lost the record: the boxes keep what they hold
    }
    control<QLineEdit>("Text10")->setText(QString::fromStdString(picked->x));
    control<QLineEdit>("Text11")->setText(QString::fromStdString(picked->y));
    control<QLineEdit>("Text12")->setText(QString::fromStdString(picked->z));
}

void MainWindow::onFindNearby() {
    const QString x = control<QLineEdit>("Text10")->text();
    if (x.isEmpty()) {
        return;
    }
    const ProximityInput input{readNumber(x), readNumber(control<QLineEdit>("Text12")->text()),
                               readNumber(control<QLineEdit>("Text14")->text())};
    if (const auto position = m_editor.findNearby(input, actionFeedback())) {
        moveBrowserTo(*position);
    }
}

void MainWindow::onLanguageChosen(char code) {
    m_editor.setLanguageCode(code);
    applyLanguage();
    storeLanguageSetting(m_programFolder, code);
}

void MainWindow::onAbout() {
    if (m_about) {
        // Already open: to the front, with the texts of its opening.
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_about = new AboutWindow(m_editor.languageCode());
    m_about->show();
}

} // namespace trovela
