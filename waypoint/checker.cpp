#include "waypoint/checker.h"

#include "waypoint/number_text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace trovela {

bool WaypointImage::sizeMatches() const {
    return headerComplete && pointCount >= 0 && pointsComplete && firstShortPoint < 0 &&
           fileSize == expectedSize();
}

WaypointImage parseWaypointImage(std::span<const std::uint8_t> bytes) {
    WaypointImage image;
    image.fileSize = static_cast<std::int64_t>(bytes.size());
    if (image.fileSize < layout::headerSize) {
        return image;
    }
    image.headerComplete = true;
    image.pointCount = loadInt32(bytes.data() + layout::pointCountOffset);
    const std::int64_t wanted = std::max<std::int32_t>(image.pointCount, 0);
    const std::int64_t inFile = (image.fileSize - layout::headerSize) / layout::pointRecordSize;
    const std::int64_t count = std::min(wanted, inFile);
    image.pointsComplete = count == wanted;

    image.points.resize(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
        image.points[k].record = decodePoint(std::span<const std::uint8_t, layout::pointRecordSize>(
            bytes.data() + pointOffset(k), layout::pointRecordSize));
        image.linkCount += image.points[k].record.linkCount;
    }
    // Links are addressed from the header's count, as the editor does, even when
    // the table itself is cut short.
    std::int64_t offset = linkBlockOffset(wanted);
    const std::int64_t linksInFile = std::max<std::int64_t>(
        0, (image.fileSize - std::min(offset, image.fileSize)) / layout::linkRecordSize);
    image.links.reserve(static_cast<std::size_t>(std::min(linksInFile, image.linkCount)));
    for (std::int64_t k = 0; k < count; ++k) {
        ImagePoint& p = image.points[k];
        p.firstLinkOffset = offset;
        p.firstLink = image.links.size();
        for (int row = 0; row < p.record.linkCount; ++row) {
            const std::int64_t at = offset + layout::linkRecordSize * row;
            if (at + layout::linkRecordSize > image.fileSize) {
                break;
            }
            image.links.push_back(decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
                bytes.data() + at, layout::linkRecordSize)));
            ++p.completeLinks;
        }
        if (p.completeLinks < p.record.linkCount && image.firstShortPoint < 0) {
            image.firstShortPoint = static_cast<std::int32_t>(k);
        }
        offset += layout::linkRecordSize * p.record.linkCount;
    }
    return image;
}

namespace {

std::string num(std::int64_t value) {
    return std::to_string(value);
}

class Checker {
  public:
    Checker(const WaypointImage& image, CheckScope scope)
        : m_image(image), m_everything(scope == CheckScope::Everything) {}

    std::vector<Finding> run() {
        if (m_everything) {
            checkFile();
        }
        if (m_image.headerComplete) {
            for (std::size_t k = 0; k < m_image.points.size(); ++k) {
                checkPoint(static_cast<std::int32_t>(k));
            }
        }
        return std::move(m_findings);
    }

  private:
    void add(FindingLevel level, FindingKind kind, std::int32_t point, std::optional<int> row,
             std::string message) {
        m_findings.push_back({level, kind, point, row, std::move(message)});
    }
    void error(FindingKind kind, std::int32_t point, std::optional<int> row, std::string text) {
        add(FindingLevel::Error, kind, point, row, std::move(text));
    }
    void warning(FindingKind kind, std::int32_t point, std::optional<int> row, std::string text) {
        add(FindingLevel::Warning, kind, point, row, std::move(text));
    }

    void checkFile() {
        const WaypointImage& im = m_image;
        if (!im.headerComplete) {
            error(FindingKind::ShortHeader, -1, {},
                  "the file is " + num(im.fileSize) +
                      " bytes long, shorter than its 8-byte header");
            return;
        }
        if (im.pointCount < 0 || im.pointCount > layout::maxBrowsablePoints) {
            error(FindingKind::PointCountOutOfRange, -1, {},
                  "pointCount " + num(im.pointCount) + " is outside 0..32767");
        }
        if (!im.pointsComplete) {
            error(FindingKind::PointsPastEnd, -1, {},
                  "the records of " + num(im.pointCount) + " points end at offset " +
                      num(linkBlockOffset(im.pointCount)) + ", past the end of the file (" +
                      num(im.fileSize) + " bytes)");
        } else if (im.pointCount >= 0 && im.firstShortPoint < 0 &&
                   im.fileSize != im.expectedSize()) {
            error(FindingKind::SizeMismatch, -1, {},
                  "the file is " + num(im.fileSize) + " bytes long, but 8 + 30 * " +
                      num(im.pointCount) + " + 8 * " + num(im.linkCount) + " = " +
                      num(im.expectedSize()));
        }
    }

    void checkPoint(std::int32_t k) {
        const ImagePoint& ip = m_image.points[k];
        const PointRecord& p = ip.record;
        if (k > 0) {
            const float previous = m_image.points[k - 1].record.x;
            if (p.x < previous) {
                warning(FindingKind::XBelowPrevious, k, {},
                        "x " + floatText(p.x) + " is below the previous point's x " +
                            floatText(previous));
            }
        }
        if (m_everything && p.linkCount != p.linkCount2) {
            warning(FindingKind::LinkCountsDiffer, k, {},
                    "linkCount " + num(p.linkCount) + " differs from linkCount2 " +
                        num(p.linkCount2));
        }
        const std::pair<const char*, float> coordinates[] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
        for (const auto& [name, value] : coordinates) {
            if (!std::isfinite(value)) {
                warning(FindingKind::CoordinateNotFinite, k, {},
                        std::string(name) + " is " + floatText(value));
            }
        }
        if (m_everything && p.np != 0) {
            auto [holder, first] = m_npHolders.try_emplace(p.np, k);
            if (!first) {
                warning(FindingKind::DuplicateNp, k, {},
                        "N.P. number " + num(p.np) + " is also held by point " +
                            num(holder->second));
            }
        }
        // With the point table cut short, the link block lies past the end as a whole,
        // which the file-wide error already says.
        if (m_everything && k == m_image.firstShortPoint && m_image.pointsComplete) {
            error(FindingKind::LinksPastEnd, k, {},
                  "its " + num(p.linkCount) + " links end at offset " +
                      num(ip.firstLinkOffset + layout::linkRecordSize * p.linkCount) +
                      ", past the end of the file (" + num(m_image.fileSize) + " bytes)");
        }
        const auto links = m_image.linksOf(ip);
        for (std::size_t row = 0; row < links.size(); ++row) {
            checkLink(k, static_cast<int>(row), links[row]);
        }
    }

    void checkLink(std::int32_t k, int row, const LinkRecord& link) {
        const std::int32_t n = m_image.pointCount;
        if (link.target < 0 || link.target >= n) {
            error(FindingKind::TargetOutOfRange, k, row,
                  "target " + num(link.target) + " is outside 0.." + num(n - 1));
            return;
        }
        if (!m_everything) {
            return;
        }
        if (!std::isfinite(link.distance)) {
            warning(FindingKind::DistanceNotFinite, k, row,
                    "distance is " + floatText(link.distance));
            return;
        }
        if (static_cast<std::size_t>(link.target) >= m_image.points.size()) {
            return; // the target's record lies past the end of the file
        }
        const PointRecord& a = m_image.points[k].record;
        const PointRecord& b = m_image.points[link.target].record;
        const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
        const double straight = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!std::isfinite(straight)) {
            return; // a coordinate is not finite, which has its own warning
        }
        const double difference = std::fabs(double(link.distance) - straight);
        if (difference > 0.01 * straight && difference > 0.01) {
            warning(FindingKind::DistanceMismatch, k, row,
                    "distance " + floatText(link.distance) +
                        " differs from the straight-line distance " +
                        floatText(static_cast<float>(straight)) + " to point " + num(link.target));
        }
    }

    const WaypointImage& m_image;
    const bool m_everything;
    std::vector<Finding> m_findings;
    std::unordered_map<std::int16_t, std::int32_t> m_npHolders;
};

} // namespace

std::vector<Finding> checkWaypointImage(const WaypointImage& image, CheckScope scope) {
    return Checker(image, scope).run();
}

bool hasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.level == FindingLevel::Error; });
}

std::string formatFinding(const Finding& f) {
    std::string text = f.level == FindingLevel::Error ? "error " : "warning ";
    if (f.point < 0) {
        text += "file";
    } else {
        text += "point " + num(f.point);
        if (f.linkRow) {
            text += " link " + num(*f.linkRow);
        }
    }
    return text + ": " + f.message;
}

} // namespace trovela
