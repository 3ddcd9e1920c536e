// The record of an image edit: applied to the image the edit started from it gives the
// edited image, reverted on the edited image it gives the start back, byte for byte,
// whatever mix of insertions, cuts, renumbered numbers and overwrites made it, in
// whatever order; it refuses an image it does not fit; and it holds what it records.

#include "waypoint/image_delta.h"

#include "support/fixtures.h"
#include "support/recorded_moves.h"
#include "waypoint/insertion.h"
#include "waypoint/structural_edits.h"

#include <QTest>
#include <functional>
#include <random>

using namespace trovela;
using namespace trovela::test;

namespace {

// Runs ImageRecorder through hand-written and seeded random edits and checks the ImageDelta that
// finish() returns. Table rows carry an edit as a function; checkEdit runs it, compares the bytes
// and passes the recorder to checkRoundTrip, which applies and reverts the record. Positions refer
// to the image as it stands at that call: inserted bytes count at once, cut bytes keep their place
// until makeCuts() or finish(). Refusal tests alter an image and check that the refused attempt
// leaves it alone. A failed check returns only from its own function, so the random loops ask
// currentTestFailed() after each round.
Bytes randomBytes(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random() % 4); // small values: overwrites often match
    }
    return bytes;
}

/// The edited image and its record, checked both ways against the start.
void checkRoundTrip(const Bytes& start, ImageRecorder edit, const QByteArray& what) {
    // finish() is called on an rvalue and uses the recorder up, which is why this function takes
    // its own by value: a caller that needs the result as well passes one and finishes a copy.
    auto [edited, delta] = std::move(edit).finish();
    QCOMPARE(delta.sizeBefore(), static_cast<std::int64_t>(start.size()));
    QCOMPARE(delta.sizeAfter(), static_cast<std::int64_t>(edited.size()));
    // apply() and revert() change the image they are given in place, so each direction works on a
    // copy and leaves start and edited whole for the comparison.
    Bytes forward = start;
    QVERIFY2(delta.apply(forward), what.constData());
    QVERIFY2(forward == edited, what + ": " + imageDifference(forward, edited));
    // Reverting starts from the recorder's edited image, not from forward, so a mistake in apply()
    // cannot cancel out one in revert().
    Bytes back = edited;
    QVERIFY2(delta.revert(back), what.constData());
    QVERIFY2(back == start, what + ": " + imageDifference(back, start));
}

using Edit = std::function<void(ImageRecorder&)>;

/// Runs edit on a recorder over start: it ends as expected, in that many pieces unless
/// pieces is -1, and its record goes both ways.
void checkEdit(const Bytes& start, const Edit& edit, const Bytes& expected, int pieces = -1) {
    ImageRecorder recorder(start);
    edit(recorder);
    // Finishing uses a recorder up, and two are needed: this copy for the bytes and the piece
    // count, the first one for the round trip.
    ImageRecorder copy = recorder;
    auto [result, delta] = std::move(copy).finish();
    QCOMPARE(result, expected);
    // Only rows that state a piece count are held to it; the default of -1 leaves the split into
    // pieces open.
    if (pieces >= 0) {
        QCOMPARE(delta.pieceCount(), std::size_t(pieces));
    }
    checkRoundTrip(start, std::move(recorder), QTest::currentDataTag());
}

} // namespace

// Qt Test runs the private slots as tests in the order declared and calls a slot ending in _data
// first to fill the table for the test of the same name. Each QFETCH there must match a column's
// name and type.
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
    void composedEdits_data();
    void composedEdits();
    void randomComposedEditsRoundTrip();
    void movedPoints_data();
    void movedPoints();
    void aComposedRecordRefusesAsAWhole();
    void aRecordHoldsWhatItRecords_data();
    void aRecordHoldsWhatItRecords();
};

// QTest::addColumn needs a type known to Qt's meta-type system, and a std::function is not one by
// itself.
Q_DECLARE_METATYPE(Edit)

void ImageDeltaTest::handWrittenEdits_data() {
    QTest::addColumn<Bytes>("start");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Bytes>("expected");
    const Bytes ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("nothing") << ten << Edit([](ImageRecorder&) {}) << ten;
    // The bytes at 2 to 4 already are 2, 3, 4, so this overwrite changes nothing and the edited
    // image must equal the start.
    QTest::newRow("same bytes written back") << ten << Edit([](ImageRecorder& e) {
        e.overwrite(2, Bytes{2, 3, 4});
    }) << ten;
    QTest::newRow("insert at the front") << ten << Edit([](ImageRecorder& e) {
        e.insert(0, Bytes{9, 9});
    }) << Bytes{9, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Position 10 is one past the last byte, the highest position an insertion into ten bytes can
    // take.
    QTest::newRow("insert at the end")
        << ten << Edit([](ImageRecorder& e) { e.insert(10, Bytes{7}); })
        << Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 7};
    QTest::newRow("into an empty image") << Bytes{} << Edit([](ImageRecorder& e) {
        e.insert(0, Bytes{1, 2});
    }) << Bytes{1, 2};
    // The second insertion stands before the first and pushes it along: the 0xA pair goes in at 8
    // and ends up at 9 and 10 once 0xB is at 2.
    QTest::newRow("two blocks, the later one first") << ten << Edit([](ImageRecorder& e) {
        e.insert(8, Bytes{0xA, 0xA});
        e.insert(2, Bytes{0xB});
    }) << Bytes{0, 1, 0xB, 2, 3, 4, 5, 6, 7, 0xA, 0xA, 8, 9};
    // After the first insertion the pair lies at 5 and 6, so inserting at 6 splits it: 0xA, 0xB,
    // 0xA.
    QTest::newRow("a block inside a block") << ten << Edit([](ImageRecorder& e) {
        e.insert(5, Bytes{0xA, 0xA});
        e.insert(6, Bytes{0xB});
    }) << Bytes{0, 1, 2, 3, 4, 0xA, 0xB, 0xA, 5, 6, 7, 8, 9};
    // Position 6 is the end of the one-byte block at 5, so the two blocks touch without either
    // lying inside the other.
    QTest::newRow("a block right after a block") << ten << Edit([](ImageRecorder& e) {
        e.insert(5, Bytes{0xA});
        e.insert(6, Bytes{0xB});
    }) << Bytes{0, 1, 2, 3, 4, 0xA, 0xB, 5, 6, 7, 8, 9};
    QTest::newRow("overwrite across a block and the bytes around it")
        << ten << Edit([](ImageRecorder& e) {
               e.insert(5, Bytes{0xA, 0xA});
               // With the block in, positions 3 to 8 hold 3, 4, 0xA, 0xA, 5, 6. One overwrite thus
               // covers original bytes, the whole block and original bytes again, and reverting
               // must give back the four original ones.
               e.overwrite(3, Bytes{0xC, 0xC, 0xC, 0xC, 0xC, 0xC});
           })
        << Bytes{0, 1, 2, 0xC, 0xC, 0xC, 0xC, 0xC, 0xC, 7, 8, 9};
    // The second overwrite puts back the 4 that the first replaced, so the two together must
    // amount to no change.
    QTest::newRow("the same byte changed twice, back to what it was")
        << ten << Edit([](ImageRecorder& e) {
               e.overwrite(4, Bytes{0xF});
               e.overwrite(4, Bytes{4});
           })
        << ten;
    // Numbers are 16 bits with the low byte first: 0xFFFF wraps to 0, 1 becomes 2, and 0x00FF
    // becomes 0x0100, where the carry moves into the high byte.
    QTest::newRow("numbers raised, one of them wrapping")
        << Bytes{0xFF, 0xFF, 0x01, 0x00, 0xFF, 0x00, 9} << Edit([](ImageRecorder& e) {
               e.raise16(0);
               e.raise16(2);
               e.raise16(4);
           })
        << Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 9};
    // Each overwrite hits just one half of a raised number. raise16(2) turns 2, 3 into 3, 3 and
    // then 0xBB takes the low byte; raise16(8) turns 6, 7 into 7, 7 and then 0xCC does the same.
    // The high bytes 3 and 7 stay, as does the 0x11 raised inside the block.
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
    // Where overwrites overlap, the later one wins: 0xD covers 6 to 8, then 0xF takes 5 and 6,
    // leaving 0xD at 7 and 8.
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
    // No piece count is passed, so these rows check only the bytes and the round trip.
    checkEdit(start, edit, expected);
}

void ImageDeltaTest::randomEditsRoundTrip() {
    // A fixed seed makes the rounds the same on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(2024);
    for (int round = 0; round < 500; ++round) {
        const Bytes start = randomBytes(random, random() % 200);
        ImageRecorder edit(start);
        // Tells for each byte of the current image whether an insertion put it there. It must grow
        // at the same position and by the same length as the image, or the test for a block's edge
        // below would look at the wrong bytes.
        std::vector<bool> inBlock(start.size(), false);
        const int insertions = static_cast<int>(random() % 4);
        for (int i = 0; i < insertions; ++i) {
            // The + 1 lets an insertion fall at the very end, and keeps the modulus above zero
            // when the image is empty.
            const auto at = static_cast<std::int64_t>(random() % (edit.bytes().size() + 1));
            const Bytes block = randomBytes(random, 1 + random() % 40);
            edit.insert(at, block);
            inBlock.insert(inBlock.begin() + at, block.size(), true);
        }
        // Raised numbers in ascending order, some in the blocks, none across a block's edge.
        for (std::int64_t at = static_cast<std::int64_t>(random() % 5); at + 2 <= edit.size();
             at += 2 + static_cast<std::int64_t>(random() % 9)) {
            // Both bytes of the number must lie in inserted bytes or both in original ones.
            // Numbers across an edge have their own row in composedEdits_data and come up freely
            // in randomComposedEditsRoundTrip.
            if (random() % 3 == 0 && inBlock[static_cast<std::size_t>(at)] ==
                                         inBlock[static_cast<std::size_t>(at + 1)]) {
                edit.raise16(at);
            }
        }
        const int overwrites = static_cast<int>(random() % 30);
        // Start may be empty and there may be no insertions; without the size check the modulus
        // below would then be zero.
        for (int i = 0; i < overwrites && edit.size() > 0; ++i) {
            const auto at = static_cast<std::int64_t>(random() % edit.bytes().size());
            // Runs from 1 to 16 bytes, cut down to what is left after at, so the overwrite stays
            // within the image.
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
    // The image becomes 1, 2, 0xA, 0xB, 3, 4, 5, 6, and the overwrite at 5 then replaces the 4.
    edit.insert(2, Bytes{0xA, 0xB});
    edit.overwrite(5, Bytes{0xC});
    auto [edited, delta] = std::move(edit).finish();

    // One byte short of sizeAfter(): the length alone must be enough for a refusal.
    Bytes shorter(edited.begin(), edited.end() - 1);
    QVERIFY(!delta.revert(shorter));
    QCOMPARE(shorter, Bytes(edited.begin(), edited.end() - 1));
    // The inserted block is no longer what the edit put there: not the image it made.
    Bytes blockChanged = edited;
    blockChanged[3] = 0;
    QVERIFY(!delta.revert(blockChanged));
    // The altered byte must stay 0 and the overwritten byte at 5 must still be 0xC: a refused
    // revert may not have put the 4 back there.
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
    // Cut bytes hold their place until the cuts are made, so all three positions count in the
    // original ten. 2, 3 and 4 go as one stretch and then 7; had the first cut shifted the image,
    // position 4 would hold 6.
    QTest::newRow("cuts that touch join") << ten << Edit([](ImageRecorder& c) {
        c.cut(2, 2);
        c.cut(4, 1);
        c.cut(7, 1);
    }) << Bytes{0, 1, 5, 6, 8, 9};
    // The positions still count the cut bytes. 0x0000 wraps to 0xFFFF, 0x0102 becomes 0x0101 and
    // 0x0005 becomes 0x0004, while 0xAA and 0xBB between them go.
    QTest::newRow("numbers lowered between cuts, one of them wrapping")
        << Bytes{0x00, 0x00, 0xAA, 0x02, 0x01, 0xBB, 0x05, 0x00} << Edit([](ImageRecorder& c) {
               c.lower16(0);
               c.cut(2, 1);
               c.lower16(3);
               c.cut(5, 1);
               c.lower16(6);
           })
        << Bytes{0xFF, 0xFF, 0x01, 0x01, 0x04, 0x00};
    // Both overwrites include a byte that is already right, the 9 at position 9 and the 1 at
    // position 1, and they come in descending order between two cuts.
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
    checkEdit(start, cut, expected);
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
            // A stretch is 1 to 12 bytes and ends at the image's end at the latest. Since at then
            // moves on by the whole length, the changes run in ascending order and do not overlap.
            const auto length = std::min<std::int64_t>(size - at, 1 + random() % 12);
            switch (random() % 4) {
            case 0:
                cutter.cut(at, length);
                break;
            case 1:
                // A number takes two bytes; a stretch of one is left alone, as lowering there
                // would reach into the next stretch or past the end.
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
    // The extra parentheses keep the commas in the braces from being read as separate macro
    // arguments.
    QCOMPARE(cut, (Bytes{1, 4, 0xC, 6}));

    // Made again on a file whose bytes to cut are no longer those: nothing changes.
    Bytes other = start;
    // Position 2 held the 3, one of the two cut bytes. Making the cut anyway would lose the 9, and
    // a later revert would bring back a 3 in its place.
    other[2] = 9;
    QVERIFY(!delta.apply(other));
    QCOMPARE(other[2], std::uint8_t{9});
    QCOMPARE(other.size(), start.size());
    Bytes longer = cut;
    longer.push_back(0);
    QVERIFY(!delta.revert(longer));
    QCOMPARE(longer.size(), cut.size() + 1);
}

void ImageDeltaTest::composedEdits_data() {
    QTest::addColumn<Bytes>("start");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Bytes>("expected");
    // The number of pieces the finished record should be made of, so these rows pin down how
    // changes are joined as well as the bytes they give.
    QTest::addColumn<int>("pieces");
    const Bytes ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // After the insertion the image reads 7, 7, 0, 1, 2, 3, 4, 5 and so on, with 2 and 3 marked as
    // cut. raise16(6) turns 4, 5 into 5, 5 and lower16(8) turns 6, 7 into 5, 7; changes of several
    // kinds still fit in one piece.
    QTest::newRow("a cut, an insertion before it, numbers raised and lowered")
        << ten << Edit([](ImageRecorder& e) {
               e.cut(2, 2);
               e.insert(0, Bytes{7, 7});
               e.raise16(6);
               e.lower16(8);
           })
        << Bytes{7, 7, 0, 1, 5, 5, 5, 7, 8, 9} << 1;
    // lower16(0) works on the 0xA written by the first step and gives 9, so the order of the steps
    // has to survive in the record: lowering first and overwriting after would leave 0xA.
    QTest::newRow("each change going back to an earlier kind")
        << ten << Edit([](ImageRecorder& e) {
               e.overwrite(0, Bytes{0xA});
               e.raise16(2);
               e.insert(5, Bytes{0xB});
               e.lower16(0);
           })
        << Bytes{9, 1, 3, 3, 4, 0xB, 5, 6, 7, 8, 9} << 3;
    // Two numbers that do not touch, but the second lies before the first. They take two pieces,
    // where the ascending pair in the first row fits in one.
    QTest::newRow("numbers renumbered out of order") << ten << Edit([](ImageRecorder& e) {
        e.raise16(6);
        e.lower16(2);
    }) << Bytes{0, 1, 1, 3, 4, 5, 7, 7, 8, 9} << 2;
    // The cut at 4 to 8 takes 0xB and 0xC out of the block along with the original 3, 4 and 5. The
    // insertion at 6 falls between 0xC and 3, in the middle of that cut, and 0xD stays while the
    // bytes on both sides go.
    QTest::newRow("inserted bytes cut again, an insertion inside a cut")
        << ten << Edit([](ImageRecorder& e) {
               e.insert(3, Bytes{0xA, 0xB, 0xC});
               e.overwrite(0, Bytes{0xF});
               e.cut(4, 5);
               e.insert(6, Bytes{0xD});
           })
        << Bytes{0xF, 1, 2, 0xA, 0xD, 6, 7, 8, 9} << 2;
    // The stretches 5 to 7, 2 to 3 and 3 to 5 overlap; bytes cut twice go once, leaving one cut
    // from 2 to 7.
    QTest::newRow("overlapping cuts") << ten << Edit([](ImageRecorder& e) {
        e.cut(5, 3);
        e.cut(2, 2);
        e.cut(3, 3);
    }) << Bytes{0, 1, 8, 9} << 1;
    // raise16(3) takes the original 3 as low byte and the inserted 0xFF as high byte: 0xFF03
    // becomes 0xFF04, so only the original half changes.
    QTest::newRow("a number across the edge of an inserted block")
        << ten << Edit([](ImageRecorder& e) {
               e.insert(4, Bytes{0xFF});
               e.raise16(3);
               e.raise16(6);
           })
        << Bytes{0, 1, 2, 4, 0xFF, 4, 6, 6, 7, 8, 9} << 2;
    // makeCuts() takes out the first four bytes and leaves 4, 5, 6, 7, 9, 9; the positions after
    // it count in that shorter image. The second cut(0, 1) therefore removes the 4, and lower16(4)
    // turns 7, 9 into 6, 9 once 0xE is in.
    QTest::newRow("cuts made between two steps") << ten << Edit([](ImageRecorder& e) {
        e.cut(0, 4);
        e.raise16(8);
        e.makeCuts();
        e.cut(0, 1);
        e.insert(2, Bytes{0xE});
        e.lower16(4);
    }) << Bytes{5, 0xE, 6, 6, 9, 9} << 2;
}

void ImageDeltaTest::composedEdits() {
    QFETCH(Bytes, start);
    QFETCH(Edit, edit);
    QFETCH(Bytes, expected);
    QFETCH(int, pieces);
    checkEdit(start, edit, expected, pieces);
}

void ImageDeltaTest::randomComposedEditsRoundTrip() {
    // Every kind of change in random order, against a model that marks cut bytes and
    // takes them out at the end.
    std::mt19937 random(2026);
    for (int round = 0; round < 500; ++round) {
        const Bytes start = randomBytes(random, random() % 120);
        ImageRecorder edit(start);
        // Cut bytes stay in the model with their mark set, so that an index into it means the same
        // as a position given to the recorder.
        std::vector<std::pair<std::uint8_t, bool>> model; // byte, cut
        for (const std::uint8_t b : start) {
            model.emplace_back(b, false);
        }
        const int changes = static_cast<int>(random() % 40);
        for (int i = 0; i < changes; ++i) {
            const auto size = model.size();
            // May equal size, which is a valid place to insert; the other changes check room
            // first, since nothing can be cut or written there.
            const auto at = static_cast<std::int64_t>(random() % (size + 1));
            const auto room = static_cast<std::int64_t>(size) - at;
            switch (random() % 6) {
            case 0: {
                const Bytes block = randomBytes(random, 1 + random() % 20);
                edit.insert(at, block);
                for (std::size_t k = 0; k < block.size(); ++k) {
                    // The new bytes are unmarked even between two marked ones, so they outlast the
                    // cut around them.
                    model.insert(model.begin() + at + static_cast<std::ptrdiff_t>(k),
                                 {block[k], false});
                }
                // Inserted inside a cut: the cut goes on either side.
                break;
            }
            case 1:
                if (room > 0) {
                    const auto length = 1 + static_cast<std::int64_t>(random()) % room;
                    edit.cut(at, length);
                    for (std::int64_t k = at; k < at + length; ++k) {
                        // Marking a byte that is already marked changes nothing, which is how
                        // overlapping cuts behave as well.
                        model[static_cast<std::size_t>(k)].second = true;
                    }
                }
                break;
            case 2:
            case 3:
                if (room >= 2) {
                    const int sign = random() % 2 ? 1 : -1;
                    sign > 0 ? edit.raise16(at) : edit.lower16(at);
                    auto& lo = model[static_cast<std::size_t>(at)].first;
                    auto& hi = model[static_cast<std::size_t>(at) + 1].first;
                    // The cast to 16 bits does the wrapping: 0xFFFF + 1 gives 0, and 0 - 1 gives
                    // 0xFFFF. A cut byte may be changed here too, but its mark stays and it still
                    // goes.
                    const auto value = static_cast<std::uint16_t>((lo | (hi << 8)) + sign);
                    lo = static_cast<std::uint8_t>(value & 0xFF);
                    hi = static_cast<std::uint8_t>(value >> 8);
                }
                break;
            case 4:
                if (room > 0) {
                    const Bytes bytes = randomBytes(
                        random, 1 + random() % std::min<std::size_t>(12, std::size_t(room)));
                    edit.overwrite(at, bytes);
                    for (std::size_t k = 0; k < bytes.size(); ++k) {
                        model[static_cast<std::size_t>(at) + k].first = bytes[k];
                    }
                }
                break;
            default: {
                edit.makeCuts();
                // Erasing has to come together with makeCuts(): from here on both sides count
                // positions without the cut bytes.
                std::erase_if(model, [](const auto& b) { return b.second; });
                break;
            }
            }
        }
        // Cuts marked since the last makeCuts() are still in the model; finish() takes them out by
        // itself, so they are left out here.
        Bytes expected;
        for (const auto& [b, cut] : model) {
            if (!cut) {
                expected.push_back(b);
            }
        }
        ImageRecorder copy = edit;
        const QByteArray what = QByteArray("round ") + QByteArray::number(round);
        // The round trip alone would accept a wrong edit that is recorded consistently; this
        // comparison with the model shows that the edit itself is right.
        QVERIFY2(std::move(copy).finish().first == expected, what.constData());
        checkRoundTrip(start, std::move(edit), what);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

namespace {

/// Five points, each linked to the next and the one before, point 2 to every other.
std::vector<FixturePoint> fivePoints() {
    std::vector<FixturePoint> points;
    for (std::int16_t i = 0; i < 5; ++i) {
        FixturePoint p{point(float(i * 10), float(i)), {}};
        if (i > 0) {
            // The first and last points have just one neighbour, hence the two range checks.
            p.links.push_back({static_cast<std::int16_t>(i - 1), 1, 10});
        }
        if (i < 4) {
            p.links.push_back({static_cast<std::int16_t>(i + 1), 1, 10});
        }
        points.push_back(p);
    }
    // Replaces the neighbour links the loop gave point 2, so moving any other point shifts or
    // changes a target among these four.
    points[2].links = {{0, 2, 20}, {1, 2, 10}, {3, 2, 10}, {4, 2, 20}};
    return points;
}

} // namespace

using Moves = QList<QPair<int, int>>;

void ImageDeltaTest::movedPoints_data() {
    QTest::addColumn<Moves>("moves");
    // One piece a move is expected in each row, whichever way the targets between shift.
    QTest::addColumn<int>("pieces");
    QTest::newRow("towards the end: the targets between go down") << Moves{{1, 3}} << 1;
    QTest::newRow("towards the front: the targets between go up") << Moves{{3, 1}} << 1;
    QTest::newRow("first to last") << Moves{{0, 4}} << 1;
    QTest::newRow("the point linked to all, to the front") << Moves{{2, 0}} << 1;
    QTest::newRow("two moves, renumbering both ways") << Moves{{1, 3}, {4, 0}} << 2;
    QTest::newRow("three moves") << Moves{{0, 4}, {2, 3}, {4, 1}} << 3;
}

void ImageDeltaTest::movedPoints() {
    // A point's record and its links moved with the targets shifted, as one record.
    QFETCH(Moves, moves);
    QFETCH(int, pieces);
    const Bytes start = buildFile(fivePoints());
    // Follows the same moves by another route, decoding the file and building the moved one
    // afresh, so the recorded result is compared with bytes that did not come from the recorder.
    Bytes expected = start;
    ImageRecorder edit(start);
    for (const auto& [from, to] : moves) {
        edit.makeCuts(); // the move reads the file as the one before left it
        recordMove(edit, 5, from, to);
        expected = movedFile(decodeFile(expected), from, to);
    }
    ImageRecorder copy = edit;
    auto [result, delta] = std::move(copy).finish();
    QVERIFY2(result == expected, imageDifference(result, expected));
    QCOMPARE(delta.pieceCount(), std::size_t(pieces));
    checkRoundTrip(start, std::move(edit), QTest::currentDataTag());
}

void ImageDeltaTest::aComposedRecordRefusesAsAWhole() {
    // The second piece finds other bytes than it cut: the first piece is taken back too.
    const Bytes start{1, 2, 3, 4, 5, 6};
    ImageRecorder edit(start);
    edit.insert(0, Bytes{9});
    edit.overwrite(1, Bytes{0xA});
    edit.insert(3, Bytes{8});
    // The image is 9, 0xA, 2, 8, 3, 4, 5, 6 by now, so this cuts the original 4 and 5.
    edit.cut(5, 2);
    auto [result, delta] = std::move(edit).finish();
    QCOMPARE(result, (Bytes{9, 0xA, 2, 8, 3, 6}));
    QCOMPARE(delta.pieceCount(), std::size_t(2));
    Bytes other = start;
    // Position 3 holds the 4 that the record cuts. The insertions and the overwrite of the 1 would
    // fit this image, but none of them may remain after the refusal.
    other[3] = 0;
    QVERIFY(!delta.apply(other));
    QCOMPARE(other, (Bytes{1, 2, 3, 0, 5, 6}));
    Bytes changed = result;
    changed[0] = 7; // the first piece's block
    // Here the mismatch is in the block inserted at the front. The expected bytes are the edited
    // image with just this 7 in it: the bytes cut by the other piece must not have come back.
    QVERIFY(!delta.revert(changed));
    QCOMPARE(changed, (Bytes{7, 0xA, 2, 8, 3, 6}));
}

using Record = std::function<ImageDelta(Bytes)>;
// Record is a column type as well and needs the same declaration as Edit.
Q_DECLARE_METATYPE(Record)

void ImageDeltaTest::aRecordHoldsWhatItRecords_data() {
    // The largest file Add takes, four links a point, every fourth link into point 0:
    // an Add at the front raises nearly every target, at the end none.
    QTest::addColumn<Record>("record");
    QTest::addColumn<int>("renumbered");
    QTest::addColumn<int>("blockBytes");
    // One below the limit, which leaves room for the point that the two Add rows insert.
    constexpr int count = layout::maxBrowsablePoints - 1;
    const auto add = [](float x) {
        return Record([x](Bytes file) {
            RouteOptions options = RouteOptions::ready();
            auto added = insertPoint(std::move(file), {count, PointKind::Np, RoutePosition::Start, x},
                                     {RouteState{}, options, LinkRecord{}});
            // A failed insertion gives an empty record, which the test's check for more than zero
            // pieces turns into a failure. The memory bounds alone might let it through, above all
            // in the row with no renumbered targets.
            return added ? std::move(added->delta) : ImageDelta{};
        });
    };
    constexpr int record = layout::pointRecordSize;
    constexpr int link = layout::linkRecordSize;
    // The fixture's points are built from 0 upwards, so -1 comes before them all and 1e9f after
    // them all. At the front each existing point moves up by one, and with it the targets of all
    // four links a point.
    QTest::newRow("Add at the front") << add(-1) << 4 * count << record;
    QTest::newRow("Add at the end") << add(1e9f) << 0 << record;
    // Links to point 0 keep their target when point 1 goes, which leaves about three a point to
    // lower. The cut bytes to hold are the point's record and its own four links.
    QTest::newRow("deletion of point 1") << Record([](Bytes file) {
        auto deleted = deletePoint(std::move(file), count, 1);
        return deleted ? std::move(deleted->delta) : ImageDelta{};
    }) << 3 * (count - 2) << record + 4 * link;
}

void ImageDeltaTest::aRecordHoldsWhatItRecords() {
    QFETCH(Record, record);
    QFETCH(int, renumbered);
    QFETCH(int, blockBytes);
    constexpr int count = layout::maxBrowsablePoints - 1;
    std::vector<FixturePoint> points;
    points.reserve(count);
    for (int k = 0; k < count; ++k) {
        FixturePoint p{point(float(k)), {}};
        for (int i = 0; i < 4; ++i) {
            // The first link goes to point 0 and the others to the points two, three and four
            // further on. The modulus brings the last points' links round to the front: for k =
            // count - 1 and i = 1 it gives 1.
            p.links.push_back({static_cast<std::int16_t>(i == 0 ? 0 : (k + 1 + i) % count), 1, 1});
        }
        points.push_back(p);
    }
    const ImageDelta delta = record(buildFile(points));
    QVERIFY(delta.pieceCount() > 0);
    // A byte a renumbered target, the blocks, and a little for the header count and the
    // record's own fields; nothing reserved and left empty.
    const std::size_t most = std::size_t(renumbered) + std::size_t(blockBytes) + 512;
    QVERIFY2(delta.memoryBytes() <= most,
             QByteArray::number(qulonglong(delta.memoryBytes())) + " bytes, at most " +
                 QByteArray::number(qulonglong(most)));
    // The other side of the bound: a total below one byte a target would mean that memoryBytes()
    // leaves out part of what the record holds.
    QVERIFY(delta.memoryBytes() >= std::size_t(renumbered));
}

// Runs the tests under a QCoreApplication, with no need for a display. The .moc file is included
// after it because a class with Q_OBJECT in a .cpp file needs its generated code in the same
// translation unit.
QTEST_GUILESS_MAIN(ImageDeltaTest)
#include "image_delta.moc"
