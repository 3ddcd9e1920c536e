/*
 * Defines Editor::add, which ignores both arguments and returns a value-initialized AddOutcome.
 */
#include "browser/editor.h"

namespace trovela {

AddOutcome Editor::add(const AddInput&, Feedback&) { return {}; }

} // namespace trovela
