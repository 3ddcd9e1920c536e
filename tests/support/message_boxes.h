#pragma once

// Closes the modal message box an action opens, as the user would with OK, and keeps
// what it showed. A box that is no message box, or that the closer cannot close, is
// rejected after a few seconds so that a broken test fails instead of hanging.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace trovela::test {

struct SeenMessageBox {
    QString caption;
    QString text;
    int buttons = 0;
};

class MessageBoxCloser {
  public:
    /// whileShown runs inside each box before it is closed, as if the user looked around.
    explicit MessageBoxCloser(std::function<void()> whileShown = {})
        : m_state(std::make_shared<State>()) {
        m_state->whileShown = std::move(whileShown);
        // Parented to the application, so that it outlives no event loop it runs in.
        m_timer = new QTimer(qApp);
        m_timer->setInterval(10);
        auto state = m_state;
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [state] { state->tick(); });
        m_timer->start();
    }
    ~MessageBoxCloser() { delete m_timer; }
    MessageBoxCloser(const MessageBoxCloser&) = delete;
    MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;

    const std::vector<SeenMessageBox>& seen() const { return m_state->seen; }

  private:
    struct State {
        std::function<void()> whileShown;
        std::vector<SeenMessageBox> seen;
        int ticks = 0;
        void tick() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                ticks = 0;
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
                seen.push_back(
                    {box->windowTitle(), box->text(), static_cast<int>(box->buttons().size())});
                if (whileShown) {
                    whileShown();
                }
                if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                    ok->click();
                    return;
                }
            }
            if (++ticks > 300) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();
                } else {
                    modal->close();
                }
            }
        }
    };
    std::shared_ptr<State> m_state;
    QTimer* m_timer = nullptr;
};

} // namespace trovela::test
