// Whole-process times of trovela-cli, each command beside trovela_cli_floor doing the
// least a program must do for the same result: info and check beside one read of the
// file, dump beside one read and as many bytes written to the same pipe, add beside
// one read and the durable replacement of the file by as many bytes as add leaves,
// build of a file's JSON dump beside one read of the JSON and one durable write of as
// many bytes as build writes.
// Each run is one process, started and waited for; google-benchmark interleaves the
// runs of every command and floor at random and reports their medians.
//
//   trovela_cli_bench --data=<folder> --cli=<trovela-cli> --floor=<trovela_cli_floor>
//                     --plain-dump=<trovela_plain_dump> --plain-check=<trovela_plain_check>
//                     [--runs=N] [benchmark flags]

#include "bench/bench_support.h"
#include "bench/process_run.h"
#include "waypoint/waypoint_file.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using trovela::bench::addProcessBenchmark;
using trovela::bench::addProcessesBenchmark;
using trovela::bench::Arguments;
using trovela::bench::Finished;
using trovela::bench::runProcess;
using trovela::bench::shown;
using trovela::bench::Step;

constexpr int warmUps = 2;
constexpr int fewestRuns = 11;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "trovela_cli_bench: %s\n", message.c_str());
    std::exit(2);
}

/// Runs the program the warm-up times; stops the benchmark with its messages unless
/// every run ends with status 0 and writes the same number of bytes.
std::size_t warmUp(const Arguments& arguments, const fs::path& scratch,
                   const std::function<void()>& before = {}) {
    const fs::path errors = scratch / "warm-up-errors.txt";
    std::size_t bytes = 0;
    for (int k = 0; k < warmUps; ++k) {
        if (before) {
            before();
        }
        const Finished run = runProcess(arguments, false, errors);
        if (run.exitStatus != 0) {
            std::ifstream messages(errors);
            std::stringstream text;
            text << messages.rdbuf();
            fail(shown(arguments) + " ended with status " + std::to_string(run.exitStatus) + ": " +
                 text.str());
        }
        if (k > 0 && run.outputBytes != bytes) {
            fail(shown(arguments) + " wrote a different number of bytes each run");
        }
        bytes = run.outputBytes;
    }
    fs::remove(errors);
    return bytes;
}

struct Input {
    std::string label;
    fs::path path;
    std::int32_t pointCount = 0;
};

Input input(const std::string& label, const fs::path& path) {
    auto file = trovela::WaypointFile::open(path, trovela::Access::Read);
    auto count = file ? file->readPointCount() : trovela::Result<std::int32_t>(file.error());
    if (!count) {
        fail("cannot read the point count of " + path.string());
    }
    return {label, path, *count};
}

/// The target of point 0's first link; stops the program when it has none.
std::int32_t firstTargetOf(const Input& in) {
    auto file = trovela::WaypointFile::open(in.path, trovela::Access::Read);
    auto first = file ? file->readPoint(0) : trovela::Result<trovela::PointRecord>(file.error());
    if (!first || first->linkCount == 0) {
        fail("point 0 of " + in.path.string() + " has no link");
    }
    auto link = file->readLink(trovela::linkBlockOffset(in.pointCount));
    if (!link) {
        fail("cannot read point 0's first link in " + in.path.string());
    }
    return link->target;
}

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && !in) {
        fail("cannot read " + path.string());
    }
    return bytes;
}

void flushPath(const fs::path& path, int flags) {
    const int file = ::open(path.c_str(), flags | O_CLOEXEC);
    if (file < 0 || ::fsync(file) != 0 || ::close(file) != 0) {
        fail("cannot flush " + path.string());
    }
}

/// Empties folder and puts bytes at its file "check.bin", all flushed, so that the run
/// after it starts from a file on disk and leaves nothing of the last run to write.
void restoreFolder(const fs::path& folder, const std::vector<char>& bytes) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path document = folder / "check.bin";
    {
        std::ofstream out(document, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            fail("cannot write " + document.string());
        }
    }
    flushPath(document, O_RDONLY);
    flushPath(folder, O_RDONLY | O_DIRECTORY);
}

struct Programs {
    std::string cli;
    std::string floor;
    std::string plainDump; ///< the best plain program for dump --format json
    std::string plainCheck; ///< check's rules in one plain program
    int runs = 31;
};

void registerReadingCommands(const Programs& p, const Input& in, const fs::path& scratch) {
    const std::string path = in.path.string();
    const std::pair<const char*, Arguments> commands[] = {
        {"cli_info", {p.cli, "info", path}},
        {"cli_check", {p.cli, "check", path}},
        {"cli_dump_json", {p.cli, "dump", path, "--format", "json"}},
        {"cli_dump_csv", {p.cli, "dump", path, "--format", "csv"}},
    };
    for (const auto& [command, arguments] : commands) {
        const std::string name = std::string(command) + "/" + in.label;
        const std::size_t printed = warmUp(arguments, scratch);
        // info prints a few lines and check nothing on a sound file: their floor is
        // the read alone, of the point table for info, which reads no link. dump's floor
        // writes as much as it does.
        const bool dumps = std::string_view(command).starts_with("cli_dump");
        const bool info = std::string_view(command) == "cli_info";
        const Arguments floor = dumps  ? Arguments{p.floor, "print", path, std::to_string(printed)}
                                : info ? Arguments{p.floor, "table", path}
                                       : Arguments{p.floor, "read", path};
        if (warmUp(floor, scratch) != (dumps ? printed : 0)) {
            fail("the floor of " + name + " wrote another number of bytes");
        }
        addProcessBenchmark(name, arguments, p.runs);
        addProcessBenchmark(name + "/floor", floor, p.runs);
        // The plain programs beside dump and check, which must print the same bytes.
        const std::string_view alternative = std::string_view(command) == "cli_dump_json"
                                                 ? std::string_view(p.plainDump)
                                             : std::string_view(command) == "cli_check"
                                                 ? std::string_view(p.plainCheck)
                                                 : std::string_view();
        if (!alternative.empty()) {
            const Arguments plain{std::string(alternative), path};
            warmUp(plain, scratch);
            if (runProcess(plain, true).output != runProcess(arguments, true).output) {
                fail(shown(plain) + " does not print what " + shown(arguments) + " prints");
            }
            addProcessBenchmark(name + "/plain", plain, p.runs);
        }
    }
}

/// A command that changes FILE (its subcommand, then FILE, then options), each run on a
/// fresh copy of the file in a folder of its own; its floor replaces a copy in another
/// folder by as many bytes as the command leaves, copies times (two when it also writes
/// a backup).
void registerChange(const Programs& p, const Input& in, const fs::path& scratch,
                    const std::string& command, const std::string& subcommand,
                    const Arguments& options, int copies) {
    const auto original = std::make_shared<const std::vector<char>>(fileBytes(in.path));
    const fs::path folder = scratch / (command + "-" + in.label);
    const fs::path floorFolder = scratch / (command + "-" + in.label + "-floor");
    Arguments arguments{p.cli, subcommand, (folder / "check.bin").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto restore = [original, folder] { restoreFolder(folder, *original); };
    warmUp(arguments, scratch, restore);
    const auto written = fs::file_size(folder / "check.bin");
    if (fileBytes(folder / "check.bin") == *original) {
        fail(shown(arguments) + " left the file as it was");
    }

    const Arguments floor{p.floor, "replace", (floorFolder / "check.bin").string(),
                          std::to_string(written), std::to_string(copies)};
    const auto restoreFloor = [original, floorFolder] { restoreFolder(floorFolder, *original); };
    warmUp(floor, scratch, restoreFloor);
    const std::string name = command + "/" + in.label;
    addProcessBenchmark(name, arguments, p.runs, restore);
    addProcessBenchmark(name + "/floor", floor, p.runs, restoreFloor);
}

/// delete of 1000 points spread over the file (half its points when it has fewer than
/// 2000) in one commit, each run on a fresh copy; its floor reads a copy and replaces it
/// by as many bytes as the deletion left, durably, once.
void registerDeleteSeveral(const Programs& p, const Input& in, const fs::path& scratch) {
    const auto original = std::make_shared<const std::vector<char>>(fileBytes(in.path));
    const fs::path folder = scratch / ("delete-" + in.label);
    const fs::path floorFolder = scratch / ("delete-" + in.label + "-floor");
    const std::int32_t deleted = std::min(1000, in.pointCount / 2);
    Arguments arguments{p.cli, "delete", (folder / "check.bin").string(), "--no-backup"};
    for (std::int32_t i = 0; i < deleted; ++i) {
        arguments.push_back("--point");
        arguments.push_back(std::to_string(static_cast<std::int64_t>(i) * in.pointCount / deleted));
    }
    const auto restore = [original, folder] { restoreFolder(folder, *original); };
    warmUp(arguments, scratch, restore);
    const auto written = fs::file_size(folder / "check.bin");
    if (written >= original->size()) {
        fail(p.cli + " delete left the file no smaller");
    }
    const Arguments floor{p.floor, "replace", (floorFolder / "check.bin").string(),
                          std::to_string(written), "1"};
    const auto restoreFloor = [original, floorFolder] { restoreFolder(floorFolder, *original); };
    warmUp(floor, scratch, restoreFloor);
    const std::string name = "cli_delete_1000/" + in.label;
    addProcessBenchmark(name, arguments, p.runs, restore);
    addProcessBenchmark(name + "/floor", floor, p.runs, restoreFloor);
}

/// A copy of a sound file with a finding of every kind that has a fix per 32 points: links
/// with a wrong distance, no finite distance, a target outside the file, their own point
/// as target, a target their point already has, the placeholder's type; linkCount2
/// off, pairs of points out of X order, N.P. numbers held twice, and 8000 bytes after
/// the last link. Each fault goes to links and points of its own.
std::vector<char> withFixableFaults(std::vector<char> bytes) {
    using namespace trovela;
    auto* data = reinterpret_cast<std::uint8_t*>(bytes.data());
    const std::int32_t count = loadInt32(data + layout::pointCountOffset);
    std::vector<std::int64_t> firstLink(static_cast<std::size_t>(count));
    std::int64_t at = linkBlockOffset(count);
    for (std::int32_t k = 0; k < count; ++k) {
        firstLink[static_cast<std::size_t>(k)] = at;
        at += layout::linkRecordSize * data[pointOffset(k) + layout::pointLinkCount];
    }
    // As many of each kind per point on every file, so that the slope compares like
    // with like: 1023 of each on the largest file.
    constexpr int kinds = 9;
    const int faults = std::max(1, count / 32);
    const std::int32_t stride = count / (faults * kinds);
    if (stride < 1) {
        fail("the file has too few points for the fix benchmark");
    }
    for (int i = 0; i < faults; ++i) {
        for (int kind = 0; kind < kinds; ++kind) {
            const std::int32_t k = (i * kinds + kind) * stride;
            std::uint8_t* record = data + pointOffset(k);
            const int links = record[layout::pointLinkCount];
            std::uint8_t* link = data + firstLink[static_cast<std::size_t>(k)];
            if (links < 2 && kind < 6) {
                continue;
            }
            switch (kind) {
            case 0:
                storeFloat32(link + layout::linkDistance,
                             loadFloat32(link + layout::linkDistance) + 1000);
                break;
            case 1:
                storeFloat32(link + layout::linkDistance, std::numeric_limits<float>::infinity());
                break;
            case 2:
                storeInt16(link + layout::linkTarget, 32767);
                break;
            case 3:
                storeInt16(link + layout::linkTarget, static_cast<std::int16_t>(k));
                break;
            case 4:
                storeInt16(link + layout::linkRecordSize + layout::linkTarget,
                           loadInt16(link + layout::linkTarget));
                break;
            case 5:
                storeInt16(link + layout::linkType, 255);
                break;
            case 6:
                record[layout::pointLinkCount2] = static_cast<std::uint8_t>(links + 1);
                break;
            case 7: {
                // Swaps X with the next point: two steps down in a row.
                std::uint8_t* next = data + pointOffset(k + 1);
                for (int b = 0; b < 4; ++b) {
                    std::swap(record[layout::pointX + b], next[layout::pointX + b]);
                }
                break;
            }
            case 8:
                storeInt16(record + layout::pointNp, 30000);
                break;
            }
        }
    }
    bytes.resize(bytes.size() + 8000, 0);
    return bytes;
}

/// fix of every kind that has one, on a copy of the file with its faults, beside the
/// floor of one check of that file and one durable replace by as many bytes as fix
/// leaves.
void registerFix(const Programs& p, const Input& in, const fs::path& scratch) {
    const auto broken = std::make_shared<const std::vector<char>>(withFixableFaults(fileBytes(in.path)));
    const fs::path folder = scratch / ("cli_fix-" + in.label);
    const fs::path floorFolder = scratch / ("cli_fix-" + in.label + "-floor");
    Arguments arguments{p.cli, "fix", (folder / "check.bin").string(), "--no-backup"};
    // Named, the kinds that wait for a name are fixed too.
    for (const char* kind : {"size-mismatch", "target-out-of-range", "x-order", "link-counts-differ",
                             "route-placeholder", "distance-not-finite", "distance-mismatch",
                             "duplicate-np", "self-link", "duplicate-link", "missing-back-link"}) {
        arguments.insert(arguments.end(), {"--kind", kind});
    }
    const auto restore = [broken, folder] { restoreFolder(folder, *broken); };
    warmUp(arguments, scratch, restore);
    const auto written = fs::file_size(folder / "check.bin");
    // check finds errors in the file: targets outside it, bytes after its last link.
    const std::vector<Step> floor{
        {{p.cli, "check", (floorFolder / "check.bin").string()}, 1},
        {{p.floor, "replace", (floorFolder / "check.bin").string(), std::to_string(written)}, 0}};
    const auto restoreFloor = [broken, floorFolder] { restoreFolder(floorFolder, *broken); };
    const std::string name = "cli_fix/" + in.label;
    addProcessBenchmark(name, arguments, p.runs, restore);
    addProcessesBenchmark(name + "/floor", floor, p.runs, restoreFloor);
}

/// build of the JSON dump of the file, over the file it wrote the run before; its floor
/// reads the JSON once and writes as many bytes durably.
void registerBuild(const Programs& p, const Input& in, const fs::path& scratch) {
    const fs::path folder = scratch / ("build-" + in.label);
    fs::create_directories(folder);
    const fs::path json = folder / "check.json";
    const Finished dump = runProcess({p.cli, "dump", in.path.string()}, true);
    {
        std::ofstream out(json, std::ios::binary | std::ios::trunc);
        out.write(dump.output.data(), static_cast<std::streamsize>(dump.output.size()));
        if (dump.exitStatus != 0 || !out.flush()) {
            fail("cannot write the dump of " + in.path.string());
        }
    }
    const Arguments arguments{
        p.cli, "build", json.string(), "--out", (folder / "check.bin").string(), "--no-backup"};
    warmUp(arguments, scratch);
    if (fileBytes(folder / "check.bin") != fileBytes(in.path)) {
        fail(shown(arguments) + " did not give the file back");
    }
    const Arguments floor{p.floor, "rewrite", json.string(), (folder / "floor.bin").string(),
                          std::to_string(fs::file_size(in.path))};
    warmUp(floor, scratch);
    const std::string name = "cli_build/" + in.label;
    addProcessBenchmark(name, arguments, p.runs);
    addProcessBenchmark(name + "/floor", floor, p.runs);
}

/// Whether `add --help` lists the option.
bool addOffers(const Programs& p, const std::string& option) {
    const Finished help = runProcess({p.cli, "add", "--help"}, true);
    return help.exitStatus == 0 && help.output.find(option) != std::string::npos;
}

std::string valueOf(std::string_view arg, std::string_view key) {
    return std::string(arg.substr(key.size()));
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fs::path data;
    Programs programs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg.starts_with("--data=")) {
            data = valueOf(arg, "--data=");
        } else if (arg.starts_with("--cli=")) {
            programs.cli = fs::absolute(valueOf(arg, "--cli=")).string();
        } else if (arg.starts_with("--floor=")) {
            programs.floor = fs::absolute(valueOf(arg, "--floor=")).string();
        } else if (arg.starts_with("--plain-dump=")) {
            programs.plainDump = fs::absolute(valueOf(arg, "--plain-dump=")).string();
        } else if (arg.starts_with("--plain-check=")) {
            programs.plainCheck = fs::absolute(valueOf(arg, "--plain-check=")).string();
        } else if (arg.starts_with("--runs=")) {
            programs.runs = std::atoi(valueOf(arg, "--runs=").c_str());
        } else {
            fail("unknown argument " + std::string(arg));
        }
    }
    if (data.empty() || programs.cli.empty() || programs.floor.empty() ||
        programs.plainDump.empty() || programs.plainCheck.empty()) {
        fail("usage: trovela_cli_bench --data=<folder> --cli=<program> --floor=<program> "
             "--plain-dump=<program> --plain-check=<program> [--runs=N]");
    }
    if (programs.runs < fewestRuns) {
        fail("--runs must be at least " + std::to_string(fewestRuns));
    }
    const fs::path scratch = data / "cli-work";
    fs::create_directories(scratch);

    const std::vector<Input> reading = {input("small", data / "small.bin"),
                                        input("typical", data / "typical.bin"),
                                        input("largest", data / "largest.bin")};
    // add refuses a full file: its largest is the largest file it accepts.
    const std::vector<Input> adding = {reading[0], reading[1],
                                       input("largest", data / "largest-add.bin")};
    for (const auto& in : reading) {
        registerReadingCommands(programs, in, scratch);
        registerBuild(programs, in, scratch);
        registerDeleteSeveral(programs, in, scratch);
        benchmark::AddCustomContext("points/" + in.label, std::to_string(in.pointCount));
    }
    for (const auto& in : adding) {
        benchmark::AddCustomContext("add points/" + in.label, std::to_string(in.pointCount));
    }

    // Once add keeps a backup, the row of add alone turns it off and a second row
    // measures add with its backup against two replacements.
    const bool backupOption = addOffers(programs, "--no-backup");
    const Arguments addExtra = backupOption ? Arguments{"--no-backup"} : Arguments{};
    // An N.P. point west of every point goes first: every record and link moves.
    Arguments add{"--type", "np", "--point", "-1000000,1,0"};
    Arguments addWithoutBackup = add;
    addWithoutBackup.insert(addWithoutBackup.end(), addExtra.begin(), addExtra.end());
    for (const auto& in : adding) {
        registerChange(programs, in, scratch, "cli_add", "add", addWithoutBackup, 1);
        if (backupOption) {
            registerChange(programs, in, scratch, "cli_add_backup", "add", add, 2);
        }
    }
    // The structural edits near the front of the file, so that most of it moves: point 0
    // deleted (every target above it renumbered), a link from point 0 to the last point
    // added, point 0 moved past the last point, point 0's first link deleted.
    for (const auto& in : reading) {
        const std::string last = std::to_string(in.pointCount - 1);
        registerChange(programs, in, scratch, "cli_delete", "delete",
                       {"--point", "0", "--no-backup"}, 1);
        registerChange(programs, in, scratch, "cli_link", "link",
                       {"--from", "0", "--to", last, "--no-backup"}, 1);
        registerChange(programs, in, scratch, "cli_move", "move",
                       {"--point", "0", "--to", "1000000,1,0", "--no-backup"}, 1);
        registerChange(programs, in, scratch, "cli_unlink", "unlink",
                       {"--from", "0", "--to", std::to_string(firstTargetOf(in)), "--no-backup"},
                       1);
    }
    benchmark::AddCustomContext("cli_add_arguments", backupOption ? "--no-backup" : "");
    for (const auto& in : reading) {
        registerFix(programs, in, scratch);
    }
    if (!backupOption) {
        benchmark::AddCustomContext("skipped/cli-backup",
                                    "trovela-cli add lists no --no-backup, so it keeps no backup "
                                    "to measure");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(scratch);
    return 0;
}
