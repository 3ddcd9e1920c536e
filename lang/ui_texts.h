#pragma once

// Interface texts of the program in its three languages ('r', 'e', 'f'), UTF-8.

#include <string_view>

namespace trovela {

// ----- messages and dialog texts shown by the editing actions

/// Texts of the point and link editing: message boxes and the number-input dialog.
enum class Message {
    NpHeldBody,     ///< body of the box telling that another point holds the N.P. number
    NpHeldCaption,  ///< its caption
    NpSavedCaption, ///< caption of the box confirming a saved N.P. number (empty body)
    VvodCaption,    ///< window title of the number-input dialog (the same in every language)
    VvodPrompt,     ///< its prompt label
    VvodOk,         ///< its OK button (the same in every language)
    VvodCancel,     ///< its Cancel button
};

/// The text of message in the language languageCode; an unknown code reads as English.
std::string_view messageText(Message message, char languageCode);

} // namespace trovela
