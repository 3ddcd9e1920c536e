// The layers of the project and the direction in which includes may run. The build
// writes layers.txt (every source of every library and program, with its target);
// this test reads the #include "..." lines of each of those files and fails on one
// that reaches a file of a higher layer, or of a library beside it, naming file and line.

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// The chain, lowest first: a target may include its own files and those of every
/// target before it. The core ends at trovela_map; the Qt libraries and the editor's
/// programs stand above it.
const std::vector<std::vector<std::string>> chain = {
    {"trovela_waypoint"},
    {"trovela_location"},
    {"trovela_lang"},
    {"trovela_editor"},
    {"trovela_map"},
    {"trovela_widgets"},
    {"trovela_map_window"},
    {"trovela_window"},
    {"trovela", "trovela-screenshot"},
};
constexpr std::size_t coreLayers = 5; // waypoint to map

/// Beside the chain: programs and libraries that use the core and nothing of the
/// windows. Each may also use the extra targets listed with it.
const std::map<std::string, std::vector<std::string>> besideTheChain = {
    {"trovela_generators", {}},
    {"trovela_tool_options", {}},
    {"trovela-cli", {}},
    {"make_checkbin", {"trovela_generators", "trovela_tool_options"}},
    {"make_locations", {"trovela_generators", "trovela_tool_options"}},
    {"list_locations", {}},
    {"hold_file", {}},
};

std::optional<std::size_t> chainIndex(const std::string& target) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (std::ranges::find(chain[i], target) != chain[i].end()) {
            return i;
        }
    }
    return std::nullopt;
}

bool mayUse(const std::string& from, const std::string& to) {
    if (from == to) {
        return true;
    }
    const auto toIndex = chainIndex(to);
    if (const auto beside = besideTheChain.find(from); beside != besideTheChain.end()) {
        return (toIndex && *toIndex < coreLayers) ||
               std::ranges::find(beside->second, to) != beside->second.end();
    }
    const auto fromIndex = chainIndex(from);
    return fromIndex && toIndex && *toIndex < *fromIndex;
}

struct Manifest {
    std::map<std::string, std::string> targetOf; ///< source path -> target
};

Manifest readManifest(const std::filesystem::path& path) {
    Manifest manifest;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) {
            manifest.targetOf[line.substr(tab + 1)] = line.substr(0, tab);
        }
    }
    return manifest;
}

/// The project includes ("#include \"...\"") of one source, with their line numbers;
/// false when the source cannot be read.
bool readIncludes(const std::filesystem::path& file,
                  std::vector<std::pair<int, std::string>>& includes) {
    std::ifstream in(file);
    if (!in) {
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string directive, name;
        words >> directive >> name;
        if (directive == "#include" && name.size() >= 2 && name.front() == '"') {
            includes.emplace_back(number, name.substr(1, name.find('"', 1) - 1));
        }
    }
    return true;
}

/// One line per include against the order: "file:line: ...".
std::vector<std::string> findViolations(const std::filesystem::path& root, const Manifest& manifest) {
    std::vector<std::string> findings;
    for (const auto& [source, target] : manifest.targetOf) {
        std::vector<std::pair<int, std::string>> includes;
        if (!readIncludes(root / source, includes)) {
            findings.push_back(source + ": cannot be read");
            continue;
        }
        for (const auto& [number, included] : includes) {
            const std::string where = source + ":" + std::to_string(number) + ": ";
            const auto owner = manifest.targetOf.find(included);
            if (owner == manifest.targetOf.end()) {
                findings.push_back(where + "includes " + included + ", which is in no library");
            } else if (!mayUse(target, owner->second)) {
                findings.push_back(where + target + " includes " + included + " of " +
                                   owner->second + ", which it may not use");
            }
        }
    }
    return findings;
}

/// The folder of a source path ("map/map_data.h" -> "map").
std::string folderOf(const std::string& source) { return source.substr(0, source.find('/')); }

/// One line per pair of folders that include each other's files, directly or through
/// other folders: a newcomer reads the layers off the folders, so each folder must sit
/// wholly above or below every other.
std::vector<std::string> findFolderCycles(const std::filesystem::path& root,
                                          const Manifest& manifest) {
    std::map<std::string, std::set<std::string>> uses;
    for (const auto& [source, target] : manifest.targetOf) {
        std::vector<std::pair<int, std::string>> includes;
        readIncludes(root / source, includes);
        for (const auto& [number, included] : includes) {
            if (manifest.targetOf.contains(included) && folderOf(included) != folderOf(source)) {
                uses[folderOf(source)].insert(folderOf(included));
            }
        }
    }
    // Transitive closure; the graph has a dozen folders.
    bool grew = true;
    while (grew) {
        grew = false;
        for (auto& [folder, used] : uses) {
            for (const auto& middle : std::set<std::string>(used)) {
                for (const auto& further : uses[middle]) {
                    grew |= used.insert(further).second;
                }
            }
        }
    }
    std::vector<std::string> findings;
    for (const auto& [folder, used] : uses) {
        for (const auto& other : used) {
            if (folder < other && uses[other].contains(folder)) {
                findings.push_back(folder + "/ and " + other + "/ depend on each other");
            } else if (folder == other) {
                findings.push_back(folder + "/ depends on itself through other folders");
            }
        }
    }
    return findings;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

} // namespace

class Layers : public QObject {
    Q_OBJECT
  private slots:
    void everyIncludeRunsDownTheLayers();
    void aPlantedIncludeIsFound_data();
    void aPlantedIncludeIsFound();
    void noTwoFoldersDependOnEachOther();
    void aFolderCycleIsFound();
};

void Layers::everyIncludeRunsDownTheLayers() {
    const auto manifest = readManifest(TROVELA_LAYER_MANIFEST);
    QVERIFY2(manifest.targetOf.size() > 40, "layers.txt lists the project's sources");
    for (const auto& [source, target] : manifest.targetOf) {
        QVERIFY2(chainIndex(target) || besideTheChain.contains(target),
                 (target + " has no place in the layers").c_str());
    }
    const auto findings = findViolations(TROVELA_SOURCE_DIR, manifest);
    QVERIFY2(findings.empty(), joined(findings).c_str());
}

void Layers::aPlantedIncludeIsFound_data() {
    QTest::addColumn<QString>("fromTarget");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("expected"); // empty: allowed

    const QString upward = "low/a.cpp:2: trovela_waypoint includes high/b.h of trovela_editor, "
                           "which it may not use";
    QTest::newRow("core includes a higher core layer")
        << "trovela_waypoint" << "high/b.h" << upward;
    QTest::newRow("core includes a lower layer") << "trovela_map" << "high/b.h" << "";
    QTest::newRow("a file outside every library")
        << "trovela_editor" << "tests/support/fixtures.h"
        << "low/a.cpp:2: includes tests/support/fixtures.h, which is in no library";
    QTest::newRow("the command-line tool includes a window")
        << "trovela-cli" << "gui/w.h"
        << "low/a.cpp:2: trovela-cli includes gui/w.h of trovela_widgets, which it may not use";
    QTest::newRow("a window includes the core") << "trovela_widgets" << "high/b.h" << "";
    QTest::newRow("a core library includes a window")
        << "trovela_map" << "gui/w.h"
        << "low/a.cpp:2: trovela_map includes gui/w.h of trovela_widgets, which it may not use";
}

void Layers::aPlantedIncludeIsFound() {
    QFETCH(QString, fromTarget);
    QFETCH(QString, include);
    QFETCH(QString, expected);

    const auto root = std::filesystem::temp_directory_path() /
                      ("trovela-layers-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(root / "low");
    std::filesystem::create_directories(root / "high");
    std::filesystem::create_directories(root / "gui");
    std::ofstream(root / "low/a.cpp") << "#include <vector>\n#include \"" << include.toStdString()
                                      << "\"\n";
    std::ofstream(root / "high/b.h") << "#pragma once\n";
    std::ofstream(root / "gui/w.h") << "#pragma once\n";

    Manifest manifest;
    manifest.targetOf["low/a.cpp"] = fromTarget.toStdString();
    manifest.targetOf["high/b.h"] = "trovela_editor";
    manifest.targetOf["gui/w.h"] = "trovela_widgets";
    const auto findings = findViolations(root, manifest);
    std::filesystem::remove_all(root);

    QCOMPARE(QString::fromStdString(joined(findings)).trimmed(), expected);
}

void Layers::noTwoFoldersDependOnEachOther() {
    const auto manifest = readManifest(TROVELA_LAYER_MANIFEST);
    const auto findings = findFolderCycles(TROVELA_SOURCE_DIR, manifest);
    QVERIFY2(findings.empty(), joined(findings).c_str());
}

void Layers::aFolderCycleIsFound() {
    const auto root = std::filesystem::temp_directory_path() /
                      ("trovela-folders-" + std::to_string(QCoreApplication::applicationPid()));
    for (const char* folder : {"a", "b", "c"}) {
        std::filesystem::create_directories(root / folder);
    }
    // a uses b, b uses c, c uses a: each pair closes the ring.
    std::ofstream(root / "a/a.h") << "#include \"b/b.h\"\n";
    std::ofstream(root / "b/b.h") << "#include \"c/c.h\"\n";
    std::ofstream(root / "c/c.h") << "#include \"a/a.h\"\n";
    Manifest manifest;
    manifest.targetOf = {{"a/a.h", "x"}, {"b/b.h", "y"}, {"c/c.h", "z"}};
    const auto findings = findFolderCycles(root, manifest);
    std::filesystem::remove_all(root);

    QCOMPARE(QString::fromStdString(joined(findings)),
             QString("a/ depends on itself through other folders\n"
                     "a/ and b/ depend on each other\n"
                     "a/ and c/ depend on each other\n"
                     "b/ depends on itself through other folders\n"
                     "b/ and c/ depend on each other\n"
                     "c/ depends on itself through other folders\n"));
}

QTEST_GUILESS_MAIN(Layers)
#include "layers.moc"
