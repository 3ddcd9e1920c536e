#pragma once

// The controls a step of the browser changes, found by watching one step of the
// window from outside: what every control shows before and after it, and which
// controls Qt paints for it. The window's floor replays those changes alone.

#include "bench/bench_support.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

class QScrollBar;

namespace trovela::bench {

/// A control of the window by its object name; stops the program when it is missing.
template <typename T> T* controlOf(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromUtf8(name));
    if (!control) {
        fail(std::string("the window has no control ") + name);
    }
    return control;
}

/// Waits until the window is on screen and Qt has painted it once.
void waitUntilShown(QWidget& window);

/// One step of the scroll bar, between the last point and the one before it, so that
/// every step changes the position and shows a point next to the end.
void step(QScrollBar& bar);

/// Puts the window on the last point through the scroll bar, the window and its core
/// agreeing on it whatever a floor has set in the controls.
void showLastPoint(QScrollBar& bar);

/// What a control shows that a step can change.
struct Shown {
    QString text;         ///< of a text box, label or button
    int value = 0;        ///< of a scroll bar or slider
    bool checked = false; ///< of a check box or option button
    bool enabled = true;
    bool operator==(const Shown&) const = default;
};

/// Every control of a window with what it shows, in the window's own order.
using Snapshot = std::vector<std::pair<QWidget*, Shown>>;

/// What every control below window shows now.
Snapshot snapshotOf(const QWidget& window);

/// A control that differs between two snapshots, with what it shows in each.
struct Change {
    QWidget* control = nullptr;
    Shown from;
    Shown to;
};

/// The controls that show something else in after than in before; the snapshots
/// must be of the same window.
std::vector<Change> changesBetween(const Snapshot& before, const Snapshot& after);

/// Puts the to side (or the from side) of every change into its control, with the
/// controls' signals blocked so that the window does not react.
void applyChanges(const std::vector<Change>& changes, bool to);

/// Lets Qt paint what is marked as changed, as the event loop does once an action ends.
void paintPending();

/// Collects the widgets that receive a paint event while it lives.
class PaintRecorder : public QObject {
  public:
    PaintRecorder();
    ~PaintRecorder() override;
    PaintRecorder(const PaintRecorder&) = delete;
    PaintRecorder& operator=(const PaintRecorder&) = delete;
    const std::set<QWidget*>& painted() const { return m_painted; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::set<QWidget*> m_painted;
};

/// The widgets of a that are not in b, named as "objectName (class)".
QStringList onlyIn(const std::set<QWidget*>& a, const std::set<QWidget*>& b);

} // namespace trovela::bench
