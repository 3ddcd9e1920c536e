// The Edit menu's Undo and Redo, with their keys everywhere in the window, and what
// the window shows once the editor found the document changed by another program.

#include "window/main_window.h"
#include "window/main_window_map.h"
#include "lang/ui_texts.h"
#include "widgets/number_text.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

namespace trovela {

namespace {

/// Keeps the text boxes from taking the keys of Undo and Redo for their own text: the
/// boxes hold a few characters, the keys belong to the file's history. A box claims
/// them by accepting the ShortcutOverride; ignored here, they go to the menu's items.
/// While an item is disabled its keys do nothing, in the box neither.
class HistoryKeys : public QObject {
  public:
    HistoryKeys(QObject* parent, std::initializer_list<const QAction*> actions)
        : QObject(parent), m_actions(actions) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool override = event->type() == QEvent::ShortcutOverride;
        if ((override || event->type() == QEvent::KeyPress) &&
            isHistoryKey(*static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool isHistoryKey(const QKeyEvent& key) const {
        const QKeySequence pressed(key.keyCombination());
        for (const QAction* action : m_actions) {
            if (action->shortcuts().contains(pressed)) {
                return true;
            }
        }
        return false;
    }

    std::vector<const QAction*> m_actions;
};

} // namespace

void MainWindow::wireHistory() {
    m_ui.undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_ui.redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(m_ui.undo, &QAction::triggered, this, [this] { showHistoryOutcome(m_editor.undo()); });
    connect(m_ui.redo, &QAction::triggered, this, [this] { showHistoryOutcome(m_editor.redo()); });
    auto* keys = new HistoryKeys(this, {m_ui.undo, m_ui.redo});
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        box->installEventFilter(keys);
    }
}

void MainWindow::showHistory() {
    const char code = m_editor.languageCode();
    const auto show = [code](QAction* item, HistoryDirection direction, const HistoryStep* step) {
        item->setEnabled(step != nullptr);
        item->setText(QString::fromStdString(
            historyItemText(direction, step ? std::optional(step->kind) : std::nullopt,
                            step ? step->point : 0, code)));
    };
    show(m_ui.undo, HistoryDirection::Undo, m_editor.history().undoStep());
    show(m_ui.redo, HistoryDirection::Redo, m_editor.history().redoStep());
    // The structural edits act on the point on show.
    m_ui.deletePoint->setEnabled(m_editor.hasDocument());
    m_ui.addLink->setEnabled(m_editor.hasDocument());
    m_ui.movePoint->setEnabled(m_editor.hasDocument());
}

void MainWindow::showHistoryOutcome(const HistoryOutcome& outcome) {
    afterAction();
    if (outcome.done) {
        // The point the step touched.
        showRewrittenDocument(outcome.pointCount, outcome.position);
    }
}

void MainWindow::showRewrittenDocument(std::int32_t pointCount, int position) {
    m_ui.pointCount->setText(formatInt(pointCount));
    {
        const QSignalBlocker quiet(m_ui.browser);
        m_ui.browser->setMaximum(pointCount);
    }
    showRouteOptions();
    m_map->documentWritten();
    moveBrowserTo(position, true);
}

void MainWindow::afterAction(std::optional<int> showing) {
    if (auto notice = m_editor.takeRereadNotice()) {
        showReread(*notice, showing);
    }
    showHistory();
}

void MainWindow::showReread(const RereadNotice& notice, std::optional<int> showing) {
    // As an open shows its file, but on the point the editor kept.
    showRouteOptions();
    m_map->documentWritten();
    const OpenOutcome& outcome = notice.outcome;
    if (outcome.status == OpenStatus::Failed) {
        m_ui.pointCount->clear();
    } else {
        m_ui.pointCount->setText(formatInt(outcome.pointCount));
    }
    if (outcome.status != OpenStatus::Opened) {
        showNoPoint();
        return;
    }
    const QSignalBlocker quiet(m_ui.browser);
    m_ui.browser->setMaximum(outcome.pointCount);
    if (showing) {
        // Inside the browser's own step, which goes on with the point it shows.
        m_ui.browser->setValue(*showing);
        return;
    }
    m_ui.browser->setValue(notice.position);
    showPoint(notice.position);
}

} // namespace trovela
