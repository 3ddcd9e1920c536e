// The same rules as trovela-cli check, written plainly in one file: one read of the
// whole file, plain arrays and the standard library, the lines built in two buffers
// (errors, then warnings) and written at the end. Nothing of the project is used. Not
// the floor of check, which only reads the file: the table shows it beside, and
// trovela_cli_bench checks that it prints the same bytes. The C++ runtime is linked in,
// so that it pays no loading of it.
//
//   trovela_plain_check FILE

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Checks one binary file of points and links and reports what breaks its rules. main reads the
// file, copies as many whole point records and links as it holds into vectors, gathers facts that
// span all points (steps in X, the bulk's bounds, which points are linked), then judges point by
// point and last the groups of each type. Findings go through say into the shared buffers, so the
// order of the checks is the order of the lines within each. The exit status is 0 without errors,
// even with warnings, 1 with errors, and 2 through fail when the arguments or the reading fail, in
// which case nothing is reported on stdout.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "trovela_plain_check: %s\n", what);
    std::exit(2);
}

// Copies instead of casting the pointer, because the 30-byte records leave fields unaligned: the
// second record starts at offset 38, no multiple of 4. The bytes are taken in the machine's own
// order, and the caller must make sure that sizeof(T) bytes lie at p.
template <typename T> T load(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::string number(long long value) {
    return std::to_string(value);
}

// Gives the shortest digits that read back as the same T, so the type matters: 0.1f prints as 0.1,
// but the same value widened to double would print many more digits. NaN and infinities are
// spelled out first, since to_chars has its own words for them.
template <typename T> std::string real(T value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char text[40];
    // to_chars writes no terminator, so the string's end is the pointer it returns.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

/// A length in double, shown as the float32 a field would store, or as itself past
/// float32's range.
std::string length(double value) {
    // The limit lies halfway between the largest float and 2^128: anything below it still rounds
    // to a finite float, so the cast cannot turn a finite length into infinity.
    if (std::isfinite(value) && std::fabs(value) < 3.4028235677973366e38) {
        return real(static_cast<float>(value));
    }
    return real(value);
}

std::string errors, warnings;

// A negative point makes the line one about the file, and row is then ignored; a negative row
// leaves out the link. For example, (false, 3, 0, "m") appends "warning point 3 link 0: m".
void say(bool error, long long point, int row, const std::string& message) {
    std::string& out = error ? errors : warnings;
    out += error ? "error " : "warning ";
    if (point < 0) {
        out += "file";
    } else {
        out += "point " + number(point);
        if (row >= 0) {
            out += " link " + number(row);
        }
    }
    out += ": " + message + "\n";
}

// One point record without its bytes 16 to 27, which are not read. links can be smaller than
// linkCount when the file ends early, so loops over links must use first and links, not the stored
// count.
struct Point {
    float x, y, z;
    short type, np;
    unsigned char linkCount, linkCount2;
    std::size_t first, links; ///< its links in the file: from first, how many
};

struct Link {
    short target, type;
    float distance;
};

// Narrows a bound to float. Past the float range it becomes an infinity, which as a bound lets
// every finite coordinate through on that side.
float bound(double value) {
    const double limit = std::numeric_limits<float>::max();
    return value > limit    ? std::numeric_limits<float>::infinity()
           : value < -limit ? -std::numeric_limits<float>::infinity()
                            : static_cast<float>(value);
}

// Finds the representative of k's group, a point that is its own parent. On the way it links nodes
// to their grandparents, which keeps later searches short: with 3 -> 2 -> 1 -> 0, root of 3 sets
// parent[3] to 1, goes to 1 and then to 0.
int root(std::vector<int>& parent, int k) {
    while (parent[k] != k) {
        k = parent[k] = parent[parent[k]];
    }
    return k;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fail("usage: trovela_plain_check FILE");
    }
    const int file = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || ::fstat(file, &info) != 0) {
        fail("cannot open the file");
    }
    const auto size = static_cast<long long>(info.st_size);
    // The extra byte keeps the request above zero for an empty file, where malloc could return
    // null without having failed.
    auto* bytes = static_cast<unsigned char*>(std::malloc(std::size_t(size) + 1));
    if (bytes == nullptr || ::read(file, bytes, std::size_t(size)) != size) {
        fail("cannot read the file");
    }
    // Has to come before the count is loaded from offset 4, which would otherwise read beyond the
    // data.
    if (size < 8) {
        say(true, -1, -1,
            "the file is " + number(size) + " bytes long, shorter than its 8-byte header");
        std::fputs(errors.c_str(), stdout);
        return 1;
    }

    // The records inside the file, and where each point's links lie.
    const int count = load<int>(bytes + 4);
    // A negative count is treated as no points here and reported below. n is how many whole
    // records the file really holds: with 100 bytes and a count of 5, n is 92 / 30 = 3, complete
    // is false, the link block would start at 158 and linksInFile is 0. Everything that indexes
    // points must stay below n, not count.
    const long long counted = std::max(count, 0);
    const long long n = std::min(counted, (size - 8) / 30);
    const bool complete = n == counted;
    const long long linkBlock = 8 + 30 * counted;
    const long long linksInFile = size > linkBlock ? (size - linkBlock) / 8 : 0;
    std::vector<Point> points(static_cast<std::size_t>(n));
    long long owned = 0, firstShort = -1;
    for (long long k = 0; k < n; ++k) {
        const unsigned char* r = bytes + 8 + 30 * k;
        Point& p = points[std::size_t(k)];
        p = {load<float>(r), load<float>(r + 4), load<float>(r + 8), load<short>(r + 12),
             load<short>(r + 14), r[28], r[29], 0, 0};
        // Links have no index in the file: each point's follow those of the point before. Both
        // ends are clipped to what the file holds. With 5 links in the file and counts 3, 4 and 2,
        // the points get 3, 2 and 0 links, starting at 0, 3 and 5, and firstShort is 1.
        p.first = std::size_t(std::min(owned, linksInFile));
        p.links = std::size_t(std::min(owned + p.linkCount, linksInFile)) - p.first;
        if (owned + p.linkCount > linksInFile && firstShort < 0) {
            firstShort = k;
        }
        owned += p.linkCount;
    }
    std::vector<Link> links(std::size_t(std::min(owned, linksInFile)));
    for (std::size_t i = 0; i < links.size(); ++i) {
        const unsigned char* r = bytes + linkBlock + 8 * static_cast<long long>(i);
        links[i] = {load<short>(r), load<short>(r + 2), load<float>(r + 4)};
    }

    // The file as a whole.
    if (count < 0 || count > 32767) {
        say(true, -1, -1, "pointCount " + number(count) + " is outside 0..32767");
    }
    // At most one size error for the file: a negative count and links cut short have messages of
    // their own. What remains for the second branch is a file with bytes left over after its last
    // link.
    if (!complete) {
        say(true, -1, -1,
            "the records of " + number(count) + " points end at offset " +
                number(8 + 30 * static_cast<long long>(count)) +
                ", past the end of the file (" + number(size) + " bytes)");
    } else if (count >= 0 && firstShort < 0 && size != linkBlock + 8 * owned) {
        say(true, -1, -1,
            "the file is " + number(size) + " bytes long, but 8 + 30 * " + number(count) +
                " + 8 * " + number(owned) + " = " + number(linkBlock + 8 * owned));
    }

    // Steps down in X: with a single step, the one point whose removal mends it.
    std::vector<std::pair<long long, bool>> steps; // point, whether it is above the next
    for (long long k = 1; k < n; ++k) {
        // A NaN on either side compares false and so makes no step, and equal X values are in
        // order.
        if (points[k].x < points[k - 1].x) {
            steps.push_back({k, false});
        }
    }
    if (steps.size() == 1) {
        const long long later = steps[0].first, earlier = later - 1;
        // For X of 1, 9, 3, 4 the step is at point 2. Without point 1 the rest is in order (3 is
        // not below 1), but without point 2 it is not (4 is below 9), so point 1 is blamed. If
        // removing either would do, or neither, the later point keeps the blame.
        const bool withoutEarlier = earlier == 0 || !(points[later].x < points[earlier - 1].x);
        const bool withoutLater = later == n - 1 || !(points[later + 1].x < points[earlier].x);
        if (withoutEarlier && !withoutLater) {
            steps[0] = {earlier, true};
        }
    }

    // The bulk of the points: the 0.5th to the 99.5th percentile of X and of Z, widened.
    std::vector<float> xs, zs;
    for (const Point& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.z)) {
            xs.push_back(p.x);
            zs.push_back(p.z);
        }
    }
    bool bulk = !xs.empty();
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    if (bulk) {
        const std::size_t last = xs.size() - 1;
        // With 201 values the ranks are 1 and 199, so one value at each end is left out. Up to 200
        // values they are the smallest and the largest, and no point can then lie outside the
        // bounds.
        const auto low = std::size_t(std::floor(0.005 * double(last)));
        const auto high = std::size_t(std::ceil(0.995 * double(last)));
        for (std::vector<float>* values : {&xs, &zs}) {
            // What follows the low rank is no less than it: the high rank lies there.
            std::nth_element(values->begin(), values->begin() + long(low), values->end());
            if (high > low) {
                std::nth_element(values->begin() + long(low) + 1, values->begin() + long(high),
                                 values->end());
            }
        }
        // One margin serves both axes: a tenth of the wider span, at least 1. Spans of 100 in X
        // and 20 in Z give 10, so Z from 0 to 20 is widened to -10..30. Double keeps the
        // difference of two large floats from overflowing.
        const double margin =
            std::max(0.1 * std::max(double(xs[high]) - xs[low], double(zs[high]) - zs[low]), 1.0);
        minX = bound(xs[low] - margin);
        maxX = bound(xs[high] + margin);
        minZ = bound(zs[low] - margin);
        maxZ = bound(zs[high] + margin);
    }

    // Which points a link joins to another point of the file, either way.
    const auto joins = [&](long long k, const Link& l) {
        return l.type != 255 && l.target != k && l.target >= 0 && l.target < n;
    };
    std::vector<char> tied(std::size_t(n), 0);
    for (long long k = 0; k < n; ++k) {
        for (std::size_t i = points[k].first; i < points[k].first + points[k].links; ++i) {
            if (joins(k, links[i])) {
                tied[std::size_t(k)] = tied[std::size_t(links[i].target)] = 1;
            }
        }
    }
    const auto road = [](short type) { return type == 1 || type == 2 || type == 4; };

    // Holds the first point seen with each number, so a third holder is also told of the first.
    // The unsigned cast at the lookup gives negative numbers a slot of their own: -1 uses 65535.
    // Zero is not looked up and may repeat.
    std::vector<long long> npHolder(65536, -1);
    std::size_t step = 0;
    for (long long k = 0; k < n; ++k) {
        const Point& p = points[std::size_t(k)];
        // steps is in ascending order of point, so one cursor moving along with k finds them all.
        if (step < steps.size() && steps[step].first == k) {
            const long long other = steps[step].second ? k + 1 : k - 1;
            say(false, k, -1,
                "x " + real(p.x) + (steps[step].second ? " is above the next" :
                                                         " is below the previous") +
                    " point's x " + real(points[std::size_t(other)].x));
            ++step;
        }
        if (p.linkCount != p.linkCount2) {
            say(false, k, -1,
                "linkCount " + number(p.linkCount) + " differs from linkCount2 " +
                    number(p.linkCount2));
        }
        const std::pair<const char*, float> coordinates[] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
        for (const auto& [name, value] : coordinates) {
            if (!std::isfinite(value)) {
                say(false, k, -1, std::string(name) + " is " + real(value));
            }
        }
        // Points with a NaN or infinite X or Z are left to the warning above.
        if (bulk && std::isfinite(p.x) && std::isfinite(p.z) &&
            !(p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ)) {
            say(false, k, -1,
                "x " + real(p.x) + ", z " + real(p.z) +
                    " lie far outside the bulk of the points (x " + real(minX) + ".." +
                    real(maxX) + ", z " + real(minZ) + ".." + real(maxZ) + ")");
        }
        if (p.np != 0) {
            long long& holder = npHolder[std::uint16_t(p.np)];
            if (holder >= 0) {
                say(false, k, -1,
                    "N.P. number " + number(p.np) + " is also held by point " + number(holder));
            } else {
                holder = k;
            }
        }
        // Only the first point whose links run out gets this error, though those after it lack
        // links too. Up to this point nothing was clipped, so p.first is its true start and the
        // offset is exact.
        if (k == firstShort && complete) {
            say(true, k, -1,
                "its " + number(p.linkCount) + " links end at offset " +
                    number(linkBlock + 8 * static_cast<long long>(p.first + p.linkCount)) +
                    ", past the end of the file (" + number(size) + " bytes)");
        }
        // In a file whose records are cut off no links were read, and without the test of complete
        // every point of another type than 16 would be reported.
        if (complete && p.type != 16 && !tied[std::size_t(k)]) {
            say(false, k, -1, "no link leaves it and no link leads to it");
        }
        for (std::size_t row = 0; row < p.links; ++row) {
            const Link& l = links[p.first + row];
            // The first real link to the same target is the original of the others.
            long long original = -1;
            // Placeholders of type 255 cannot be the original, but they can be copies, even of a
            // later row. If rows 0, 1 and 2 share a target and only row 0 is a placeholder, the
            // original is row 1, and rows 0 and 2 are reported.
            for (std::size_t r = 0; r < p.links && original < 0; ++r) {
                const Link& other = links[p.first + r];
                if (other.target == l.target && other.type != 255) {
                    original = static_cast<long long>(r);
                }
            }
            const bool copy = original >= 0 && original != static_cast<long long>(row);
            const auto copyText = [&] {
                return "target " + number(l.target) + " is also the target of link " +
                       number(original);
            };
            // Judged by the count in the header, not by the records present: with a count of 5 and
            // 3 records, target 4 is valid, though its point cannot be read.
            const bool inRange = l.target >= 0 && l.target < count;
            if (!inRange) {
                say(true, k, int(row),
                    "target " + number(l.target) + " is outside 0.." + number(count - 1LL));
            }
            // Comes after the range error but before the skip for bad targets, so a placeholder
            // with a bad target gets both lines. It is spared the checks of distance and way back.
            if (l.type == 255) {
                say(false, k, int(row),
                    "link type 255 is the placeholder an unfinished route leaves (target " +
                        number(l.target) + ")");
                if (copy) {
                    say(false, k, int(row), copyText());
                }
                continue;
            }
            if (!inRange) {
                continue;
            }
            // Tested before copies, so a repeated link to the point itself is reported as such
            // each time.
            if (l.target == k) {
                say(false, k, int(row), "target " + number(l.target) + " is the point itself");
                continue;
            }
            // Distance and way back are judged once, at the original row.
            if (copy) {
                say(false, k, int(row), copyText());
                continue;
            }
            // The target's record is cut off, so there is nothing to compare with.
            if (l.target >= n) {
                continue;
            }
            const Point& t = points[std::size_t(l.target)];
            const double dx = double(p.x) - t.x, dy = double(p.y) - t.y, dz = double(p.z) - t.z;
            const double straight = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (!std::isfinite(l.distance)) {
                say(false, k, int(row), "distance is " + real(l.distance));
            } else if (std::isfinite(straight)) {
                const double difference = std::fabs(double(l.distance) - straight);
                // Both limits must be passed, so the larger one decides. Over 100 units, a stored
                // 100.5 is within the 1 % allowed; over 0.5 units, 0.508 is more than 1 % off but
                // within 0.01.
                if (difference > 0.01 * straight && difference > 0.01) {
                    say(false, k, int(row),
                        "distance " + real(l.distance) +
                            " differs from the straight-line distance " + length(straight) +
                            " to point " + number(l.target));
                }
            }
            if (complete && road(p.type) && road(t.type)) {
                bool back = false;
                for (std::size_t i = t.first; i < t.first + t.links && !back; ++i) {
                    back = links[i].target == k && links[i].type != 255;
                }
                if (!back) {
                    say(false, k, int(row), "point " + number(l.target) + " has no link back to it");
                }
            }
        }
    }

    // Islands: the groups of each type's linked points, N.P. points left out.
    if (complete) {
        // A union-find forest in which each point starts as its own group. groupSize is right only
        // at a root, so it must be read through root.
        std::vector<int> parent(static_cast<std::size_t>(n)), groupSize(static_cast<std::size_t>(n), 1);
        for (long long k = 0; k < n; ++k) {
            parent[std::size_t(k)] = int(k);
        }
        for (long long k = 0; k < n; ++k) {
            const Point& p = points[std::size_t(k)];
            for (std::size_t i = p.first; i < p.first + p.links; ++i) {
                // A link joins in both directions, whichever point holds it, but only within one
                // type: two points of a type connected solely through another type stay in
                // separate groups.
                if (joins(k, links[i]) && points[std::size_t(links[i].target)].type == p.type) {
                    int a = root(parent, int(k)), b = root(parent, links[i].target);
                    if (a != b) {
                        // Hanging the smaller group under the larger keeps the trees shallow.
                        if (groupSize[a] < groupSize[b]) {
                            std::swap(a, b);
                        }
                        parent[b] = a;
                        groupSize[a] += groupSize[b];
                    }
                }
            }
        }
        struct Group {
            long long lowest;
            int size;
        };
        // Ordered by type, so the lines come out in the same order on each run.
        std::map<short, std::pair<long long, std::vector<Group>>> types; // points, groups
        std::vector<char> seen(std::size_t(n), 0);
        for (long long k = 0; k < n; ++k) {
            const Point& p = points[std::size_t(k)];
            // Unlinked points already have their own warning. A point linked only to other types
            // does count here, as a group of one.
            if (p.type == 16 || !tied[std::size_t(k)]) {
                continue;
            }
            auto& [linked, groups] = types[p.type];
            ++linked;
            const int r = root(parent, int(k));
            // Points are visited in ascending order, so the first one met of a group is its lowest
            // index, whichever point is the root.
            if (!seen[r]) {
                seen[r] = 1;
                groups.push_back({k, groupSize[r]});
            }
        }
        for (const auto& [type, found] : types) {
            const auto& [linked, groups] = found;
            if (groups.size() < 2) {
                continue;
            }
            // Among groups of equal size the first wins, the one with the lowest point.
            const auto largest = std::max_element(
                groups.begin(), groups.end(),
                [](const Group& a, const Group& b) { return a.size < b.size; });
            say(false, -1, -1,
                "the " + number(linked) + " linked points of type " + number(type) +
                    " fall into " + number(static_cast<long long>(groups.size())) +
                    " groups that no link joins; the largest holds " + number(largest->size));
            int named = 0, unnamed = 0;
            for (auto g = groups.begin(); g != groups.end(); ++g) {
                // Only groups under a tenth of the type's linked points are named, and never the
                // largest. Of 200 linked points, a group of 19 is named (1900 < 2000) and one of
                // 20 is not.
                if (g == largest || g->size * 100LL >= linked * 10) {
                    continue;
                }
                // The first 50 small groups, by lowest point, get a line each; the rest are only
                // counted, which bounds the output per type.
                if (named < 50) {
                    say(false, g->lowest, -1,
                        "it is the lowest point of a group of type " + number(type) +
                            " that no link joins to the rest of that type (" +
                            number(g->size) + " in the group)");
                    ++named;
                } else {
                    ++unnamed;
                }
            }
            if (unnamed > 0) {
                say(false, -1, -1,
                    "type " + number(type) + " has " + number(unnamed) +
                        " more groups of fewer than 10 % of its linked points, not named here");
            }
        }
    }

    std::fwrite(errors.data(), 1, errors.size(), stdout);
    std::fwrite(warnings.data(), 1, warnings.size(), stdout);
    return errors.empty() ? 0 : 1;
}
