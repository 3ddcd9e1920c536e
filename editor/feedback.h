#pragma once

#include <string_view>

namespace trovela {

/// What an action may ask of the person in front of the window half-way through:
/// a modal message box with one OK button, or a beep. The window implements it with
/// message boxes; tests and the command-line tool record or ignore it.
class Feedback {
  public:
    virtual ~Feedback() = default;
    /// Shows a message box and returns once it has been closed.
    virtual void message(std::string_view caption, std::string_view body) = 0;
    virtual void beep() = 0;
};

/// Feedback that nobody sees (the command-line tool, benchmarks, fuzzing).
class SilentFeedback : public Feedback {
  public:
    void message(std::string_view, std::string_view) override {}
    void beep() override {}
};

} // namespace trovela
