// The keyboard: Enter in the boxes that start an action, the keys that move the browser
// from anywhere in the window, and the text boxes' share of those keys. The menu
// items' shortcuts stand in the menu table; the Tab order in the layout's.

#include "window/main_window.h"
#include "window/main_window_map.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <functional>
#include <tuple>

namespace trovela {

namespace {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

/// Runs an action on Enter in a box whose key filter discards Enter as a typed
/// character, so that returnPressed never comes. Enter still types nothing.
class EnterRunsAction : public QObject {
  public:
    EnterRunsAction(QObject* parent, std::function<void()> action)
        : QObject(parent), m_action(std::move(action)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent*>(event))) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_action;
};

/// Settles which of the browser's keys a focused control keeps. A one-line text box
/// would take Ctrl+Home and Ctrl+End for what Home and End do already: the window takes
/// them. The location list keeps Page Up and Page Down to page through its names.
class BrowserKeyShare : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) {
            return QObject::eventFilter(watched, event);
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool homeOrEnd = key->key() == Qt::Key_Home || key->key() == Qt::Key_End;
        const bool page = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        if (qobject_cast<QLineEdit*>(watched) && homeOrEnd &&
            key->modifiers() == Qt::ControlModifier) {
            event->ignore(); // not the box's: the window's shortcut runs
            return true;
        }
        if (qobject_cast<QAbstractItemView*>(watched) && page &&
            key->modifiers() == Qt::NoModifier) {
            event->accept(); // the list's: it gets the key press
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

/// Left and Right on the focused scroll bar step it as its left and right arrows do. A
/// horizontal QScrollBar swaps them (it inverts its keys so that they move a view's
/// content); its wheel keeps that rule.
class ArrowKeysFollowTheArrows : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* bar = qobject_cast<QScrollBar*>(watched);
        if (bar && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::NoModifier &&
                (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
                bar->triggerAction(key->key() == Qt::Key_Left
                                       ? QAbstractSlider::SliderSingleStepSub
                                       : QAbstractSlider::SliderSingleStepAdd);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void MainWindow::wireKeys() {
    connect(m_ui.goToIndex, &QLineEdit::returnPressed, this, &MainWindow::onGoTo);
    connect(m_ui.range, &QLineEdit::returnPressed, this, &MainWindow::onFindNearby);
    // Installed after the digit-only filter, so that it sees Enter first.
    m_ui.npNumber->installEventFilter(new EnterRunsAction(this, [this] { onFindNp(); }));

    // The browser's keys act as its scroll bar's arrows would, and only where those
    // could be clicked.
    const std::tuple<const char*, QKeySequence, std::function<int()>> moves[] = {
        {"nextPointKey", QKeySequence(Qt::Key_PageDown),
         [this] { return m_ui.scrollBar->value() + 1; }},
        {"previousPointKey", QKeySequence(Qt::Key_PageUp),
         [this] { return m_ui.scrollBar->value() - 1; }},
        {"firstPointKey", QKeySequence(Qt::CTRL | Qt::Key_Home),
         [this] { return m_ui.scrollBar->minimum(); }},
        {"lastPointKey", QKeySequence(Qt::CTRL | Qt::Key_End),
         [this] { return m_ui.scrollBar->maximum(); }},
    };
    for (const auto& [name, keys, target] : moves) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, target = target] {
            if (m_ui.scrollBar->isEnabled()) {
                scrollBrowserTo(target());
            }
        });
        addAction(action);
    }
    auto* share = new BrowserKeyShare(this);
    for (QLineEdit* box : centralWidget()->findChildren<QLineEdit*>()) {
        box->installEventFilter(share);
    }
    m_ui.locations->installEventFilter(share);
    m_ui.scrollBar->installEventFilter(new ArrowKeysFollowTheArrows(this));
    wireRouteKeys();
    // The map window takes the keys that step the point on show, Undo and Redo, and the
    // menu's keys, as the main window does.
    m_map->shareKeys({findChild<QAction*>(QStringLiteral("nextPointKey")),
                      findChild<QAction*>(QStringLiteral("previousPointKey")), m_ui.undo,
                      m_ui.redo, m_ui.open, m_ui.map, m_ui.about});
}

void MainWindow::wireRouteKeys() {
    // Ctrl+Enter adds the point from anywhere in the window, so that a route is typed
    // without reaching for the mouse.
    auto* add = new QAction(this);
    add->setObjectName(QStringLiteral("addKey"));
    add->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(add, &QAction::triggered, this, [this] {
        if (m_ui.add->isEnabled()) {
            m_ui.add->click();
        }
    });
    addAction(add);
    // Tab runs through Add's boxes, then its options, then Add itself: the order a route
    // is typed in. Of each group of options Tab visits the selected one; the arrow keys
    // move the selection.
    QWidget* const order[] = {m_ui.x,           m_ui.y,          m_ui.z,
                              m_ui.bars,        m_ui.pedestrian, m_ui.techno,
                              m_ui.npPoint,     m_ui.routeStart, m_ui.routeMiddle,
                              m_ui.routeEnd,    m_ui.add};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget::setTabOrder(order[i], order[i + 1]);
    }
    // The first stop of the window's Tab order: where the focus is when it opens.
    m_ui.x->setFocus();
}

void MainWindow::keepSelectedOnTab(std::initializer_list<QRadioButton*> group) {
    for (QRadioButton* option : group) {
        const Qt::FocusPolicy policy = option->focusPolicy();
        option->setFocusPolicy(option->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                   : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

} // namespace trovela
