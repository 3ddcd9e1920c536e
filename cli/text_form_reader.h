#pragma once

// Reads the JSON form of a check.bin (what dump writes, or a document written by hand
// or by a script) into the bytes of the file it describes.

#include "cli/command_support.h"
#include "waypoint/result.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trovela::cli {

/// Why a document makes no check.bin: ExitUnreadable for text that is not JSON or not
/// such a document (a field of the wrong kind, an unknown or missing field),
/// ExitRefused for one that no check.bin can hold (a value outside its field's range,
/// counts that disagree with the points and links given, more than 32767 points).
struct TextFormError {
    Exit exit = ExitUnreadable;
    std::string reason; ///< "line 3, column 17: point 1, \"y\": ..."
};

/// The check.bin that text describes, byte for byte. A field that a point leaves out
/// takes the value a new point has (0; linkCount from its links, linkCount2 the same);
/// pointCount comes from the points, the signature is DF CE AB 01 unless given, and
/// nothing follows the last link unless "tail" says so.
/// Room that readTextForm wants after the text in its string, to read it without
/// another copy: it looks at 16 bytes at a time.
inline constexpr std::size_t textPadding = 16;

Result<std::vector<std::uint8_t>, TextFormError> readTextForm(std::string text);

/// A document's bytes with the reader's padding after them, in memory that nothing
/// fills before the bytes are read into it.
class TextFormInput {
  public:
    explicit TextFormInput(std::size_t size)
        : m_bytes(new char[size + textPadding]), m_size(size) {
        std::fill_n(m_bytes.get() + size, textPadding, '\0');
    }
    char* data() { return m_bytes.get(); }
    std::size_t size() const { return m_size; }

  private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size;
};

/// The same as readTextForm(std::string), without a copy of the text.
Result<std::vector<std::uint8_t>, TextFormError> readTextForm(TextFormInput text);

/// The same as readTextForm, from the full JSON reader alone, which readTextForm leaves
/// plain documents to a quicker scanner: the two give the same for every text.
Result<std::vector<std::uint8_t>, TextFormError> readTextFormFully(std::string text);

} // namespace trovela::cli
