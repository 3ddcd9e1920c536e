#include "browser/main_window.h"

#include "browser/main_window_layout.h"
#include "browser/main_window_widgets.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cassert>

namespace trovela {

QString checkBinDialogTitle(char languageCode) {
    switch (languageCode) {
    case 'r':
        return QStringLiteral("Загрузить файл check.bin");
    case 'f':
        return QStringLiteral("Ouvrir un check.bin");
    default:
        return QStringLiteral("Open check.bin");
    }
}

namespace {

QString rowName(const char* base, int row) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(row);
}

QPalette withColour(QPalette palette, QPalette::ColorRole role, const QColor& colour) {
    palette.setColor(role, colour);
    return palette;
}

QWidget* makeControl(const ControlSpec& spec, QWidget* parent) {
    const QString text = QString::fromUtf8(spec.text);
    QWidget* widget = nullptr;
    QPalette palette = parent->palette();
    switch (spec.kind) {
    case ControlKind::Frame: {
        auto* frame = new FrameBox(text, parent);
        frame->setAutoFillBackground(true);
        widget = frame;
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setWordWrap(true);
        label->setAlignment(((spec.flags & look::centred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        label->setAutoFillBackground(!(spec.flags & look::transparent));
        widget = label;
        break;
    }
    case ControlKind::TextBox: {
        auto* box = new QLineEdit(text, parent);
        box->setAlignment((spec.flags & look::centred) ? Qt::AlignCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter);
        box->setReadOnly(spec.flags & look::readOnly);
        box->setFrame(!(spec.flags & look::noBorder));
        if (spec.maxLength > 0) {
            box->setMaxLength(spec.maxLength);
        }
        if (spec.backColour) {
            palette.setColor(QPalette::Base, *spec.backColour);
        }
        widget = box;
        break;
    }
    case ControlKind::Button:
        widget = new CaptionButton(text, parent);
        break;
    case ControlKind::GraphicButton:
        widget = new GraphicButton(text, parent);
        if (spec.backColour) {
            palette.setColor(QPalette::Button, *spec.backColour);
        }
        break;
    case ControlKind::Option: {
        auto* option = new QRadioButton(text, parent);
        option->setChecked(spec.flags & look::selected);
        widget = option;
        break;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setCurrentIndex(-1);
        widget = combo;
        break;
    }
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
    if (spec.kind != ControlKind::TextBox && spec.kind != ControlKind::GraphicButton &&
        spec.backColour) {
        palette.setColor(QPalette::Window, *spec.backColour);
    }
    if (spec.textColour) {
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            palette.setColor(role, *spec.textColour);
        }
    }
    widget->setPalette(palette);
    widget->setObjectName(QString::fromStdString(spec.name));
    widget->setFont(controlFont(spec.font));
    widget->setGeometry(spec.rect);
    if (*spec.toolTip) {
        widget->setToolTip(QString::fromUtf8(spec.toolTip));
    }
    if (spec.flags & look::saveCursor) {
        widget->setCursor(saveCursor());
    }
    if (spec.flags & look::hidden) {
        widget->hide();
    }
    return widget;
}

} // namespace

MainWindow::MainWindow(std::filesystem::path programFolder, QWidget* parent)
    : QMainWindow(parent), m_programFolder(std::move(programFolder)),
      m_digitOnly(new DigitOnlyFilter(this)) {
    setObjectName(QStringLiteral("Form1"));
    setFont(controlFont({}));
    setWindowIcon(trovelaIcon());
    buildControls();
    buildMenus();
    wireEvents();
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1.client"));
    client->setFixedSize(mainClientWidth, mainClientHeight);
    setCentralWidget(client);
    // The window's size follows its fixed content: the client area and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    for (const ControlSpec& spec : mainWindowLayout()) {
        QWidget* parent =
            spec.parent.empty()
                ? client
                : qobject_cast<QWidget*>(m_controls.value(QString::fromStdString(spec.parent)));
        assert(parent);
        QWidget* widget = makeControl(spec, parent);
        m_controls.insert(widget->objectName(), widget);
        if (spec.kind == ControlKind::Shape) {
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
    for (int r = 0; r < linkGridRowCount; ++r) {
        GridRow& row = m_grid[static_cast<std::size_t>(r)];
        row.target = control<QPushButton>(rowName("Command5", r));
        row.edit = control<QPushButton>(rowName("Command11", r));
        row.distance = control<QLineEdit>(rowName("Text8", r));
        row.save = control<QPushButton>(rowName("Command12", r));
    }

    const GridRow& first = m_grid[0];
    const QColor linkTarget(206, 255, 203), linkButton(137, 215, 111), empty(192, 192, 192);
    m_linkTargetLook = withColour(first.target->palette(), QPalette::Button, linkTarget);
    m_linkButtonLook = withColour(first.edit->palette(), QPalette::Button, linkButton);
    m_emptyButtonLook = withColour(first.edit->palette(), QPalette::Button, empty);
    m_linkDistanceLook = withColour(first.distance->palette(), QPalette::Base, linkTarget);
    m_emptyDistanceLook = withColour(first.distance->palette(), QPalette::Base, empty);

    m_browser = control<QScrollBar>("VScroll1");
    // A dragged thumb shows its point once released, not on the way.
    m_browser->setTracking(false);
    m_browser->setRange(1, 1);
    m_browser->setSingleStep(1);
    m_browser->setPageStep(1);
}

void MainWindow::buildMenus() {
    QMenu* current = nullptr;
    for (const MenuSpec& spec : mainWindowMenus()) {
        const QString name = QString::fromUtf8(spec.name);
        const QString text = QString::fromUtf8(spec.text);
        if (!spec.menu) {
            current = menuBar()->addMenu(text);
            current->setObjectName(name);
            current->menuAction()->setObjectName(name + QStringLiteral(".menu"));
            m_controls.insert(name, current);
            continue;
        }
        QAction* action = current->addAction(text);
        action->setObjectName(name);
        action->setEnabled(spec.enabled);
        m_controls.insert(name, action);
    }
}

void MainWindow::wireEvents() {
    auto clicked = [this](const char* name, void (MainWindow::*slot)()) {
        connect(control<QAbstractButton>(QString::fromUtf8(name)), &QAbstractButton::clicked, this,
                slot);
    };
    connect(control<QAction>("open1"), &QAction::triggered, this, &MainWindow::onOpen);
    connect(m_browser, &QScrollBar::valueChanged, this, &MainWindow::onBrowserPositionChanged);
    clicked("Command1", &MainWindow::onGoTo);
    for (int r = 0; r < linkGridRowCount; ++r) {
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
    applyLanguage();
    setWindowTitle(
        QStringLiteral("Trovela %1.%2").arg(TROVELA_VERSION_MAJOR).arg(TROVELA_VERSION_MINOR));
    control<QComboBox>("Combo1")->setEnabled(false);
    m_browser->setEnabled(false);
    for (GridRow& row : m_grid) {
        row.target->setEnabled(false);
        row.edit->setEnabled(false);
        row.save->setEnabled(false);
    }
}

void MainWindow::applyLanguage() {
    // Captions, menu texts, tooltips and the type list in languageCode's language.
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
}

std::optional<std::filesystem::path>
MainWindow::chooseCheckBinInDialog(const std::filesystem::path& last) {
    QFileDialog dialog(this, checkBinDialogTitle(m_editor.languageCode()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Shown as "(check.bin)"; the pattern in the last parentheses is hidden.
    dialog.setNameFilter(QStringLiteral("(check.bin) (*.bin)"));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!last.empty()) {
        dialog.selectFile(pathToQString(last));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return qStringToPath(dialog.selectedFiles().constFirst());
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
        // position 1 shows a point.
        const QSignalBlocker quiet(m_browser);
        m_browser->setMinimum(1);
        m_browser->setMaximum(outcome.pointCount);
        m_browser->setPageStep(1);
        m_browser->setSingleStep(1);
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
    f.y->setText(formatFloat(p.y));
    f.z->setText(formatFloat(p.z));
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
        row.target->setPalette(m_linkTargetLook);
        row.edit->setPalette(m_linkButtonLook);
        row.save->setPalette(m_linkButtonLook);
        row.distance->setPalette(m_linkDistanceLook);
        row.target->setEnabled(true);
        row.edit->setEnabled(true);
        row.save->setEnabled(true);
    }
    row.target->setText(formatInt(link.target));
    row.distance->setText(formatFloat(link.distance));
}

void MainWindow::showEmptyRow(GridRow& row) {
    if (row.look != GridRow::Look::Empty) {
        row.look = GridRow::Look::Empty;
        row.target->setPalette(m_emptyButtonLook);
        row.edit->setPalette(m_emptyButtonLook);
        row.save->setPalette(m_emptyButtonLook);
        row.distance->setPalette(m_emptyDistanceLook);
        row.target->setEnabled(false);
        row.edit->setEnabled(false);
        row.save->setEnabled(false);
    }
    row.target->setText(QString());
    row.distance->clear();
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

void MainWindow::onGoTo() {
    const auto position =
        m_editor.positionForIndex(readNumber(control<QLineEdit>("Text5")->text()));
    if (position) {
        moveBrowserTo(*position);
    }
}

void MainWindow::onFollowLink(int row) {
    const QString target = m_grid[static_cast<std::size_t>(row)].target->text();
    const auto position = m_editor.positionForIndex(readNumber(target));
    if (position) {
        moveBrowserTo(*position);
    }
}

// ----- actions wired here and carried out elsewhere

void MainWindow::onSaveY() {
    // Save the Y box into the point on show.
}

void MainWindow::onSaveZ() {
    // Save the Z box into the point on show.
}

void MainWindow::onSaveNp() {
    // Save the N.P. box into the point on show, after the uniqueness check.
}

void MainWindow::onSaveNen() {
    // Save the seven nen boxes into the point on show.
}

void MainWindow::onEditLinkTarget(int row) {
    // Ask for a new target of the link in this row with the number-input dialog.
    (void)row;
}

void MainWindow::onSaveLinkRow(int row) {
    // Save this grid row's target and distance as the link of its row.
    (void)row;
}

void MainWindow::onFindNp() {
    // Find the next point with the N.P. number typed in Text7.
}

void MainWindow::onTypeChosen() {
    // A type was picked in Combo1: start its search from the first point.
}

void MainWindow::onFindType() {
    // Find the next point of the type chosen in Combo1.
}

void MainWindow::onAdd() {
    // Add a point from Text10..Text12 with the chosen type and route position.
}

void MainWindow::onTypeOptionClicked() {
    // Show or hide Frame7 over the route options for the chosen point type.
}

void MainWindow::onOpenLocationFile() {
    // Open a location file and fill List1 with its names.
}

void MainWindow::onLocationPicked() {
    // Copy the picked location's coordinates into Text10..Text12.
}

void MainWindow::onFindNearby() {
    // Find a point within Text14 of the X and Z in Text10 and Text12.
}

void MainWindow::onLanguageChosen(char code) {
    // Switch the interface to this language and store the choice in lang.ini.
    (void)code;
}

void MainWindow::onAbout() {
    // Show the About window.
}

} // namespace trovela
