// Which point the window shows after another program changed the file: the record with
// the bytes it showed, nearest its old index, else that index.

#include "editor/same_point.h"

#include "support/fixtures.h"

#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

/// The point records of a file, one letter a record: the same letter, the same bytes.
Bytes records(const QString& letters) {
    Bytes bytes;
    for (const QChar letter : letters) {
        const auto encoded = encodePoint(point(float(letter.unicode())));
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    return bytes;
}

PointBytes recordOf(QChar letter) {
    return encodePoint(point(float(letter.unicode())));
}

} // namespace

Q_DECLARE_METATYPE(SamePointFound)

class SamePointTest : public QObject {
    Q_OBJECT
  private slots:
    void pointIsFoundWhereTheFileNowHoldsIt_data();
    void pointIsFoundWhereTheFileNowHoldsIt();
};

void SamePointTest::pointIsFoundWhereTheFileNowHoldsIt_data() {
    QTest::addColumn<QString>("file");   // the records after the change
    QTest::addColumn<int>("pointCount"); // the count its header gives
    QTest::addColumn<QChar>("shown");    // the record that was on show
    QTest::addColumn<int>("before");     // at this index
    QTest::addColumn<int>("index");
    QTest::addColumn<SamePointFound>("found");
    using F = SamePointFound;
    // Point c was on show at index 2 of "abcde".
    QTest::newRow("untouched") << "abcde" << 5 << QChar('c') << 2 << 2 << F::Kept;
    QTest::newRow("a point inserted after it") << "abcxde" << 6 << QChar('c') << 2 << 2 << F::Kept;
    QTest::newRow("moved up by an insertion before it")
        << "xabcde" << 6 << QChar('c') << 2 << 3 << F::Moved;
    QTest::newRow("moved up by three insertions")
        << "xyzabcde" << 8 << QChar('c') << 2 << 5 << F::Moved;
    QTest::newRow("moved down by a deletion before it")
        << "bcde" << 4 << QChar('c') << 2 << 1 << F::Moved;
    QTest::newRow("moved to the front") << "cabde" << 5 << QChar('c') << 2 << 0 << F::Moved;
    QTest::newRow("changed: its index stays") << "abXde" << 5 << QChar('c') << 2 << 2 << F::Lost;
    QTest::newRow("deleted: its index stays") << "abde" << 4 << QChar('c') << 2 << 2 << F::Lost;
    QTest::newRow("shrunk, found") << "ce" << 2 << QChar('c') << 2 << 0 << F::Moved;
    QTest::newRow("shrunk below it: the last point")
        << "ab" << 2 << QChar('e') << 4 << 1 << F::Lost;
    // Two copies one step away each: the one before it, where a deletion in front of it
    // would have moved it.
    QTest::newRow("two copies as near") << "acXcd" << 5 << QChar('c') << 2 << 1 << F::Moved;
    QTest::newRow("the nearer of two copies") << "cabXcd" << 6 << QChar('c') << 3 << 4 << F::Moved;
    // A header that counts more points than the file holds records of: only whole records
    // are compared.
    QTest::newRow("records cut short") << "abcd" << 6 << QChar('e') << 4 << 4 << F::Lost;
    QTest::newRow("no points") << "" << 0 << QChar('c') << 2 << 0 << F::Lost;
}

void SamePointTest::pointIsFoundWhereTheFileNowHoldsIt() {
    QFETCH(QString, file);
    QFETCH(int, pointCount);
    QFETCH(QChar, shown);
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(SamePointFound, found);
    Bytes bytes = records(file);
    if (QByteArray(QTest::currentDataTag()) == "records cut short") {
        bytes.resize(bytes.size() - 1);
    }
    const SamePoint same = findSamePoint(recordOf(shown), before, bytes, pointCount);
    QCOMPARE(same.index, index);
    QCOMPARE(same.found, found);
}

QTEST_GUILESS_MAIN(SamePointTest)
#include "same_point.moc"
