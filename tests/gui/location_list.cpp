// The location list in the window: opening a location file into List1, picking its
// entries into Text10..Text12, the dialog CommonDialog2, and the proximity search of
// Command6 with its message.

#include "window/main_window_location_list.h"
#include "lang/ui_texts.h"
#include "support/file_dialogs.h"
#include "support/message_boxes.h"
#include "support/window_fixtures.h"
#include "widgets/path_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <clocale>

using namespace trovela;
using namespace trovela::test;

namespace {

// "Вокзал" in Windows-1251.
const Bytes station1251{0xC2, 0xEE, 0xEA, 0xE7, 0xE0, 0xEB};

/// Three whole records and the start of a fourth.
Bytes threePlaces() {
    // Two records share the name Bar but hold different coordinates, so a pick that looked its
    // record up by name and not by row would fill the boxes wrongly. The text 1.2.3 is no number;
    // it can reach the boxes only if the field is copied as text.
    Bytes all = concat({locationRecord(station1251, "-123.45", "1.2.3", "7"),
                        locationRecord(bytesOf("Bar"), "10.5", "-2", "300.25"),
                        locationRecord(bytesOf("Bar"), "-0.5", "4.75", "1e3")});
    // Only the first 100 bytes of a fourth record are appended. That is less than a whole record,
    // so the tests expect three entries and the name ghost must not turn up in the list.
    const Bytes partial = locationRecord(bytesOf("ghost"), "1", "1", "1");
    all.insert(all.end(), partial.begin(), partial.begin() + 100);
    return all;
}

// Reads the names through the model's data call, in row order, so the result is what the view gets
// to draw and not what the file holds.
QStringList entries(const QListView* list) {
    QStringList names;
    const QAbstractItemModel* model = list->model();
    for (int k = 0; k < model->rowCount(); ++k) {
        names << model->data(model->index(k, 0)).toString();
    }
    return names;
}

int entryCount(const QListView* list) {
    return list->model()->rowCount();
}

/// Clicks entry k, scrolled into view first.
void clickEntry(QListView* list, int k) {
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself. The scroll must come first: a row outside the view has its rectangle
    // outside the viewport, and a click at its centre would hit no entry.
    const QModelIndex entry = list->model()->index(k, 0);
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
}

/// Records named "place <k>" with k as their X text, and a partial record after them.
Bytes numberedPlaces(int records) {
    std::vector<Bytes> parts;
    for (int k = 0; k < records; ++k) {
        parts.push_back(
            locationRecord(bytesOf("place " + std::to_string(k)), std::to_string(k), "1.5", "-2"));
    }
    Bytes all = concat(parts);
    // Sixty filler bytes follow the last whole record. They are too few for another record, so the
    // entry count has to stay at the number asked for.
    all.resize(all.size() + 60, 'x');
    return all;
}

/// The first visible row and how many rows the view shows, judged by its pixels.
std::pair<int, int> visibleRows(const QListView* list) {
    // An empty list gives an invalid index here, hence row -1 and a rectangle of height 0; the
    // test on the height below then returns 0 rows instead of dividing by zero. The division drops
    // a row that is only partly visible, and it relies on all rows being as high as the top one.
    const QModelIndex top = list->indexAt(QPoint(1, 1));
    const int rowHeight = list->visualRect(top).height();
    return {top.row(), rowHeight > 0 ? list->viewport()->height() / rowHeight : 0};
}

// The texts are taken untrimmed, so the comparisons also cover the blanks that pad a picked field.
QStringList boxes(const WindowFixture& f) {
    return {f.get<QLineEdit>("Text10")->text(), f.get<QLineEdit>("Text11")->text(),
            f.get<QLineEdit>("Text12")->text()};
}

/// Points along X at z = 50; point 0 is the one shown after opening.
Bytes pointsAt(const std::vector<float>& xs) {
    // Points keep the order of the values given. The browser counts from 1 and the file from 0:
    // the second value is point 1 and is reached at browser position 2.
    std::vector<FixturePoint> points;
    for (float x : xs) {
        points.push_back({point(x, 0, 50), {}});
    }
    return buildFile(points);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init before and cleanup after each
// run of a test, and one run for each data row. A slot ending in _data is found by its name alone,
// so it must be renamed together with its test, or the QFETCH lines there find no data. Each test
// builds its own window and files; the default locale, the C locale and the replace options are
// shared by the whole process.
class LocationListWindow : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openFillsTheListWithNothingPicked();
    void picksCopyTheWholeFieldsOfTheirOwnRecord();
    void pickOfARecordCutFromTheFileKeepsTheBoxes();
    void openingClosesThePreviousFileEvenWhenCancelled();
    void everyWholeRecordOfALargeFileIsAnEntry();
    void aSparseGigabyteFileOpensWithEveryRecordAnEntry();
    void typeAheadFindsWhatAListOfTheNamesFinds_data();
    void typeAheadFindsWhatAListOfTheNamesFinds();
    void typingANamePicksIt();
    void dialogKeepsItsOwnLastFile();
    void dialogSettings();
    void pickedLocationThenAddCreatesThePointThere_data();
    void pickedLocationThenAddCreatesThePointThere();
    void proximityMovesTheBrowser_data();
    void proximityMovesTheBrowser();
    void proximityWithAPickedLocationUnderEveryLocale_data();
    void proximityWithAPickedLocationUnderEveryLocale();
    void proximityNotFoundShowsItsMessage();
    void proximityEndsQuietly_data();
    void proximityEndsQuietly();
};

// Runs once, after QTEST_MAIN has built the application object. On Unix, building that object sets
// the C locale from the environment, so a setlocale call made earlier would be overwritten.
void LocationListWindow::initTestCase() {
    // The names are Windows-1251: the C locale's character set reads them as such.
    std::setlocale(LC_CTYPE, "C");
}

// Gives each run a locale with a decimal point, whatever the machine is set to. Tests that need
// another locale set theirs afterwards, in their own body.
void LocationListWindow::init() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// A failed QCOMPARE returns from the test function at once, so state shared by the process is put
// back here and not at the end of the tests that change it.
void LocationListWindow::cleanup() {
    QLocale::setDefault(QLocale::c());
    defaultReplaceOptions().flush = true;
}

void LocationListWindow::openFillsTheListWithNothingPicked() {
    WindowFixture f;
    f.window.show();
    // The boxes are filled before the file is opened, so that an unwanted pick of the first entry
    // would show up as overwritten text.
    f.typeCoordinates("typed", "by", "hand");
    f.openLocations(f.files.write("places.bin", threePlaces()));
    auto* list = f.get<QListView>("List1");
    QCOMPARE(entries(list), QStringList({"Вокзал", "Bar", "Bar"}));
    QCOMPARE(list->currentIndex().row(), -1);
    // Qt keeps the current entry and the selection apart, and either can be set without the other,
    // so both are checked.
    QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(boxes(f), QStringList({"typed", "by", "hand"}));
}

void LocationListWindow::picksCopyTheWholeFieldsOfTheirOwnRecord() {
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.openLocations(f.files.write("places.bin", threePlaces()));
    auto* list = f.get<QListView>("List1");

    clickEntry(list, 0);
    // Fields arrive at their full width of nine characters with each point turned into a comma:
    // -123.45 has seven characters and gets two blanks after it. The text 1.2.3 goes through the
    // same way, with both of its points changed.
    QCOMPARE(boxes(f), QStringList({"-123,45  ", "1,2,3    ", "7        "}));
    clickEntry(list, 2);
    QCOMPARE(boxes(f), QStringList({"-0,5     ", "4,75     ", "1e3      "}));
    clickEntry(list, 1); // the same name as entry 2, its own record
    QCOMPARE(boxes(f), QStringList({"10,5     ", "-2       ", "300,25   "}));

    // Keys pick too.
    list->setFocus();
    // Row 1 is current after the click above, so one step down picks row 2.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(boxes(f), QStringList({"-0,5     ", "4,75     ", "1e3      "}));

    // A click on the entry already picked overwrites what was typed since.
    f.typeCoordinates("1", "2", "3");
    // Row 2 is already current, so the click changes neither the current entry nor the selection.
    // A pick that hung only on such a change would leave 1, 2, 3 in the boxes.
    clickEntry(list, 2);
    QCOMPARE(boxes(f), QStringList({"-0,5     ", "4,75     ", "1e3      "}));
}

void LocationListWindow::pickOfARecordCutFromTheFileKeepsTheBoxes() {
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const auto path = f.files.write("places.bin", threePlaces());
    f.openLocations(path);
    auto* list = f.get<QListView>("List1");
    clickEntry(list, 0);
    // The file shrinks while the list has it open. Record 0 stays whole, record 1 lacks its last
    // byte and record 2 is gone, while the list goes on showing three entries.
    std::filesystem::resize_file(path, locationLayout::recordSize * 2 - 1);

    clickEntry(list, 1);
    // Record 1 can no longer be read in full, so the boxes keep the texts of record 0 from the
    // earlier pick; they are neither cleared nor filled in part.
    QCOMPARE(boxes(f), QStringList({"-123,45  ", "1,2,3    ", "7        "}));
    QCOMPARE(entries(list), QStringList({"Вокзал", "Bar", "Bar"}));
    clickEntry(list, 0);
    QCOMPARE(boxes(f), QStringList({"-123,45  ", "1,2,3    ", "7        "}));
}

void LocationListWindow::openingClosesThePreviousFileEvenWhenCancelled() {
    WindowFixture f;
    f.window.show();
    const auto path = f.files.write("places.bin", threePlaces());
    f.openLocations(path);
    f.typeCoordinates("1", "2", "3");

    // Cancelling does not bring the old list back: the previous file is closed whatever the dialog
    // answers. The coordinate boxes are not part of that and keep their text.
    f.cancelLocations();
    QCOMPARE(entryCount(f.get<QListView>("List1")), 0);
    QVERIFY(!f.window.editor().locations().isOpen());
    QCOMPARE(boxes(f), QStringList({"1", "2", "3"}));

    // A file that cannot be opened leaves the list empty as well.
    f.openLocations(path);
    f.openLocations(f.files.path("missing.bin"));
    QCOMPARE(entryCount(f.get<QListView>("List1")), 0);
    QVERIFY(!f.window.editor().locations().isOpen());

    // Opening again reads the file afresh.
    writeBytes(path, locationRecord(bytesOf("Changed"), "0", "0", "0"));
    f.openLocations(path);
    QCOMPARE(entries(f.get<QListView>("List1")), QStringList({"Changed"}));
}

void LocationListWindow::everyWholeRecordOfALargeFileIsAnEntry() {
    // Many pages of names, and a partial record at the end that gives no entry.
    constexpr int records = LocationList::pageRecords * 50 + 3;
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.openLocations(f.files.write("places.bin", numberedPlaces(records)));
    auto* list = f.get<QListView>("List1");
    QCOMPARE(entryCount(list), records);
    QCOMPARE(list->currentIndex().row(), -1);
    // The view must start at row 0 and show a fair number of rows, since the check after the End
    // key compares the top row with the number shown.
    const auto [top, shown] = visibleRows(list);
    QCOMPARE(top, 0);
    QVERIFY(shown > 10);

    // The keys walk the whole list, each step a pick of its own record.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), records - 1);
    QCOMPARE(boxes(f), QStringList({QString::number(records - 1).leftJustified(9), "1,5      ",
                                    "-2       "}));
    // With the last entry at the bottom of the view, the top row is the count less the rows shown:
    // if 20 rows fit, the top row is records - 20.
    QCOMPARE(visibleRows(list).first, records - visibleRows(list).second);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(f.get<QLineEdit>("Text10")->text(), QString::number(records - 2).leftJustified(9));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(f.get<QLineEdit>("Text10")->text(), QString("0        "));

    // Row 17 of the page after the first 25, far from both ends, so the click needs a record that
    // neither the opening nor the Home and End keys have asked for.
    const int middle = LocationList::pageRecords * 25 + 17;
    clickEntry(list, middle);
    QCOMPARE(f.get<QLineEdit>("Text10")->text(), QString::number(middle).leftJustified(9));
    const QAbstractItemModel* model = list->model();
    // The model is asked directly for the first, middle and last names after all the moving about,
    // in an order that jumps across the file.
    for (int k : {0, middle, records - 1}) {
        QCOMPARE(model->data(model->index(k, 0)).toString(), QString("place %1").arg(k));
    }
}

void LocationListWindow::aSparseGigabyteFileOpensWithEveryRecordAnEntry() {
    // All zero bytes: every name and coordinate shows as spaces, and the list still
    // has an entry per record, reached with one key.
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const auto path = f.files.path("huge.bin");
    writeBytes(path, {});
    constexpr std::int64_t size = std::int64_t(1) << 30;
    // The file is created empty and then extended. The added bytes read as zero, and a file system
    // with sparse files stores next to nothing for them, so the test need not write a gigabyte.
    std::filesystem::resize_file(path, size);
    f.openLocations(path);
    auto* list = f.get<QListView>("List1");
    // Integer division leaves out a remainder at the end of the file, in keeping with the rule
    // that only whole records become entries.
    QCOMPARE(entryCount(list), int(size / locationLayout::recordSize));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex().row(), entryCount(list) - 1);
    // Zero bytes come out as blanks at full field width: nine in each box and 128 in the name.
    // They do not end the text early.
    QCOMPARE(boxes(f), QStringList({QString(9, ' '), QString(9, ' '), QString(9, ' ')}));
    QCOMPARE(list->model()->data(list->currentIndex()).toString(), QString(128, ' '));
}

void LocationListWindow::typeAheadFindsWhatAListOfTheNamesFinds_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("found"); // -1: none
    // QAbstractItemView searches with these two flags when letters are typed into a view, so the
    // rows that use them stand for real typing. The other rows cover flags that other callers of
    // match may pass.
    const int typeAhead = Qt::MatchStartsWith | Qt::MatchWrap;
    const auto row = [](const char* name, int from, const QString& typed, int flags, int found) {
        QTest::newRow(name) << from << typed << flags << found;
    };
    // The names of the file below: "Station" but at 999 + 1000k.
    row("the start row itself", 500, "sta", typeAhead, 500);
    // From row 500 the first name with a b is Bar at 1999. From row 2500 the next one is bank at
    // 2999, and the capital B typed there must still find it.
    row("first letter", 500, "b", typeAhead, 1999);
    row("any case", 2500, "B", typeAhead, 2999);
    // After row 3500 no name starts with bank: the later candidates are Barrier at 5999 and Bar at
    // 8999. Only by going on from row 0 is 2999 reached, and without the wrap flag, in the next
    // row, the search finds nothing.
    row("wraps to the start", 3500, "bank", typeAhead, 2999);
    row("no wrap", 3500, "bank", Qt::MatchStartsWith, -1);
    row("Cyrillic, other case", 500, "вОк", typeAhead, 3999);
    // Bar at 1999 is shorter than the typed text and must not count as a match, so the search goes
    // on to 5999.
    row("longer than a name", 500, "Barrier", typeAhead, 5999);
    row("case sensitive", 500, "bar", typeAhead | Qt::MatchCaseSensitive, -1);
    row("nothing starts so", 500, "q", typeAhead, -1);
    row("leading blank", 500, " ", typeAhead, 4999);
    row("exact, not only the start", 500, "Bar", Qt::MatchExactly | Qt::MatchWrap, 1999);
}

void LocationListWindow::typeAheadFindsWhatAListOfTheNamesFinds() {
    QFETCH(int, from);
    QFETCH(QString, typed);
    QFETCH(int, flags);
    QFETCH(int, found);
    // Enough records for several slices of the list's own scan; only a few records, far
    // apart, hold the less common names.
    const QStringList kinds{"Station", "Bar", "bank", "Вокзал", "  lead", "Barrier", ""};
    std::vector<Bytes> records;
    QStringList names;
    for (int k = 0; k < 9000; ++k) {
        // Every thousandth record takes its name from the list above: k = 1999 gives 1999 / 1000 =
        // 1, Bar, and k = 5999 gives Barrier. The remainder makes the list start over, so 7999 is
        // Station again and 8999 is Bar.
        const QString name = k % 1000 == 999 ? kinds[(k / 1000) % kinds.size()] : kinds[0];
        names << name;
        // Latin-1 has no Cyrillic letters and would turn them into question marks, so the one
        // Cyrillic name is written from its Windows-1251 bytes. The other names are plain ASCII,
        // the same in both character sets.
        const QByteArray latin = name.toLatin1();
        records.push_back(locationRecord(
            name == "Вокзал" ? station1251 : Bytes(latin.begin(), latin.end()), "1", "2", "3"));
    }
    // Locals are destroyed in reverse order: the model goes before the list it was built on, and
    // the list before the folder that holds its file.
    TempFolder folder;
    LocationList list;
    QVERIFY(list.open(folder.write("places.bin", concat(records))).ok());
    const LocationListModel model(list);
    // Qt's own list of the same names is the reference: the view's type-ahead must not
    // change with the model under it.
    const QStringListModel reference(names);
    // An index carries its model, so indexes of two models never compare equal. Only the row
    // numbers are compared.
    const auto rows = [](const QModelIndexList& found) {
        QList<int> rows;
        for (const QModelIndex& index : found) {
            rows << index.row();
        }
        return rows;
    };
    const QList<int> expected = found < 0 ? QList<int>() : QList<int>({found});
    const auto how = Qt::MatchFlags(flags);
    // The expected row is checked against Qt's own model first. A mistake in the data table
    // therefore fails here and is not taken for a fault of LocationListModel.
    QCOMPARE(rows(reference.match(reference.index(from, 0), Qt::DisplayRole, typed, 1, how)),
             expected);
    QCOMPARE(rows(model.match(model.index(from, 0), Qt::DisplayRole, typed, 1, how)), expected);
}

void LocationListWindow::typingANamePicksIt() {
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.openLocations(f.files.write("places.bin", threePlaces()));
    auto* list = f.get<QListView>("List1");
    list->setFocus();
    // keyClicks handles only characters it can map to a key, so the Cyrillic letter is sent as the
    // text of an unknown key. It is lower case, while the name begins with a capital.
    QTest::sendKeyEvent(QTest::Click, list, Qt::Key_unknown, QString("в"), Qt::NoModifier);
    QCOMPARE(list->currentIndex().row(), 0);
    QCOMPARE(boxes(f), QStringList({"-123,45  ", "1,2,3    ", "7        "}));
    // Past the interval in which keys add to the text searched for.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QTest::keyClicks(list, QString("b"));
    // Both row 1 and row 2 start with b; the nearer one after row 0 is picked.
    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(boxes(f), QStringList({"10,5     ", "-2       ", "300,25   "}));
}

void LocationListWindow::dialogKeepsItsOwnLastFile() {
    WindowFixture f;
    const auto check = f.files.write("check.bin", pointsAt({1, 2}));
    const auto places = f.files.write("places.bin", threePlaces());
    f.open(check);
    f.openLocations(places);
    f.cancelLocations();
    f.open(check);
    // Each list holds the file offered as the last one at each opening, in order. The first
    // opening of either kind offers an empty path; the second offers the file chosen before in
    // that same dialog. With one memory for both, the second check.bin dialog would offer
    // places.bin.
    QCOMPARE(f.offeredLastLocation,
             std::vector<std::filesystem::path>({std::filesystem::path(), places}));
    QCOMPARE(f.offeredLast, std::vector<std::filesystem::path>({std::filesystem::path(), check}));
    QCOMPARE(f.window.editor().documentPath(), check);
}

void LocationListWindow::dialogSettings() {
    WindowFixture f;
    f.window.show();
    const auto places = f.files.write("places.bin", threePlaces());
    f.openLocations(places);             // through the seam: the dialog then has a last file
    f.window.setLocationFileChooser({}); // from here on the real dialog

    // The menu action is triggered from inside the helper, because a modal dialog does not return
    // to its caller until it has been answered.
    const auto dialog =
        answerFileDialogs(QString(), [&f] { f.window.findChild<QAction*>("otkl")->trigger(); });
    QCOMPARE(dialog.shown, 1);
    QCOMPARE(dialog.title, QString("Open Kolbrante's location file"));
    QCOMPARE(dialog.objectName, QString("CommonDialog2"));
    // Qt takes the last pair of parentheses as the pattern and what stands before it as the label.
    // With the details hidden, the user still sees the first (*.bin).
    QCOMPARE(dialog.filters, QStringList({"(*.bin) (*.bin)"}));
    QVERIFY(dialog.detailsHidden);
    QCOMPARE(dialog.mode, QFileDialog::ExistingFile);
    QCOMPARE(dialog.selected, QStringList({pathToQString(places)}));
    // Cancelled: the list stays empty.
    QCOMPARE(entryCount(f.get<QListView>("List1")), 0);
}

void LocationListWindow::pickedLocationThenAddCreatesThePointThere_data() {
    QTest::addColumn<QLocale>("locale");
    // Text2(0) follows the locale, while the boxes filled by a pick hold a comma under both, so
    // only the text shown for the point needs a column.
    QTest::addColumn<QString>("shownX");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "20.5";
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << "20,5";
}

void LocationListWindow::pickedLocationThenAddCreatesThePointThere() {
    QFETCH(QLocale, locale);
    QFETCH(QString, shownX);
    QLocale::setDefault(locale);
    // The options object is shared by the process; cleanup turns flush on again after each row.
    defaultReplaceOptions().flush = false;
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const auto check = f.files.write("check.bin", pointsAt({10, 30}));
    f.open(check);
    f.openLocations(f.files.write("places.bin",
                                  concat({locationRecord(bytesOf("Elsewhere"), "99", "99", "99"),
                                          locationRecord(station1251, "20.5", "-3.25", "7.75")})));
    // The second entry is picked, so a point created from the first record would land at 99, after
    // both existing points, and not between 10 and 30.
    clickEntry(f.get<QListView>("List1"), 1);
    QCOMPARE(boxes(f), QStringList({"20,5     ", "-3,25    ", "7,75     "}));

    // The closer has to exist before the click: a modal message box would hold up the click until
    // somebody closed it.
    MessageBoxCloser closer;
    QTest::mouseClick(f.get<QPushButton>("Command2"), Qt::LeftButton);
    QVERIFY(closer.seen().empty());
    // Inserted by X between the two points, and shown.
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QString("3"));
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QString("1"));
    QCOMPARE(f.get<QLineEdit>("Text2(0)")->text(), shownX);
    // The point is read back from the file on disk, which shows that adding it has written it
    // there with no separate save. All three values are exact in a float, so no rounding enters
    // the comparison.
    auto file = WaypointFile::open(check, Access::Read);
    QVERIFY(file.ok());
    auto added = file->readPoint(1);
    QVERIFY(added.ok());
    QCOMPARE(added->x, 20.5f);
    QCOMPARE(added->y, -3.25f);
    QCOMPARE(added->z, 7.75f);
}

void LocationListWindow::proximityMovesTheBrowser_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("z");
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("position");
    const auto row = [](const char* name, const char* x, const char* z, const char* range,
                        int position) {
        QTest::newRow(name) << QString(x) << QString(z) << QString(range) << position;
    };
    // Points at x = 0, 109.4, 95, 110.4; all at z = 50.
    row("first near point after the one on show", "100", "50", "10", 2);
    row("comma under an English locale", "100,4", "50", "10", 2);
    row("blanks around the numbers", " 100  ", " 50 ", "10", 2);
    row("narrower range skips 109.4", "100", "50", "6", 3);
    // All points have z = 50, which is 11 from 61 and so outside the range of 10. No point
    // matches, the browser stays at 1, and the test expects one message.
    row("Z decides too", "100", "61", "10", 1);
}

void LocationListWindow::proximityMovesTheBrowser() {
    QFETCH(QString, x);
    QFETCH(QString, z);
    QFETCH(QString, range);
    QFETCH(int, position);
    WindowFixture f;
    f.open(f.files.write("check.bin", pointsAt({0, 109.4f, 95, 110.4f})));
    f.get<QLineEdit>("Text10")->setText(x);
    f.get<QLineEdit>("Text12")->setText(z);
    f.get<QLineEdit>("Text14")->setText(range);
    MessageBoxCloser closer;
    QTest::mouseClick(f.get<QPushButton>("Command6"), Qt::LeftButton);
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), position);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QString::number(position - 1));
    QCOMPARE(closer.seen().size(), std::size_t(position == 1 ? 1 : 0));
}

void LocationListWindow::proximityWithAPickedLocationUnderEveryLocale_data() {
    QTest::addColumn<QLocale>("locale");
    // In the English locale the comma is the group separator and in the others the decimal sign. A
    // picked 1000,5 must mean the same number in all of them.
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
}

void LocationListWindow::proximityWithAPickedLocationUnderEveryLocale() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    WindowFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // 1000.5 and -20.5 round to 1000 and -20: the point at 1009.4, -11.5 lies 9 away on
    // both axes, the one at 990.5, -29.5 (990, -30) lies 10 away.
    std::vector<FixturePoint> points{
        {point(0, 0, 0), {}}, {point(990.5f, 0, -29.5f), {}}, {point(1009.4f, 0, -11.5f), {}}};
    f.open(f.files.write("check.bin", buildFile(points)));
    f.openLocations(
        f.files.write("places.bin", locationRecord(bytesOf("Harbour"), "1000.5", "3", "-20.5")));
    clickEntry(f.get<QListView>("List1"), 0);
    QCOMPARE(boxes(f), QStringList({"1000,5   ", "3        ", "-20,5    "}));

    MessageBoxCloser closer;
    QTest::mouseClick(f.get<QPushButton>("Command6"), Qt::LeftButton);
    // Position 2 holds the point that is exactly 10 away on X. The search passes it over, so a
    // distance equal to the range does not count as near.
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 3);
    QVERIFY(closer.seen().empty());
}

void LocationListWindow::proximityNotFoundShowsItsMessage() {
    WindowFixture f;
    f.window.show();
    f.open(f.files.write("check.bin", pointsAt({0, 109.4f, 95})));
    f.get<QLineEdit>("Text10")->setText("100");
    f.get<QLineEdit>("Text12")->setText("50");
    MessageBoxCloser closer;
    auto* find = f.get<QPushButton>("Command6");
    // Each click goes on from the point on show: the first stops at 109.4, position 2, and the
    // second at 95, position 3. The range box keeps the 10 it starts with.
    QTest::mouseClick(find, Qt::LeftButton);
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 3);
    QVERIFY(closer.seen().empty());

    // After the last near point: the message, and the browser stays.
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(closer.seen().size(), std::size_t(1));
    QCOMPARE(closer.seen()[0].caption, QString("Point not found"));
    QCOMPARE(closer.seen()[0].text, QString());
    QCOMPARE(closer.seen()[0].buttons, 1);
    QCOMPARE(f.get<QScrollBar>("VScroll1")->value(), 3);

    // With the last point on show the boxes are not read at all.
    f.get<QLineEdit>("Text10")->setText("abc");
    f.get<QLineEdit>("Text12")->clear();
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(closer.seen().size(), std::size_t(2));
    QCOMPARE(closer.seen()[1].caption, QString("Point not found"));
}

void LocationListWindow::proximityEndsQuietly_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("z");
    QTest::addColumn<QString>("range");
    QTest::addColumn<bool>("lastOnShow");
    const auto row = [](const char* name, bool open, const char* x, const char* z,
                        const char* range, bool lastOnShow) {
        QTest::newRow(name) << open << QString(x) << QString(z) << QString(range) << lastOnShow;
    };
    // Together with the not-found test, the rows fix the order of the checks. A missing document,
    // an empty X or a bad range ends the search before the place in the file matters, so these are
    // quiet even on the last point.
    row("no document", false, "0", "50", "10", false);
    row("empty X, last point on show", true, "", "50", "10", true);
    row("empty X", true, "", "50", "10", false);
    row("empty range", true, "0", "50", "", true);
    row("negative range", true, "0", "50", "-1", true);
    row("letters as range", true, "0", "50", "ab", true);
    // X and Z are read as numbers only when a point follows the one on show, so these rows stay on
    // the first point. On the last one, letters in X would lead to the message.
    row("X no number", true, "x", "50", "10", false);
    row("Z empty", true, "0", "", "10", false);
    row("X blanks only", true, "   ", "50", "10", false);
}

void LocationListWindow::proximityEndsQuietly() {
    QFETCH(bool, open);
    QFETCH(QString, x);
    QFETCH(QString, z);
    QFETCH(QString, range);
    QFETCH(bool, lastOnShow);
    WindowFixture f;
    f.window.show();
    auto* browser = f.get<QScrollBar>("VScroll1");
    if (open) {
        // The second point has the same place as the first, x = 0 and z = 50. If an unreadable X
        // were taken as 0, the search would succeed and move the browser to 2, so standing still
        // proves that the search ended.
        f.open(f.files.write("check.bin", pointsAt({0, 0, 500})));
        if (lastOnShow) {
            browser->setValue(3);
        }
    }
    const int before = browser->value();
    f.get<QLineEdit>("Text10")->setText(x);
    f.get<QLineEdit>("Text12")->setText(z);
    f.get<QLineEdit>("Text14")->setText(range);
    MessageBoxCloser closer;
    QTest::mouseClick(f.get<QPushButton>("Command6"), Qt::LeftButton);
    QVERIFY(closer.seen().empty());
    QCOMPARE(browser->value(), before);
}

// The class is declared in a .cpp file, so its meta-object code has to be included below; without
// it the program does not link.
QTEST_MAIN(LocationListWindow)
#include "location_list.moc"
