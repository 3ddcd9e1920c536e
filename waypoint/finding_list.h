#pragma once

// The findings of one check as its rules add them, with the texts of their numbers.
// Shared by the rules about the records and those about the network's shape.

#include "waypoint/checker.h"
#include "waypoint/number_text.h"
#include "waypoint/numbers.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Marks the functions that tell of a finding, which the loops over every point and
// link call rarely: kept out of those loops, so that they stay small.
// TROVELA_INLINE marks the work of one link (its rules, the join of its ends, the look
// for its link back), which the loop over a point's links takes in.
#if defined(__GNUC__)
#define TROVELA_RARELY_CALLED [[gnu::cold, gnu::noinline]]
#define TROVELA_INLINE [[gnu::always_inline]] inline
#else
#define TROVELA_RARELY_CALLED
#define TROVELA_INLINE inline
#endif

namespace trovela::check {

inline std::string num(std::int64_t value) {
    return std::to_string(value);
}

/// A length computed in double, in the digits a float32 field would hold it with (as
/// the dump prints the file's floats): the double's own digits say more than a field
/// can keep. Beyond float32's range, where no field could hold it, the double itself.
inline std::string lengthText(double value) {
    const auto stored = toFloat32(value);
    return stored ? floatText(*stored) : doubleText(value);
}

class FindingList {
  public:
    TROVELA_RARELY_CALLED void error(FindingKind kind, std::int32_t point, std::optional<int> row,
               std::vector<std::string> arguments, bool fixable = false) {
        add(FindingLevel::Error, kind, point, row, std::move(arguments), fixable);
    }
    TROVELA_RARELY_CALLED void warning(FindingKind kind, std::int32_t point, std::optional<int> row,
                 std::vector<std::string> arguments, bool fixable = false) {
        add(FindingLevel::Warning, kind, point, row, std::move(arguments), fixable);
    }

    /// The findings, errors first, each level in the order they were added.
    std::vector<Finding> take() {
        const auto isError = [](const Finding& f) { return f.level == FindingLevel::Error; };
        // Most files have no error, or only file-wide ones, which come first anyway.
        if (!std::is_partitioned(m_findings.begin(), m_findings.end(), isError)) {
            std::stable_partition(m_findings.begin(), m_findings.end(), isError);
        }
        return std::move(m_findings);
    }

  private:
    void add(FindingLevel level, FindingKind kind, std::int32_t point, std::optional<int> row,
             std::vector<std::string> arguments, bool fixable) {
        std::string message = fillTemplate(findingTemplate(kind), arguments);
        m_findings.push_back(
            {level, kind, point, row, std::move(arguments), std::move(message), fixable});
    }

    std::vector<Finding> m_findings;
};

} // namespace trovela::check
