#pragma once

// Ends a program at its window's first paint: once the paint that follows show() has
// drawn the window and every control in it, the window's size goes to standard output
// ("WIDTHxHEIGHT") and the process ends there, with nothing torn down, so that its time
// is the start alone.

#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace trovela::bench {

class EndAtFirstPaint : public QObject {
  public:
    explicit EndAtFirstPaint(QWidget& window) : m_window(window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // Queued: it runs once the paint of the window and of its children is done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    std::printf("%dx%d\n", m_window.width(), m_window.height());
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QWidget& m_window;
    bool m_painted = false;
};

} // namespace trovela::bench
