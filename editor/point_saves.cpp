#include "editor/editor.h"
#include "lang/ui_texts.h"
#include "waypoint/numbers.h"

#include <algorithm>
#include <cmath>

namespace trovela {

namespace {

/// Writes the point on show back as the file holds it (before, its record as just
/// read), with only the fields that edit replaces changed, through commit(file, patch).
template <typename Edit, typename Commit>
Status rewriteRecord(WaypointFile& file, std::int32_t index, const PointBytes& before,
                     PointRecord& pointBuffer, Edit edit, Commit commit) {
    pointBuffer = decodePoint(before);
    edit(pointBuffer);
    const PointBytes after = encodePoint(pointBuffer);
    return commit(
        file,
        Patch{pointOffset(index), {before.begin(), before.end()}, {after.begin(), after.end()}});
}

/// rewriteRecord on the record read again first: other actions leave other points'
/// records in pointBuffer.
template <typename Edit, typename Commit>
Status rewritePoint(Result<WaypointFile> file, std::int32_t index, PointRecord& pointBuffer,
                    Edit edit, Commit commit) {
    if (!file) {
        return file.error();
    }
    auto stored = file->readPoint(index);
    if (!stored) {
        return stored.error();
    }
    return rewriteRecord(*file, index, encodePoint(*stored), pointBuffer, edit, commit);
}

/// Index in slice of the first record whose N.P. number is np, or slice.size(). Four
/// records a step with one branch for the four: the scan reads every record of the
/// table on every save.
std::size_t firstHolding(const PointSlice& slice, std::int16_t np) {
    const std::size_t count = slice.size();
    if (count == 0) {
        return 0;
    }
    constexpr std::size_t stride = layout::pointRecordSize;
    const std::uint8_t* numbers = slice.record(0).data() + layout::pointNp;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const std::uint8_t* at = numbers + i * stride;
        // Bitwise on purpose: the four tests without a branch between them.
        const int any = static_cast<int>(loadInt16(at) == np) |
                        static_cast<int>(loadInt16(at + stride) == np) |
                        static_cast<int>(loadInt16(at + 2 * stride) == np) |
                        static_cast<int>(loadInt16(at + 3 * stride) == np);
        if (any != 0) {
            break;
        }
    }
    for (; i < count; ++i) {
        if (loadInt16(numbers + i * stride) == np) {
            return i;
        }
    }
    return count;
}

} // namespace

Status Editor::saveCoordinate(float PointRecord::*coordinate, std::optional<double> typed) {
    const Announcement announcement(*this);
    if (!showsPoint()) {
        return Error{ErrorCode::NoDocument};
    }
    auto value = editedFloat32(typed);
    if (!value) {
        return value.error();
    }
    const EditKind kind = coordinate == &PointRecord::y ? EditKind::Y : EditKind::Z;
    return rewritePoint(
        openDocumentForWriting(), m_currentPoint, m_buffers.pointBuffer,
        [&](PointRecord& p) { p.*coordinate = value->value_or(p.*coordinate); },
        [&](WaypointFile& file, Patch patch) { return commitEdit(file, kind, std::move(patch)); });
}

Status Editor::saveY(std::optional<double> y) {
    return saveCoordinate(&PointRecord::y, y);
}

Status Editor::saveZ(std::optional<double> z) {
    return saveCoordinate(&PointRecord::z, z);
}

Status Editor::saveNp(double value, Feedback& feedback) {
    const Announcement announcement(*this);
    if (!showsPoint()) {
        return Error{ErrorCode::NoDocument};
    }
    // Rounded before the range test and the scan, so that the number checked is the
    // number written (32767.5 rounds to 32768 and is refused here).
    const double rounded = roundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < 0 || rounded > 32767) {
        return Error{ErrorCode::InvalidInput};
    }
    const auto np = static_cast<std::int16_t>(rounded);

    Status written = success();
    {
        auto file = openDocumentForWriting();
        if (!file) {
            return file.error();
        }
        // The whole table must be readable before anything is decided. 0 marks a point
        // without a number, so it is never held. The point on show is scanned like any
        // other: its own non-zero number counts as held. scanBuffer ends holding the
        // record that holds the number, or else the last one.
        bool held = false;
        PointBytes scanned{};
        PointBytes onShow{}; // the record the write starts from, read by the scan
        const auto showing = static_cast<std::size_t>(m_currentPoint);
        auto read = file->scanPointSlices(0, m_pointCount, [&](const PointSlice& slice) {
            const auto first = static_cast<std::size_t>(slice.first());
            if (showing >= first && showing - first < slice.size()) {
                const auto record = slice.record(showing - first);
                std::copy(record.begin(), record.end(), onShow.begin());
            }
            if (!held && np > 0) {
                if (const std::size_t i = firstHolding(slice, np); i < slice.size()) {
                    held = true;
                    std::copy(slice.record(i).begin(), slice.record(i).end(), scanned.begin());
                }
            }
            if (!held && slice.size() > 0) {
                const auto record = slice.record(slice.size() - 1);
                std::copy(record.begin(), record.end(), scanned.begin());
            }
            return std::optional<std::size_t>();
        });
        if (!read) {
            return read.error();
        }
        if (*read != m_pointCount) {
            return Error{ErrorCode::ShortRead, pointOffset(*read)};
        }
        m_buffers.scanBuffer = decodePoint(scanned);
        if (held) {
            written = Error{ErrorCode::Refused};
        } else {
            written = rewriteRecord(
                *file, m_currentPoint, onShow, m_buffers.pointBuffer,
                [np](PointRecord& p) { p.np = np; },
                [&](WaypointFile& held, Patch patch) {
                    return commitEdit(held, EditKind::Np, std::move(patch));
                });
            if (!written) {
                return written;
            }
        }
    } // the file is closed before any message box waits for the user

    if (!written) {
        feedback.message(messageText(Message::NpHeldCaption, m_languageCode),
                         messageText(Message::NpHeldBody, m_languageCode));
        return written;
    }
    // Shown only once the number is on disk: a failed write ended quietly above.
    feedback.message(messageText(Message::NpSavedCaption, m_languageCode), {});
    return success();
}

Status Editor::saveNen(const NenInput& values) {
    const Announcement announcement(*this);
    if (!showsPoint()) {
        return Error{ErrorCode::NoDocument};
    }
    // All seven convert, or nothing is written.
    auto nen1 = toInt16(values.nen1);
    auto nen2 = toInt16(values.nen2);
    auto nen31 = toByte(values.nen31);
    auto nen32 = toByte(values.nen32);
    auto nen4 = toInt16(values.nen4);
    auto nen5 = toInt16(values.nen5);
    auto nen6 = toInt16(values.nen6);
    if (!nen1 || !nen2 || !nen31 || !nen32 || !nen4 || !nen5 || !nen6) {
        return Error{ErrorCode::InvalidInput};
    }
    return rewritePoint(
        openDocumentForWriting(), m_currentPoint, m_buffers.pointBuffer,
        [&](PointRecord& p) {
            p.nen1 = *nen1;
            p.nen2 = *nen2;
            p.nen31 = *nen31;
            p.nen32 = *nen32;
            p.nen4 = *nen4;
            p.nen5 = *nen5;
            p.nen6 = *nen6;
        },
        [&](WaypointFile& file, Patch patch) {
            return commitEdit(file, EditKind::Nen, std::move(patch));
        });
}

} // namespace trovela
