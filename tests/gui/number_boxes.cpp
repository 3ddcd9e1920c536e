// Numbers typed into the window's boxes, each driven through the action that reads it:
// every box takes the user's locale alone, group separators refused, and only the
// coordinate boxes that a location pick fills also take "," as the decimal point.

#include "support/recording_feedback.h"
#include "support/window_fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <optional>

using namespace trovela;
using namespace trovela::test;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale french(QLocale::French, QLocale::France);
const QLocale russian(QLocale::Russian, QLocale::Russia);

constexpr int linkOffset = 8 + 30 * 32; // point 0's one link: the first of the link block

/// Point 0, the one on show, at x 500 with N.P. 3, nen5 100 and one link of its own
/// type at distance 3; then points 1 to 31 at x 30 down to 0, all at y and z 0, so that
/// a proximity search from 0, 0 with the range r stops at the point at x r - 1.
Bytes numberFile() {
    PointRecord first = point(500);
    first.np = 3;
    first.nen5 = 100;
    std::vector<FixturePoint> points{{first, {{1, 1, 3.0f}}}};
    for (int x = 30; x >= 0; --x) {
        points.push_back({point(float(x)), {}});
    }
    return buildFile(points);
}

struct Session {
    WindowFixture f;
    std::filesystem::path path;
    Bytes original;
    RecordingFeedback feedback;

    Session() {
        original = numberFile();
        path = f.files.write("check.bin", original);
        f.window.setFeedback(&feedback);
        f.window.show();
        f.open(path);
    }

    void retype(const QString& box, const QString& text) {
        auto* edit = f.get<QLineEdit>(box);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            // keyClicks takes Latin-1 alone; a group separator is typed as its text.
            QTest::sendKeyEvent(QTest::Click, edit,
                                c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode())
                                                   : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
        }
    }
    void click(const char* button) {
        QTest::mouseClick(f.get<QPushButton>(button), Qt::LeftButton);
    }

    /// The field of point 0 at offset within its record, as the save left it: nothing
    /// when the file is unchanged. Any other byte that changed fails the test.
    template <typename T> std::optional<double> savedField(std::int64_t offset) const {
        const Bytes now = readBytes(path);
        if (now == original) {
            return std::nullopt;
        }
        Bytes expected = original;
        std::copy_n(now.begin() + offset, sizeof(T), expected.begin() + offset);
        if (now != expected) {
            qWarning("the save wrote outside its field: %s",
                     imageDifference(now, original).constData());
            return std::nullopt;
        }
        if constexpr (std::is_same_v<T, float>) {
            return double(loadFloat32(now.data() + offset));
        } else {
            return double(loadInt16(now.data() + offset));
        }
    }

    /// The x of the point Add inserted; nothing when the file is unchanged.
    std::optional<double> addedX() const {
        const Bytes now = readBytes(path);
        if (now == original) {
            return std::nullopt;
        }
        const int index = f.get<QLabel>("Label8(0)")->text().toInt();
        return double(loadFloat32(now.data() + pointOffset(index) + layout::pointX));
    }

    /// The range the proximity search took: the x of the point found, plus 1; 0 when it
    /// found none (only a range of 0 finds none here); nothing when it ended quietly.
    std::optional<double> searchedRange() const {
        if (!feedback.messages().empty()) {
            return 0.0;
        }
        const int found = f.get<QScrollBar>("VScroll1")->value() - 1;
        if (found == 0) {
            return std::nullopt;
        }
        return 30.0 - (found - 1) + 1;
    }
};

/// Types text into box (for List1: picks a location whose X field holds text), runs the
/// action that reads the box and returns the number it took, or nothing.
std::optional<double> numberTaken(Session& s, const QString& box, const QString& text) {
    if (box == "Text3(0)") {
        s.retype(box, text);
        s.click("Command9");
        return s.savedField<float>(pointOffset(0) + layout::pointY);
    }
    if (box == "nen5") {
        s.retype(box, text);
        s.click("Command10");
        return s.savedField<std::int16_t>(pointOffset(0) + layout::pointNen5);
    }
    if (box == "Text1(0)") {
        s.retype(box, text);
        s.click("Command7");
        return s.savedField<std::int16_t>(pointOffset(0) + layout::pointNp);
    }
    if (box == "Text8(0)") {
        s.retype(box, text);
        s.click("Command12(0)");
        return s.savedField<float>(linkOffset + layout::linkDistance);
    }
    if (box == "Text10") {
        s.f.typeCoordinates(text, "0", "0");
        s.click("Command2");
        return s.addedX();
    }
    if (box == "List1") {
        s.f.openLocations(s.f.files.write(
            "places.bin", locationRecord(bytesOf("Here"), text.toStdString(), "0", "0")));
        auto* list = s.f.get<QListView>("List1");
        list->setCurrentIndex(list->model()->index(0, 0));
        s.click("Command2");
        return s.addedX();
    }
    if (box == "Text14") {
        s.f.typeCoordinates("0", "0", "0");
        s.retype(box, text);
        s.click("Command6");
        return s.searchedRange();
    }
    qFatal("no action reads %s", qPrintable(box));
}

} // namespace

class NumberBoxes : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void eachBoxReadsItsNumber_data();
    void eachBoxReadsItsNumber();
};

void NumberBoxes::eachBoxReadsItsNumber_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("taken");
    const std::optional<double> none;
    const auto row = [](const QLocale& locale, const char* box, const QString& text,
                        std::optional<double> taken) {
        const QString name = QStringLiteral("%1 %2 \"%3\"").arg(locale.name(), box, text);
        QTest::newRow(qPrintable(name)) << locale << QString(box) << text << taken;
    };
    // Under the "." locales a "," is a group separator, refused, in every box but the
    // coordinates; there it is the decimal point, and a typed "1,000" reads as 1.
    for (const QLocale& locale : {english, QLocale::c()}) {
        row(locale, "Text3(0)", "1,000", none);
        row(locale, "Text3(0)", "2,5", none);
        row(locale, "Text3(0)", "1.5", 1.5);
        row(locale, "nen5", "11,812", none);
        row(locale, "nen5", "11812", 11812);
        row(locale, "Text1(0)", "0,5", none);
        row(locale, "Text1(0)", "7", 7);
        row(locale, "Text8(0)", "1,000", none);
        row(locale, "Text8(0)", "12.25", 12.25);
        row(locale, "Text10", "1,000", 1.0);
        row(locale, "Text10", "-123,45", -123.45);
        row(locale, "Text10", "1.5", 1.5);
        row(locale, "Text14", "5,", none);
        row(locale, "Text14", "5.", 5);
        row(locale, "Text14", "10", 10);
        row(locale, "List1", "-123.45", -123.45);
    }
    // Under the "," locales the comma is the locale's own and the point is refused.
    for (const QLocale& locale : {french, russian}) {
        const QString grouped = QStringLiteral("1") + locale.groupSeparator() + "000";
        row(locale, "Text3(0)", "1,000", 1.0);
        row(locale, "Text3(0)", "1.5", none);
        row(locale, "Text3(0)", grouped, none);
        row(locale, "nen5", "11,812", 12);
        row(locale, "nen5", grouped, none);
        row(locale, "Text1(0)", "0,5", 0);
        row(locale, "Text1(0)", "7", 7);
        row(locale, "Text8(0)", "2,5", 2.5);
        row(locale, "Text8(0)", "2.5", none);
        row(locale, "Text10", "-123,45", -123.45);
        row(locale, "Text10", "1.5", none);
        row(locale, "Text14", "5,", 5);
        row(locale, "Text14", "5.", none);
        row(locale, "Text14", "10", 10);
        row(locale, "List1", "-123.45", -123.45);
    }
}

void NumberBoxes::eachBoxReadsItsNumber() {
    QFETCH(QLocale, locale);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, taken);
    QLocale::setDefault(locale);
    Session s;
    const std::optional<double> read = numberTaken(s, box, text);
    QCOMPARE(read.has_value(), taken.has_value());
    if (taken) {
        // Floats are compared as the float32 the file holds.
        QCOMPARE(float(*read), float(*taken));
    }
    // A box that does not hold a number ends its action quietly.
    QCOMPARE(s.feedback.beeps(), 0);
    if (!taken) {
        QVERIFY(s.feedback.messages().empty());
    }
}

QTEST_MAIN(NumberBoxes)
#include "number_boxes.moc"
