#pragma once

#include "editor/feedback.h"

#include <QWidget>
#include <functional>
#include <string_view>

namespace trovela {

/// What an action asks of the user, done with the window's means: a modal message box
/// with one OK button (the message in its caption, the body as its text) and the
/// system beep. Every action of the window takes the same one.
class MessageBoxFeedback : public Feedback {
  public:
    explicit MessageBoxFeedback(QWidget* parent) : m_parent(parent) {}

    void message(std::string_view caption, std::string_view body) override;
    void beep() override;

    /// Runs just before a message box opens, so that the window can first show the
    /// state the action has reached.
    void setBeforeMessage(std::function<void()> hook) { m_beforeMessage = std::move(hook); }
    /// Beeps so far. Offscreen the speaker stays silent; tests count them here.
    int beepCount() const { return m_beeps; }

  private:
    QWidget* m_parent;
    std::function<void()> m_beforeMessage;
    int m_beeps = 0;
};

} // namespace trovela
