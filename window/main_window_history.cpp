// The Edit menu's Undo and Redo, with their keys everywhere in the window (except Undo's
// in a box with unsaved typing); the menu's items follow the editor's history.

#include "lang/explanations.h"
#include "lang/ui_texts.h"
#include "widgets/box_typing.h"
#include "widgets/number_text.h"
#include "window/main_window.h"
#include "window/edit_menu.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

namespace trovela {

namespace {

/// Settles who takes the keys of Undo and Redo in a text box. Undo's keys take back
/// the box's unsaved typing with the box's own undo while it holds some; otherwise
/// they, and Redo's always, belong to the file's history. A box claims them by
/// accepting the ShortcutOverride; ignored here, they go to the menu's items. While
/// an item is disabled its keys do nothing, in the box neither.
class HistoryKeys : public QObject {
  public:
    HistoryKeys(QObject* parent, const QAction* undo, const QAction* redo)
        : QObject(parent), m_undo(undo), m_redo(redo) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        const bool undo = m_undo->shortcuts().contains(pressed);
        if (undo) {
            const auto* box = qobject_cast<const QLineEdit*>(watched);
            if (box && holdsUnsavedTyping(box)) {
                return QObject::eventFilter(watched, event); // the box's own undo
            }
        }
        if (undo || m_redo->shortcuts().contains(pressed)) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const QAction* m_undo;
    const QAction* m_redo;
};

} // namespace

void MainWindow::wireHistory() {
    m_ui.undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    m_ui.redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(m_ui.undo, &QAction::triggered, this, [this] { m_editor.undo(); });
    connect(m_ui.redo, &QAction::triggered, this, [this] { m_editor.redo(); });
    auto* keys = new HistoryKeys(this, m_ui.undo, m_ui.redo);
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        box->installEventFilter(keys);
        followTyping(box);
    }
}

EditMenu::EditMenu(Editor& editor, Items items) : m_editor(editor), m_items(items) {
    m_editor.addListener(*this);
}

EditMenu::~EditMenu() {
    m_editor.removeListener(*this);
}

void EditMenu::editorChanged(const EditorChange& change) {
    if (change.historyChanged() || change.routeChanged) {
        show();
    }
}

void EditMenu::show() {
    const char code = m_editor.languageCode();
    const auto show = [code](QAction* item, HistoryDirection direction, const HistoryStep* step) {
        item->setEnabled(step != nullptr);
        item->setText(QString::fromStdString(
            historyItemText(direction, step ? std::optional(step->kind) : std::nullopt,
                            step ? step->point : 0, code)));
    };
    show(m_items.undo, HistoryDirection::Undo, m_editor.history().undoStep());
    show(m_items.redo, HistoryDirection::Redo, m_editor.history().redoStep());
    // The structural edits act on the point on show. A file's only point stays: the
    // item says why it cannot be chosen.
    const bool onlyPoint = m_editor.hasDocument() && m_editor.pointCount() == 1;
    m_items.deletePoint->setEnabled(m_editor.hasDocument() && !onlyPoint);
    m_items.deletePoint->setToolTip(
        onlyPoint ? QString::fromStdString(explanationText(Explanation::OnlyPoint, code, {0}).body)
                  : QString());
    m_items.addLink->setEnabled(m_editor.hasDocument());
    m_items.movePoint->setEnabled(m_editor.hasDocument());
    m_items.endRoute->setEnabled(m_editor.routeOpen());
}

} // namespace trovela
