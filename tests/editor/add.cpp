// Add as the editor runs it: guards, the file on disk after each step, the route's
// message and beeps, and the one-step rewrite with its failures.

#include "editor/editor.h"
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/read_only.h"
#include "support/recording_feedback.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

// Qt stores test table cells in QVariant, which has to know these types before addColumn and
// QFETCH can carry them. The macro belongs at global scope, hence the full names ahead of the
// using lines.
Q_DECLARE_METATYPE(trovela::AddInput)
Q_DECLARE_METATYPE(trovela::AddRefusal)

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

// Y and Z are 0, so between two points made here the distance is the difference of their X: 20 and
// 5 give 15.
AddInput at(double x, RoutePosition position, PointKind kind = PointKind::Pedestrian) {
    return {x, 0, 0, kind, position};
}

/// Opens a file as the window does: the route options reset, then point 0 shown.
void openLikeTheWindow(Editor& editor, const fs::path& path) {
    // Showing point 0 also loads its last link into the link buffer, and the next add copies that
    // distance into its placeholder slot. A failing QCOMPARE leaves just this helper; the calling
    // test goes on.
    editor.resetRouteOptions();
    auto opened = editor.open(path);
    QCOMPARE(opened.status, OpenStatus::Opened);
    editor.showIndex(0);
}

/// After an add, the window moves the browser to the new point and shows it.
PointView showNewPoint(Editor& editor, const AddOutcome& outcome) {
    // This step matters to the next add as well: it refills the link buffer, from which a
    // following Middle takes its placeholder distance.
    return editor.showIndex(outcome.newIndex);
}

/// Takes away the right to write the document, as chmod a-w does for its user. Root,
/// whom permission bits do not stop, acts as nobody while it lives; the folder stays
/// open to new files, so only the document itself refuses.
class UnwritableDocument {
  public:
    explicit UnwritableDocument(const fs::path& document) : m_document(document) {
        // The read bits stay on for everyone, so the document can still be read after the switch
        // to another user.
        fs::permissions(document,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        // The folder has to be opened while the process is still root, because afterwards it no
        // longer has the right to change it.
        if (::geteuid() == 0) {
            fs::permissions(document.parent_path(), fs::perms::all);
            // Changing the effective id alone keeps the real id at 0, which lets the destructor
            // switch back.
            m_switched = ::seteuid(nobody) == 0;
        }
    }
    ~UnwritableDocument() {
        // Root comes back first: as nobody, the process could not change the folder's permissions
        // in the next step.
        if (m_switched) {
            [[maybe_unused]] int restored = ::seteuid(0);
        }
        fs::permissions(m_document.parent_path(), fs::perms::owner_all);
    }
    // A copy would run the destructor's restoring steps a second time, and too early if it died
    // first.
    UnwritableDocument(const UnwritableDocument&) = delete;
    UnwritableDocument& operator=(const UnwritableDocument&) = delete;
    // Asks the system rather than m_switched, so it also holds for an ordinary user, where no
    // switch was needed. It is false when root could not be given up and the read-only bits would
    // stop nothing.
    bool effective() const { return ::geteuid() != 0; }

  private:
    static constexpr uid_t nobody = 65534;
    fs::path m_document;
    bool m_switched = false;
};

// Travels through the test table as an int, which needs no metatype declaration.
enum class Obstacle { FullDisk, UnwritableDocument };

} // namespace

// Each test, and each row of a test with a _data partner, builds its own folder and editor, so the
// default replace options are the one setting they share.
class AddPoint : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before every test function and every data row, so the flush that
    // flushedRewrite turns on cannot carry over to a test run after it.
    void init() { defaultReplaceOptions().flush = false; }

    void workedExample();
    void guardsChangeNothing_data();
    void guardsChangeNothing();
    void endStepMessageComesBeforeTheCommit_data();
    void endStepMessageComesBeforeTheCommit();
    void npStepKeepsTheSelection();
    void placeholderTakesTheLastOfMoreThanSixteenLinks();
    void refusals_data();
    void refusals();
    void failedRewriteLeavesEverything_data();
    void failedRewriteLeavesEverything();
    void lockedFolderAddsInPlace();
    void rewriteKeepsSymlinkAndPermissions();
    void flushedRewrite();
};

// Follows one route through Start and Middle and compares the whole file after each step. The
// sizes and offsets come from an 8-byte header, 30 bytes for each point record and 8 for each link
// slot, with all slots behind all records in point order. The starting file has 2 points and 3
// links: 8 + 60 + 24 = 92.
void AddPoint::workedExample() {
    TempFolder folder;
    auto path = folder.write("check.bin", twoPointFile());
    QCOMPARE(readBytes(path).size(), std::size_t(92));
    Editor editor;
    openLikeTheWindow(editor, path);
    RecordingFeedback feedback;

    // X 20 falls between the points at 10 and 30, so the new one goes in at index 1 and the point
    // at 30 moves to index 2. Links that led to index 1 must now say 2.
    auto start = editor.add(at(20, RoutePosition::Start), feedback);
    QVERIFY(start.inserted);
    QCOMPARE(start.newIndex, 1);
    QCOMPARE(start.pointCount, 3);
    QCOMPARE(editor.pointCount(), 3);
    // Point 0's link was on show, so the placeholder takes its distance.
    const Bytes afterStart = buildFile({{point(10), {{2, 1, 20.0f}}},
                                        {addedRecord(1, 20, 1), {{0, 255, 20.0f}}},
                                        {point(30), {{0, 1, 20.0f}, {2, 7, 3.5f}}}});
    auto bytes = readBytes(path);
    QVERIFY2(bytes == afterStart, imageDifference(bytes, afterStart));
    // One more record and one more slot: 92 + 30 + 8.
    QCOMPARE(bytes.size(), std::size_t(130));
    QCOMPARE(loadInt32(&bytes[4]), 3);
    // The slots begin at 8 + 3 * 30 = 98, and point 0 has one link, which puts the new point's
    // slot at 106.
    QCOMPARE(decodeLink(std::span<const std::uint8_t, 8>(&bytes[106], 8)),
             (LinkRecord{0, 255, 20.0f}));
    QCOMPARE(editor.routeState().prevIndex, 1);
    QCOMPARE(editor.routeState().prevFirstLinkOffset, 106);
    QCOMPARE(editor.routeOptions(), RouteOptions::routeOpen(RoutePosition::Middle));
    QVERIFY(feedback.events.empty());

    // Loads the placeholder, type 255 and distance 20, into the link buffer; the Middle step below
    // copies that distance.
    auto shown = showNewPoint(editor, start);
    QCOMPARE(shown.index, 1);
    QCOMPARE(*shown.point, addedRecord(1, 20, 1));
    QCOMPARE(shown.links, (std::vector<LinkRecord>{{0, 255, 20.0f}}));
    QCOMPARE(editor.currentFirstLinkOffset(), qint64(106));

    // X 5 lies before every point, so the new one takes index 0 and all the others move up by one,
    // the route's previous point from 1 to 2.
    auto middle = editor.add(at(5, RoutePosition::Middle), feedback);
    QVERIFY(middle.inserted);
    QCOMPARE(middle.newIndex, 0);
    // A Middle point has two slots. The first is a placeholder waiting for the next step; its
    // target 0 meant the point at X 10, which now has index 1. The second leads back to the
    // previous route point, 15 away, whose own placeholder is replaced by the link forward.
    const Bytes afterMiddle = buildFile({{addedRecord(1, 5, 2), {{1, 255, 20.0f}, {2, 1, 15.0f}}},
                                         {point(10), {{3, 1, 20.0f}}},
                                         {addedRecord(1, 20, 1), {{0, 1, 15.0f}}},
                                         {point(30), {{1, 1, 20.0f}, {3, 7, 3.5f}}}});
    bytes = readBytes(path);
    QVERIFY2(bytes == afterMiddle, imageDifference(bytes, afterMiddle));
    QCOMPARE(bytes.size(), std::size_t(176));
    // With four points the slots begin at 128. The new point's two and the next point's one come
    // first, so the former Start point's slot is at 128 + 24 = 152.
    QCOMPARE(decodeLink(std::span<const std::uint8_t, 8>(&bytes[152], 8)),
             (LinkRecord{0, 1, 15.0f}));
    QCOMPARE(decodeLink(std::span<const std::uint8_t, 8>(&bytes[136], 8)),
             (LinkRecord{2, 1, 15.0f}));
    QCOMPARE(editor.routeState().prevIndex, 0);
    // The new point is first in the file, so its open slot directly follows the records: 8 + 4 *
    // 30.
    QCOMPARE(editor.routeState().prevFirstLinkOffset, 128);
    QCOMPARE(editor.routeState().middleAdded, true);
    QCOMPARE(editor.pointCount(), 4);

    // The new point took the index of the point on show; shown again, it is the new one.
    shown = showNewPoint(editor, middle);
    QCOMPARE(*shown.point, addedRecord(1, 5, 2));
    QCOMPARE(shown.links, (std::vector<LinkRecord>{{1, 255, 20.0f}, {2, 1, 15.0f}}));
    QCOMPARE(editor.buffers().pointBuffer, addedRecord(1, 5, 2));
}

void AddPoint::guardsChangeNothing_data() {
    QTest::addColumn<bool>("openFirst");
    QTest::addColumn<AddInput>("input");
    const auto start = RoutePosition::Start;
    const auto ped = PointKind::Pedestrian;
    // The document still lies on disk in this row but is not opened, so the add has nothing to
    // work on.
    QTest::newRow("no document") << false << at(20, start);
    QTest::newRow("X empty") << true << AddInput{std::nullopt, 0.0, 0.0, ped, start};
    QTest::newRow("Y empty") << true << AddInput{20.0, std::nullopt, 0.0, ped, start};
    QTest::newRow("Z empty") << true << AddInput{20.0, 0.0, std::nullopt, ped, start};
    // 1e39 is an ordinary double, but the largest float32 is about 3.4e38, and the records hold
    // float32.
    QTest::newRow("X beyond float32") << true << at(1e39, start);
    QTest::newRow("Z beyond float32") << true << AddInput{20.0, 0.0, -1e39, ped, start};
    QTest::newRow("Y not finite") << true
                                  << AddInput{20.0, std::numeric_limits<double>::infinity(), 0.0,
                                              ped, start};
}

void AddPoint::guardsChangeNothing() {
    QFETCH(bool, openFirst);
    QFETCH(AddInput, input);
    TempFolder folder;
    auto path = folder.write("check.bin", twoPointFile());
    Editor editor;
    if (openFirst) {
        openLikeTheWindow(editor, path);
    }
    // Compared with a snapshot, not a fixed value, because the row without a document also skips
    // resetRouteOptions.
    const auto options = editor.routeOptions();
    RecordingFeedback feedback;
    auto outcome = editor.add(input, feedback);
    QVERIFY(!outcome.inserted);
    QCOMPARE(readBytes(path), twoPointFile());
    QCOMPARE(editor.pointCount(), openFirst ? 2 : 0);
    QCOMPARE(editor.routeOptions(), options);
    // Offset 0 means that no route was begun; a real slot lies behind the header and the records.
    QCOMPARE(editor.routeState().prevFirstLinkOffset, 0);
    QVERIFY(feedback.events.empty());
}

void AddPoint::endStepMessageComesBeforeTheCommit_data() {
    QTest::addColumn<double>("endX");
    QTest::addColumn<char>("language");
    QTest::addColumn<bool>("beep");
    // The Start point goes in at index 1 (x 20).
    QTest::newRow("end after the start, English") << 40.0 << 'e' << true;
    QTest::newRow("end after the start, French") << 25.0 << 'f' << true;
    QTest::newRow("end before the start, Russian") << 5.0 << 'r' << false;
}

// Looks at the file and the editor from inside the message callback. At that moment the options
// are already back to Ready, while the file and the point count are still those from before the
// End step. The failed End in failedRewriteLeavesEverything shows the other bound: no message
// appears if the temporary file cannot be written.
void AddPoint::endStepMessageComesBeforeTheCommit() {
    QFETCH(double, endX);
    QFETCH(char, language);
    QFETCH(bool, beep);
    TempFolder folder;
    auto path = folder.write("check.bin", twoPointFile());
    Editor editor;
    editor.setLanguageCode(language);
    openLikeTheWindow(editor, path);
    RecordingFeedback feedback;
    auto start = editor.add(at(20, RoutePosition::Start), feedback);
    QVERIFY(start.inserted);
    showNewPoint(editor, start);
    const auto beforeEnd = readBytes(path);

    // Proves that the callback ran. A QCOMPARE that fails inside the lambda leaves just the
    // lambda, and without this flag a message that was not shown would pass unnoticed.
    bool looked = false;
    feedback.whileMessageShows = [&] {
        looked = true;
        QCOMPARE(readBytes(path), beforeEnd);
        QCOMPARE(editor.pointCount(), 3);
        QCOMPARE(editor.routeOptions(), RouteOptions::ready());
    };
    auto end = editor.add(at(endX, RoutePosition::End), feedback);
    QVERIFY(looked);
    QVERIFY(end.inserted);
    // The beep depends on the order in the file: it sounds when the Start point lies before the
    // End point, as with 40 and 25, and not with 5.
    QCOMPARE(feedback.beeps(), beep ? 1 : 0);
    // The caption is the same in all three language rows.
    QCOMPARE(feedback.captions(), std::vector<std::string>{"Маршрут создан."});
    QCOMPARE(feedback.events.back().body, std::string());
    // A beep belongs to the link write and comes before the message.
    QCOMPARE(feedback.events.front().isBeep, beep);
    QCOMPARE(editor.routeOptions(), RouteOptions::ready());
    QCOMPARE(editor.pointCount(), 4);
    // End does not update the route state. With X 5 the Start point has moved to index 2, yet the
    // state still says 1 and 106.
    QCOMPARE(editor.routeState().prevIndex, 1);
    QCOMPARE(editor.routeState().prevFirstLinkOffset, 106);

    const auto points = decodeFile(readBytes(path));
    // An End point at X 5 goes in at index 0 and pushes the Start point from 1 to 2. The two then
    // hold {0, 1, 15} and {2, 1, 15}, each in its single slot, so the Start point's placeholder is
    // gone.
    const std::size_t startIndex = beep ? 1 : 2;
    const float distance = float(std::abs(endX - 20));
    QCOMPARE(points[startIndex].links,
             (std::vector<LinkRecord>{{std::int16_t(end.newIndex), 1, distance}}));
    QCOMPARE(points[std::size_t(end.newIndex)].links,
             (std::vector<LinkRecord>{{std::int16_t(startIndex), 1, distance}}));
}

void AddPoint::npStepKeepsTheSelection() {
    TempFolder folder;
    auto path = folder.write("check.bin", twoPointFile());
    Editor editor;
    openLikeTheWindow(editor, path);
    RecordingFeedback feedback;
    QVERIFY(editor.add(at(20, RoutePosition::Start), feedback).inserted);
    // The user picked End, then added an N.P. point: the route stays open on End.
    auto np = editor.add(at(50, RoutePosition::End, PointKind::Np), feedback);
    QVERIFY(np.inserted);
    // An ordinary End would have closed the route and returned the options to Ready.
    QCOMPARE(editor.routeOptions(), RouteOptions::routeOpen(RoutePosition::End));
    auto view = showNewPoint(editor, np);
    QVERIFY(view.links.empty());
    // Without links to show, the buffer keeps what the renumbering left: the last slot.
    QCOMPARE(editor.buffers().linkBuffer, (LinkRecord{2, 7, 3.5f}));
    // An N.P. point in Ready leaves the options alone too.
    QVERIFY(editor.add(at(60, RoutePosition::End), feedback).inserted);
    QCOMPARE(editor.routeOptions(), RouteOptions::ready());
    QVERIFY(editor.add(at(70, RoutePosition::Start, PointKind::Np), feedback).inserted);
    QCOMPARE(editor.routeOptions(), RouteOptions::ready());
    // The file's two points plus the four added here, two of them N.P. points.
    QCOMPARE(editor.pointCount(), 6);
}

void AddPoint::placeholderTakesTheLastOfMoreThanSixteenLinks() {
    TempFolder folder;
    std::vector<LinkRecord> links;
    // Each link's distance is its own number, so the distance found later tells which link was
    // taken.
    for (int d = 1; d <= 17; ++d) {
        links.push_back({0, 1, float(d)});
    }
    auto path = folder.write("check.bin", buildFile({{point(10), links}}));
    Editor editor;
    editor.resetRouteOptions();
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    // The grid takes 16 rows; the buffer holds the point's last link all the same.
    const PointView view = editor.showIndex(0);
    QCOMPARE(view.links.size(), std::size_t(16));
    QCOMPARE(view.links.back().distance, 16.0f);
    QCOMPARE(editor.buffers().linkBuffer, (LinkRecord{0, 1, 17.0f}));

    RecordingFeedback feedback;
    auto start = editor.add(at(20, RoutePosition::Start), feedback);
    QVERIFY(start.inserted);
    QCOMPARE(start.newIndex, 1);
    // The new point's slot follows the 17 links: 8 + 30 * 2 + 8 * 17.
    const Bytes bytes = readBytes(path);
    QCOMPARE(bytes.size(), std::size_t(212));
    const Bytes placeholder(bytes.begin() + 204, bytes.end());
    // Little-endian target 0, type 255 and the float 17.0, which is 0x41880000. Had the last grid
    // row been used, 16.0 would end in 80 41 instead.
    QCOMPARE(placeholder, (Bytes{0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x88, 0x41}));
}

void AddPoint::refusals_data() {
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<AddRefusal>("refusal");
    Bytes full = buildFile({{point(10), {}}});
    // Raises the count in the header and then fills the file with zero bytes to the size for that
    // many points without links, so the file is full yet well formed.
    storeInt32(&full[4], layout::maxBrowsablePoints);
    full.resize(std::size_t(wellFormedSize(layout::maxBrowsablePoints, 0)));
    QTest::newRow("32767 points") << full << 1 << AddRefusal::Full;
    // 32767 is the largest int16. The test adds at X 5, before the point at 10, so this target
    // would have to become 32768.
    QTest::newRow("a target of 32767")
        << buildFile({{point(10), {{32767, 1, 1.0f}}}}) << 1 << AddRefusal::TargetTooLarge;
    Bytes shortLinks = twoPointFile();
    // Cuts off one slot: the records still count three links, but two remain.
    shortLinks.resize(shortLinks.size() - 8);
    QTest::newRow("links past the end") << shortLinks << 0 << AddRefusal::Malformed;
    Bytes shortRecords = twoPointFile();
    // Three records need 98 bytes and the file has 92.
    storeInt32(&shortRecords[4], 3);
    QTest::newRow("records past the end") << shortRecords << 0 << AddRefusal::Malformed;
}

void AddPoint::refusals() {
    QFETCH(Bytes, file);
    QFETCH(int, beeps);
    QFETCH(AddRefusal, refusal);
    TempFolder folder;
    auto path = folder.write("check.bin", file);
    Editor editor;
    editor.resetRouteOptions();
    // Even the malformed files open; it is the add that refuses them.
    QCOMPARE(editor.open(path).status, OpenStatus::Opened);
    const auto count = editor.pointCount();
    RecordingFeedback feedback;
    auto outcome = editor.add(at(5, RoutePosition::Start), feedback);
    QVERIFY(!outcome.inserted);
    QCOMPARE(outcome.refusal, refusal);
    QVERIFY(readBytes(path) == file);
    QCOMPARE(editor.pointCount(), count);
    QCOMPARE(feedback.beeps(), beeps);
    // A file that can take no more beeps and says so: many machines sound no beep.
    QCOMPARE(int(feedback.messages().size()), beeps);
    // The malformed rows expect neither beep nor message, so there is no body to compare.
    if (beeps > 0) {
        QCOMPARE(feedback.messages()[0].body,
                 explanationText(Explanation::FileFull, 'e', {32767}).body);
    }
    QCOMPARE(editor.routeOptions(), RouteOptions::ready());
}

void AddPoint::failedRewriteLeavesEverything_data() {
    QTest::addColumn<int>("obstacle");
    QTest::addColumn<int>("position");
    QTest::newRow("temporary file cannot be written, start")
        << int(Obstacle::FullDisk) << int(RoutePosition::Start);
    QTest::newRow("temporary file cannot be written, end")
        << int(Obstacle::FullDisk) << int(RoutePosition::End);
    // The folder would take the new file; the document itself may not be written.
    QTest::newRow("document is read-only, start")
        << int(Obstacle::UnwritableDocument) << int(RoutePosition::Start);
}

void AddPoint::failedRewriteLeavesEverything() {
    QFETCH(int, obstacle);
    QFETCH(int, position);
    TempFolder folder;
    auto path = folder.write("check.bin", twoPointFile());
    Editor editor;
    openLikeTheWindow(editor, path);
    RecordingFeedback feedback;
    // End needs an open route, so that row first makes a Start point. The snapshots below are
    // taken after it and include what that add left in the folder.
    if (RoutePosition(position) != RoutePosition::Start) {
        auto start = editor.add(at(20, RoutePosition::Start), feedback);
        QVERIFY(start.inserted);
        showNewPoint(editor, start);
    }
    const auto before = readBytes(path);
    const auto entries = folderEntries(path.parent_path());
    const auto count = editor.pointCount();
    const auto route = editor.routeState();
    const auto options = editor.routeOptions();
    const auto link = editor.buffers().linkBuffer;

    AddOutcome outcome;
    if (Obstacle(obstacle) == Obstacle::UnwritableDocument) {
        // Lives just in this branch, so the user and the folder's permissions are restored before
        // the checks below.
        UnwritableDocument readOnly(path);
        if (!readOnly.effective()) {
            QSKIP("cannot give up root here");
        }
        outcome = editor.add(at(25, RoutePosition(position)), feedback);
    } else {
        // An add makes the file longer, so a limit at the present size leaves too little room for
        // the new contents.
        FileSizeLimit limit(before.size());
        outcome = editor.add(at(25, RoutePosition(position)), feedback);
    }
    QVERIFY(!outcome.inserted);
    // Neither the End step's beep nor its message announces a route that was not written.
    QVERIFY(feedback.events.empty());
    QVERIFY(readBytes(path) == before);
    QCOMPARE(folderEntries(path.parent_path()), entries);
    QCOMPARE(editor.pointCount(), count);
    QCOMPARE(editor.routeState().prevIndex, route.prevIndex);
    QCOMPARE(editor.routeState().prevFirstLinkOffset, route.prevFirstLinkOffset);
    // Only the selection follows the window; no step happened.
    auto selected = options;
    selected.selected = RoutePosition(position);
    QCOMPARE(editor.routeOptions(), selected);
    QCOMPARE(editor.buffers().linkBuffer, link);
}

void AddPoint::lockedFolderAddsInPlace() {
    // The same route, Start then Middle, in a folder that takes new files and in one
    // that takes none: the document alone is writable there, and is written in place.
    Bytes expected;
    // The unlocked pass has to come first, because it records the bytes that the locked pass must
    // match.
    for (const bool locked : {false, true}) {
        TempFolder folder;
        auto path = folder.write("check.bin", twoPointFile());
        Editor editor;
        openLikeTheWindow(editor, path);
        RecordingFeedback feedback;
        // Held in an optional so that the lock can start after the document is opened and end
        // before the folder is listed.
        std::optional<LockedFolder> lock;
        if (locked) {
            lock.emplace(folder.root());
            if (!lock->locked()) {
                QSKIP("this file system cannot lock a folder against root");
            }
        }
        auto start = editor.add(at(20, RoutePosition::Start), feedback);
        QVERIFY(start.inserted);
        showNewPoint(editor, start);
        QVERIFY(editor.add(at(25, RoutePosition::Middle), feedback).inserted);
        QCOMPARE(editor.pointCount(), 4);
        lock.reset();
        // No temporary file is left; the backup is made only where the folder takes it.
        const std::vector<std::string> left =
            locked ? std::vector<std::string>{"check.bin"}
                   : std::vector<std::string>{"check.bin", "check.bin.trovela-backup"};
        QCOMPARE(folderEntries(folder.root()), left);
        if (locked) {
            QVERIFY(readBytes(path) == expected);
        } else {
            expected = readBytes(path);
        }
    }
}

// Opens the document through a link. The rewrite must reach the file behind it: a replacement at
// the link's own path would leave a plain file there and the target unchanged.
void AddPoint::rewriteKeepsSymlinkAndPermissions() {
    TempFolder folder;
    fs::create_directory(folder.path("data"));
    auto target = folder.write("data/check.bin", twoPointFile());
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    auto link = folder.path("check.bin");
    // A relative link target is resolved from the folder that holds the link, which is why it
    // begins with data.
    fs::create_symlink("data/check.bin", link);

    Editor editor;
    openLikeTheWindow(editor, link);
    RecordingFeedback feedback;
    QVERIFY(editor.add(at(20, RoutePosition::Start), feedback).inserted);
    QVERIFY(fs::is_symlink(link));
    QCOMPARE(fs::read_symlink(link), fs::path("data/check.bin"));
    QCOMPARE(readBytes(target).size(), std::size_t(130));
    // A newly created file does not take over these bits by itself, so a rewrite through a new
    // file has to carry them across.
    QCOMPARE(fs::status(target).permissions(),
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The backup lies beside the file the link leads to.
    QCOMPARE(folderEntries(folder.path("data")),
             (std::vector<std::string>{"check.bin", "check.bin.trovela-backup"}));
    QCOMPARE(folderEntries(folder.root()), (std::vector<std::string>{"check.bin", "data"}));
    // The backup holds the contents from before the add.
    QCOMPARE(readBytes(folder.path("data/check.bin.trovela-backup")), twoPointFile());
}

// Runs an add with flushing on, which init turns off for the other tests. X 40 goes behind both
// points, and the size is again 92 + 30 + 8.
void AddPoint::flushedRewrite() {
    defaultReplaceOptions().flush = true;
    TempFolder folder;
    auto path = folder.write("check.bin", twoPointFile());
    Editor editor;
    openLikeTheWindow(editor, path);
    RecordingFeedback feedback;
    QVERIFY(editor.add(at(40, RoutePosition::Start), feedback).inserted);
    QCOMPARE(readBytes(path).size(), std::size_t(130));
}

// Supplies main with a core application and no GUI. The moc file is included because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AddPoint)
#include "add.moc"
