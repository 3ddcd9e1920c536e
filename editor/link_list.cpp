// Reading the point on show, and every link of it, also those past the link grid's 16
// rows.

#include "editor/editor.h"

namespace trovela {

std::optional<WaypointFile> Editor::openForPointOnShow() {
    if (!showsPoint()) {
        return std::nullopt;
    }
    auto file = openDocument(Access::Read);
    if (!file || !showsPoint()) {
        return std::nullopt; // gone, or read again with fewer points
    }
    return std::move(*file);
}

std::optional<std::vector<ListedLink>> Editor::linksOfPointOnShow() {
    // Declared before file, so file is destroyed first and listeners hear of a reread only after
    // that, on the early returns too.
    const Announcement announcement(*this);
    auto file = openForPointOnShow();
    if (!file) {
        return std::nullopt;
    }
    auto position = file->firstLinkOffset(m_currentPoint, m_pointCount);
    if (!position) {
        return std::nullopt;
    }
    const int links = position->point.linkCount;
    auto bytes = file->handle().readUpTo(position->firstLinkOffset,
                                         static_cast<std::size_t>(links) * layout::linkRecordSize);
    if (!bytes) {
        return std::nullopt;
    }
    const bool openSlotHere = openSlot() == m_currentPoint;
    // The read may return less than linkCount asks for; the division drops a cut-off last record,
    // so two and a half records give 2.
    const auto whole = static_cast<std::int32_t>(bytes->size() / layout::linkRecordSize);
    std::vector<ListedLink> listed;
    listed.reserve(static_cast<std::size_t>(whole));
    // The route's open slot is row 0 of its point and is not listed as a link. r remains the
    // position in the file: with whole at 3, rows 1 and 2 are listed.
    for (std::int32_t r = openSlotHere ? 1 : 0; r < whole; ++r) {
        listed.push_back(
            {r, decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
                    bytes->data() + r * layout::linkRecordSize, layout::linkRecordSize))});
    }
    return listed;
}

} // namespace trovela
