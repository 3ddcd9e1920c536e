// The record of an image edit: applied to the image the edit started from it gives the
// edited image, reverted on the edited image it gives the start back, byte for byte,
// whatever mix of insertions, cuts, renumbered numbers and overwrites made it, in
// whatever order; it refuses an image it does not fit; and it holds what it records.

#include "waypoint/image_delta.h"

#include "support/fixtures.h"

#include <QTest>
#include <functional>
#include <random>

using namespace trovela;
using namespace trovela::test;

namespace {

Bytes randomBytes(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random() % 4); // small values: overwrites often match
    }
    return bytes;
}

/// The edited image and its record, checked both ways against the start.
void checkRoundTrip(const Bytes& start, ImageRecorder edit, const QByteArray& what) {
    auto [edited, delta] = std::move(edit).finish();
    QCOMPARE(delta.sizeBefore(), static_cast<std::int64_t>(start.size()));
    QCOMPARE(delta.sizeAfter(), static_cast<std::int64_t>(edited.size()));
    Bytes forward = start;
    QVERIFY2(delta.apply(forward), what.constData());
    QVERIFY2(forward == edited, what + ": " + imageDifference(forward, edited));
    Bytes back = edited;
    QVERIFY2(delta.revert(back), what.constData());
    QVERIFY2(back == start, what + ": " + imageDifference(back, start));
}

} // namespace

class ImageDeltaTest : public QObject {
    Q_OBJECT
  private slots:
    void handWrittenEdits_data();
    void handWrittenEdits();
    void randomEditsRoundTrip();
    void refusesAnImageItDoesNotFit();
    void handWrittenCuts_data();
    void handWrittenCuts();
    void randomCutsRoundTrip();
    void aCutRefusesAnImageWithoutTheBytesItCuts();
};

using Edit = std::function<void(ImageRecorder&)>;
Q_DECLARE_METATYPE(Edit)

void ImageDeltaTest::handWrittenEdits_data() {
    QTest::addColumn<Bytes>("start");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Bytes>("expected");
    const Bytes ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("nothing") << ten << Edit([](ImageRecorder&) {}) << ten;
    QTest::newRow("same bytes written back") << ten << Edit([](ImageRecorder& e) {
        e.overwrite(2, Bytes{2, 3, 4});
    }) << ten;
    QTest::newRow("insert at the front") << ten << Edit([](ImageRecorder& e) {
        e.insert(0, Bytes{9, 9});
    }) << Bytes{9, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("insert at the end")
        << ten << Edit([](ImageRecorder& e) { e.insert(10, Bytes{7}); })
        << Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 7};
    QTest::newRow("into an empty image") << Bytes{} << Edit([](ImageRecorder& e) {
        e.insert(0, Bytes{1, 2});
    }) << Bytes{1, 2};
    QTest::newRow("two blocks, the later one first") << ten << Edit([](ImageRecorder& e) {
        e.insert(8, Bytes{0xA, 0xA});
        e.insert(2, Bytes{0xB});
    }) << Bytes{0, 1, 0xB, 2, 3, 4, 5, 6, 7, 0xA, 0xA, 8, 9};
    QTest::newRow("a block inside a block") << ten << Edit([](ImageRecorder& e) {
        e.insert(5, Bytes{0xA, 0xA});
        e.insert(6, Bytes{0xB});
    }) << Bytes{0, 1, 2, 3, 4, 0xA, 0xB, 0xA, 5, 6, 7, 8, 9};
    QTest::newRow("a block right after a block") << ten << Edit([](ImageRecorder& e) {
        e.insert(5, Bytes{0xA});
        e.insert(6, Bytes{0xB});
    }) << Bytes{0, 1, 2, 3, 4, 0xA, 0xB, 5, 6, 7, 8, 9};
    QTest::newRow("overwrite across a block and the bytes around it")
        << ten << Edit([](ImageRecorder& e) {
               e.insert(5, Bytes{0xA, 0xA});
               e.overwrite(3, Bytes{0xC, 0xC, 0xC, 0xC, 0xC, 0xC});
           })
        << Bytes{0, 1, 2, 0xC, 0xC, 0xC, 0xC, 0xC, 0xC, 7, 8, 9};
    QTest::newRow("the same byte changed twice, back to what it was")
        << ten << Edit([](ImageRecorder& e) {
               e.overwrite(4, Bytes{0xF});
               e.overwrite(4, Bytes{4});
           })
        << ten;
    QTest::newRow("numbers raised, one of them wrapping")
        << Bytes{0xFF, 0xFF, 0x01, 0x00, 0xFF, 0x00, 9} << Edit([](ImageRecorder& e) {
               e.raise16(0);
               e.raise16(2);
               e.raise16(4);
           })
        << Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 9};
    QTest::newRow("raised inside a block and outside, then overwritten")
        << ten << Edit([](ImageRecorder& e) {
               e.insert(4, Bytes{0x10, 0x20});
               e.raise16(2);
               e.raise16(4);
               e.raise16(8);
               e.overwrite(1, Bytes{0xAA, 0xBB});
               e.overwrite(8, Bytes{0xCC});
           })
        << Bytes{0, 0xAA, 0xBB, 3, 0x11, 0x20, 4, 5, 0xCC, 7, 8, 9};
    QTest::newRow("overlapping overwrites out of order") << ten << Edit([](ImageRecorder& e) {
        e.overwrite(6, Bytes{0xD, 0xD, 0xD});
        e.overwrite(1, Bytes{0xE, 0xE});
        e.overwrite(5, Bytes{0xF, 0xF});
    }) << Bytes{0, 0xE, 0xE, 3, 4, 0xF, 0xF, 0xD, 0xD, 9};
}

void ImageDeltaTest::handWrittenEdits() {
    QFETCH(Bytes, start);
    QFETCH(Edit, edit);
    QFETCH(Bytes, expected);
    ImageRecorder editor(start);
    edit(editor);
    QCOMPARE(editor.bytes(), expected);
    checkRoundTrip(start, std::move(editor), QTest::currentDataTag());
}

void ImageDeltaTest::randomEditsRoundTrip() {
    std::mt19937 random(2024);
    for (int round = 0; round < 500; ++round) {
        const Bytes start = randomBytes(random, random() % 200);
        ImageRecorder edit(start);
        std::vector<bool> inBlock(start.size(), false);
        const int insertions = static_cast<int>(random() % 4);
        for (int i = 0; i < insertions; ++i) {
            const auto at = static_cast<std::int64_t>(random() % (edit.bytes().size() + 1));
            const Bytes block = randomBytes(random, 1 + random() % 40);
            edit.insert(at, block);
            inBlock.insert(inBlock.begin() + at, block.size(), true);
        }
        // Raised numbers in ascending order, some in the blocks, none across a block's edge.
        for (std::int64_t at = static_cast<std::int64_t>(random() % 5); at + 2 <= edit.size();
             at += 2 + static_cast<std::int64_t>(random() % 9)) {
            if (random() % 3 == 0 && inBlock[static_cast<std::size_t>(at)] ==
                                         inBlock[static_cast<std::size_t>(at + 1)]) {
                edit.raise16(at);
            }
        }
        const int overwrites = static_cast<int>(random() % 30);
        for (int i = 0; i < overwrites && edit.size() > 0; ++i) {
            const auto at = static_cast<std::int64_t>(random() % edit.bytes().size());
            const auto length =
                1 + random() % std::min<std::size_t>(16, edit.bytes().size() -
                                                             static_cast<std::size_t>(at));
            edit.overwrite(at, randomBytes(random, length));
        }
        checkRoundTrip(start, std::move(edit), QByteArray("round ") + QByteArray::number(round));
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void ImageDeltaTest::refusesAnImageItDoesNotFit() {
    const Bytes start{1, 2, 3, 4, 5, 6};
    ImageRecorder edit(start);
    edit.insert(2, Bytes{0xA, 0xB});
    edit.overwrite(5, Bytes{0xC});
    auto [edited, delta] = std::move(edit).finish();

    Bytes shorter(edited.begin(), edited.end() - 1);
    QVERIFY(!delta.revert(shorter));
    QCOMPARE(shorter, Bytes(edited.begin(), edited.end() - 1));
    // The inserted block is no longer what the edit put there: not the image it made.
    Bytes blockChanged = edited;
    blockChanged[3] = 0;
    QVERIFY(!delta.revert(blockChanged));
    QCOMPARE(blockChanged[3], std::uint8_t{0});
    QCOMPARE(blockChanged[5], edited[5]);

    Bytes longer = start;
    longer.push_back(7);
    QVERIFY(!delta.apply(longer));
    QCOMPARE(longer.size(), start.size() + 1);
}

void ImageDeltaTest::handWrittenCuts_data() {
    QTest::addColumn<Bytes>("start");
    QTest::addColumn<Edit>("cut");
    QTest::addColumn<Bytes>("expected");
    const Bytes ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("nothing") << ten << Edit([](ImageRecorder&) {}) << ten;
    QTest::newRow("the front") << ten << Edit([](ImageRecorder& c) { c.cut(0, 3); })
                               << Bytes{3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("the end") << ten << Edit([](ImageRecorder& c) { c.cut(8, 2); })
                             << Bytes{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("everything") << ten << Edit([](ImageRecorder& c) { c.cut(0, 10); }) << Bytes{};
    QTest::newRow("cuts that touch join") << ten << Edit([](ImageRecorder& c) {
        c.cut(2, 2);
        c.cut(4, 1);
        c.cut(7, 1);
    }) << Bytes{0, 1, 5, 6, 8, 9};
    QTest::newRow("numbers lowered between cuts, one of them wrapping")
        << Bytes{0x00, 0x00, 0xAA, 0x02, 0x01, 0xBB, 0x05, 0x00} << Edit([](ImageRecorder& c) {
               c.lower16(0);
               c.cut(2, 1);
               c.lower16(3);
               c.cut(5, 1);
               c.lower16(6);
           })
        << Bytes{0xFF, 0xFF, 0x01, 0x01, 0x04, 0x00};
    QTest::newRow("overwrites around cuts, out of order") << ten << Edit([](ImageRecorder& c) {
        c.cut(3, 2);
        c.overwrite(8, Bytes{0xC, 9});
        c.overwrite(0, Bytes{0xD, 1, 0xD});
        c.cut(6, 1);
    }) << Bytes{0xD, 1, 0xD, 5, 7, 0xC, 9};
}

void ImageDeltaTest::handWrittenCuts() {
    QFETCH(Bytes, start);
    QFETCH(Edit, cut);
    QFETCH(Bytes, expected);
    ImageRecorder cutter(start);
    cut(cutter);
    ImageRecorder copy = cutter;
    auto [result, delta] = std::move(copy).finish();
    QCOMPARE(result, expected);
    checkRoundTrip(start, std::move(cutter), QTest::currentDataTag());
}

void ImageDeltaTest::randomCutsRoundTrip() {
    std::mt19937 random(2025);
    for (int round = 0; round < 500; ++round) {
        const Bytes start = randomBytes(random, random() % 300);
        ImageRecorder cutter(start);
        // Walk the image once: each stretch is cut, or holds a lowered number, or is
        // overwritten, or is left alone.
        std::int64_t at = 0;
        const auto size = static_cast<std::int64_t>(start.size());
        while (at < size) {
            const auto length = std::min<std::int64_t>(size - at, 1 + random() % 12);
            switch (random() % 4) {
            case 0:
                cutter.cut(at, length);
                break;
            case 1:
                if (length >= 2) {
                    cutter.lower16(at);
                }
                break;
            case 2:
                cutter.overwrite(at, randomBytes(random, static_cast<std::size_t>(length)));
                break;
            default:
                break;
            }
            at += length;
        }
        checkRoundTrip(start, std::move(cutter),
                          QByteArray("round ") + QByteArray::number(round));
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void ImageDeltaTest::aCutRefusesAnImageWithoutTheBytesItCuts() {
    const Bytes start{1, 2, 3, 4, 5, 6};
    ImageRecorder cutter(start);
    cutter.cut(1, 2);
    cutter.overwrite(4, Bytes{0xC});
    auto [cut, delta] = std::move(cutter).finish();
    QCOMPARE(cut, (Bytes{1, 4, 0xC, 6}));

    // Made again on a file whose bytes to cut are no longer those: nothing changes.
    Bytes other = start;
    other[2] = 9;
    QVERIFY(!delta.apply(other));
    QCOMPARE(other[2], std::uint8_t{9});
    QCOMPARE(other.size(), start.size());
    Bytes longer = cut;
    longer.push_back(0);
    QVERIFY(!delta.revert(longer));
    QCOMPARE(longer.size(), cut.size() + 1);
}

QTEST_GUILESS_MAIN(ImageDeltaTest)
#include "image_delta.moc"
