#include "waypoint/check_source.h"

#include <algorithm>

namespace trovela::check {

ByteSource::ByteSource(std::span<const std::uint8_t> bytes) {
    const ImageHeader header = readImageHeader(bytes);
    m_outline.fileSize = header.fileSize;
    m_outline.headerComplete = header.headerComplete;
    m_outline.pointCount = header.pointCount;
    if (!header.headerComplete) {
        return;
    }
    m_outline.pointsComplete =
        header.pointsInFile == std::max<std::int32_t>(header.pointCount, 0);
    m_points = bytes.data() + layout::headerSize;
    // Links are addressed from the header's count, as the editor does, even when the
    // point table itself is cut short.
    const auto linksInFile = static_cast<std::uint64_t>(header.linksInFile());
    m_links = linksInFile > 0 ? bytes.data() + header.linkBlock() : bytes.data();
    const auto n = static_cast<std::size_t>(header.pointsInFile);
    m_start.resize(n + 1);
    std::uint64_t owned = 0; // links the points before k own, as their counts say
    for (std::size_t k = 0; k < n; ++k) {
        m_start[k] = static_cast<std::uint32_t>(std::min(owned, linksInFile));
        const std::uint8_t count = linkCount(k);
        m_outline.linkCount += count;
        owned += count;
        if (owned > linksInFile && m_outline.firstShortPoint < 0) {
            m_outline.firstShortPoint = static_cast<std::int32_t>(k);
        }
    }
    m_start[n] = static_cast<std::uint32_t>(std::min(owned, linksInFile));
}

} // namespace trovela::check
