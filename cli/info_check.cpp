/*
 * Answers two questions about a check.bin file: what it holds (runInfo) and what is wrong with it
 * (runCheck). runInfo goes through the point records one by one and keeps only totals, while
 * runCheck reads the whole file into memory and prints the findings of checkWaypointBytes as text
 * or JSON. Neither runs while the command line is parsed: the subcommand callbacks put a function
 * into chosen, and main calls it with the two streams once parsing has succeeded.
 */
#include "cli/info_check.h"

#include "cli/checkbin_reading.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <vector>

namespace trovela::cli {

// Nothing goes to out before the last record is read, so a read that fails halfway leaves a reason
// on err and no partial report.
int runInfo(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    const auto opened = openCheckBin(file, err);
    if (!opened) {
        return ExitUnreadable;
    }
    if (!hasWholeHeader(*opened, file, err)) {
        return ExitRefused;
    }
    // The point records alone: the link block is never read, as the counts say
    // where each point's links end.
    WaypointImage outline = imageOutline(opened->header);
    // One counter for each 16-bit value: type -32768 lands in slot 0, type 0 in slot 32768 and
    // type 32767 in slot 65535.
    std::vector<std::int64_t> types(std::size_t{1} << 16); // by type + 32768
    auto read = forEachPoint(*opened,
                             [&](std::int32_t k, const PointRecord& record, std::int64_t complete) {
                                 ++types[static_cast<std::size_t>(record.type + 32768)];
                                 countPoint(outline, k, record, complete);
                             });
    if (!read) {
        complain(err, file, readFailure(file, read.error()));
        return ExitUnreadable;
    }
    // A size that does not match is only reported here and still ends in ExitOk.
    out << "file size: " << outline.fileSize << '\n'
        << "point count: " << outline.pointCount << '\n'
        << "link count: " << outline.linkCount << '\n'
        << "size matches: " << (outline.sizeMatches() ? "yes" : "no") << '\n';
    for (std::size_t at = 0; at < types.size(); ++at) {
        if (types[at] != 0) {
            // The cast comes before the subtraction: in the unsigned type of at, slot 32767 would
            // wrap to a huge number instead of giving -1.
            out << "type " << static_cast<int>(at) - 32768 << ": " << types[at] << '\n';
        }
    }
    return ExitOk;
}

namespace {

/// text as a JSON string, quotes included.
std::string jsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up is negative and would pass the test for
        // control characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            constexpr char hex[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 15];
        } else {
            // Bytes from 0x80 up are copied as they are, so the result is valid UTF-8 only when
            // text is.
            quoted += c;
        }
    }
    return quoted + '"';
}

/// One finding as a JSON object; point and link are null where the finding has none.
void writeJsonFinding(std::ostream& out, const Finding& f) {
    out << "{\"kind\":" << jsonString(kindName(f.kind)) << ",\"level\":"
        << (f.level == FindingLevel::Error ? "\"error\"" : "\"warning\"") << ",\"point\":";
    if (f.point >= 0) {
        out << f.point;
    } else {
        out << "null";
    }
    out << ",\"link\":";
    // Tests whether there is a row, not its value: row 0 is written as 0, not null.
    if (f.linkRow) {
        out << *f.linkRow;
    } else {
        out << "null";
    }
    out << ",\"message\":" << jsonString(f.message) << ",\"arguments\":[";
    for (std::size_t i = 0; i < f.arguments.size(); ++i) {
        out << (i > 0 ? "," : "") << jsonString(f.arguments[i]);
    }
    out << "],\"fix\":" << (f.fixable ? "true" : "false") << '}';
}

} // namespace

void writeJsonReport(std::ostream& out, const std::vector<Finding>& findings) {
    std::size_t errors = 0;
    for (const Finding& f : findings) {
        errors += f.level == FindingLevel::Error;
    }
    // Whatever is not an error counts as a warning, as in writeJsonFinding: 5 findings with 2
    // errors give 3 warnings.
    out << "{\"errors\":" << errors << ",\"warnings\":" << findings.size() - errors
        << ",\"findings\":[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // The comma goes before each finding but the first, so none trails; without findings the
        // array holds just a line break and is still valid JSON.
        out << (i > 0 ? ",\n" : "\n");
        writeJsonFinding(out, findings[i]);
    }
    out << "\n]}\n";
}

int runCheck(const std::filesystem::path& file, const std::string& format, std::ostream& out,
             std::ostream& err) {
    const auto opened = openCheckBin(file, err);
    if (!opened) {
        return ExitUnreadable;
    }
    // The file's bytes are checked where they lie: no decoded copy of them is made.
    const auto bytes = readWholeFile(opened->handle);
    if (!bytes) {
        complain(err, file, readFailure(file, bytes.error()));
        return ExitUnreadable;
    }
    const auto findings = checkWaypointBytes(*bytes);
    if (format == "json") {
        writeJsonReport(out, findings);
    } else {
        for (const auto& finding : findings) {
            out << formatFinding(finding) << '\n';
        }
    }
    // Warnings alone still give ExitOk, in either format.
    return hasErrors(findings) ? ExitRefused : ExitOk;
}

namespace {

using FileCommand = int (*)(const std::filesystem::path&, std::ostream&, std::ostream&);

/// Defines a subcommand that takes FILE and nothing else.
void defineFileCommand(CLI::App& app, const std::string& name, const std::string& description,
                       FileCommand run, Command& chosen) {
    // Shared, because the option writes into this string during parsing, after this function has
    // returned; the callbacks keep it alive until the command has run.
    auto file = std::make_shared<std::string>();
    auto* command = app.add_subcommand(name, description);
    command->add_option("FILE", *file, "check.bin file")->required();
    command->callback([file, run, &chosen] {
        chosen = [file, run](std::ostream& out, std::ostream& err) {
            return run(pathArgument(*file), out, err);
        };
    });
}

} // namespace

void defineInfoAndCheck(CLI::App& app, Command& chosen) {
    defineFileCommand(app, "info",
                      "Size, counts and point types of FILE, one 'key: value' line each.", runInfo,
                      chosen);
    struct Arguments {
        std::string file;
        std::string format = "text";
    };
    auto arguments = std::make_shared<Arguments>();
    auto* check = app.add_subcommand(
        "check", "Lists what is wrong with FILE, one finding a line; exit 1 on any error.\n"
                 "With --format json, one JSON document: the counts of errors and warnings\n"
                 "and each finding's kind, level, point, link row, message, arguments and\n"
                 "whether trovela-cli fix can mend it.");
    check->add_option("FILE", arguments->file, "check.bin file")->required();
    // IsMember turns down other words during parsing; runCheck itself would treat any format but
    // "json" as text.
    check->add_option("--format", arguments->format, "text (one finding a line) or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    check->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            return runCheck(pathArgument(arguments->file), arguments->format, out, err);
        };
    });
}

} // namespace trovela::cli
