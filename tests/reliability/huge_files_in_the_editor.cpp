// Files far larger than what the editor reads of them: a location file of more records
// than a list can hold, and a check.bin whose link block runs to a terabyte. Both are
// sparse, so they take no room on the disk; reading either whole would run out of
// memory, so these show that the open and the browsing read only what they need.

#include "editor/editor.h"
#include "location/location_file.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"

#include <QTest>
#include <clocale>
#include <limits>

using namespace trovela;
using namespace trovela::test;

namespace {

/// Makes the file at path size bytes long, the new bytes zero; false where the file
/// system takes no file of that size.
bool growSparse(const std::filesystem::path& path, std::int64_t size) {
    std::error_code error;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size), error);
    return !error;
}

/// Writes bytes at offset into the file at path, which is at least that long.
void writeAt(const std::filesystem::path& path, std::int64_t offset, const Bytes& bytes) {
    auto file = FileHandle::open(path, Access::ReadWrite);
    QVERIFY(file.ok());
    QVERIFY(file->writeAt(offset, bytes).ok());
}

constexpr std::int64_t terabyte = std::int64_t(1) << 40;

} // namespace

class HugeFilesInTheEditor : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void locationFileOfMoreRecordsThanAListHolds();
    void checkBinWithATerabyteOfLinksOpensAndBrowses();
};

void HugeFilesInTheEditor::initTestCase() {
    std::setlocale(LC_CTYPE, "C");
}

void HugeFilesInTheEditor::locationFileOfMoreRecordsThanAListHolds() {
    // 2^31 + 5 records: the list holds the first 2^31 - 1 of them.
    TempFolder folder;
    const auto path = folder.write("places.bin", {});
    constexpr std::int64_t records = (std::int64_t(1) << 31) + 5;
    if (!growSparse(path, records * locationLayout::recordSize + 100)) {
        QSKIP("the file system takes no sparse file of 346 GB");
    }
    constexpr std::int32_t last = std::numeric_limits<std::int32_t>::max() - 1;
    writeAt(path, last * locationLayout::recordSize,
            locationRecord(bytesOf("Far away"), "-12.5", "3", "4.25"));

    LocationList list;
    auto opened = list.open(path);
    QVERIFY(opened.ok());
    QCOMPARE(*opened, std::numeric_limits<std::int32_t>::max());
    QCOMPARE(list.count(), *opened);

    const auto farName = list.name(last);
    QVERIFY(farName.ok());
    QCOMPARE(*farName, std::string("Far away"));
    const auto picked = list.pick(last);
    QVERIFY(picked.ok());
    QCOMPARE(picked->x, std::string("-12,5    "));
    QCOMPARE(picked->z, std::string("4,25     "));
    // Zero bytes are no spaces: they stay, and show as spaces.
    const auto first = list.name(0);
    QVERIFY(first.ok());
    QCOMPARE(*first, std::string(128, ' '));
    QVERIFY(!list.name(list.count()).ok());
}

void HugeFilesInTheEditor::checkBinWithATerabyteOfLinksOpensAndBrowses() {
    TempFolder folder;
    const auto path =
        folder.write("check.bin", buildFile({{point(10, 0, 5), {{1, 1, 20.0f}}},
                                             {point(30, 0, 5), {{0, 1, 20.0f}, {2, 7, 3.5f}}},
                                             {point(35, 0, 5), {{1, 7, 3.5f}}}}));
    if (!growSparse(path, terabyte)) {
        QSKIP("the file system takes no sparse file of 1 TB");
    }

    Editor editor;
    const OpenOutcome opened = editor.open(path);
    QCOMPARE(opened.status, OpenStatus::Opened);
    QCOMPARE(opened.pointCount, 3);
    const PointView second = editor.showIndex(1);
    QVERIFY(second.point.has_value());
    QCOMPARE(second.point->x, 30.0f);
    QCOMPARE(second.links,
             std::vector<LinkRecord>({LinkRecord{0, 1, 20.0f}, LinkRecord{2, 7, 3.5f}}));
    const PointView third = editor.showIndex(2);
    QCOMPARE(third.links, std::vector<LinkRecord>({LinkRecord{1, 7, 3.5f}}));

    // The searches scan the point table alone: from the last point on show there is
    // none left, from the first they find the last.
    RecordingFeedback feedback;
    QCOMPARE(editor.findNearbyIndex({35.0, 5.0, 1.0}, feedback), std::optional<std::int32_t>());
    QCOMPARE(feedback.events.size(), std::size_t(1));
    editor.showIndex(0);
    QCOMPARE(editor.findNearbyIndex({35.0, 5.0, 1.0}, feedback), std::optional<std::int32_t>(2));
}

QTEST_GUILESS_MAIN(HugeFilesInTheEditor)
#include "huge_files_in_the_editor.moc"
