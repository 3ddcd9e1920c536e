#pragma once

// Closes the modal message box an action opens, as the user would with OK, and keeps
// what it showed. A box that is no message box, or that the closer cannot close, is
// rejected after a few seconds so that a broken test fails instead of hanging.
// Asked to, it instead rejects every modal window at once and keeps each one, file
// dialogs included, so that a window nobody expected shows up in what it saw.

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
    QString text;    ///< a message box's body; empty for other windows
    int buttons = 0; ///< none for other windows
};

class MessageBoxCloser {
  public:
    enum Answer {
        Ok,              ///< message boxes with OK; other windows rejected after a few seconds
        RejectEveryModal ///< every modal window, as soon as it is up
    };

    /// whileShown runs inside each box before it is closed, as if the user looked around.
    explicit MessageBoxCloser(std::function<void()> whileShown = {}) : MessageBoxCloser(Ok) {
        m_state->whileShown = std::move(whileShown);
    }
    explicit MessageBoxCloser(Answer answer) : m_state(std::make_shared<State>()) {
        m_state->answer = answer;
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
        Answer answer = Ok;
        std::function<void()> whileShown;
        std::vector<SeenMessageBox> seen;
        int ticks = 0;
        void tick() {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                ticks = 0;
                return;
            }
            if (answer == RejectEveryModal) {
                const auto* box = qobject_cast<QMessageBox*>(modal);
                seen.push_back({modal->windowTitle(), box ? box->text() : QString(),
                                box ? static_cast<int>(box->buttons().size()) : 0});
                reject(modal);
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
                reject(modal);
            }
        }
        static void reject(QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
        }
    };
    std::shared_ptr<State> m_state;
    QTimer* m_timer = nullptr;
};

} // namespace trovela::test
