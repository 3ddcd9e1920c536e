/*
 * Turns a refused move into a captioned message, with the refusal's reason choosing the body text
 * and its numbers passed along.
 */
#include "window/move_refusal.h"

#include "lang/ui_texts.h"

namespace trovela {

void tellMoveRefusal(const StructuralOutcome& outcome, char code, Feedback& feedback) {
    // The refusal is dereferenced below, so a Refused status without one must also leave here.
    if (outcome.status != StructuralStatus::Refused || !outcome.refusal) {
        return;
    }
    const Refusal& why = *outcome.refusal;
    const auto say = [&](Message body, std::initializer_list<std::int64_t> numbers) {
        feedback.message(messageText(Message::MovePointCaption, code),
                         messageText(body, code, numbers));
    };
    if (why.why == EditRefusal::NotFloat32) {
        say(Message::MoveNotFloat32Body, {why.point});
    } else if (why.why == EditRefusal::DistanceNotFloat32) {
        say(Message::MoveDistanceBody, {why.point, why.other});
    }
}

} // namespace trovela
