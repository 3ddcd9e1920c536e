#pragma once

// The checks of the network's shape rather than of its records: links a point holds
// twice, points no link leaves or reaches, route links with no link back, and the
// groups of each point type that no link joins (islands). The checker feeds them the
// links that join two points of the file as it goes through them.

#include "waypoint/finding_list.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trovela::check {

/// Groups of points joined by links. One int32 a point: a root holds minus its group's
/// size, every other point its parent.
class PointGroups {
  public:
    explicit PointGroups(std::size_t n) : m_parent(n, -1) {}

    std::int32_t find(std::int32_t k) {
        while (m_parent[at(k)] >= 0) {
            const std::int32_t parent = m_parent[at(k)];
            const std::int32_t grandparent = m_parent[at(parent)];
            if (grandparent >= 0) {
                m_parent[at(k)] = grandparent; // halve the path
            }
            k = parent;
        }
        return k;
    }
    TROVELA_INLINE void join(std::int32_t a, std::int32_t b) {
        a = find(a);
        b = find(b);
        if (a == b) {
            return;
        }
        if (m_parent[at(a)] > m_parent[at(b)]) {
            std::swap(a, b); // a holds the larger group
        }
        m_parent[at(a)] += m_parent[at(b)];
        m_parent[at(b)] = a;
    }
    std::int32_t sizeOf(std::int32_t root) const { return -m_parent[at(root)]; }

  private:
    static std::size_t at(std::int32_t k) { return static_cast<std::size_t>(k); }

    std::vector<std::int32_t> m_parent;
};

/// Per point: whether a joining link leaves it, whether one reaches it.
class PointTies {
  public:
    explicit PointTies(std::size_t n) : m_flags(n, Flags{0}) {}

    void setLeaves(std::size_t k) { set(k, leaves); }
    bool hasLeaving(std::size_t k) const { return has(k, leaves); }
    void setReached(std::size_t k) { set(k, reached); }
    bool isolated(std::size_t k) const { return !has(k, leaves | reached); }
    /// Marks k's group as counted; whether it was already.
    bool countOnce(std::size_t root) {
        const bool before = has(root, counted);
        set(root, counted);
        return before;
    }

  private:
    /// Not a plain byte: a store to one would, for all the compiler knows, change any
    /// other value, which it would then read again after every mark.
    enum class Flags : std::uint8_t {};
    static constexpr unsigned leaves = 1, reached = 2, counted = 4;
    void set(std::size_t k, unsigned flag) {
        m_flags[k] = Flags{static_cast<std::uint8_t>(static_cast<unsigned>(m_flags[k]) | flag)};
    }
    bool has(std::size_t k, unsigned flag) const {
        return (static_cast<unsigned>(m_flags[k]) & flag) != 0;
    }
    std::vector<Flags> m_flags;
};

/// The targets one point holds more than once among its links.
class DuplicateTargets {
  public:
    /// Points with no more links than this compare them pairwise; the others sort them.
    static constexpr std::size_t fewLinks = 24;

    /// targets[row] of every link of the point; real[row] for the links that are no
    /// placeholder and not the open slot: only those are originals of a copy.
    void load(std::span<const std::int16_t> targets, std::span<const bool> real) {
        m_targets = targets;
        m_real = real;
        if (targets.size() > fewLinks) {
            sortMany();
            return;
        }
        // Most points hold no target twice: one look over their targets says so.
        bool any = false;
        for (std::size_t r = 1; r < targets.size(); ++r) {
            for (std::size_t q = 0; q < r; ++q) {
                any |= targets[q] == targets[r];
            }
        }
        m_any = any;
    }
    /// The first real row with the same target, when it is another row: a later real
    /// copy, or a placeholder copy, is a duplicate of that one.
    /// Whether any target is held twice, or the point has too many links to tell cheaply.
    bool any() const { return m_any; }
    std::optional<std::int32_t> originalOf(std::size_t row) const {
        return m_any ? lookUp(row) : std::nullopt;
    }

  private:
    std::optional<std::int32_t> lookUp(std::size_t row) const;
    void sortMany();

    bool m_any = false;
    std::span<const std::int16_t> m_targets;
    std::span<const bool> m_real;
    /// The real rows by target, then row, for a point of many links.
    std::array<std::pair<std::int16_t, std::int16_t>, 255> m_sorted{};
    std::size_t m_sortedCount = 0;
};

/// The groups of linked points of each type, gathered point by point in file order,
/// then told as islands.
class IslandCount {
  public:
    /// Point k of type, not isolated and no N.P. point, in a group of size points;
    /// firstOfGroup when no lower point of its group came before.
    void add(std::int16_t type, std::int32_t k, bool firstOfGroup, std::int32_t size) {
        TypeGroups& t = of(type);
        ++t.points;
        if (firstOfGroup) {
            t.groups.push_back({k, size});
        }
    }
    /// A type in more than one group is told, with its small groups named by their
    /// lowest point; types in ascending order.
    void report(FindingList& findings) const;

  private:
    struct Group {
        std::int32_t lowest = 0;
        std::int32_t size = 0;
    };
    struct TypeGroups {
        std::int16_t type = 0;
        std::int32_t points = 0;
        std::vector<Group> groups;
    };
    TypeGroups& of(std::int16_t type) {
        if (type >= 0 && static_cast<std::size_t>(type) < m_small.size() &&
            m_small[static_cast<std::size_t>(type)] != 0) {
            return m_types[m_small[static_cast<std::size_t>(type)] - 1];
        }
        return newOrRare(type);
    }
    /// A type first met, or one outside 0 to 255.
    TypeGroups& newOrRare(std::int16_t type);
    static void reportType(const TypeGroups& t, FindingList& findings);

    std::vector<TypeGroups> m_types;
    /// Types 0 to 255 by their code, the others by open addressing: index + 1 into
    /// m_types, 0 for a free slot.
    std::array<std::uint32_t, 256> m_small{};
    std::vector<std::uint32_t> m_slots = std::vector<std::uint32_t>(64, 0);
};

/// Whether a joining link leads from `to` back to `from`: a link of `to`'s to `from`
/// that is no placeholder and not the open slot (row openRow of point openPoint).
template <class Source>
TROVELA_INLINE bool hasLinkBack(const Source& source, std::size_t from, std::size_t to, std::int64_t openPoint,
                 std::size_t openRow) {
    const std::size_t first = source.firstLink(to);
    const std::size_t count = source.linksInFile(to);
    const std::size_t open = static_cast<std::int64_t>(to) == openPoint ? openRow : count;
    for (std::size_t row = 0; row < count; ++row) {
        if (static_cast<std::size_t>(source.target(first + row)) == from &&
            source.linkType(first + row) != 255 && row != open) {
            return true;
        }
    }
    return false;
}

} // namespace trovela::check
