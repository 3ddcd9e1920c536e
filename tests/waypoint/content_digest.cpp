// The content digest: the same value whichever way it is taken, from the bytes at once,
// from the file in pieces (each continuing the polynomial at its own word index), or
// brought up to date from the bytes a write changed.

#include "waypoint/content_digest.h"

#include "support/fixtures.h"
#include "waypoint/file_access.h"

#include <QTest>
#include <random>

using namespace trovela;
using namespace trovela::test;

namespace {

Bytes randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(generator());
    }
    return bytes;
}

} // namespace

class ContentDigestTest : public QObject {
    Q_OBJECT
  private slots:
    void sameEveryWay_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("allOnes"); // every word folds to its largest value
        // Around the 8-byte words, the blocks of four of them, and the 64 KiB pieces a
        // file is read in.
        for (const qsizetype size : {0, 1, 7, 8, 9, 31, 32, 33, 100, 65536, 65536 + 13,
                                     2 * 65536 + 40, 2 * 1024 * 1024 + 5}) {
            QTest::addRow("%lld bytes", static_cast<long long>(size)) << size << false;
        }
        QTest::addRow("65549 bytes of 0xff") << qsizetype{65549} << true;
    }
    void sameEveryWay() {
        QFETCH(qsizetype, size);
        QFETCH(bool, allOnes);
        Bytes bytes = allOnes ? Bytes(static_cast<std::size_t>(size), 0xff)
                              : randomBytes(static_cast<std::size_t>(size), 11);
        const std::uint64_t whole = contentDigest(bytes);

        TempFolder folder;
        const auto path = folder.path("file.bin");
        writeBytes(path, bytes);
        auto file = FileHandle::open(path, Access::Read);
        QVERIFY(file.ok());
        const auto pieces = contentDigest(*file);
        QVERIFY(pieces.ok());
        QCOMPARE(*pieces, whole);

        // A write at each end and in the middle, compared with the digest taken afresh.
        std::uint64_t updated = whole;
        for (const std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 3}) {
            if (bytes.size() < 3) {
                break;
            }
            const Bytes before(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at) + 3);
            Bytes after = before;
            after[0] ^= 0x5a;
            after[2] += 1;
            std::copy(after.begin(), after.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
            updated = digestAfterWrite(updated, static_cast<std::int64_t>(at), before, after);
            QCOMPARE(updated, contentDigest(bytes));
        }
    }

    void tellsContentsApart() {
        // A change anywhere changes the digest: the words of each lane and the tail count.
        const Bytes bytes = randomBytes(1000, 3);
        const std::uint64_t original = contentDigest(bytes);
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            Bytes changed = bytes;
            changed[at] ^= 1;
            QVERIFY2(contentDigest(changed) != original, qPrintable(QString::number(at)));
        }
        Bytes swapped = bytes;
        std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8);
        QVERIFY(contentDigest(swapped) != original);
    }
};

QTEST_GUILESS_MAIN(ContentDigestTest)
#include "content_digest.moc"
