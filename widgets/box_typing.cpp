#include "widgets/box_typing.h"

#include <QLineEdit>
#include <QVariant>

namespace trovela {

namespace {

/// The text the box held when the program last set it, or when it was saved.
constexpr const char* settledTextProperty = "trovelaSettledText";
/// Set between a keystroke's textEdited and its textChanged: the change is typing.
constexpr const char* typingProperty = "trovelaTyping";

} // namespace

void followTyping(QLineEdit* box) {
    if (box->property(settledTextProperty).isValid()) {
        return;
    }
    box->setProperty(settledTextProperty, box->text());
    // textEdited comes just before textChanged for typing (and for the box's own undo
    // and redo); a change without it is the program's: setText, clear.
    QObject::connect(box, &QLineEdit::textEdited, box,
                     [box] { box->setProperty(typingProperty, true); });
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        if (box->property(typingProperty).toBool()) {
            box->setProperty(typingProperty, false);
        } else {
            box->setProperty(settledTextProperty, text);
        }
    });
}

bool holdsUnsavedTyping(const QLineEdit* box) {
    const QVariant settled = box->property(settledTextProperty);
    return settled.isValid() && box->isUndoAvailable() && box->text() != settled.toString();
}

void markTypingSaved(QLineEdit* box) {
    if (!box->property(settledTextProperty).isValid()) {
        return;
    }
    box->setProperty(settledTextProperty, box->text());
    // A move of the cursor ends the box's current undo step, so that its undo stops at
    // the saved text instead of taking back the typing before the save with the rest.
    const int cursor = box->cursorPosition();
    if (!box->text().isEmpty() && !box->hasSelectedText()) {
        box->setCursorPosition(cursor > 0 ? cursor - 1 : cursor + 1);
        box->setCursorPosition(cursor);
    }
}

} // namespace trovela
