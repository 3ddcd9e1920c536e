// The two searches driven from the window: Text7 with Command3, Combo1 with Command4,
// where each starts, and the not-found message in the language in force.

#include "support/message_boxes.h"
#include "support/window_fixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

namespace {

PointRecord record(std::int16_t np, std::uint16_t type = 1) {
    PointRecord p = point(np);
    p.np = np;
    p.type = static_cast<std::int16_t>(type);
    return p;
}

/// np and type per index: (12, 0x0008) (3, 0x0001) (12, 0x0008) (0, 0x1008) (12, 0x0008)
Bytes searchFile() {
    return buildFile({{record(12, 0x0008), {}},
                      {record(3, 0x0001), {}},
                      {record(12, 0x0008), {}},
                      {record(0, 0x1008), {}},
                      {record(12, 0x0008), {}}});
}

QString shownIndex(const WindowFixture& f) {
    return f.get<QLabel>("Label8(0)")->text();
}

/// Types into Text7 key by key (through its filter), presses Command3, and returns the
/// captions of the message boxes that came up (with "|" and the body, if any).
QStringList findNp(WindowFixture& f, const QString& typed) {
    auto* box = f.get<QLineEdit>("Text7");
    box->clear();
    QTest::keyClicks(box, typed);
    MessageBoxCloser closer(MessageBoxCloser::RejectEveryModal);
    f.get<QPushButton>("Command3")->click();
    QStringList captions;
    for (const auto& seen : closer.seen()) {
        captions << (seen.text.isEmpty() ? seen.caption : seen.caption + "|" + seen.text);
    }
    return captions;
}

void chooseType(WindowFixture& f, int index) {
    auto* types = f.get<QComboBox>("Combo1");
    types->setCurrentIndex(index);
    emit types->activated(index);
}

} // namespace

class SearchWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void npSearchStepsOnWhenTheNumberIsTheOneShown();
    void npSearchComparesNumbers();
    void npSearchIgnoresEmptyAndNonDigitText();
    void notFoundMessageFollowsTheSwitch();
    void typeSearchStartsAfterTheChosenFirstPoint();
    void searchesWithoutDocumentDoNothing();
};

void SearchWindowTest::npSearchStepsOnWhenTheNumberIsTheOneShown() {
    WindowFixture f;
    f.open(f.files.write("check.bin", searchFile()));
    f.window.browseTo(1); // np 3 on show
    QCOMPARE(findNp(f, "12"), QStringList());
    QCOMPARE(shownIndex(f), QString("0"));
    // Now Text7 reads as Text1(0): each press goes on after the point on show.
    QCOMPARE(findNp(f, "12"), QStringList());
    QCOMPARE(shownIndex(f), QString("2"));
    QCOMPARE(findNp(f, "12"), QStringList());
    QCOMPARE(shownIndex(f), QString("4"));
    QCOMPARE(findNp(f, "12"), QStringList{"N.P. not found"});
    QCOMPARE(shownIndex(f), QString("4"));
}

void SearchWindowTest::npSearchComparesNumbers() {
    WindowFixture f;
    f.open(f.files.write("check.bin", searchFile()));
    f.window.browseTo(2); // np 12 on show
    // "012" is not the text "12" on show: the scan starts at the first point.
    QCOMPARE(findNp(f, "012"), QStringList());
    QCOMPARE(shownIndex(f), QString("0"));
    QCOMPARE(findNp(f, "0"), QStringList());
    QCOMPARE(shownIndex(f), QString("3"));
    // The filter drops the minus sign; the box takes five characters.
    QCOMPARE(findNp(f, "-3"), QStringList());
    QCOMPARE(shownIndex(f), QString("1"));
    QCOMPARE(findNp(f, "327680"), QStringList{"N.P. not found"});
    QCOMPARE(f.get<QLineEdit>("Text7")->text(), QString("32768"));
    QCOMPARE(shownIndex(f), QString("1"));
}

void SearchWindowTest::npSearchIgnoresEmptyAndNonDigitText() {
    WindowFixture f;
    f.open(f.files.write("check.bin", searchFile()));
    f.window.browseTo(1);
    QCOMPARE(findNp(f, ""), QStringList());
    // Pasted text is not filtered; it is no N.P. number.
    for (const char* pasted : {"1a", "-3", " 3", "1,5"}) {
        f.get<QLineEdit>("Text7")->setText(pasted);
        MessageBoxCloser closer(MessageBoxCloser::RejectEveryModal);
        f.get<QPushButton>("Command3")->click();
        QVERIFY(closer.seen().empty());
        QCOMPARE(shownIndex(f), QString("1"));
    }
}

void SearchWindowTest::notFoundMessageFollowsTheSwitch() {
    WindowFixture f;
    f.open(f.files.write("check.bin", searchFile()));
    QStringList captions;
    for (const char* option : {"Option10", "Option9", "Option8"}) {
        f.get<QRadioButton>(option)->click();
        captions << findNp(f, "7");
    }
    QCOMPARE(captions, (QStringList{"Introuvable", "Н.Т не найдена", "N.P. not found"}));
}

void SearchWindowTest::typeSearchStartsAfterTheChosenFirstPoint() {
    WindowFixture f;
    f.open(f.files.write("check.bin", searchFile()));
    auto* find = f.get<QPushButton>("Command4");
    f.window.browseTo(3);
    chooseType(f, 9); // 0x0008
    QCOMPARE(shownIndex(f), QString("0"));
    find->click();
    QCOMPARE(shownIndex(f), QString("2"));
    find->click();
    QCOMPARE(shownIndex(f), QString("4"));
    // The last point of that type is on show: no wrap-around, no message.
    {
        MessageBoxCloser closer(MessageBoxCloser::RejectEveryModal);
        find->click();
        QVERIFY(closer.seen().empty());
    }
    QCOMPARE(shownIndex(f), QString("4"));
    // 0x1008 is not 0x0008, and has an entry of its own.
    chooseType(f, 10);
    find->click();
    QCOMPARE(shownIndex(f), QString("3"));
}

void SearchWindowTest::searchesWithoutDocumentDoNothing() {
    WindowFixture f;
    QVERIFY(!f.get<QComboBox>("Combo1")->isEnabled());
    QCOMPARE(findNp(f, "0"), QStringList());
    f.get<QPushButton>("Command4")->click();
    QCOMPARE(shownIndex(f), QString());
}

QTEST_MAIN(SearchWindowTest)
#include "search.moc"
