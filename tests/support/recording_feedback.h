#pragma once

// Feedback for tests: records every message box and beep an action asks for, and can
// run a probe at the moment a box is shown (to see what the file held then).

#include "browser/feedback.h"

#include <functional>
#include <string>
#include <vector>

namespace trovela::test {

class RecordingFeedback : public Feedback {
  public:
    struct Shown {
        std::string caption;
        std::string body;
    };

    void message(std::string_view caption, std::string_view body) override {
        messages.push_back({std::string(caption), std::string(body)});
        if (onMessage) {
            onMessage();
        }
    }
    void beep() override { ++beeps; }

    std::vector<Shown> messages;
    int beeps = 0;
    std::function<void()> onMessage;
};

} // namespace trovela::test
