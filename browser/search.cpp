#include "browser/editor.h"

namespace trovela {

std::optional<std::int32_t> Editor::findNp(double, bool, Feedback&) { return std::nullopt; }
std::optional<std::int32_t> Editor::findNextType(std::int32_t) { return std::nullopt; }

} // namespace trovela
