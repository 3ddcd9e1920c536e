#pragma once

// The interface texts of the three languages, by language code "r", "e" or "f".

#include <string_view>

namespace trovela {

/// Message boxes whose text stands in the caption.
enum class Message {
    // ----- proximity search
    PointNotFound,
};

/// The text of a message in the language of languageCode; English for an unknown code.
std::string_view messageText(Message message, char languageCode);

/// Dialog titles.
enum class DialogTitle {
    // ----- location list
    OpenLocationFile,
};

/// The title of a dialog in the language of languageCode; English for an unknown code.
std::string_view dialogTitle(DialogTitle dialog, char languageCode);

} // namespace trovela
