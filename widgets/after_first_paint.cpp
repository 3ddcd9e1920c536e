/*
 * A one-shot event filter, owned by the object it watches, turns the first paint it sees into an
 * event posted to itself, whose handler runs the work and then disposes of the filter.
 */
#include "widgets/after_first_paint.h"

#include <QCoreApplication>
#include <QEvent>

namespace trovela {

namespace {

class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QObject& watched, std::function<void()> work)
        : QObject(&watched), m_watched(watched), m_work(std::move(work)) {
        watched.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            m_watched.removeEventFilter(this);
            // The filter sees the paint before its receiver does, so running the work here would
            // hold the picture up.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        }
        // False passes every event on, the first paint included.
        return false;
    }

  protected:
    void customEvent(QEvent*) override {
        m_work();
        deleteLater();
    }

  private:
    QObject& m_watched;
    std::function<void()> m_work;
    bool m_painted = false;
};

} // namespace

void afterFirstPaint(QObject& watched, std::function<void()> work) {
    new AfterFirstPaint(watched, std::move(work));
}

} // namespace trovela
