/*
 * Finds the links a point holds twice and turns the groups gathered for each point type into
 * findings about islands. For duplicates, load keeps views of one point's targets and, past
 * fewLinks links, has them sorted here; originalOf then looks rows up one at a time, so the arrays
 * behind the views must outlive those calls. For islands, add files points under their type, with
 * an entry made here on first sight, and report is called once they are all in.
 */
#include "waypoint/network_shape.h"

#include <algorithm>

namespace trovela::check {

// Sets m_any without looking for a copy, so each row asked about goes through lookUp, where a
// binary search settles it. m_sorted has room for 255 real rows.
void DuplicateTargets::sortMany() {
    m_any = true;
    m_sortedCount = 0;
    for (std::size_t row = 0; row < m_targets.size(); ++row) {
        if (m_real[row]) {
            m_sorted[m_sortedCount++] = {m_targets[row], static_cast<std::int16_t>(row)};
        }
    }
    std::sort(m_sorted.begin(), m_sorted.begin() + static_cast<std::ptrdiff_t>(m_sortedCount));
}

std::optional<std::int32_t> DuplicateTargets::lookUp(std::size_t row) const {
    const std::int16_t target = m_targets[row];
    std::optional<std::int32_t> first;
    if (m_targets.size() <= fewLinks) {
        for (std::size_t r = 0; r < m_targets.size() && !first; ++r) {
            if (m_targets[r] == target && m_real[r]) {
                first = static_cast<std::int32_t>(r);
            }
        }
    } else {
        const auto end = m_sorted.begin() + static_cast<std::ptrdiff_t>(m_sortedCount);
        // Row 0 sorts before any other row of the same target, so the search lands on the lowest
        // real one: with rows 3 and 7 both leading to 12, (12, 0) finds (12, 3).
        const auto found = std::lower_bound(m_sorted.begin(), end,
                                            std::pair<std::int16_t, std::int16_t>(target, 0));
        if (found != end && found->first == target) {
            first = found->second;
        }
    }
    // The first real row is no copy of itself, and a target held only by rows that are not real
    // has no original.
    if (first && *first != static_cast<std::int32_t>(row)) {
        return first;
    }
    return std::nullopt;
}

// The reference holds only until the next new type, since push_back may move the entries.
IslandCount::TypeGroups& IslandCount::newOrRare(std::int16_t type) {
    if (type >= 0 && static_cast<std::size_t>(type) < m_small.size()) {
        // The usual types, by their code.
        std::uint32_t& slot = m_small[static_cast<std::size_t>(type)];
        if (slot == 0) {
            m_types.push_back({type, 0, {}});
            slot = static_cast<std::uint32_t>(m_types.size());
        }
        return m_types[slot - 1];
    }
    // The mask needs a power of two as slot count: 64, then doubled. Type -1 becomes 65535 and
    // starts at slot 9 of 64.
    const auto hash = [&](std::int16_t t) {
        return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(t)) * 40503u) &
               static_cast<std::uint32_t>(m_slots.size() - 1);
    };
    std::uint32_t at = hash(type);
    while (m_slots[at] != 0 && m_types[m_slots[at] - 1].type != type) {
        at = (at + 1) & static_cast<std::uint32_t>(m_slots.size() - 1);
    }
    if (m_slots[at] != 0) {
        return m_types[m_slots[at] - 1];
    }
    m_types.push_back({type, 0, {}});
    m_slots[at] = static_cast<std::uint32_t>(m_types.size());
    if (m_types.size() * 2 > m_slots.size()) {
        // Kept at most half full: twice the slots, every type put in again.
        m_slots.assign(m_slots.size() * 2, 0);
        for (std::size_t i = 0; i < m_types.size(); ++i) {
            std::uint32_t slot = hash(m_types[i].type);
            while (m_slots[slot] != 0) {
                slot = (slot + 1) & static_cast<std::uint32_t>(m_slots.size() - 1);
            }
            m_slots[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }
    return m_types.back();
}

void IslandCount::report(FindingList& findings) const {
    std::vector<const TypeGroups*> order;
    order.reserve(m_types.size());
    for (const TypeGroups& t : m_types) {
        order.push_back(&t);
    }
    // Sorts pointers, because m_small and m_slots refer to entries by their index in m_types.
    std::sort(order.begin(), order.end(),
              [](const TypeGroups* a, const TypeGroups* b) { return a->type < b->type; });
    for (const TypeGroups* t : order) {
        reportType(*t, findings);
    }
}

void IslandCount::reportType(const TypeGroups& t, FindingList& findings) {
    const auto& groups = t.groups;
    if (groups.size() < 2) {
        return;
    }
    // The first of the largest groups, by lowest index, is the type's network.
    const auto largest =
        std::max_element(groups.begin(), groups.end(),
                         [](const Group& a, const Group& b) { return a.size < b.size; });
    findings.warning(FindingKind::IslandSummary, -1, {},
                     {num(t.points), num(t.type), num(std::int64_t(groups.size())),
                      num(largest->size)});
    int named = 0;
    int unnamed = 0;
    for (auto g = groups.begin(); g != groups.end(); ++g) {
        // Worked in 64 bits so that the products cannot overflow. A group of 5 among 200 points
        // compares 500 with 200 * islandNamedPercent; at or above that share it is neither named
        // nor counted as unnamed.
        if (g == largest ||
            std::int64_t{g->size} * 100 >= std::int64_t{t.points} * islandNamedPercent) {
            continue;
        }
        if (named < islandsNamedPerType) {
            findings.warning(FindingKind::IslandGroup, g->lowest, {}, {num(g->size), num(t.type)});
            ++named;
        } else {
            ++unnamed;
        }
    }
    if (unnamed > 0) {
        findings.warning(FindingKind::IslandsNotNamed, -1, {}, {num(t.type), num(unnamed)});
    }
}

} // namespace trovela::check
