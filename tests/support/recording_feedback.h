#pragma once

// A Feedback that records what an action asked for, in order, and can run a check
// while a message box would be open (to see what the file held then).

#include "editor/feedback.h"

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
    struct Event {
        bool isBeep = false;
        std::string caption;
        std::string body;
    };

    void message(std::string_view caption, std::string_view body) override {
        events.push_back({false, std::string(caption), std::string(body)});
        if (whileMessageShows) {
            whileMessageShows();
        }
    }
    void beep() override { events.push_back({true, {}, {}}); }

    int beeps() const {
        int n = 0;
        for (const auto& e : events) {
            n += e.isBeep ? 1 : 0;
        }
        return n;
    }
    /// The messages alone, in order.
    std::vector<Shown> messages() const {
        std::vector<Shown> out;
        for (const auto& e : events) {
            if (!e.isBeep) {
                out.push_back({e.caption, e.body});
            }
        }
        return out;
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (const auto& m : messages()) {
            out.push_back(m.caption);
        }
        return out;
    }

    std::vector<Event> events; ///< messages and beeps in order
    /// Runs inside message(), as if the user looked at the file before pressing OK.
    std::function<void()> whileMessageShows;
};

} // namespace trovela::test
