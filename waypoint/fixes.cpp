/*
 * Rewrites a whole waypoint file image so that a chosen set of findings is mended in one pass.
 * fixFindings parses the image and, if its structure is complete, hands it to a Fixer that lives
 * for one run. The fixes do not touch the bytes: they mark links as deleted, edit copies of the
 * records and collect added links, all under the indexes the findings name. The build step then
 * writes header, points, links and tail anew from that state, applying the point order and the new
 * link counts as it goes. A separate function turns the old and new images into a record for undo.
 */
#include "waypoint/fixes.h"

#include "waypoint/number_text.h"
#include "waypoint/numbers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace trovela {

namespace {

std::string num(std::int64_t value) {
    return std::to_string(value);
}

// Kinds whose fix is to drop the link. They are gathered here because run applies them in a pass
// of their own, before the other fixes.
bool deletesLink(FindingKind kind) {
    return kind == FindingKind::TargetOutOfRange || kind == FindingKind::SelfLink ||
           kind == FindingKind::DuplicateLink || kind == FindingKind::RoutePlaceholder;
}

/// The straight line between two records' positions as a link's float32, if it fits.
std::optional<float> linkDistance(const PointRecord& a, const PointRecord& b) {
    // Widened to double before subtracting, so neither the differences nor their squares overflow
    // for finite floats. Offsets of 3, 4 and 0 give a distance of 5. When toFloat32 returns
    // nothing, the callers leave the link as it is.
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return toFloat32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

/// The X order's key: NaN after every number, -0 equal to +0.
bool xBefore(float a, float b) {
    // A plain a < b would make NaN equivalent to every number, which is not the strict weak
    // ordering std::stable_sort requires. With this test two NaNs are equivalent and keep their
    // order.
    if (std::isnan(a)) {
        return false;
    }
    return std::isnan(b) || a < b;
}

// Holds the pending edits of one rewrite. It refers to the caller's bytes and parsed image, so
// both must outlive it, and run is meant for a single call because build moves the list of changes
// out.
class Fixer {
  public:
    Fixer(std::span<const std::uint8_t> bytes, const WaypointImage& image)
        : m_bytes(bytes), m_image(image), m_records(image.points.size()),
          m_deleted(image.links.size(), false), m_links(image.links),
          m_setCount2(image.points.size(), false), m_addedTo(image.points.size()) {
        for (std::size_t k = 0; k < m_records.size(); ++k) {
            m_records[k] = image.points[k].record;
        }
    }

    FixResult run(std::span<const Finding> chosen) {
        // Deletions go first whatever the order chosen: later fixes skip a deleted link, and a
        // point with 255 links gains room for a link back once one of its own is deleted.
        for (const Finding& f : chosen) {
            if (f.fixable && deletesLink(f.kind)) {
                deleteLink(f);
            }
        }
        std::vector<std::int32_t> renumbered;
        for (const Finding& f : chosen) {
            if (!f.fixable) {
                continue;
            }
            switch (f.kind) {
            case FindingKind::DistanceMismatch:
            case FindingKind::DistanceNotFinite:
                setDistance(f);
                break;
            case FindingKind::DuplicateNp:
                // Collected and not applied at once, so that the numbers are given out in point
                // order and not in the order of the findings.
                renumbered.push_back(f.point);
                break;
            case FindingKind::MissingBackLink:
                addBackLink(f);
                break;
            case FindingKind::SizeMismatch:
                cutTail(f);
                break;
            case FindingKind::XBelowPrevious:
            case FindingKind::XAboveNext:
                // Just a flag, as the sort itself waits for build. Until then the indexes in the
                // remaining findings stay valid, and several such findings cost one sort.
                m_sortByX = true;
                break;
            default:
                break;
            }
        }
        renumberNp(std::move(renumbered));
        // The new count depends on the links both deleted and added, so this pass must follow the
        // loop above for its message to show the final number.
        for (const Finding& f : chosen) {
            if (f.fixable && f.kind == FindingKind::LinkCountsDiffer) {
                setCount2(f);
            }
        }
        return build();
    }

  private:
    // Index into m_links and m_deleted of the link a finding names. Call it after isLink has
    // passed, since it dereferences linkRow and does not check the point.
    std::size_t slotOf(const Finding& f) const {
        return m_image.points[static_cast<std::size_t>(f.point)].firstLink +
               static_cast<std::size_t>(*f.linkRow);
    }
    // Rows are checked against the original linkCount, which stays untouched in m_records until
    // build changes its own copy. A row therefore keeps its meaning after other links of the point
    // are deleted.
    bool isLink(const Finding& f) const {
        return f.point >= 0 && static_cast<std::size_t>(f.point) < m_records.size() && f.linkRow &&
               *f.linkRow >= 0 && *f.linkRow < m_records[static_cast<std::size_t>(f.point)].linkCount;
    }
    bool isPoint(const Finding& f) const {
        return f.point >= 0 && static_cast<std::size_t>(f.point) < m_records.size();
    }
    void changed(const Finding& f, std::string what) {
        m_changes.push_back({f.kind, f.point, f.linkRow, std::move(what)});
    }
    /// The links point k will have: those it keeps and those added to it.
    int linksAfter(std::size_t k) const {
        int kept = 0;
        for (std::size_t i = 0; i < m_records[k].linkCount; ++i) {
            kept += !m_deleted[m_image.points[k].firstLink + i];
        }
        return kept + static_cast<int>(m_addedTo[k].size());
    }

    void deleteLink(const Finding& f) {
        if (!isLink(f) || m_deleted[slotOf(f)]) {
            return;
        }
        // The slot is marked, not erased: erasing would shift the slots that firstLink and later
        // findings refer to. A second finding on the same link then stops at the check above.
        m_deleted[slotOf(f)] = true;
        changed(f, "link to " + num(m_links[slotOf(f)].target) + " deleted");
    }

    void setDistance(const Finding& f) {
        if (!isLink(f) || m_deleted[slotOf(f)]) {
            return;
        }
        LinkRecord& link = m_links[slotOf(f)];
        if (link.target < 0 || static_cast<std::size_t>(link.target) >= m_records.size()) {
            return;
        }
        const auto distance = linkDistance(m_records[static_cast<std::size_t>(f.point)],
                                           m_records[static_cast<std::size_t>(link.target)]);
        if (!distance) {
            return;
        }
        // The message is built before the assignment because it quotes the old distance.
        changed(f, "distance " + floatText(link.distance) + " set to " + floatText(*distance));
        link.distance = *distance;
    }

    void addBackLink(const Finding& f) {
        if (!isLink(f) || m_deleted[slotOf(f)]) {
            return;
        }
        // The finding names the link that has no counterpart, so the new link belongs to that
        // link's target. If point 4 links to 9 and 9 does not link back, point 9 gains a link to
        // 4.
        const std::int32_t from = m_links[slotOf(f)].target;
        if (from < 0 || static_cast<std::size_t>(from) >= m_records.size() || from == f.point) {
            return;
        }
        const auto owner = static_cast<std::size_t>(from);
        // Another link of the same pair, or a fix before, may have added it already.
        for (const LinkRecord& added : m_addedTo[owner]) {
            if (added.target == f.point) {
                return;
            }
        }
        // build stores the count in one byte, so a point already due to have 255 links gets no
        // more.
        if (linksAfter(owner) >= 255) {
            return;
        }
        const auto distance = linkDistance(m_records[owner], m_records[static_cast<std::size_t>(f.point)]);
        if (!distance) {
            return;
        }
        // The added link is kept apart from m_links, whose slots must stay as parsed; build writes
        // it after the owner's kept links.
        m_addedTo[owner].push_back(
            {static_cast<std::int16_t>(f.point), m_records[owner].type, *distance});
        changed(f, "link back from point " + num(from) + " added, distance " +
                       floatText(*distance));
    }

    void cutTail(const Finding& f) {
        if (m_cutTail) {
            return;
        }
        m_cutTail = true;
        changed(f, "the " + num(m_image.fileSize - m_image.expectedSize()) +
                       " bytes after the last link cut off");
    }

    void renumberNp(std::vector<std::int32_t> points) {
        if (points.empty()) {
            return;
        }
        // Sorting gives file order, and removing repeats keeps a point named by two findings from
        // being renumbered twice.
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        // Indexed by the number itself, hence one element more than the largest number; index 0 is
        // never used.
        std::vector<bool> held(layout::maxBrowsablePoints + 1, false);
        for (const PointRecord& p : m_records) {
            if (p.np > 0) {
                held[static_cast<std::size_t>(p.np)] = true;
            }
        }
        // The search never needs to go back, as every number below next is held. With numbers 1,
        // 2, 2, 5 and the third point chosen, 3 is the first free one. The old number stays marked
        // as held.
        std::size_t next = 1;
        for (const std::int32_t k : points) {
            if (k < 0 || static_cast<std::size_t>(k) >= m_records.size()) {
                continue;
            }
            PointRecord& p = m_records[static_cast<std::size_t>(k)];
            if (p.np <= 0) {
                continue;
            }
            while (next < held.size() && held[next]) {
                ++next;
            }
            if (next >= held.size()) {
                return; // every number is held
            }
            held[next] = true;
            m_changes.push_back({FindingKind::DuplicateNp, k, std::nullopt,
                                 "N.P. number " + num(p.np) + " set to " + num(std::int64_t(next))});
            p.np = static_cast<std::int16_t>(next);
        }
    }

    void setCount2(const Finding& f) {
        if (!isPoint(f) || m_setCount2[static_cast<std::size_t>(f.point)]) {
            return;
        }
        // Stops a second finding from listing the change again, and tells build to make linkCount2
        // follow the new count even where the two differed.
        m_setCount2[static_cast<std::size_t>(f.point)] = true;
        const auto k = static_cast<std::size_t>(f.point);
        changed(f, "linkCount2 " + num(m_records[k].linkCount2) + " set to " + num(linksAfter(k)));
    }

    FixResult build() {
        FixResult result;
        const auto n = m_records.size();
        std::vector<std::int32_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        if (m_sortByX) {
            // order maps new index to old and newIndex old to new. For x values 3, 1, 2, order is
            // 1, 2, 0 and newIndex is 2, 0, 1.
            order = xOrder(m_image.points);
        }
        result.newIndex.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            result.newIndex[static_cast<std::size_t>(order[i])] = static_cast<std::int32_t>(i);
        }
        std::size_t moved = 0;
        for (std::size_t i = 0; i < n; ++i) {
            moved += order[i] != static_cast<std::int32_t>(i);
        }
        // Points already in ascending order add no change, so the result does not report a move
        // that did not happen.
        if (m_sortByX && moved > 0) {
            m_changes.push_back({FindingKind::XBelowPrevious, -1, std::nullopt,
                                 "points put in ascending x order, " + num(std::int64_t(moved)) +
                                     " of them moved"});
        }
        // Targets that are no point of the file pass through unchanged. For the others the cast
        // fits, since fixFindings limits the number of points.
        const auto mapped = [&](std::int16_t target) {
            return target >= 0 && static_cast<std::size_t>(target) < n
                       ? static_cast<std::int16_t>(result.newIndex[static_cast<std::size_t>(target)])
                       : target;
        };

        std::vector<std::uint8_t>& out = result.image;
        const std::size_t tailStart = static_cast<std::size_t>(m_image.expectedSize());
        out.reserve(m_bytes.size() + layout::linkRecordSize * addedCount());
        out.insert(out.end(), m_bytes.begin(), m_bytes.begin() + layout::headerSize);
        for (const std::int32_t k : order) {
            PointRecord p = m_records[static_cast<std::size_t>(k)];
            const auto links = static_cast<std::uint8_t>(linksAfter(static_cast<std::size_t>(k)));
            // Must be decided before linkCount is overwritten below. Counts of 3 and 3 with one
            // link deleted become 2 and 2, while a linkCount2 of 5 beside a linkCount of 3 stays 5
            // unless its finding was chosen.
            const bool follow = m_setCount2[static_cast<std::size_t>(k)] || p.linkCount2 == p.linkCount;
            p.linkCount2 = follow ? links : p.linkCount2;
            p.linkCount = links;
            const auto bytes = encodePoint(p);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        // The links carry no owner and are found by adding up the counts of the points before
        // them, so they must be written in the same order as the point records.
        for (const std::int32_t k : order) {
            const ImagePoint& ip = m_image.points[static_cast<std::size_t>(k)];
            const auto put = [&](LinkRecord link) {
                link.target = mapped(link.target);
                const auto bytes = encodeLink(link);
                out.insert(out.end(), bytes.begin(), bytes.end());
            };
            for (std::size_t i = 0; i < ip.record.linkCount; ++i) {
                if (!m_deleted[ip.firstLink + i]) {
                    put(m_links[ip.firstLink + i]);
                }
            }
            for (const LinkRecord& link : m_addedTo[static_cast<std::size_t>(k)]) {
                put(link);
            }
        }
        if (!m_cutTail) {
            const std::size_t start = out.size();
            // The tail is copied from the original bytes, starting where the last link ended
            // before any fix changed the length.
            out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(tailStart),
                       m_bytes.end());
            if (m_sortByX) {
                // Whole slots after the last link are renumbered as links are.
                for (std::size_t at = start; at + layout::linkRecordSize <= out.size();
                     at += layout::linkRecordSize) {
                    storeInt16(out.data() + at + layout::linkTarget,
                               mapped(loadInt16(out.data() + at + layout::linkTarget)));
                }
            }
        }
        result.changes = std::move(m_changes);
        return result;
    }

    std::size_t addedCount() const {
        std::size_t total = 0;
        for (const auto& added : m_addedTo) {
            total += added.size();
        }
        return total;
    }

    std::span<const std::uint8_t> m_bytes;
    const WaypointImage& m_image;
    std::vector<PointRecord> m_records;
    std::vector<bool> m_deleted;
    std::vector<LinkRecord> m_links;
    std::vector<bool> m_setCount2;
    std::vector<std::vector<LinkRecord>> m_addedTo;
    bool m_cutTail = false;
    bool m_sortByX = false;
    std::vector<FixChange> m_changes;
};

} // namespace

std::string FixChange::line() const {
    std::string text(kindName(kind));
    if (point < 0) {
        text += " file";
    } else {
        text += " point " + num(point);
        if (linkRow) {
            text += " link " + num(*linkRow);
        }
    }
    return text + ": " + what;
}

ImageDelta replacementDelta(std::vector<std::uint8_t> before, std::span<const std::uint8_t> after) {
    // Both sizes are compared here because before is moved into the recorder next.
    const std::size_t common = std::min(before.size(), after.size());
    const auto grows = after.size() >= before.size();
    ImageRecorder edit(std::move(before));
    // The length is settled first, then the shared front part is overwritten. Going from 100 bytes
    // to 88 cuts 12 at offset 88; going from 100 to 108 inserts 8 at offset 100.
    if (grows) {
        edit.insert(static_cast<std::int64_t>(common), after.subspan(common));
    } else {
        edit.cut(static_cast<std::int64_t>(common), edit.size() - static_cast<std::int64_t>(common));
    }
    edit.overwrite(0, after.first(common));
    return std::move(edit).finish().second;
}

std::vector<std::int32_t> xOrder(std::span<const ImagePoint> points) {
    std::vector<std::int32_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
        return xBefore(points[static_cast<std::size_t>(a)].record.x,
                       points[static_cast<std::size_t>(b)].record.x);
    });
    return order;
}

FixResult fixFindings(std::span<const std::uint8_t> image, std::span<const Finding> chosen) {
    const WaypointImage parsed = parseWaypointImage(image);
    // Fixer copies the header and the tail by offset and indexes links by slot without checking
    // lengths, so an incomplete image is turned away here. It comes back byte for byte, with no
    // changes and an identity newIndex.
    const bool sound = parsed.headerComplete && parsed.pointCount >= 1 &&
                       parsed.pointCount <= layout::maxBrowsablePoints && parsed.pointsComplete &&
                       parsed.firstShortPoint < 0;
    if (!sound) {
        FixResult unchanged;
        unchanged.image.assign(image.begin(), image.end());
        unchanged.newIndex.resize(parsed.points.size());
        std::iota(unchanged.newIndex.begin(), unchanged.newIndex.end(), 0);
        return unchanged;
    }
    return Fixer(image, parsed).run(chosen);
}

} // namespace trovela
