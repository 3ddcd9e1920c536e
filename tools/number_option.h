#pragma once

// A command-line option of the tools whose value is number text.

#include "waypoint/number_text.h"

#include <CLI/CLI.hpp>
#include <string>

namespace trovela {

/// An option whose value is read with from_chars, as all number text of the project
/// is: CLI11's own conversion would take "010" as octal and "0x10" as hex.
template <typename T>
CLI::Option* addNumberOption(CLI::App& app, const std::string& name, T& value,
                             const std::string& description) {
    const auto read = [&value](const CLI::results_t& results) {
        return results.size() == 1 && parseNumber(results.front(), value);
    };
    return app.add_option(name, read, description)->type_name("NUMBER");
}

} // namespace trovela
