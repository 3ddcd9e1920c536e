#include "widgets/icon_after_paint.h"

#include "widgets/artwork.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace trovela {

namespace {

/// Watches the application's events for the first paint, then sets the icon from an
/// event of the lowest priority: it runs once the paint and what was queued beside it
/// are done.
class IconAfterFirstPaint : public QObject {
  public:
    explicit IconAfterFirstPaint(QCoreApplication& app) : QObject(&app) {
        app.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
        }
        return false;
    }

  protected:
    void customEvent(QEvent*) override {
        QGuiApplication::setWindowIcon(trovelaIcon());
        deleteLater();
    }

  private:
    bool m_painted = false;
};

} // namespace

void giveIconAfterFirstPaint() {
    static bool given = false;
    if (!given) {
        given = true;
        new IconAfterFirstPaint(*QCoreApplication::instance());
    }
}

} // namespace trovela
