#pragma once

// Qt's own texts (the file dialogs' labels and buttons, their message boxes) in the
// interface language, from the translations Qt ships beside itself.

namespace trovela {

/// Puts Qt's own texts into the language of languageCode ('r' Russian, 'f' French,
/// anything else Qt's built-in English), replacing the translation installed before.
/// Without Qt's translation files for the language Qt keeps speaking English; that is
/// no failure.
void useQtTranslations(char languageCode);

} // namespace trovela
