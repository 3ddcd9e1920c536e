#include "cli/dump.h"

#include "waypoint/number_text.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

namespace trovela::cli {

namespace {

// The JSON writer prints numbers its own way ("10.0", "1e+20"); a float must read
// "10", the shortest text std::to_chars gives. So finite floats go into the document
// as strings that start with a mark no other string holds, and the quotes and marks
// are taken off once the writer is done.
constexpr char rawNumberMark = '\x01';
constexpr std::string_view escapedMark = "\"\\u0001";

nlohmann::ordered_json floatValue(float value) {
    std::string text = floatText(value);
    if (!std::isfinite(value)) {
        return text; // "NaN", "Infinity", "-Infinity" stay strings
    }
    return std::string(1, rawNumberMark) + text;
}

std::string unmarkRawNumbers(std::string text) {
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(escapedMark, from)) != std::string::npos;) {
        const std::size_t close = text.find('"', at + escapedMark.size());
        result.append(text, from, at - from);
        result.append(text, at + escapedMark.size(), close - at - escapedMark.size());
        from = close + 1;
    }
    result.append(text, from);
    return result;
}

nlohmann::ordered_json pointJson(std::int32_t index, const ImagePoint& ip,
                                 std::span<const LinkRecord> links) {
    const PointRecord& p = ip.record;
    nlohmann::ordered_json j;
    j["index"] = index;
    j["x"] = floatValue(p.x);
    j["y"] = floatValue(p.y);
    j["z"] = floatValue(p.z);
    j["type"] = p.type;
    j["np"] = p.np;
    j["nen1"] = p.nen1;
    j["nen2"] = p.nen2;
    j["nen31"] = p.nen31;
    j["nen32"] = p.nen32;
    j["nen4"] = p.nen4;
    j["nen5"] = p.nen5;
    j["nen6"] = p.nen6;
    j["linkCount"] = p.linkCount;
    j["linkCount2"] = p.linkCount2;
    j["links"] = nlohmann::ordered_json::array();
    for (const auto& l : links) {
        nlohmann::ordered_json link;
        link["target"] = l.target;
        link["linkType"] = l.linkType;
        link["distance"] = floatValue(l.distance);
        j["links"].push_back(std::move(link));
    }
    return j;
}

void dumpJson(const WaypointImage& image, std::ostream& out) {
    // One point a line, so that the output greps and streams; a point at a time, so
    // that memory stays small whatever the file holds.
    out << "{\"pointCount\":" << image.pointCount << ",\"points\":[";
    for (std::size_t k = 0; k < image.points.size(); ++k) {
        out << (k == 0 ? "\n" : ",\n")
            << unmarkRawNumbers(pointJson(static_cast<std::int32_t>(k), image.points[k],
                                          image.linksOf(image.points[k]))
                                    .dump());
    }
    out << "\n]}\n";
}

void dumpCsv(const WaypointImage& image, std::ostream& out) {
    out << "index,x,y,z,type,np,nen1,nen2,nen31,nen32,nen4,nen5,nen6,linkCount,linkCount2,"
           "row,target,linkType,distance\n";
    for (std::size_t k = 0; k < image.points.size(); ++k) {
        const PointRecord& p = image.points[k].record;
        std::string fields = std::to_string(k) + ',' + floatText(p.x) + ',' + floatText(p.y) + ',' +
                             floatText(p.z) + ',' + std::to_string(p.type) + ',' +
                             std::to_string(p.np) + ',' + std::to_string(p.nen1) + ',' +
                             std::to_string(p.nen2) + ',' + std::to_string(p.nen31) + ',' +
                             std::to_string(p.nen32) + ',' + std::to_string(p.nen4) + ',' +
                             std::to_string(p.nen5) + ',' + std::to_string(p.nen6) + ',' +
                             std::to_string(p.linkCount) + ',' + std::to_string(p.linkCount2) + ',';
        const auto links = image.linksOf(image.points[k]);
        if (links.empty()) {
            out << fields << ",,,\n";
        }
        for (std::size_t row = 0; row < links.size(); ++row) {
            out << fields << row << ',' << links[row].target << ',' << links[row].linkType << ','
                << floatText(links[row].distance) << '\n';
        }
    }
}

} // namespace

int runDump(const std::filesystem::path& file, const std::string& format, std::ostream& out,
            std::ostream& err) {
    WaypointImage image;
    if (const int exit = readImage(file, err, image); exit != ExitOk) {
        return exit;
    }
    if (format == "csv") {
        dumpCsv(image, out);
    } else {
        dumpJson(image, out);
    }
    if (!image.pointsComplete || image.firstShortPoint >= 0) {
        complain(err, file,
                 "the counts run past the end of the file; only the records inside it were "
                 "dumped");
        return ExitRefused;
    }
    return ExitOk;
}

void defineDump(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::string format = "json";
    };
    auto arguments = std::make_shared<Arguments>();
    auto* dump = app.add_subcommand(
        "dump", "Every point of FILE with its fields and links.\n"
                "In JSON every value is a number, except a float that is NaN or infinite:\n"
                "JSON has no such numbers, so it is the string \"NaN\", \"Infinity\" or\n"
                "\"-Infinity\" (\"x\":\"NaN\"). CSV writes the same words unquoted.");
    dump->add_option("FILE", arguments->file, "check.bin file")->required();
    dump->add_option("--format", arguments->format,
                     "json (one point a line) or csv (one link a row)")
        ->check(CLI::IsMember({"json", "csv"}))
        ->capture_default_str();
    dump->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            return runDump(pathArgument(arguments->file), arguments->format, out, err);
        };
    });
}

} // namespace trovela::cli
