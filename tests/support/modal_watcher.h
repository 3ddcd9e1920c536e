#pragma once

// Answers the modal dialogs a test's action opens, as the user would, and keeps what
// they showed: a test can check a message box or the settings of a file dialog, and a
// box that nobody expected is recorded instead of hanging the test.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <vector>

namespace trovela::test {

/// Watches for modal dialogs while it lives: each one that opens is recorded, shown to
/// inspect (if set), and closed, a message box by its OK button, any other dialog
/// rejected. A box that nobody expected so fails its test instead of hanging it.
class ModalWatcher {
  public:
    struct Seen {
        QString className;
        QString title;
        QString text;
        int buttons = 0;
    };

    explicit ModalWatcher(std::function<void(QWidget*)> inspect = {})
        : m_inspect(std::move(inspect)), m_timer(new QTimer(QCoreApplication::instance())) {
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { poll(); });
        m_timer->start(10);
    }
    ~ModalWatcher() { delete m_timer; }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    std::vector<Seen> seen;

  private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        Seen s{QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {}, 0};
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box) {
            s.text = box->text();
            s.buttons = static_cast<int>(box->buttons().size());
        }
        seen.push_back(s);
        if (m_inspect) {
            m_inspect(modal);
        }
        if (box && box->button(QMessageBox::Ok)) {
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    }

    std::function<void(QWidget*)> m_inspect;
    QTimer* m_timer;
};

} // namespace trovela::test
