#include "window/main_window.h"

#include "window/main_window_layout.h"
#include "window/main_window_location_list.h"
#include "window/main_window_map.h"
#include "window/about_window.h"
#include "window/edit_menu.h"
#include "window/link_list_dialog.h"
#include "lang/ui_texts.h"
#include "widgets/digit_only_filter.h"
#include "widgets/fitted_text.h"
#include "widgets/flat_widgets.h"
#include "widgets/fonts.h"
#include "widgets/message_box_feedback.h"
#include "widgets/path_text.h"
#include "widgets/qt_translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>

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
    } else if (auto* option = qobject_cast<QRadioButton*>(control)) {
        option->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text); // a button fits its caption as it draws it
    } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        frame->setTitle(text);
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
    }
}

/// Fits the caption of a label or an option to its control (a button fits its own as
/// it draws it, a frame's title needs none).
void fitCaptionOf(QObject* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        fitCaption(*label);
    } else if (auto* option = qobject_cast<QRadioButton*>(control)) {
        fitCaption(*option);
    }
}

/// Every control the language table names exists, so that a misspelt name fails the
/// first window built instead of leaving a caption unchanged.
void checkLanguageTableNames(const ControlsByName& controls) {
    for (const char code : {'r', 'e', 'f'}) {
        for (const AppliedText& text : textsForLanguage(code)) {
            const QString name = QString::fromUtf8(text.control);
            if (!controls.contains(name)) {
                qFatal("main window: the language table names %s, which it lacks",
                       qPrintable(name));
            }
        }
    }
}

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

MainWindow::MainWindow(std::filesystem::path settingFolder, QWidget* parent)
    : MainWindow(LanguageSetting(std::move(settingFolder)), parent) {}

MainWindow::MainWindow(LanguageSetting languageSetting, QWidget* parent)
    : QMainWindow(parent), m_languageSetting(std::move(languageSetting)),
      m_digitOnly(new DigitOnlyFilter(this)),
      m_messageBoxes(std::make_unique<MessageBoxFeedback>(this)) {
    setObjectName(QStringLiteral("Form1"));
    // The route options change before the message that ends a route.
    m_messageBoxes->setBeforeMessage([this] { showRouteOptions(); });
    setFont(controlFont({}));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Form1.client"));
    client->setFixedSize(mainClientWidth, mainClientHeight);
    setCentralWidget(client);
    // The window's size follows its fixed content: the client area and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_controlsByName = buildControls(*client);
    // Fitted once the language's texts are in: measuring the design's own captions,
    // which the language replaces, would load fonts for nothing.
    for (QObject* control : std::as_const(m_controlsByName)) {
        m_unfittedCaptions.insert(control);
    }
    buildMenus(*menuBar(), m_controlsByName);
    checkLanguageTableNames(m_controlsByName);
    m_ui = findControls(m_controlsByName);
    m_locationNames = new LocationListModel(m_editor.locations(), this);
    m_ui.locations->setModel(m_locationNames);
    // A dragged thumb shows its point once released, not on the way. Set before the
    // wiring: the new range moves the position, and there is no point to show yet.
    m_ui.scrollBar->setTracking(false);
    m_ui.scrollBar->setRange(1, 1);
    m_ui.scrollBar->setSingleStep(1);
    m_ui.scrollBar->setPageStep(1);
    m_map = std::make_unique<MapPresenter>(
        *this, m_editor, MapPresenter::ProbeBoxes{m_ui.x, m_ui.y, m_ui.z, m_ui.range,
                                           m_ui.routeCover->parentWidget()},
        [this](std::int32_t point) { goToIndex(point); },
        [this]() -> Feedback& { return actionFeedback(); });
    m_map->setAddControls({m_ui.add, m_ui.bars, m_ui.pedestrian, m_ui.techno, m_ui.npPoint,
                           m_ui.routeStart, m_ui.routeMiddle, m_ui.routeEnd});

    m_editMenu = std::make_unique<EditMenu>(
        m_editor, EditMenu::Items{m_ui.undo, m_ui.redo, m_ui.deletePoint, m_ui.addLink,
                                  m_ui.movePoint, m_ui.endRoute});
    m_moreLinks = std::make_unique<MoreLinks>(
        m_editor, *makeMoreLinksNote(*control<QWidget>(QStringLiteral("Frame8"))),
        *m_ui.deleteLinks);
    // Last: the map and the menu are up to date when the window brings a point on show.
    m_editor.addListener(*this);

    wireEvents();
    wireKeys();
    wireHistory();
    wireStructuralEdits();
    m_editor.setNoticeFeedback(&actionFeedback());
    startUp();
}

MainWindow::~MainWindow() {
    // The About window has no parent, so that it stays when the main window closes;
    // it goes with the window object all the same.
    delete m_about;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    m_map->close();
    QMainWindow::closeEvent(event);
}

void MainWindow::wireEvents() {
    const auto clicked = [this](QAbstractButton* button, void (MainWindow::*slot)()) {
        connect(button, &QAbstractButton::clicked, this, slot);
    };
    connect(m_ui.open, &QAction::triggered, this, &MainWindow::onOpen);
    connect(m_ui.map, &QAction::triggered, this, [this] { m_map->open(); });
    for (QLineEdit* box : {m_ui.x, m_ui.z, m_ui.range}) {
        connect(box, &QLineEdit::textChanged, this, [this] { m_map->probeChanged(); });
    }
    connect(m_ui.scrollBar, &QScrollBar::valueChanged, this, &MainWindow::onScrolled);
    clicked(m_ui.goTo, &MainWindow::onGoTo);
    for (int r = 0; r < linkGridRows; ++r) {
        const LinkGridRow& row = m_ui.grid[static_cast<std::size_t>(r)];
        connect(row.target, &QPushButton::clicked, this, [this, r] { onFollowLink(r); });
        connect(row.edit, &QPushButton::clicked, this, [this, r] { onEditLinkTarget(r); });
        connect(row.save, &QPushButton::clicked, this, [this, r] { onSaveLinkRow(r); });
    }
    clicked(m_ui.saveY, &MainWindow::onSaveY);
    clicked(m_ui.saveZ, &MainWindow::onSaveZ);
    clicked(m_ui.saveNp, &MainWindow::onSaveNp);
    clicked(m_ui.saveNen, &MainWindow::onSaveNen);
    clicked(m_ui.findNp, &MainWindow::onFindNp);
    m_ui.npNumber->installEventFilter(m_digitOnly);
    connect(m_ui.types, &QComboBox::activated, this, &MainWindow::onTypeChosen);
    clicked(m_ui.findType, &MainWindow::onFindType);
    clicked(m_ui.add, &MainWindow::onAdd);
    for (QRadioButton* option : {m_ui.bars, m_ui.pedestrian, m_ui.techno, m_ui.npPoint}) {
        clicked(option, &MainWindow::onTypeOptionClicked);
    }
    connect(m_ui.openLocations, &QAction::triggered, this, &MainWindow::onOpenLocationFile);
    connect(m_ui.locations->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::onLocationPicked);
    // A click on the entry already picked picks it again, over what was typed since.
    connect(m_ui.locations, &QAbstractItemView::clicked, this, &MainWindow::onLocationPicked);
    clicked(m_ui.findNearby, &MainWindow::onFindNearby);
    const std::pair<QRadioButton*, char> languages[] = {
        {m_ui.english, 'e'}, {m_ui.russian, 'r'}, {m_ui.french, 'f'}};
    for (const auto& [option, code] : languages) {
        connect(option, &QRadioButton::clicked, this,
                [this, code = code] { onLanguageChosen(code); });
    }
    connect(m_ui.about, &QAction::triggered, this, &MainWindow::onAbout);
}

void MainWindow::startUp() {
    // The stored choice is applied as a click on its option would, and that option
    // replaces the design's selection (RUS) before the window is first shown.
    const char code = m_languageSetting.read();
    onLanguageChosen(code);
    QRadioButton* option = code == 'r' ? m_ui.russian : code == 'f' ? m_ui.french : m_ui.english;
    option->setChecked(true);
    setWindowTitle(QStringLiteral("%1 %2.%3")
                       .arg(QString::fromUtf8(programTitle), QString::number(TROVELA_VERSION_MAJOR),
                            QString::number(TROVELA_VERSION_MINOR)));
    m_ui.types->setEnabled(false);
    m_ui.scrollBar->setEnabled(false);
    for (LinkGridRow& row : m_ui.grid) {
        row.target->setEnabled(false);
        row.edit->setEnabled(false);
        row.save->setEnabled(false);
        skipOnTab(row);
    }
}

// ----- language

void MainWindow::applyLanguage() {
    const char code = m_editor.languageCode();
    useQtTranslations(code); // the file dialogs speak the language too
    for (const AppliedText& text : textsForLanguage(code)) {
        QObject* control = m_controlsByName.value(QString::fromUtf8(text.control));
        setControlText(control, text.property, QString::fromUtf8(text.text));
        if (text.property != TextProperty::Tooltip) {
            m_unfittedCaptions.insert(control);
        }
    }
    // Each caption once, with its new text.
    for (QObject* control : std::as_const(m_unfittedCaptions)) {
        fitCaptionOf(control);
    }
    m_unfittedCaptions.clear();
    // The 13 items are made once; later only their texts change, so the chosen
    // entry stays chosen.
    QComboBox* types = m_ui.types;
    const bool firstFill = types->count() == 0;
    for (std::size_t i = 0; i < pointTypeTable.size(); ++i) {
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
    m_map->languageChanged(code);
    m_editMenu->show();
    m_moreLinks->languageChanged();
}

void MainWindow::onLanguageChosen(char code) {
    m_editor.setLanguageCode(code);
    applyLanguage();
    m_languageSetting.store(code);
}

// ----- dialogs and feedback

std::optional<std::filesystem::path>
MainWindow::chooseCheckBinInDialog(const std::filesystem::path& last) {
    // Shown as "(check.bin)"; the pattern in the last parentheses is hidden.
    return chooseExistingFile(this, "CommonDialog1", checkBinDialogTitle(m_editor.languageCode()),
                              QStringLiteral("(check.bin) (*.bin)"), last);
}

std::optional<std::filesystem::path>
MainWindow::chooseLocationFileInDialog(const std::filesystem::path& last) {
    // Shown as "(*.bin)"; the pattern in the last parentheses is hidden.
    return chooseExistingFile(
        this, "CommonDialog2",
        QString::fromUtf8(dialogTitle(Dialog::OpenLocationFile, m_editor.languageCode())),
        QStringLiteral("(*.bin) (*.bin)"), last);
}

void MainWindow::setFeedback(Feedback* feedback) {
    m_feedback = feedback;
    m_editor.setNoticeFeedback(&actionFeedback());
}

Feedback& MainWindow::actionFeedback() {
    return m_feedback ? *m_feedback : static_cast<Feedback&>(*m_messageBoxes);
}

void MainWindow::onAbout() {
    if (!m_about) {
        m_about = new AboutWindow(m_editor.languageCode());
        m_about->show();
    }
    // To the front and active, new or already open (then with the texts of its
    // opening): a tool window is not given the keyboard by being shown, and Enter or
    // Esc must close it, not run what the main window's focused box would run.
    m_about->raise();
    m_about->activateWindow();
}

} // namespace trovela
