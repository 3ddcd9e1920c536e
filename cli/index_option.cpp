#include "cli/index_option.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <system_error>

namespace trovela::cli {

Result<std::int32_t, std::string> parsePointIndex(std::string_view text) {
    // from_chars in base 10 takes exactly an optional '-' and digits; what it leaves
    // unread makes the text no index.
    std::int32_t index = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, index);
    if (error == std::errc::result_out_of_range && stop == end) {
        return "'" + std::string(text) + "' is beyond the range of a point index";
    }
    if (error != std::errc{} || stop != end) {
        return "'" + std::string(text) +
               "' is not a point index: decimal digits, with '-' before a negative one";
    }
    return index;
}

namespace {

/// Checks each text of option as an index before it is read.
CLI::Option* readAsIndexes(CLI::Option* option) {
    option->check(CLI::Validator(
        [](std::string& text) {
            auto index = parsePointIndex(text);
            return index ? std::string() : index.error();
        },
        ""));
    option->type_name("INT");
    return option;
}

} // namespace

CLI::Option* addPointIndexOption(CLI::App& command, const std::string& name, std::int32_t& index,
                                 const std::string& help) {
    // Kept as text until checked here: CLI11's own reading of integers takes 0x, 0b and
    // a leading 0 as prefixes.
    return readAsIndexes(command.add_option_function<std::string>(
        name, [&index](const std::string& text) { index = *parsePointIndex(text); }, help));
}

CLI::Option* addPointIndexesOption(CLI::App& command, const std::string& name,
                                   std::vector<std::int32_t>& indexes, const std::string& help) {
    return readAsIndexes(command.add_option_function<std::vector<std::string>>(
                             name,
                             [&indexes](const std::vector<std::string>& texts) {
                                 indexes.clear();
                                 for (const std::string& text : texts) {
                                     indexes.push_back(*parsePointIndex(text));
                                 }
                             },
                             help))
        // One index each time the option is given: a word after it is no index.
        ->allow_extra_args(false);
}

} // namespace trovela::cli
