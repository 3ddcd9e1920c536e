/*
 * Builds a whole check.bin image in memory from a seed and a set of options. Points are placed,
 * sorted by X and given types; links are then chosen between near neighbours under a limit for
 * each point, and finally points and links are encoded into one buffer. A single random generator
 * feeds all the steps, so their order is part of the result. The neighbour search needs the points
 * sorted by X, and links refer to points by index, so the points must not move after the sort.
 */
#include "tools/generators/checkbin_generator.h"

#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace trovela {

namespace {

/// SplitMix64: tiny, fast and the same on every platform, unlike the distributions
/// of <random>, whose output the standard leaves to each library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // The addition wraps modulo 2^64, which is well defined for unsigned values. Only the state
    // carries over to the next call; the mixing works on a copy.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double between(double low, double high) { return low + (high - low) * unit(); }
    /// Uniform in [0, n).
    std::uint64_t below(std::uint64_t n) { return next() % n; }

  private:
    std::uint64_t m_state;
};

/// Coordinates as a level designer would place them: centimetre steps.
float centimetres(double metres) {
    // For example 12.3456 becomes 1234.56, rounds to 1235 and gives 12.35, stored as the nearest
    // float.
    return static_cast<float>(std::round(metres * 100.0) / 100.0);
}

// Ties a point type to the type its links get and to how often it is drawn. The weights must add
// up to 100, the range pickType rolls in.
struct TypeRow {
    std::int16_t type;
    std::int16_t linkType;
    int weight; ///< out of 100
};

// 0x1004 is a techno point with an extra flag bit, as found in game files.
constexpr TypeRow typeRows[] = {
    {1, 1, 45}, {2, 2, 15}, {4, 4, 15}, {0x1004, 4, 5}, {8, 1, 8}, {16, 1, 12},
};

const TypeRow& pickType(Random& random) {
    // The roll is 0..99 and each row passed takes its weight off. A roll of 62 leaves 17 after the
    // first row and 2 after the second, which is below 15, so the third row is picked.
    int roll = static_cast<int>(random.below(100));
    for (const auto& row : typeRows) {
        if (roll < row.weight) {
            return row;
        }
        roll -= row.weight;
    }
    // Not reached while the weights add up to 100.
    return typeRows[0];
}

/// The per-point defaults that new points of each kind carry.
void fillDefaults(PointRecord& p) {
    switch (p.type) {
    case 4:
    case 0x1004:
        p.nen1 = 50, p.nen2 = 0, p.nen31 = 0, p.nen32 = 0, p.nen4 = 0, p.nen5 = 28900,
        p.nen6 = 3185;
        break;
    case 16:
        p.nen1 = 50, p.nen2 = 5380, p.nen31 = 124, p.nen32 = 124, p.nen4 = 85, p.nen5 = 0,
        p.nen6 = 0;
        break;
    // Types 1, 2 and 8 of the table share these values.
    default:
        p.nen1 = 185, p.nen2 = 9991, p.nen31 = 255, p.nen32 = 255, p.nen4 = 153, p.nen5 = 11812,
        p.nen6 = 828;
        break;
    }
}

double squaredDistance(const PointRecord& a, const PointRecord& b) {
    // Widened to double before subtracting, to keep precision. The root is left out because
    // comparing distances does not need it.
    double dx = static_cast<double>(a.x) - b.x;
    double dy = static_cast<double>(a.y) - b.y;
    double dz = static_cast<double>(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

/// The k nearest points of point i, nearest first. Points are sorted by X, so the
/// scan walks outwards from i and stops once the X gap alone exceeds the k-th best.
std::vector<std::int32_t> nearest(const std::vector<PointRecord>& points, std::int32_t i,
                                  std::int32_t k) {
    using Candidate = std::pair<double, std::int32_t>;
    std::vector<Candidate> heap; // max-heap on distance
    auto consider = [&](std::int32_t j) {
        // Pairs compare by distance and then by index, so equal distances are settled the same way
        // on every platform.
        Candidate c{squaredDistance(points[i], points[j]), j};
        // The first k candidates go in unconditionally; after that a closer one replaces the
        // worst, which sits at the front.
        if (static_cast<std::int32_t>(heap.size()) < k) {
            heap.push_back(c);
            std::push_heap(heap.begin(), heap.end());
        } else if (c < heap.front()) {
            std::pop_heap(heap.begin(), heap.end());
            heap.back() = c;
            std::push_heap(heap.begin(), heap.end());
        }
    };
    auto farEnough = [&](std::int32_t j) {
        if (static_cast<std::int32_t>(heap.size()) < k) {
            return false;
        }
        // The X gap alone is a lower bound for the distance, and it can only grow further out.
        // With a k-th best of 25 squared, a gap of 6 gives 36 and ends the scan. An equal gap goes
        // on, as a tie may still win by index.
        double dx = static_cast<double>(points[j].x) - points[i].x;
        return dx * dx > heap.front().first;
    };
    const auto n = static_cast<std::int32_t>(points.size());
    for (std::int32_t j = i + 1; j < n && !farEnough(j); ++j) {
        consider(j);
    }
    // The heap already holds the right-hand side's best, so this scan can stop sooner.
    for (std::int32_t j = i - 1; j >= 0 && !farEnough(j); --j) {
        consider(j);
    }
    std::sort_heap(heap.begin(), heap.end());
    std::vector<std::int32_t> result;
    result.reserve(heap.size());
    for (const auto& c : heap) {
        result.push_back(c.second);
    }
    return result;
}

// Collects directed links, keeping each point within its cap and refusing duplicates. An add that
// returns false has changed nothing. Neither add tests for i == j: the indexes come from nearest,
// whose scans never visit the point itself.
class LinkBuilder {
  public:
    LinkBuilder(const std::vector<PointRecord>& points, std::vector<int> caps)
        : m_caps(std::move(caps)), m_out(points.size()) {}

    bool addTwoWay(std::int32_t i, std::int32_t j) {
        // Both ends gain an outgoing link, so both need room before either is touched.
        if (full(i) || full(j) || has(i, j) || has(j, i)) {
            return false;
        }
        link(i, j);
        link(j, i);
        return true;
    }
    bool addOneWay(std::int32_t i, std::int32_t j) {
        // Only the source needs room, since a link counts against the point it leaves.
        if (full(i) || has(i, j)) {
            return false;
        }
        link(i, j);
        return true;
    }
    const std::vector<std::vector<std::int32_t>>& links() const { return m_out; }

  private:
    static std::uint64_t key(std::int32_t from, std::int32_t to) {
        // The source fills the upper 32 bits and the target the lower, so 2 to 5 and 5 to 2 get
        // different keys.
        return (static_cast<std::uint64_t>(from) << 32) | static_cast<std::uint32_t>(to);
    }
    bool full(std::int32_t i) const { return static_cast<int>(m_out[i].size()) >= m_caps[i]; }
    bool has(std::int32_t from, std::int32_t to) const { return m_set.contains(key(from, to)); }
    void link(std::int32_t from, std::int32_t to) {
        // The list and the set must change together: full reads one and has reads the other.
        m_out[from].push_back(to);
        m_set.insert(key(from, to));
    }

    std::vector<int> m_caps;
    std::vector<std::vector<std::int32_t>> m_out;
    std::unordered_set<std::uint64_t> m_set;
};

/// Adds links round by round: in round r every point (in a shuffled order) tries its
/// r-th nearest neighbour, so the links spread evenly instead of piling up in dense
/// places. Widens the neighbourhood until the budget is spent; false if it cannot be.
template <typename AddFn>
bool spendBudget(const std::vector<PointRecord>& points, std::int64_t& budget, std::int32_t firstK,
                 Random& random, AddFn add) {
    const auto n = static_cast<std::int32_t>(points.size());
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Fisher-Yates shuffle. It draws even when the budget is zero, and the order then stays the
    // same for all rounds.
    for (std::int32_t i = n - 1; i > 0; --i) {
        std::swap(order[i], order[random.below(static_cast<std::uint64_t>(i) + 1)]);
    }
    std::int32_t k = std::min(n - 1, firstK);
    while (budget > 0) {
        // A wider pass offers the earlier neighbours again; add refuses those already linked, so
        // they cost no budget.
        std::vector<std::vector<std::int32_t>> near(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            near[i] = nearest(points, i, k);
        }
        for (std::int32_t r = 0; r < k && budget > 0; ++r) {
            for (std::int32_t i : order) {
                if (budget == 0) {
                    break;
                }
                if (r < static_cast<std::int32_t>(near[i].size()) && add(i, near[i][r])) {
                    --budget;
                }
            }
        }
        // Each point has now been offered all the others, and links are never removed, so another
        // pass could add nothing.
        if (k == n - 1) {
            break;
        }
        // Doubled in 64 bits and capped: with 300 points and a start of 7, k goes 7, 14, 28, 56,
        // 112, 224, 299.
        k = std::min<std::int64_t>(n - 1, std::int64_t{k} * 2);
    }
    return budget == 0;
}

} // namespace

std::vector<std::uint8_t> generateCheckBin(const GeneratorOptions& options) {
    const std::int32_t n = options.points;
    if (n < 0 || n > layout::maxBrowsablePoints) {
        throw std::invalid_argument("point count must lie in 0..32767");
    }
    // A point's link count is stored in one byte, hence 255.
    if (options.maxLinksPerPoint < 0 || options.maxLinksPerPoint > 255 || options.heavyLinks < 0 ||
        options.heavyLinks > 255) {
        throw std::invalid_argument("links per point must lie in 0..255");
    }
    if (options.heavyPoints < 0 || options.heavyPoints > n) {
        throw std::invalid_argument("more heavy points than points");
    }
    // Written as a negated range so that NaN is refused too.
    if (!(options.oneWayShare >= 0.0 && options.oneWayShare <= 1.0)) {
        throw std::invalid_argument("one-way share must lie in 0..1");
    }
    std::int64_t total = options.totalLinks;
    if (total < 0) {
        if (!(options.linksPerPoint >= 0.0 && options.linksPerPoint <= 255.0)) {
            throw std::invalid_argument("links per point must lie in 0..255");
        }
        total = std::llround(options.linksPerPoint * n);
    }

    Random random(options.seed);

    std::vector<PointRecord> points(static_cast<std::size_t>(n));
    for (auto& p : points) {
        p.x = centimetres(random.between(-options.halfExtent, options.halfExtent));
        p.z = centimetres(random.between(-options.halfExtent, options.halfExtent));
        p.y = centimetres(random.between(-2.0, 12.0));
    }
    // Must come before types and links are given out by index. Being stable, it keeps points of
    // equal X in the order drawn, whatever the library.
    std::stable_sort(points.begin(), points.end(),
                     [](const PointRecord& a, const PointRecord& b) { return a.x < b.x; });
    std::int16_t nextNp = 1;
    std::vector<std::int16_t> linkTypes(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TypeRow& row = pickType(random);
        points[i].type = row.type;
        linkTypes[i] = row.linkType;
        if (row.type == 16) {
            // Type 16 points are numbered from 1 in ascending X; the others keep the record's
            // default.
            points[i].np = nextNp++;
        }
        fillDefaults(points[i]);
    }

    std::vector<int> caps(points.size(), options.maxLinksPerPoint);
    std::vector<std::int32_t> heavy;
    if (options.heavyPoints > 0) {
        std::vector<std::int32_t> all(static_cast<std::size_t>(n));
        std::iota(all.begin(), all.end(), 0);
        for (std::int32_t i = 0; i < options.heavyPoints; ++i) {
            // A shuffle cut short: each swap draws from the places not yet taken, so the heavy
            // points are all different.
            std::swap(all[i], all[i + random.below(static_cast<std::uint64_t>(n - i))]);
        }
        heavy.assign(all.begin(), all.begin() + options.heavyPoints);
        std::sort(heavy.begin(), heavy.end());
        for (std::int32_t h : heavy) {
            caps[h] = options.heavyLinks;
        }
    }
    const std::int64_t capacity = std::accumulate(caps.begin(), caps.end(), std::int64_t{0});
    // These tests catch what is plainly impossible, such as 7 links among 3 points, which have
    // only 6 ordered pairs. Passing them does not ensure that a fit is found.
    if (total > capacity || (n < 2 && total > 0) || total > std::int64_t{n} * (n - 1)) {
        throw std::invalid_argument("more links than the points can hold");
    }

    std::int64_t oneWay = std::llround(static_cast<double>(total) * options.oneWayShare);
    // Two-way links use up two each, so an odd remainder gives one link to the one-way share: 7
    // links with a share of 0 become 1 one-way and 3 pairs.
    if ((total - oneWay) % 2 != 0) {
        ++oneWay;
    }
    oneWay = std::min(oneWay, total);
    std::int64_t pairs = (total - oneWay) / 2;

    LinkBuilder builder(points, caps);
    // Heavy points first: they take their extra links from their own neighbourhood.
    for (std::int32_t h : heavy) {
        for (std::int32_t j : nearest(points, h, std::min(n - 1, options.heavyLinks))) {
            if (pairs == 0) {
                break;
            }
            if (builder.addTwoWay(h, j)) {
                --pairs;
            }
        }
    }
    const double average = n > 0 ? static_cast<double>(total) / n : 0.0;
    // Three neighbours more than the average leave spares for links that are refused.
    const auto firstK = static_cast<std::int32_t>(std::ceil(average)) + 3;
    // Pairs go first because they need room at both ends, which one-way links could use up.
    bool met = spendBudget(points, pairs, firstK, random,
                           [&](std::int32_t i, std::int32_t j) { return builder.addTwoWay(i, j); });
    met = met && spendBudget(points, oneWay, firstK, random, [&](std::int32_t i, std::int32_t j) {
              return builder.addOneWay(i, j);
          });
    if (!met) {
        throw std::invalid_argument("the links asked for do not fit the points");
    }

    const auto& out = builder.links();
    // The size relies on both budgets having reached zero, so that exactly total links are written
    // below.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wellFormedSize(n, total)));
    storeInt32(bytes.data(), static_cast<std::int32_t>(layout::signature));
    storeInt32(bytes.data() + layout::pointCountOffset, n);
    std::int64_t linkAt = linkBlockOffset(n);
    for (std::int32_t i = 0; i < n; ++i) {
        PointRecord p = points[i];
        // The counts are known only now, and are set on a copy. They tell how many of the
        // consecutive link records belong to each point.
        p.linkCount = static_cast<std::uint8_t>(out[i].size());
        p.linkCount2 = p.linkCount;
        auto encoded = encodePoint(p);
        std::copy(encoded.begin(), encoded.end(), bytes.begin() + pointOffset(i));
        for (std::int32_t j : out[i]) {
            LinkRecord l;
            l.target = static_cast<std::int16_t>(j);
            // Taking the lower index gives both directions of a pair the same type, that of the
            // point with the smaller X or, at equal X, the earlier one.
            l.linkType = linkTypes[std::min(i, j)];
            l.distance = static_cast<float>(std::sqrt(squaredDistance(points[i], points[j])));
            auto link = encodeLink(l);
            std::copy(link.begin(), link.end(), bytes.begin() + linkAt);
            linkAt += layout::linkRecordSize;
        }
    }
    return bytes;
}

} // namespace trovela
