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

ImageHeader readImageHeader(std::span<const std::uint8_t> bytes) {
    ImageHeader header;
    header.fileSize = static_cast<std::int64_t>(bytes.size());
    if (header.fileSize < layout::headerSize) {
        return header;
    }
    header.headerComplete = true;
    header.pointCount = loadInt32(bytes.data() + layout::pointCountOffset);
    const std::int64_t inFile = (header.fileSize - layout::headerSize) / layout::pointRecordSize;
    header.pointsInFile =
        std::min<std::int64_t>(std::max<std::int32_t>(header.pointCount, 0), inFile);
    return header;
}

WaypointImage parseWaypointImage(std::span<const std::uint8_t> bytes) {
    const ImageHeader header = readImageHeader(bytes);
    WaypointImage image;
    image.fileSize = header.fileSize;
    image.headerComplete = header.headerComplete;
    image.pointCount = header.pointCount;
    if (!header.headerComplete) {
        return image;
    }
    image.pointsComplete = header.pointsInFile == std::max<std::int32_t>(header.pointCount, 0);
    image.points.reserve(static_cast<std::size_t>(header.pointsInFile));
    image.links.reserve(
        static_cast<std::size_t>(std::min(header.linksInFile(), header.pointsInFile * 255)));
    forEachImagePoint(
        bytes, header,
        [&](std::int32_t k, const PointRecord& record, std::int64_t firstLinkOffset,
            std::span<const std::uint8_t> linkBytes) {
            ImagePoint& p = image.points.emplace_back();
            p.record = record;
            p.firstLinkOffset = firstLinkOffset;
            p.firstLink = image.links.size();
            p.completeLinks = linkBytes.size() / layout::linkRecordSize;
            for (std::size_t at = 0; at < linkBytes.size(); at += layout::linkRecordSize) {
                image.links.push_back(
                    decodeLink(linkBytes.subspan(at).first<layout::linkRecordSize>()));
            }
            image.linkCount += record.linkCount;
            if (p.completeLinks < record.linkCount && image.firstShortPoint < 0) {
                image.firstShortPoint = k;
            }
        });
    return image;
}

namespace detail {

void reportXOrder(std::int32_t k, float x, float previousX, std::vector<Finding>& found) {
    found.push_back(
        {FindingLevel::Warning,
         FindingKind::XBelowPrevious,
         k,
         {},
         "x " + floatText(x) + " is below the previous point's x " + floatText(previousX)});
}

void reportCoordinates(std::int32_t k, const PointRecord& record, std::vector<Finding>& found) {
    const std::pair<const char*, float> coordinates[] = {
        {"x", record.x}, {"y", record.y}, {"z", record.z}};
    for (const auto& [name, value] : coordinates) {
        if (!std::isfinite(value)) {
            found.push_back({FindingLevel::Warning,
                             FindingKind::CoordinateNotFinite,
                             k,
                             {},
                             std::string(name) + " is " + floatText(value)});
        }
    }
}

void reportTarget(std::int32_t k, int row, std::int16_t target, std::int32_t pointCount,
                  std::vector<Finding>& found) {
    found.push_back({FindingLevel::Error, FindingKind::TargetOutOfRange, k, row,
                     "target " + std::to_string(target) + " is outside 0.." +
                         std::to_string(std::int64_t{pointCount} - 1)});
}

} // namespace detail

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
        checkXOrder(k, p, k > 0 ? &m_image.points[k - 1].record : nullptr, m_findings);
        if (m_everything && p.linkCount != p.linkCount2) {
            warning(FindingKind::LinkCountsDiffer, k, {},
                    "linkCount " + num(p.linkCount) + " differs from linkCount2 " +
                        num(p.linkCount2));
        }
        checkCoordinates(k, p, m_findings);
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
        if (!checkTarget(k, row, link.target, m_image.pointCount, m_findings) || !m_everything) {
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
                        " differs from the straight-line distance " + doubleText(straight) +
                        " to point " + num(link.target));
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
