#include "cli/add.h"

#include "browser/editor.h"
#include "browser/feedback.h"
#include "waypoint/file_access.h"
#include "waypoint/insertion.h"
#include "waypoint/number_text.h"

#include <CLI/CLI.hpp>
#include <array>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <system_error>

namespace trovela::cli {

namespace {

std::optional<std::array<double, 3>> parsePoint(const std::string& text) {
    std::array<double, 3> values{};
    std::size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t comma = i < 2 ? text.find(',', from) : text.size();
        if (comma == std::string::npos) {
            return std::nullopt;
        }
        auto value = parseDouble(std::string_view(text).substr(from, comma - from));
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
        from = comma + 1;
    }
    return values;
}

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
        const auto tag = (std::uint64_t{random()} << 32) ^ random();
        m_path = folder / ("trovela-cli-add-" + std::to_string(tag) + ".bin");
        std::ofstream file(m_path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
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
    WorkingCopy copy;
    if (!copy.create(*original)) {
        complain(err, file, "cannot make a working copy in the temporary folder");
        return ExitUnreadable;
    }

    // The working copy is thrown away whatever becomes of it, so its rewrites need no
    // flush; only the final replacement of the file takes the usual options.
    const ReplaceOptions fileOptions = defaultReplaceOptions();
    const ScopedNoFlush noFlushOnTheCopy;

    // The steps the window takes: open (which resets the route options), show point
    // 0, then for each point Add and show the new point.
    Editor editor;
    SilentFeedback feedback;
    editor.resetRouteOptions();
    const OpenOutcome opened = editor.open(copy.path());
    if (opened.status == OpenStatus::Failed) {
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
            bool unreadable = false;
            const std::string reason = refusalReason(added.refusal, unreadable);
            complain(err, file,
                     "--point " + pointTexts[i] + " refused: " + reason +
                         "; the file is unchanged");
            return unreadable ? ExitUnreadable : ExitRefused;
        }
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
    for (auto index : indexes) {
        out << index << '\n';
    }
    return ExitOk;
}

void defineAdd(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::string type;
        std::vector<std::string> points;
    };
    auto arguments = std::make_shared<Arguments>();
    auto* add = app.add_subcommand(
        "add", "Adds points to FILE as the editor's Add does and prints their final indexes.\n"
               "With a route type the points make one route: the first its Start, the last\n"
               "its End. With np each point is an N.P. point of its own.");
    add->add_option("FILE", arguments->file, "check.bin file")->required();
    add->add_option("--type", arguments->type, "point type")
        ->required()
        ->check(CLI::IsMember({"bars", "pedestrian", "techno", "np"}));
    add->add_option("--point", arguments->points,
                    "X,Y,Z of a new point, '.' as decimal separator (repeat for more)")
        ->required()
        ->take_all()
        ->allow_extra_args(false);
    add->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            return runAdd(pathArgument(arguments->file), arguments->type, arguments->points, out,
                          err);
        };
    });
}

} // namespace trovela::cli
