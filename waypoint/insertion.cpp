#include "waypoint/insertion.h"

#include "waypoint/numbers.h"

#include <array>
#include <cmath>
#include <tuple>

namespace trovela {

namespace {

constexpr std::int16_t placeholderLinkType = 255;

/// A route is open while Start is disabled: the next step continues it.
bool routeIsOpen(const RouteOptions& options) {
    return !options.startEnabled;
}

std::int64_t imageSize(const std::vector<std::uint8_t>& image) {
    return static_cast<std::int64_t>(image.size());
}

LinkRecord linkAt(const ImageRecorder& image, std::int64_t offset) {
    return decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
        image.bytes().data() + offset, layout::linkRecordSize));
}

void putLink(ImageRecorder& image, std::int64_t offset, const LinkRecord& link) {
    image.overwrite(offset, encodeLink(link));
}

} // namespace

PointRecord newPointRecord(PointKind kind, RoutePosition position, float x, float y, float z) {
    // The type is the kind's own code, the one its route links carry. The other fields
    // start from the pedestrian defaults; the other kinds change some of them.
    PointRecord p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.type = routeLinkType(kind);
    p.np = 0;
    p.nen1 = 185;
    p.nen2 = 9991;
    p.nen31 = 255;
    p.nen32 = 255;
    p.nen4 = 153;
    p.nen5 = 11812;
    p.nen6 = 828;
    p.linkCount = position == RoutePosition::Middle ? 2 : 1;
    switch (kind) {
    case PointKind::Pedestrian:
    case PointKind::Bars:
        break;
    case PointKind::Techno:
        p.nen1 = 50;
        p.nen2 = 0;
        p.nen31 = 0;
        p.nen32 = 0;
        p.nen4 = 0;
        p.nen5 = 28900;
        p.nen6 = 3185;
        break;
    case PointKind::Np:
        p.nen1 = 50;
        p.nen2 = 5380;
        p.nen31 = 124;
        p.nen32 = 124;
        p.nen4 = 85;
        p.nen5 = 0;
        p.nen6 = 0;
        p.linkCount = 0;
        break;
    }
    p.linkCount2 = p.linkCount;
    return p;
}

std::int16_t routeLinkType(PointKind kind) {
    switch (kind) {
    case PointKind::Bars:
        return 2;
    case PointKind::Pedestrian:
        return 1;
    case PointKind::Techno:
        return 4;
    case PointKind::Np:
        return 16;
    }
    return 1;
}

LinkRecord placeholderLink(float distance) {
    return {0, placeholderLinkType, distance};
}

double routeDistance(const RouteState& previous, double x, double y, double z) {
    const double dx = static_cast<double>(previous.prevX) - x;
    const double dy = static_cast<double>(previous.prevY) - y;
    const double dz = static_cast<double>(previous.prevZ) - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

InsertionResult insertPoint(std::vector<std::uint8_t> image, const InsertionInput& input,
                              const InsertionState& before) {
    const std::int64_t count = input.pointCount;
    if (count <= 0) {
        return InsertionError{InsertionRefusal::NoPoints};
    }
    // The new point's index and every raised target must stay reachable as int16.
    if (count >= layout::maxBrowsablePoints) {
        return InsertionError{InsertionRefusal::Full};
    }
    const bool routePoint = input.kind != PointKind::Np;
    if (routePoint && !before.options.isEnabled(input.position)) {
        return InsertionError{InsertionRefusal::RouteStepDisabled};
    }
    if (routePoint && input.position != RoutePosition::Start &&
        (before.route.prevIndex < 0 || before.route.prevIndex >= count)) {
        return InsertionError{InsertionRefusal::NoPreviousPoint};
    }

    // Insertion index: before the first point whose x exceeds the new X, else last.
    if (linkBlockOffset(count) > imageSize(image)) {
        return InsertionError{InsertionRefusal::Malformed, linkBlockOffset(count)};
    }
    std::int64_t newIndex = count;
    std::int64_t linksBefore = 0;
    std::int64_t allLinks = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::uint8_t* record = image.data() + pointOffset(k);
        if (newIndex == count && input.x < loadFloat32(record + layout::pointX)) {
            newIndex = k;
            linksBefore = allLinks;
        }
        allLinks += record[layout::pointLinkCount];
    }
    if (newIndex == count) {
        linksBefore = allLinks;
    }
    if (wellFormedSize(count, allLinks) > imageSize(image)) {
        return InsertionError{InsertionRefusal::Malformed, wellFormedSize(count, allLinks)};
    }

    Insertion result;
    result.state = before;
    result.newIndex = static_cast<std::int32_t>(newIndex);
    result.record = newPointRecord(input.kind, input.position, input.x, input.y, input.z);
    ImageRecorder edit(std::move(image));
    edit.insert(pointOffset(newIndex), encodePoint(result.record));

    const std::int64_t block = linkBlockOffset(count + 1);
    const std::int64_t first = block + layout::linkRecordSize * linksBefore;
    result.firstLinkOffset = first;
    LinkRecord& buffer = result.state.linkBuffer;
    const int slots = result.record.linkCount;
    if (slots > 0) {
        buffer = placeholderLink(buffer.distance);
        std::vector<std::uint8_t> placeholders;
        const auto encoded = encodeLink(buffer);
        for (int i = 0; i < slots; ++i) {
            placeholders.insert(placeholders.end(), encoded.begin(), encoded.end());
        }
        edit.insert(first, placeholders);
    }

    // Renumbering: every whole slot of the link block, the new placeholders included.
    // The record of the edit keeps only which targets went up: most slots of a large
    // file do, and each costs a byte of it.
    // Only the target is read in the loop; the link buffer ends holding the last slot,
    // renumbered, as a read of every slot in turn leaves it.
    edit.reserveRenumbered(static_cast<std::size_t>(allLinks));
    std::int64_t lastSlot = -1;
    for (std::int64_t at = block; at + layout::linkRecordSize <= edit.size();
         at += layout::linkRecordSize) {
        const std::int16_t target = loadInt16(edit.bytes().data() + at + layout::linkTarget);
        if (target >= newIndex) {
            if (target >= layout::maxBrowsablePoints) {
                return InsertionError{InsertionRefusal::TargetTooLarge, at};
            }
            edit.raise16(at + layout::linkTarget);
        }
        lastSlot = at;
    }
    if (lastSlot >= 0) {
        buffer = linkAt(edit, lastSlot);
    }

    RouteState& route = result.state.route;
    RouteOptions& options = result.state.options;
    if (!routePoint) {
        // The record moved every link slot 30 bytes on; at or before the remembered
        // point it also took that point's index. Keep the open route on its true slot.
        if (routeIsOpen(before.options)) {
            route.prevFirstLinkOffset += static_cast<std::int32_t>(layout::pointRecordSize);
            if (newIndex <= route.prevIndex) {
                ++route.prevIndex;
            }
        }
    } else if (input.position == RoutePosition::Start) {
        route = {
            result.newIndex, static_cast<std::int32_t>(first), input.x, input.y, input.z, false};
        options = RouteOptions::routeOpen(RoutePosition::Middle);
    } else {
        const auto distance =
            toFloat32(routeDistance(before.route, input.typedX, input.typedY, input.typedZ));
        if (!distance) {
            return InsertionError{InsertionRefusal::DistanceNotFloat32};
        }
        const std::int16_t type = routeLinkType(input.kind);
        const bool after = before.route.prevIndex < newIndex;
        // The previous point's first slot moved with the new record, and with the new
        // point's slots too when they went in before it.
        const std::int64_t forward = before.route.prevFirstLinkOffset + layout::pointRecordSize +
                                     (after ? 0 : layout::linkRecordSize * slots);
        if (forward < block || forward + layout::linkRecordSize > edit.size()) {
            return InsertionError{InsertionRefusal::Malformed, forward};
        }
        const auto back = static_cast<std::int16_t>(before.route.prevIndex + (after ? 0 : 1));
        buffer = {static_cast<std::int16_t>(newIndex), type, *distance};
        putLink(edit, forward, buffer);
        buffer = {back, type, *distance};
        putLink(edit,
                input.position == RoutePosition::Middle ? first + layout::linkRecordSize : first,
                buffer);
        if (input.position == RoutePosition::Middle) {
            route = {
                result.newIndex, static_cast<std::int32_t>(first), input.x, input.y, input.z, true};
            options = RouteOptions::routeOpen(RoutePosition::Middle);
        } else {
            result.beep = after;
            result.routeCompleted = true;
            options = RouteOptions::ready();
        }
    }

    std::array<std::uint8_t, 4> newCount{};
    storeInt32(newCount.data(), static_cast<std::int32_t>(count + 1));
    edit.overwrite(layout::pointCountOffset, newCount);
    std::tie(result.image, result.delta) = std::move(edit).finish();
    return result;
}

} // namespace trovela
