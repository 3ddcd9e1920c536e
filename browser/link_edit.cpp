#include "browser/editor.h"

namespace trovela {

Status Editor::acceptLinkEdit(double, std::optional<double>) { return Error{ErrorCode::Refused}; }
Status Editor::saveLinkRow(std::int32_t, std::optional<double>, double, double) {
    return Error{ErrorCode::Refused};
}

} // namespace trovela
