#pragma once

// The quick scanner of the JSON form: a reader of plain JSON as dump writes it and as
// scripts most often write it, which hands the document's pieces to a TextFormBuilder
// in the order the full reader does.

#include <string_view>

namespace trovela::cli {

class TextFormBuilder;

/// Whether text, which must be followed by a NUL, is one JSON object with only white
/// space after it that builder took whole. False at the first thing that is not
/// such plain JSON (an escape, a control character or a byte above 127 in a string,
/// a word, a number of more than 100 characters or with more than two exponent digits,
/// deep nesting, any fault of syntax) and at the first piece that builder refuses:
/// the full reader then reads the document again, from the start, and says why.
bool scanPlainDocument(std::string_view text, TextFormBuilder& builder);

} // namespace trovela::cli
