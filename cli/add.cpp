/*
 * Adds points by reading the file once into a byte image, running one insertion per point over
 * that image, and committing the result in a single rewrite. Each insertion takes the image and
 * the InsertionState that the one before it left, and the link buffer is refreshed in between as
 * if the new point had been shown, so the points must go in one after another in the order given.
 * A refusal returns before the commit, which leaves the file as it was. defineAdd only declares
 * the options and stores the work in chosen; runAdd runs when chosen is called.
 */
#include "cli/add.h"

#include "cli/rewrite.h"
#include "waypoint/insertion.h"
#include "waypoint/number_text.h"
#include "waypoint/numbers.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

namespace trovela::cli {

namespace {

constexpr RewriteWords addWords{"nothing added", "while the points were added"};

// Text that matches none of the three names tested becomes Bars; the command line's IsMember check
// admits only "bars" besides them.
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

/// What the editor's link buffer holds once it has shown point index of image: the
/// point's last link, or what it held before for a point whose links it cannot read.
/// Add takes its placeholders' distance from there, and the editor shows every point it
/// adds before the next Add.
LinkRecord linkBufferAfterShowing(const std::vector<std::uint8_t>& image, std::int32_t index,
                                  std::int32_t count, const LinkRecord& held) {
    const auto size = static_cast<std::int64_t>(image.size());
    // The point's record must lie wholly inside the image. Records are stored in index order, so
    // this also keeps the loop's reads of earlier records in bounds.
    if (index < 0 || pointOffset(index + 1) > size) {
        return held;
    }
    // The links of all points form one block in point order, so the point's first link is found by
    // adding up the counts before it: with link counts 2, 0 and 3, point 2 starts at link 2.
    std::int64_t linksBefore = 0;
    for (std::int32_t k = 0; k < index; ++k) {
        linksBefore += image[static_cast<std::size_t>(pointOffset(k) + layout::pointLinkCount)];
    }
    // The show reads every link of the point, the grid's 16 rows and any beyond them.
    const int rows = image[static_cast<std::size_t>(pointOffset(index) + layout::pointLinkCount)];
    // count has to be the image's present point count, since the link block is located from it.
    const std::int64_t first = linkBlockOffset(count) + layout::linkRecordSize * linksBefore;
    // Only links that lie whole in the image are taken: with 3 claimed and room for 2, whole is 2
    // and the second link is returned.
    const std::int64_t whole =
        first < size ? std::min<std::int64_t>(rows, (size - first) / layout::linkRecordSize) : 0;
    // A point with a link count of 0 ends here too, so the buffer keeps the earlier link.
    if (whole <= 0) {
        return held;
    }
    return decodeLink(std::span<const std::uint8_t, layout::linkRecordSize>(
        image.data() + first + layout::linkRecordSize * (whole - 1), layout::linkRecordSize));
}

/// Why an insertion was refused, for the message.
std::string insertionRefusal(InsertionRefusal why) {
    switch (why) {
    case InsertionRefusal::NoPoints:
        return "the file has no points to add among";
    case InsertionRefusal::Full:
        return "the file already holds 32767 points, the most the editor can reach";
    case InsertionRefusal::RouteStepDisabled:
        return "the route cannot take this step now";
    case InsertionRefusal::NoPreviousPoint:
        return "the route's previous point is no point of the file";
    case InsertionRefusal::Malformed:
        return "its counts run past the end of the file";
    case InsertionRefusal::TargetTooLarge:
        return "a link target would pass 32767";
    case InsertionRefusal::DistanceNotFloat32:
        return "the distance to the previous route point does not fit a float32";
    }
    // Reached only by a value that none of the cases above names.
    return "the insertion was refused";
}

} // namespace

int runAdd(const std::filesystem::path& file, const std::string& type,
           const std::vector<std::string>& pointTexts, bool backup, std::ostream& out,
           std::ostream& err) {
    // The checks that need no file come first, so bad coordinates or too few points are reported
    // before the file is read.
    const PointKind kind = kindOf(type);
    std::vector<std::array<double, 3>> coordinates;
    for (const auto& text : pointTexts) {
        auto point = parseCoordinates(text);
        if (!point) {
            // The command line's check refuses it first.
            err << "trovela-cli: --point: " << coordinatesProblem(text) << '\n';
            return ExitUnreadable;
        }
        coordinates.push_back(*point);
    }
    if (coordinates.empty()) {
        complain(err, file, "no --point given; nothing added");
        return ExitRefused;
    }
    // With two points or more, the first and the last differ, so the loop below gives a route both
    // ends: three points become Start, Middle, End. One N.P. point is enough, as each stands
    // alone.
    if (kind != PointKind::Np && coordinates.size() < 2) {
        complain(err, file, "a route needs at least two points (a Start and an End)");
        return ExitRefused;
    }

    // One read; every point goes in in memory; one commit at the end, or none.
    constexpr std::size_t growthPerPoint = layout::pointRecordSize + 2 * layout::linkRecordSize;
    auto read = readForRewrite(file, coordinates.size() * growthPerPoint, addWords, out, err);
    if (!read) {
        return read.error();
    }
    // These are references into the read result; the loop moves image out and back, and the commit
    // writes what it holds then.
    auto& [image, seen] = *read;
    std::int32_t count = seen.pointCount;

    // The editor's state as the window leaves it: opened (the route options Ready),
    // point 0 shown, and after each Add the new point shown.
    InsertionState state{RouteState{}, RouteOptions::ready(), {}};
    state.linkBuffer = linkBufferAfterShowing(image, 0, count, state.linkBuffer);
    std::vector<std::int32_t> indexes;
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        const auto refuse = [&](const std::string& reason) {
            complain(err, file,
                     "--point " + pointTexts[i] + " refused: " + reason +
                         "; the file is unchanged");
            return ExitRefused;
        };
        // An N.P. insertion takes no route position: the window passes the option
        // selected underneath, which the insertion leaves alone.
        const RoutePosition position = kind == PointKind::Np         ? state.options.selected
                                       : i == 0                      ? RoutePosition::Start
                                       : i + 1 == coordinates.size() ? RoutePosition::End
                                                                     : RoutePosition::Middle;
        // A disabled option does not become the selected one, but the request still carries the
        // position, which leaves the decision to insertPoint.
        if (state.options.isEnabled(position)) {
            state.options.selected = position;
        }
        const auto x = toFloat32(coordinates[i][0]);
        const auto y = toFloat32(coordinates[i][1]);
        const auto z = toFloat32(coordinates[i][2]);
        if (!x || !y || !z) {
            return refuse("X, Y and Z must be finite numbers within float32's range");
        }
        if (count >= layout::maxBrowsablePoints) {
            return refuse("the file already holds 32767 points, the most the editor can reach");
        }
        const InsertionInput request{count,
                                     kind,
                                     position,
                                     *x,
                                     *y,
                                     *z,
                                     coordinates[i][0],
                                     coordinates[i][1],
                                     coordinates[i][2]};
        // Moving avoids a copy of the whole image for each point. After a refusal image must not
        // be used again, and refuse leaves the function at once.
        auto insertion = insertPoint(std::move(image), request, state);
        if (!insertion) {
            return refuse(insertionRefusal(insertion.error().why));
        }
        image = std::move(insertion->image);
        state = insertion->state;
        // Must come before the link buffer is refreshed: the new point record has moved the link
        // block, which is found from the count.
        count += 1;
        // The new point pushes up those at or after its place, so indexes already noted follow:
        // with an insertion at 3, a noted 5 becomes 6 and a noted 2 stays.
        for (auto& index : indexes) {
            if (index >= insertion->newIndex) {
                ++index;
            }
        }
        // Noted after the shift, which would otherwise move the new index as well.
        indexes.push_back(insertion->newIndex);
        state.linkBuffer =
            linkBufferAfterShowing(image, insertion->newIndex, count, state.linkBuffer);
    }

    // seen still describes the file as it was read, while count includes the added points.
    if (const Exit written = commitRewrite(file, image, seen, count, backup, addWords, err);
        written != ExitOk) {
        return written;
    }
    // Printed only once the commit has succeeded, in the order of the --point arguments, which
    // need not be ascending.
    for (auto index : indexes) {
        out << index << '\n';
    }
    return reportChange(out, file,
                        indexes.size() == 1 ? "the point was added" : "the points were added", err);
}

void defineAdd(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::string type;
        std::vector<std::string> points;
        bool noBackup = false;
    };
    // Shared ownership, because the parser fills these fields and the stored command reads them
    // after defineAdd has returned.
    auto arguments = std::make_shared<Arguments>();
    auto* add = app.add_subcommand(
        "add", "Adds points to FILE as the editor's Add does and prints their final indexes.\n"
               "With a route type the points make one route: the first its Start, the last\n"
               "its End. With np each point is an N.P. point of its own. FILE is copied to\n"
               "FILE.trovela-backup beside it first; it is not changed at all when another\n"
               "program changes it meanwhile (exit status 2).");
    add->add_option("FILE", arguments->file, "check.bin file")->required();
    add->add_option("--type", arguments->type, "point type")
        ->required()
        ->check(CLI::IsMember({"bars", "pedestrian", "techno", "np"}));
    // Each --point takes one value and repeats are collected in order, so the first and last given
    // become the ends of a route.
    add->add_option("--point", arguments->points,
                    "X,Y,Z of a new point, '.' as decimal separator (repeat for more)")
        ->required()
        ->take_all()
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](std::string& text) {
                // CLI11 takes an empty string as acceptance and other text as the error to show.
                return parseCoordinates(text) ? std::string() : coordinatesProblem(text);
            },
            ""));
    add->add_flag("--no-backup", arguments->noBackup,
                  "do not copy FILE to FILE.trovela-backup beside it before changing it");
    // Runs during parsing and only stores the work. chosen is captured by reference, so it must
    // outlive the parse; the stored command keeps its own share of arguments.
    add->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            return runAdd(pathArgument(arguments->file), arguments->type, arguments->points,
                          !arguments->noBackup, out, err);
        };
    });
}

} // namespace trovela::cli
