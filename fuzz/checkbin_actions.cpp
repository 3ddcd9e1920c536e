// Arbitrary check.bin bytes followed by a sequence of editor actions decoded from
// the input, Undo and Redo among them. Besides the sanitizers, checks after every
// action: only Add and the structural edits (and taking one back or making it again)
// change the file's size; an Add on a well-formed file leaves it well formed with every
// old link leading to the same point as before; deleting a point, adding a link and
// deleting one leave a well-formed file holding exactly the network the edit makes of
// the one before; an edit that did nothing changed nothing; Undo gives back exactly
// the bytes before the write it takes back, and Redo exactly those after it.

#include "editor/editor.h"
#include "waypoint/file_access.h"
#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace trovela;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Hands out the fuzzer's bytes front to back. Reading past the end gives zeros instead of failing,
// so an input of any length decodes to a complete run, and empty() tells the main loop when to
// stop.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
    Bytes take(std::size_t n) {
        // m_pos never passes m_size, as byte() stops there and this line clamps n, so the
        // subtraction cannot wrap round.
        n = std::min(n, m_size - m_pos);
        Bytes out(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return out;
    }
    /// A number as the window would pass it: mostly small or edge values, sometimes raw.
    double number() {
        // Several entries sit on or just past the limits of the file's number types: 255 and 256,
        // 32767 and 32768, -32768 and -32769, and 1e39, which no float32 can hold.
        static constexpr double table[] = {0,       1,       -1,     0.5,     2.5,    -2.5,
                                           255,     256,     32767,  32767.5, 32768,  -32768,
                                           -32769,  10,      100,    1e39,    -1e39,  3.4e38,
                                           1e-45,   65535,   4,      16,      109.4,  90.5};
        std::uint8_t selector = byte();
        // Selectors 0 to 199 pick one of the 24 entries, so 50 gives entry 2, which is -1; the
        // other 56 values fall through to raw bits.
        if (selector < 200) {
            return table[selector % std::size(table)];
        }
        std::uint32_t bits = static_cast<std::uint32_t>(word()) | (std::uint32_t{word()} << 16);
        float value;
        // Any bit pattern is let through, so NaN, infinities and denormals occur here as well.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::optional<double> maybeNumber() {
        // Stands for a field without a usable number. An exhausted input reads 0 and therefore
        // gives nullopt too.
        if (byte() % 5 == 0) {
            return std::nullopt;
        }
        return number();
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// A file that cannot be opened reads as empty, which then counts as malformed.
Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The file decoded, when it is well formed: its points and each point's links.
struct Network {
    std::vector<PointRecord> points;
    // links[k] belongs to points[k], in file order; both vectors have the same length.
    std::vector<std::vector<LinkRecord>> links;
};

// Gives nullopt for a file that breaks the layout anywhere. Callers then skip the comparison of
// networks, as there is no defined result to compare with, but still check sizes and history.
std::optional<Network> decodeWellFormed(const Bytes& bytes) {
    if (bytes.size() < static_cast<std::size_t>(layout::headerSize)) {
        return std::nullopt;
    }
    const std::int64_t count = loadInt32(bytes.data() + layout::pointCountOffset);
    // The count is bounded first, and then the size must cover all point records, so that the loop
    // below reads inside the buffer.
    if (count < 1 || count > layout::maxBrowsablePoints ||
        static_cast<std::int64_t>(bytes.size()) < linkBlockOffset(count)) {
        return std::nullopt;
    }
    Network network;
    std::int64_t linkTotal = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        network.points.push_back(decodePoint(std::span<const std::uint8_t, 30>(
            bytes.data() + pointOffset(k), layout::pointRecordSize)));
        linkTotal += network.points.back().linkCount;
    }
    // The size has to match exactly: a missing link and a single surplus byte at the end are both
    // malformed. It also keeps the link loop within the buffer.
    if (static_cast<std::int64_t>(bytes.size()) != wellFormedSize(count, linkTotal)) {
        return std::nullopt;
    }
    // The links of all points follow one another without gaps, so one offset runs through the
    // whole block. With link counts 2, 0 and 1, the third point's link starts 16 bytes in.
    std::int64_t offset = linkBlockOffset(count);
    for (const auto& point : network.points) {
        auto& links = network.links.emplace_back();
        for (int r = 0; r < point.linkCount; ++r, offset += layout::linkRecordSize) {
            links.push_back(decodeLink(std::span<const std::uint8_t, 8>(bytes.data() + offset,
                                                                        layout::linkRecordSize)));
        }
    }
    return network;
}

// Aborting makes the fuzzer report the run as a crash and keep the input that caused it.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

/// Checks an Add against the network before it: the new point took index j, every
/// point that was there keeps its links, with targets at or above j raised by one.
/// Points added earlier in the run are route points whose slots Add may fill.
void checkAdd(const Network& before, const std::vector<bool>& added, const Bytes& after,
              std::int32_t j) {
    auto network = decodeWellFormed(after);
    if (!network) {
        fail("Add left a well-formed file malformed");
    }
    if (network->points.size() != before.points.size() + 1) {
        fail("Add did not add exactly one point");
    }
    for (std::size_t k = 0; k < before.points.size(); ++k) {
        // Points added in this run may have gained links from the Add itself, so only the points
        // that were in the file at the start are held to their old links.
        if (added[k]) {
            continue;
        }
        // Where the old point k sits now: with j = 2, points 0 and 1 stay and point 2 has become
        // point 3.
        const std::size_t now = k < static_cast<std::size_t>(j) ? k : k + 1;
        const auto& old = before.links[k];
        const auto& links = network->links[now];
        if (links.size() != old.size()) {
            fail("an old point's link count changed");
        }
        for (std::size_t r = 0; r < old.size(); ++r) {
            LinkRecord expected = old[r];
            // Targets are shifted by the same rule as the points, so the link still leads to the
            // point it led to before.
            if (expected.target >= j) {
                expected.target = static_cast<std::int16_t>(expected.target + 1);
            }
            // The encoded forms are compared, not the fields, because a NaN distance would differ
            // from itself as a float.
            if (encodeLink(expected) != encodeLink(links[r])) {
                fail("an old link no longer leads to the same point");
            }
        }
    }
}

// Equal means the same points in the same order, each with the same links in the same order.
// Records are compared encoded, so that NaN values match when their bytes do.
bool sameNetwork(const Network& a, const Network& b) {
    if (a.points.size() != b.points.size()) {
        return false;
    }
    for (std::size_t k = 0; k < a.points.size(); ++k) {
        if (encodePoint(a.points[k]) != encodePoint(b.points[k]) ||
            a.links[k].size() != b.links[k].size()) {
            return false;
        }
        for (std::size_t r = 0; r < a.links[k].size(); ++r) {
            if (encodeLink(a.links[k][r]) != encodeLink(b.links[k][r])) {
                return false;
            }
        }
    }
    return true;
}

/// A point's counts once it gained (or lost) change links: linkCount2 follows only
/// where it equalled linkCount.
void recount(PointRecord& point, int change) {
    // The comparison needs the old linkCount, so linkCount itself is changed last. For a gain of
    // one, counts 3 and 3 become 4 and 4, while linkCount 3 with linkCount2 5 becomes 4 and 5.
    if (point.linkCount2 == point.linkCount) {
        point.linkCount2 = static_cast<std::uint8_t>(point.linkCount2 + change);
    }
    point.linkCount = static_cast<std::uint8_t>(point.linkCount + change);
}

/// The network once point j and every link into it are gone. Each owner is recounted
/// once for all the links it lost: linkCount2 follows when it equalled linkCount before
/// the edit, not as soon as the two meet on the way down.
Network withoutPoint(const Network& before, std::int32_t j, OpenSlot openSlot) {
    Network after;
    for (std::size_t k = 0; k < before.points.size(); ++k) {
        if (static_cast<std::int32_t>(k) == j) {
            continue;
        }
        PointRecord point = before.points[k];
        std::vector<LinkRecord> links;
        for (std::size_t row = 0; row < before.links[k].size(); ++row) {
            LinkRecord link = before.links[k][row];
            // The open route's slot (its previous point's first) is no link into j: it
            // stays, its target renumbered only when above j.
            const bool open = openSlot && static_cast<std::int32_t>(k) == *openSlot && row == 0;
            if (link.target == j && !open) {
                continue;
            }
            if (link.target > j) {
                --link.target;
            }
            links.push_back(link);
        }
        recount(point, static_cast<int>(links.size()) - static_cast<int>(before.links[k].size()));
        after.points.push_back(point);
        after.links.push_back(links);
    }
    return after;
}

/// The network with a link from a to b after a's last one, as Add link makes it.
void addLinkTo(Network& network, std::int32_t a, std::int32_t b) {
    // Both indexes must be valid. Callers make sure of this by calling only after the editor has
    // carried out the same edit.
    PointRecord& from = network.points[static_cast<std::size_t>(a)];
    const PointRecord& to = network.points[static_cast<std::size_t>(b)];
    // The differences are taken in double and only the final distance is narrowed to float;
    // working in float throughout could round differently from the expected bytes. Offsets of 3, 4
    // and 0 give 5.
    const double dx = double(from.x) - double(to.x), dy = double(from.y) - double(to.y),
                 dz = double(from.z) - double(to.z);
    network.links[static_cast<std::size_t>(a)].push_back(
        {static_cast<std::int16_t>(b), from.type,
         static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz))});
    // Counted after the link is appended, which keeps linkCount equal to the number of links
    // stored for the point.
    recount(from, 1);
}


/// The network once point k moved to index j with the request's coordinates: its record
/// and links travel together, every target of a point of the file follows its point.
/// Without kept distances the links from and into the moved point take the distances
/// the file now holds (the route's open slot keeps its own, which the model does not
/// know); every other distance must stay.
Network movedPoint(const Network& before, std::int32_t k, std::int32_t j, const MoveRequest& move,
                   const Bytes& afterBytes) {
    const auto count = static_cast<std::int32_t>(before.points.size());
    const auto newIndex = [&](std::int32_t i) {
        if (i == k) return j;
        if (k < j && i > k && i <= j) return i - 1;
        if (j < k && i >= j && i < k) return i + 1;
        return i;
    };
    Network moved = before;
    PointRecord point = before.points[static_cast<std::size_t>(k)];
    point.x = static_cast<float>(move.x);
    point.y = static_cast<float>(move.y);
    point.z = static_cast<float>(move.z);
    auto links = before.links[static_cast<std::size_t>(k)];
    moved.points.erase(moved.points.begin() + k);
    moved.links.erase(moved.links.begin() + k);
    moved.points.insert(moved.points.begin() + j, point);
    moved.links.insert(moved.links.begin() + j, links);
    for (auto& owned : moved.links) {
        for (auto& link : owned) {
            if (link.target >= 0 && link.target < count) {
                link.target = static_cast<std::int16_t>(newIndex(link.target));
            }
        }
    }
    if (!move.keepDistances) {
        const auto actual = decodeWellFormed(afterBytes);
        if (!actual || actual->links.size() != moved.links.size()) {
            fail("a move left a well-formed file malformed");
        }
        for (std::size_t owner = 0; owner < moved.links.size(); ++owner) {
            auto& owned = moved.links[owner];
            for (std::size_t r = 0; r < owned.size() && r < actual->links[owner].size(); ++r) {
                if (static_cast<std::int32_t>(owner) == j || owned[r].target == j) {
                    owned[r].distance = actual->links[owner][r].distance;
                }
            }
        }
    }
    return moved;
}

/// Checks a structural edit that was made: the file well formed, holding expected.
void checkStructural(const Network& expected, const Bytes& after) {
    // Decoding checks the layout, including that the sum of the link counts fits the file's size;
    // the comparison then checks the contents record by record.
    auto network = decodeWellFormed(after);
    if (!network) {
        fail("a structural edit left a well-formed file malformed");
    }
    if (!sameNetwork(*network, expected)) {
        fail("a structural edit did not make the network it should");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path path = [] {
        defaultReplaceOptions().flush = false;
        auto folder = std::filesystem::temp_directory_path() /
                      ("trovela-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return folder / "check.bin";
    }();

    Input input(data, size);
    const std::size_t fileSize = input.word() % 4096;
    {
        Bytes file = input.take(fileSize);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }

    Editor editor;
    SilentFeedback feedback;
    editor.setLanguageCode("ref"[input.byte() % 3]);
    std::vector<bool> added; // by point index: was the point added in this run?
    auto resetAdded = [&] {
        auto network = decodeWellFormed(readFile(path));
        added.assign(network ? network->points.size() : 0, false);
    };
    auto show = [&](std::optional<std::int32_t> index) {
        if (index) {
            editor.showIndex(*index);
        }
    };
    auto open = [&] {
        editor.resetRouteOptions();
        auto outcome = editor.open(path);
        if (outcome.status == OpenStatus::Opened) {
            editor.showIndex(0);
        }
        resetAdded();
    };
    open();

    // The file before and after each write the history holds, oldest first, with which
    // points the run added; the first `done` of them are done.
    struct Write {
        Bytes before, after;
        std::vector<bool> addedBefore, addedAfter;
    };
    std::vector<Write> writes;
    std::size_t done = 0;
    const auto followHistory = [&](const Bytes& before, const std::vector<bool>& addedBefore) {
        const History& history = editor.history();
        if (history.done() == done + 1 && history.size() == history.done()) {
            writes.resize(done);
            writes.push_back({before, readFile(path), addedBefore, added});
            ++done;
        } else if (history.size() == 0) {
            writes.clear();
            done = 0;
        }
        // Beyond its bound the history drops its oldest steps; these files stay far below.
        if (history.size() != writes.size() || history.done() != done) {
            fail("the history does not hold one step per write");
        }
    };

    for (int steps = 0; steps < 24 && !input.empty(); ++steps) {
        const Bytes before = readFile(path);
        const std::uint8_t action = input.byte() % 20;
        if (action == 14 || action == 15) {
            const bool back = action == 14;
            const bool possible = back ? done > 0 : done < writes.size();
            const HistoryOutcome outcome = back ? editor.undo() : editor.redo();
            if (outcome.done != possible) {
                fail(possible ? "Undo or Redo refused a step of an unchanged file"
                              : "Undo or Redo did something with nothing to do");
            }
            if (outcome.done) {
                back ? --done : ++done;
                const Write& write = writes[back ? done : done - 1];
                if (readFile(path) != (back ? write.before : write.after)) {
                    fail(back ? "Undo did not give back the bytes before the write"
                              : "Redo did not give back the bytes after the write");
                }
                added = back ? write.addedBefore : write.addedAfter;
                editor.showIndex(outcome.point);
            } else if (readFile(path) != before) {
                fail("a refused Undo or Redo changed the file");
            }
            continue;
        }
        if (action == 13) {
            AddInput add;
            add.x = input.maybeNumber();
            add.y = input.maybeNumber();
            add.z = input.maybeNumber();
            add.kind = static_cast<PointKind>(input.byte() % 4);
            const auto options = editor.routeOptions();
            std::vector<RoutePosition> enabled;
            if (options.startEnabled) enabled.push_back(RoutePosition::Start);
            if (options.middleEnabled) enabled.push_back(RoutePosition::Middle);
            if (options.endEnabled) enabled.push_back(RoutePosition::End);
            add.position = enabled.empty() ? options.selected : enabled[input.byte() % enabled.size()];
            auto network = decodeWellFormed(before);
            auto outcome = editor.add(add, feedback);
            const Bytes after = readFile(path);
            const std::vector<bool> addedBefore = added;
            if (!outcome.inserted) {
                followHistory(before, addedBefore);
                if (after != before) {
                    fail("an Add that inserted nothing changed the file");
                }
                continue;
            }
            if (network && added.size() == network->points.size()) {
                checkAdd(*network, added, after, outcome.newIndex);
                added.insert(added.begin() + outcome.newIndex, true);
            } else {
                resetAdded();
            }
            followHistory(before, addedBefore);
            editor.showIndex(outcome.newIndex);
            continue;
        }
        if (action >= 16) {
            // Delete a point, add a link from the point on show, or delete one of its rows.
            auto network = decodeWellFormed(before);
            const std::int32_t count = editor.pointCount();
            const std::int32_t current = editor.currentPoint();
            const auto index = static_cast<std::int32_t>(static_cast<std::int16_t>(input.word()) %
                                                         (std::max<std::int64_t>(count, 0) + 2));
            const bool bothWays = input.byte() & 1;
            Network expected;
            StructuralOutcome outcome;
            if (action == 16) {
                const OpenSlot openSlot = editor.routeOpen() ? OpenSlot(editor.routeState().prevIndex)
                                                             : std::nullopt;
                outcome = editor.deletePoint(index);
                if (network && outcome.done()) {
                    expected = withoutPoint(*network, index, openSlot);
                }
            } else if (action == 17) {
                outcome = editor.addLink(current, index, bothWays, feedback);
                if (network && outcome.done()) {
                    expected = *network;
                    addLinkTo(expected, current, index);
                    if (bothWays) {
                        addLinkTo(expected, index, current);
                    }
                }
            } else if (action == 19) {
                MoveRequest move{current, input.number(), input.number(), input.number(),
                                 static_cast<bool>(input.byte() & 1)};
                outcome = editor.movePoint(move);
                if (network && outcome.done()) {
                    expected = movedPoint(*network, current, outcome.point, move, readFile(path));
                }
            } else {
                const std::int32_t row = input.byte() % linkGridRows;
                outcome = editor.deleteLink(row);
                if (network && outcome.done()) {
                    expected = *network;
                    auto& links = expected.links[static_cast<std::size_t>(current)];
                    links.erase(links.begin() + row);
                    recount(expected.points[static_cast<std::size_t>(current)], -1);
                }
            }
            const Bytes after = readFile(path);
            if (!outcome.done()) {
                followHistory(before, added);
                if (after != before) {
                    fail("a structural edit that did nothing changed the file");
                }
                continue;
            }
            if (network) {
                checkStructural(expected, after);
            }
            const std::vector<bool> addedBefore = added;
            if (action == 16) {
                if (network && static_cast<std::size_t>(index) < added.size()) {
                    added.erase(added.begin() + index);
                } else {
                    resetAdded();
                }
            } else if (action == 19) {
                if (network && static_cast<std::size_t>(current) < added.size()) {
                    const bool moved = added[static_cast<std::size_t>(current)];
                    added.erase(added.begin() + current);
                    added.insert(added.begin() + outcome.point, moved);
                } else {
                    resetAdded();
                }
            }
            followHistory(before, addedBefore);
            editor.showIndex(outcome.point);
            continue;
        }
        switch (action) {
        case 0: open(); break;
        case 1:
            if (editor.hasDocument()) {
                editor.showIndex(static_cast<std::int32_t>(input.word() % editor.pointCount()));
            }
            break;
        case 2: show(editor.indexOfValue(input.maybeNumber())); break;
        case 3: {
            auto view = editor.showIndex(editor.currentPoint());
            if (!view.links.empty()) {
                show(editor.indexOfValue(view.links[input.byte() % view.links.size()].target));
            }
            break;
        }
        case 4: (void)editor.saveY(input.maybeNumber()); break;
        case 5: (void)editor.saveZ(input.maybeNumber()); break;
        case 6: (void)editor.saveNp(input.number(), feedback); break;
        case 7: {
            NenInput nen{input.number(), input.number(), input.number(), input.number(),
                         input.number(), input.number(), input.number()};
            (void)editor.saveNen(nen);
            break;
        }
        case 8:
            editor.beginLinkEdit(input.byte() % linkGridRows);
            (void)editor.acceptLinkEdit(input.number(), input.maybeNumber());
            break;
        case 9: {
            const std::int32_t row = input.byte() % linkGridRows;
            (void)editor.saveLinkRow(row, input.maybeNumber(), input.number(), input.number());
            break;
        }
        case 10: show(editor.findNpIndex(input.number(), input.byte() & 1, feedback)); break;
        case 11: show(editor.findNextTypeIndex(static_cast<std::int8_t>(input.byte()) % 14)); break;
        case 12: {
            ProximityInput proximity{input.maybeNumber(), input.maybeNumber(), input.number()};
            show(editor.findNearbyIndex(proximity, feedback));
            break;
        }
        default: break;
        }
        followHistory(before, added);
        if (readFile(path).size() != before.size()) {
            fail("an action other than Add and the structural edits changed the file's size");
        }
    }
    return 0;
}
