#include "browser/editor.h"

namespace trovela {

std::optional<std::int32_t> Editor::findNearby(const ProximityInput&, Feedback&) {
    return std::nullopt;
}

} // namespace trovela
