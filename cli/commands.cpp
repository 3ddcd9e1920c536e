/*
 * Carries out the info, check, dump and add commands on a waypoint file. runInfo and runDump
 * decode it through readImage, which refuses a file shorter than its header, while runCheck hands
 * even such a file to the checker. runDump writes through dumpJson or dumpCsv. runAdd is the one
 * that changes the file: it parses all the points first, inserts them one after another into a
 * temporary copy through an Editor, and then replaces the file with the bytes of that copy in one
 * step.
 */
#include "cli/commands.h"

#include "browser/editor.h"
#include "browser/feedback.h"
#include "waypoint/checker.h"
#include "waypoint/file_access.h"
#include "waypoint/insertion.h"
#include "waypoint/number_text.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <system_error>

namespace trovela::cli {

namespace {

std::string quoted(const std::filesystem::path& file) {
    // UTF-8 on every system: string() would be the ANSI code page on Windows.
    const std::u8string text = file.u8string();
    // A u8string does not convert to std::string by itself, so its bytes are copied one by one.
    return std::string(text.begin(), text.end());
}

void complain(std::ostream& err, const std::filesystem::path& file, const std::string& reason) {
    err << "trovela-cli: " << quoted(file) << ": " << reason << '\n';
}

std::string readFailure(const std::filesystem::path& file, const Error& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return "no such file";
    }
    // A folder passes the test for existence above, so it is told apart here, before the error
    // code is looked at.
    if (std::filesystem::is_directory(file, ec)) {
        return "is a folder, not a file";
    }
    switch (error.code) {
    case ErrorCode::OpenFailed:
        return "cannot be opened (no permission?)";
    case ErrorCode::ShortRead:
        return "changed while it was read";
    default:
        return "cannot be read";
    }
}

/// Reads FILE whole; on failure says why on err.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file,
                                                  std::ostream& err) {
    auto bytes = readWholeFile(file);
    if (!bytes) {
        complain(err, file, readFailure(file, bytes.error()));
        return std::nullopt;
    }
    return std::move(*bytes);
}

/// Reads and decodes the file into image; ExitOk, or the exit code when it cannot be
/// read or does not hold a whole header (said on err).
int readImage(const std::filesystem::path& file, std::ostream& err, WaypointImage& image) {
    auto bytes = readFile(file, err);
    if (!bytes) {
        return ExitUnreadable;
    }
    // image is assigned only once the bytes have been read; after ExitUnreadable the caller's
    // object is as it was. Parsing accepts input of any length and reports a cut header through
    // headerComplete, which is why the test follows the parse.
    image = parseWaypointImage(*bytes);
    if (!image.headerComplete) {
        complain(err, file,
                 "only " + std::to_string(image.fileSize) +
                     " bytes, shorter than the 8-byte header");
        return ExitRefused;
    }
    return ExitOk;
}

} // namespace

int runInfo(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    WaypointImage image;
    if (const int exit = readImage(file, err, image); exit != ExitOk) {
        return exit;
    }
    // The map sorts by type and starts each new count at zero: points of types 3, 0 and 3 print
    // "type 0: 1" and then "type 3: 2".
    std::map<std::int16_t, std::int64_t> types;
    for (const auto& p : image.points) {
        ++types[p.record.type];
    }
    out << "file size: " << image.fileSize << '\n'
        << "point count: " << image.pointCount << '\n'
        << "link count: " << image.linkCount << '\n'
        << "size matches: " << (image.sizeMatches() ? "yes" : "no") << '\n';
    for (const auto& [type, count] : types) {
        out << "type " << type << ": " << count << '\n';
    }
    return ExitOk;
}

int runCheck(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    auto bytes = readFile(file, err);
    if (!bytes) {
        return ExitUnreadable;
    }
    // The findings are the result of this command, so they go to out, not err. Their number does
    // not decide the exit status: a list in which hasErrors finds no error still gives ExitOk.
    const auto findings = checkWaypointImage(parseWaypointImage(*bytes));
    for (const auto& finding : findings) {
        out << formatFinding(finding) << '\n';
    }
    return hasErrors(findings) ? ExitRefused : ExitOk;
}

namespace {

// The JSON writer prints numbers its own way ("10.0", "1e+20"); a float must read
// "10", the shortest text std::to_chars gives. So finite floats go into the document
// as strings that start with a mark no other string holds, and the quotes and marks
// are taken off once the writer is done.
constexpr char rawNumberMark = '\x01';
// What the writer makes of an opening quote and the mark: JSON escapes the control character as a
// backslash and u0001, so seven characters are searched for, not two. Changing the mark means
// changing this text with it.
constexpr std::string_view escapedMark = "\"\\u0001";

nlohmann::ordered_json floatValue(float value) {
    std::string text = floatText(value);
    // Without the mark these words keep their quotes, as JSON has no number for them.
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
        // The text of a finite float holds no quote, so the next quote is the one that closes the
        // string.
        const std::size_t close = text.find('"', at + escapedMark.size());
        result.append(text, from, at - from);
        result.append(text, at + escapedMark.size(), close - at - escapedMark.size());
        from = close + 1;
    }
    result.append(text, from);
    return result;
}

// ordered_json keeps the keys in the order they are assigned, so the order of these lines is the
// order in the output.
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
    // Set before the loop so that a point without links prints an empty array; the key would
    // otherwise be absent.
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
        // The separator comes before each point, not after it, so no comma is left before the
        // closing bracket: two points give a newline, the first, a comma and newline, the second.
        // dump() without an indent keeps a point on one line, and the marks are removed from each
        // point's text separately.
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
        // The fifteen fields that every row of this point shares, built once. The text ends with a
        // comma, so the row's own fields can follow directly.
        std::string fields = std::to_string(k) + ',' + floatText(p.x) + ',' + floatText(p.y) + ',' +
                             floatText(p.z) + ',' + std::to_string(p.type) + ',' +
                             std::to_string(p.np) + ',' + std::to_string(p.nen1) + ',' +
                             std::to_string(p.nen2) + ',' + std::to_string(p.nen31) + ',' +
                             std::to_string(p.nen32) + ',' + std::to_string(p.nen4) + ',' +
                             std::to_string(p.nen5) + ',' + std::to_string(p.nen6) + ',' +
                             std::to_string(p.linkCount) + ',' + std::to_string(p.linkCount2) + ',';
        const auto links = image.linksOf(image.points[k]);
        if (links.empty()) {
            // The shared text already ends in a comma, so three more make the four empty fields
            // row, target, linkType and distance, and the row keeps the header's nineteen columns.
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
    // Any format other than "csv" gives JSON.
    if (format == "csv") {
        dumpCsv(image, out);
    } else {
        dumpJson(image, out);
    }
    // Judged after the dump, so the records that were found are already on out when the complaint
    // is made. A negative firstShortPoint means that no point was found short.
    if (!image.pointsComplete || image.firstShortPoint >= 0) {
        complain(err, file,
                 "the counts run past the end of the file; only the records inside it were "
                 "dumped");
        return ExitRefused;
    }
    return ExitOk;
}

namespace {

// Splits at the first two commas and takes all that remains as the third number. For "1,2.5,-3"
// the commas are at 1 and 5, the last piece ends at the text's size, 8, and the pieces are "1",
// "2.5" and "-3". With "1,2,3,4" the third piece is "3,4", and it is left to parseDouble to judge.
// Fewer than two commas give nullopt.
std::optional<std::array<double, 3>> parsePoint(const std::string& text) {
    std::array<double, 3> values{};
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = i < 2 ? text.find(',', from) : text.size();
        if (comma == std::string::npos) {
            return std::nullopt;
        }
        // from is at most the size of the text, which substr allows: "1,2," passes an empty third
        // piece to parseDouble.
        auto value = parseDouble(std::string_view(text).substr(from, comma - from));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
        from = comma + 1;
    }
    return values;
}

// Every text but the three tested here becomes Bars, "bars" among them; an unknown word is not
// reported, so a caller that wants it refused has to check it beforehand.
PointKind kindOf(const std::string& type) {
    if (type == "pedestrian") {
        return PointKind::Pedestrian;
    }
    if (type == "techno") {
        return PointKind::Techno;
    }
    if (type == "np") {
        return PointKind::Np;
    }
    return PointKind::Bars;
}

/// A copy of the document that the insertions work on, so that the document itself
/// changes in one step at the end or not at all. Removed with the object.
class WorkingCopy {
  public:
    ~WorkingCopy() {
        // The path is empty when create failed before choosing a name, or was not called; then
        // there is nothing to remove. The ec overload keeps a failed removal from throwing out of
        // the destructor.
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove(m_path, ec);
        }
    }
    bool create(const std::vector<std::uint8_t>& bytes) {
        std::error_code ec;
        auto folder = std::filesystem::temp_directory_path(ec);
        if (ec) {
            return false;
        }
        std::random_device random;
        // Two draws of 32 bits fill the upper and lower halves of the tag, which makes it unlikely
        // that two runs choose the same name.
        const auto tag = (std::uint64_t{random()} << 32) ^ random();
        // Set before the file is written, so that the destructor also removes a copy that was
        // written only in part.
        m_path = folder / ("trovela-cli-add-" + std::to_string(tag) + ".bin");
        std::ofstream file(m_path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered bytes may reach the disk only now; a full disk
        // can show up here first. A failed open or write is also still recorded in the stream's
        // state.
        file.close();
        return static_cast<bool>(file);
    }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

/// Turns off the flush of rewrites for as long as it lives.
class ScopedNoFlush {
  public:
    // defaultReplaceOptions() gives access to one shared object, so this affects every rewrite
    // that uses the defaults meanwhile. The old options are saved in the initializer, before the
    // body changes them.
    ScopedNoFlush() : m_saved(defaultReplaceOptions()) { defaultReplaceOptions().flush = false; }
    ~ScopedNoFlush() { defaultReplaceOptions() = m_saved; }
    ScopedNoFlush(const ScopedNoFlush&) = delete;
    ScopedNoFlush& operator=(const ScopedNoFlush&) = delete;

  private:
    ReplaceOptions m_saved;
};

/// Why the editor refused an insertion, for the message; unreadable tells whether
/// the working copy itself failed.
std::string refusalReason(AddRefusal refusal, bool& unreadable) {
    // unreadable is set to true in two cases and otherwise left alone, so the caller has to start
    // it at false.
    switch (refusal) {
    case AddRefusal::NotFloat32:
        return "X, Y and Z must be finite numbers within float32's range";
    case AddRefusal::Full:
        return "the file already holds 32767 points, the most the editor can reach";
    case AddRefusal::Unreadable:
        unreadable = true;
        return "the working copy cannot be read";
    case AddRefusal::Unwritable:
        unreadable = true;
        return "the working copy cannot be written";
    case AddRefusal::Malformed:
        return "its counts run past the end of the file";
    case AddRefusal::TargetTooLarge:
        return "a link target would pass 32767";
    default:
        return "the distance to the previous route point does not fit a float32";
    }
}

} // namespace

// Works in stages so that any failure leaves the file as it was: parse the points, read the file
// and see that it can be written, insert into the working copy, read that back, replace the file.
// The points are checked first, so a mistyped one is refused before the file is touched.
int runAdd(const std::filesystem::path& file, const std::string& type,
           const std::vector<std::string>& pointTexts, std::ostream& out, std::ostream& err) {
    const PointKind kind = kindOf(type);
    std::vector<std::array<double, 3>> coordinates;
    for (const auto& text : pointTexts) {
        auto point = parsePoint(text);
        if (!point) {
            complain(err, file, "--point " + text + ": expected X,Y,Z, three numbers with '.'");
            return ExitRefused;
        }
        coordinates.push_back(*point);
    }
    // Tested apart from the minimum for routes below, which does not apply to Np: without this, an
    // Np call with no points would go on and rewrite the file for nothing.
    if (coordinates.empty()) {
        complain(err, file, "no --point given; nothing added");
        return ExitRefused;
    }
    if (kind != PointKind::Np && coordinates.size() < 2) {
        complain(err, file, "a route needs at least two points (a Start and an End)");
        return ExitRefused;
    }

    auto original = readFile(file, err);
    if (!original) {
        return ExitUnreadable;
    }
    // As in the editor, a document that may not be written is not replaced either.
    if (!FileHandle::open(file, Access::ReadWrite)) {
        complain(err, file, "cannot be written; nothing added");
        return ExitUnreadable;
    }
    // Declared before the editor and so destroyed after it: the temporary file is removed once the
    // editor is gone, on each way out of the function.
    WorkingCopy copy;
    if (!copy.create(*original)) {
        complain(err, file, "cannot make a working copy in the temporary folder");
        return ExitUnreadable;
    }

    // The working copy is thrown away whatever becomes of it, so its rewrites need no
    // flush; only the final replacement of the file takes the usual options.
    const ReplaceOptions fileOptions = defaultReplaceOptions();
    // Has to come after fileOptions is taken, which would otherwise have the flush off too. It
    // lasts until the function returns, past the final replacement, and that is why the
    // replacement is given its options explicitly.
    const ScopedNoFlush noFlushOnTheCopy;

    // The steps the window takes: open (which resets the route options), show point
    // 0, then for each point Add and show the new point.
    Editor editor;
    SilentFeedback feedback;
    editor.resetRouteOptions();
    const OpenOutcome opened = editor.open(copy.path());
    if (opened.status == OpenStatus::Failed) {
        // The editor's Failed status does not tell a short file from one that cannot be read, so
        // the size of the bytes read earlier decides between the two messages and exit statuses.
        if (original->size() < static_cast<std::size_t>(layout::headerSize)) {
            complain(err, file,
                     "only " + std::to_string(original->size()) +
                         " bytes, shorter than the 8-byte header; nothing added");
            return ExitRefused;
        }
        complain(err, file, "cannot be read");
        return ExitUnreadable;
    }
    if (opened.status == OpenStatus::NotBrowsable) {
        complain(err, file,
                 "pointCount " + std::to_string(opened.pointCount) +
                     " is outside 1..32767; nothing added");
        return ExitRefused;
    }
    // showPoint counts from one while the indexes here count from zero, so 1 shows point 0; the
    // call after each insertion adds one for the same reason.
    editor.showPoint(1);

    std::vector<std::int32_t> indexes;
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        AddInput input;
        input.x = coordinates[i][0];
        input.y = coordinates[i][1];
        input.z = coordinates[i][2];
        input.kind = kind;
        // An N.P. insertion takes no route position: the window passes the option
        // selected underneath, which the insertion leaves alone.
        input.position = kind == PointKind::Np         ? editor.routeOptions().selected
                         : i == 0                      ? RoutePosition::Start
                         : i + 1 == coordinates.size() ? RoutePosition::End
                                                       : RoutePosition::Middle;
        const AddOutcome added = editor.add(input, feedback);
        if (!added.inserted) {
            // Points inserted before this one exist only in the working copy, so returning here
            // drops them too and none of the list is added.
            bool unreadable = false;
            const std::string reason = refusalReason(added.refusal, unreadable);
            complain(err, file,
                     "--point " + pointTexts[i] + " refused: " + reason +
                         "; the file is unchanged");
            return unreadable ? ExitUnreadable : ExitRefused;
        }
        // An insertion moves every point at or above its index up by one, so the indexes noted
        // earlier are corrected before the new one is added. With 5 and 6 noted and a new point at
        // 5, the list becomes 6, 7, 5: still in the order of the --point arguments, but valid for
        // the finished file.
        for (auto& index : indexes) {
            if (index >= added.newIndex) {
                ++index;
            }
        }
        indexes.push_back(added.newIndex);
        editor.showPoint(added.newIndex + 1);
    }

    auto result = readWholeFile(copy.path());
    if (!result) {
        complain(err, file, "the working copy cannot be read back; the file is unchanged");
        return ExitUnreadable;
    }
    if (auto replaced = replaceFileAtomically(file, *result, fileOptions); !replaced) {
        complain(err, file, "cannot be written; the file is unchanged");
        return ExitUnreadable;
    }
    // Printed only after the replacement succeeded, so indexes on out mean that the points are in
    // the file.
    for (auto index : indexes) {
        out << index << '\n';
    }
    return ExitOk;
}

} // namespace trovela::cli
