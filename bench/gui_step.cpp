/*
 * Records what the controls of a window show, compares two such records and writes the differences
 * back, so that a change once seen can be replayed without the code that made it. The result of
 * snapshotOf goes through changesBetween to applyChanges, and paintPending then runs the events
 * that repaint the controls. Snapshots and changes hold bare widget pointers, so the window must
 * outlive them. PaintRecorder notes the painted widgets through a filter on the application
 * object, which must exist first.
 */
#include "bench/gui_step.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <QWindow>

namespace trovela::bench {

namespace {

Shown shownBy(const QWidget& control) {
    // Fields that do not apply to the control's class keep their defaults, so they compare equal
    // in two snapshots and never make a change by themselves.
    Shown shown;
    shown.enabled = control.isEnabled();
    if (const auto* box = qobject_cast<const QLineEdit*>(&control)) {
        shown.text = box->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        shown.text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        shown.text = button->text();
        shown.checked = button->isChecked();
    } else if (const auto* slider = qobject_cast<const QAbstractSlider*>(&control)) {
        shown.value = slider->value();
    } else if (const auto* list = qobject_cast<const QComboBox*>(&control)) {
        shown.value = list->currentIndex();
    }
    return shown;
}

/// Only what differs is set, as the window's own code leaves alone what stays.
void show(QWidget& control, const Shown& from, const Shown& to) {
    const QSignalBlocker quiet(control);
    if (to.enabled != from.enabled) {
        control.setEnabled(to.enabled);
    }
    const bool newText = to.text != from.text;
    if (auto* box = qobject_cast<QLineEdit*>(&control); box && newText) {
        box->setText(to.text);
    } else if (auto* label = qobject_cast<QLabel*>(&control); label && newText) {
        label->setText(to.text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        if (newText) {
            button->setText(to.text);
        }
        if (to.checked != from.checked) {
            button->setChecked(to.checked);
        }
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(&control);
               slider && to.value != from.value) {
        slider->setValue(to.value);
    } else if (auto* list = qobject_cast<QComboBox*>(&control); list && to.value != from.value) {
        list->setCurrentIndex(to.value);
    }
}

QString nameOf(const QWidget* widget) {
    return widget->objectName() + " (" + widget->metaObject()->className() + ")";
}

} // namespace

Snapshot snapshotOf(const QWidget& window) {
    Snapshot snapshot;
    // The search takes in nested children but not the window itself. Its order holds while the
    // widget tree stays the same, which changesBetween relies on.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        snapshot.emplace_back(control, shownBy(*control));
    }
    return snapshot;
}

std::vector<Change> changesBetween(const Snapshot& before, const Snapshot& after) {
    std::vector<Change> changes;
    // Entries are paired by position: a pair with two different widgets is skipped, and so is the
    // tail of the longer snapshot.
    for (std::size_t k = 0; k < before.size() && k < after.size(); ++k) {
        if (before[k].first == after[k].first && before[k].second != after[k].second) {
            changes.push_back({before[k].first, before[k].second, after[k].second});
        }
    }
    return changes;
}

void applyChanges(const std::vector<Change>& changes, bool to) {
    for (const Change& change : changes) {
        // Going back swaps the sides: for a value changed from 100 to 99, false passes 99 as the
        // old state and 100 as the new.
        show(*change.control, to ? change.from : change.to, to ? change.to : change.from);
    }
}

void paintPending() {
    QCoreApplication::processEvents();
}

void waitUntilShown(QWidget& window) {
    QElapsedTimer clock;
    clock.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) &&
           clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The same clock runs on, so this loop adds time only if the window was exposed within 300 ms;
    // after 400 ms it is skipped.
    while (clock.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void step(QScrollBar& bar) {
    // With a maximum of 100 and a single step of 1, the bar goes from 100 to 99 and from 99 back
    // to 100.
    bar.triggerAction(bar.value() == bar.maximum() ? QAbstractSlider::SliderSingleStepSub
                                                   : QAbstractSlider::SliderSingleStepAdd);
    paintPending();
}

void showLastPoint(QScrollBar& bar) {
    // A bar already at its maximum would emit no valueChanged if set there again. Stopping one
    // short first makes the step below a real move.
    bar.setValue(bar.maximum() - 1);
    paintPending();
    step(bar);
}

PaintRecorder::PaintRecorder() {
    QCoreApplication::instance()->installEventFilter(this);
}

PaintRecorder::~PaintRecorder() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PaintRecorder::eventFilter(QObject* watched, QEvent* event) {
    // Windows that are not widgets can get paint events too; the type check keeps them out and
    // makes the cast valid.
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        m_painted.insert(static_cast<QWidget*>(watched));
    }
    // Returning false lets the event go on to the widget, which still paints itself.
    return false;
}

QStringList onlyIn(const std::set<QWidget*>& a, const std::set<QWidget*>& b) {
    QStringList names;
    for (const QWidget* widget : a) {
        if (!b.contains(const_cast<QWidget*>(widget))) {
            names << nameOf(widget);
        }
    }
    return names;
}

} // namespace trovela::bench
