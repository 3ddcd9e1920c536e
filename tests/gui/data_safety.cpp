// The window's data safety: a file another program changed is read again, with a
// message, and nothing is written into it; Undo and Redo from the Edit menu and from
// their keys, also while a text box has the focus, where Ctrl+Z takes back the box's
// unsaved typing first.

#include "support/cli_runs.h"
#include "support/message_boxes.h"
#include "support/window_fixtures.h"
#include "widgets/path_text.h"
#include "window/vvod.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <functional>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

/// Five points at x 0 to 40, each linked to its neighbours.
Bytes fivePoints() {
    std::vector<FixturePoint> points;
    for (int i = 0; i < 5; ++i) {
        // Here y equals the index, so the Y box of point 2 reads "2" until a test changes it.
        FixturePoint p{point(float(i * 10), float(i), float(-i)), {}};
        // The chain is open at both ends: point 0 links only to 1, point 4 only to 3, and point 2
        // has two rows, to 1 and to 3.
        if (i > 0) {
            p.links.push_back({static_cast<std::int16_t>(i - 1), 1, 10});
        }
        if (i < 4) {
            p.links.push_back({static_cast<std::int16_t>(i + 1), 1, 10});
        }
        points.push_back(p);
    }
    return buildFile(points);
}

// Grown and Shrunk alter the file's length; ReplacedSameSize does not, so comparing sizes would
// miss it.
enum class Change { Grown, Shrunk, ReplacedSameSize };

/// Another program's version of the file, written as that program would.
void changeTheFile(const WindowFixture& f, const fs::path& path, Change change) {
    Bytes bytes = readBytes(path);
    switch (change) {
    case Change::Grown: {
        // trovela-cli adds an N.P. point before every other.
        QCOMPARE(
            runCli({"add", pathToQString(path), "--no-backup", "--type", "np", "--point", "-5,0,0"})
                .exitCode,
            0);
        return;
    }
    case Change::Shrunk:
        bytes.resize(bytes.size() - 8);
        writeBytes(path, bytes);
        return;
    case Change::ReplacedSameSize: {
        storeFloat32(bytes.data() + pointOffset(2) + layout::pointY, 77.0f);
        const auto theirs = f.files.path("theirs.bin");
        writeBytes(theirs, bytes);
        fs::rename(theirs, path);
        return;
    }
    }
}

using Save = std::function<void(WindowFixture&)>;

// Real key events are used because QLineEdit emits textEdited for typing but not for setText.
// Selecting all first makes the Delete key empty the box whatever it held.
void retype(WindowFixture& f, const char* box, const QString& text) {
    auto* edit = f.get<QLineEdit>(box);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void click(WindowFixture& f, const QString& button) {
    QTest::mouseClick(f.get<QPushButton>(button), Qt::LeftButton);
}

// The closure copies the three pointers, not their characters, and runs later, so callers must
// pass string literals or other text that outlives it.
Save saveBox(const char* box, const char* button, const char* text) {
    return [=](WindowFixture& f) {
        retype(f, box, text);
        click(f, button);
    };
}

/// The window, shown and active, with fivePoints open and point 2 on show.
struct Session {
    WindowFixture f;
    fs::path path;

    explicit Session(const Bytes& bytes = fivePoints()) {
        path = f.files.write("check.bin", bytes);
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.open(path);
        f.window.browseTo(2);
    }
    QAction* item(const char* name) const { return f.get<QAction>(name); }
    QString shownIndex() const { return f.get<QLabel>("Label8(0)")->text(); }
    QString count() const { return f.get<QLabel>("Label1(0)")->text(); }
};

/// What is done in a box, with the focus in it, before Ctrl+Z.
using Typing = std::function<void(Session&, QLineEdit& box)>;

} // namespace

Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Save)
Q_DECLARE_METATYPE(Typing)

class DataSafety : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        defaultReplaceOptions().flush = false;
        // The boxes are compared with QString::number, which writes a decimal point in every
        // locale, so the window must run in a locale that does the same.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void addAfterTheToolGrewTheFileWritesNothing();
    void saveAfterAnotherProgramsChangeWritesNothing_data();
    void saveAfterAnotherProgramsChangeWritesNothing();
    void editMenuUndoesAndRedoesAddAndSaves();
    void keysUndoAndRedoWhereverTheFocusIs_data();
    void keysUndoAndRedoWhereverTheFocusIs();
    void undoKeyInABox_data();
    void undoKeyInABox();
    void editMenuUndoActsOnTheFileDespiteTyping();
    void undoAfterAnotherProgramsChangeIsRefused();
};

void DataSafety::addAfterTheToolGrewTheFileWritesNothing() {
    // The sample open in the window; trovela-cli adds a route of two points from
    // outside; then Add in the window, on offsets from the old count.
    WindowFixture f;
    const auto path = f.files.path("sample-check.bin");
    fs::copy_file(fs::path(TROVELA_TEST_DATA).parent_path().parent_path() / "examples" /
                      "sample-check.bin",
                  path);
    f.window.show();
    f.open(path);
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("300"));
    f.window.browseTo(119);
    QCOMPARE(runCli({"add", pathToQString(path), "--type", "pedestrian", "--point", "10,0,10",
                     "--point", "20,0,20"})
                 .exitCode,
             0);
    const Bytes theirs = readBytes(path);

    f.typeCoordinates("15", "1", "2");
    MessageBoxCloser closer;
    click(f, "Command2");
    QCOMPARE(readBytes(path), theirs);
    QCOMPARE(closer.seen().size(), std::size_t(1));
    QCOMPARE(closer.seen()[0].caption, QStringLiteral("File changed"));
    // Their points went in after the one on show, which keeps its index.
    QCOMPARE(closer.seen()[0].text,
             QStringLiteral("The file was changed by another program and has been read again."
                            "\n\nPoint 119 is still point 119."));
    // Read again as an open reads it, on the point that was on show.
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("302"));
    QCOMPARE(f.get<QScrollBar>("VScroll1")->maximum(), 302);
    QCOMPARE(f.get<QLabel>("Label8(0)")->text(), QStringLiteral("119"));
    QVERIFY(f.get<QRadioButton>("Option1")->isChecked());
    QVERIFY(!f.get<QRadioButton>("Option2")->isEnabled());
    QCOMPARE(runCli({"check", pathToQString(path)}).exitCode, 0);

    // Now that the window has seen the file, Add goes in.
    click(f, "Command2");
    QCOMPARE(f.get<QLabel>("Label1(0)")->text(), QStringLiteral("303"));
    QCOMPARE(readBytes(path).size(), theirs.size() + 30 + 8);
    QCOMPARE(closer.seen().size(), std::size_t(1));
}

void DataSafety::saveAfterAnotherProgramsChangeWritesNothing_data() {
    QTest::addColumn<Save>("save");
    QTest::addColumn<Change>("change");
    // Each entry is one complete way to save from the window. Six saves against three changes give
    // 18 rows, named for example "grown, Y".
    const std::pair<const char*, Save> saves[] = {
        {"Y", saveBox("Text3(0)", "Command9", "5.5")},
        {"Z", saveBox("Text4(0)", "Command8", "-6")},
        {"N.P.", saveBox("Text1(0)", "Command7", "77")},
        {"nen", saveBox("nen1", "Command10", "12")},
        {"link target",
         [](WindowFixture& f) {
             // Row 1 of point 2 is its link to point 3, which the dialog would turn to 4. The
             // click returns with the dialog still open, so it can be filled in here.
             click(f, rowName("Command11", 1));
             Vvod* dialog = f.window.numberInput();
             QVERIFY(dialog);
             QTest::keyClicks(child<QLineEdit>(*dialog, "VvodText"), "4");
             QTest::mouseClick(child<QPushButton>(*dialog, "Command1"), Qt::LeftButton);
         }},
        {"link row",
         [](WindowFixture& f) {
             retype(f, "Text8(0)", "3.5");
             click(f, rowName("Command12", 0));
         }},
    };
    const std::pair<const char*, Change> changes[] = {
        {"grown", Change::Grown},
        {"shrunk", Change::Shrunk},
        {"replaced by rename, same size", Change::ReplacedSameSize}};
    for (const auto& [changeName, change] : changes) {
        for (const auto& [saveName, save] : saves) {
            QTest::addRow("%s, %s", changeName, saveName) << save << change;
        }
    }
}

void DataSafety::saveAfterAnotherProgramsChangeWritesNothing() {
    QFETCH(Save, save);
    QFETCH(Change, change);
    Session s;
    changeTheFile(s.f, s.path, change);
    const Bytes theirs = readBytes(s.path);
    const auto count = loadInt32(theirs.data() + layout::pointCountOffset);

    MessageBoxCloser closer;
    save(s.f);
    QCOMPARE(readBytes(s.path), theirs);
    QVERIFY(!closer.seen().empty());
    QCOMPARE(closer.seen()[0].caption, QStringLiteral("File changed"));
    QCOMPARE(s.count(), QString::number(count));
    // The point on show is found again where the file now holds it: one up after their
    // point went in before it; where they changed it, at its index.
    const int shown = change == Change::Grown ? 3 : 2;
    QCOMPARE(s.shownIndex(), QString::number(shown));
    // The boxes show what the file holds now, the window is usable again.
    const auto theirPoint = decodeFile(theirs)[std::size_t(shown)].record;
    QCOMPARE(s.f.get<QLineEdit>("Text2(0)")->text(), QString::number(theirPoint.x));
    QCOMPARE(s.f.get<QLineEdit>("Text3(0)")->text(), QString::number(theirPoint.y));
    QVERIFY(s.f.window.isEnabled());
    QVERIFY(!s.f.window.numberInput());
    QVERIFY(!s.item("undo")->isEnabled());
    QCOMPARE(fs::exists(s.f.files.path("check.bin.trovela-backup")), false);
}

void DataSafety::editMenuUndoesAndRedoesAddAndSaves() {
    Session s;
    const Bytes original = readBytes(s.path);
    QVERIFY(!s.item("undo")->isEnabled());
    QCOMPARE(s.item("undo")->text(), QStringLiteral("Undo"));
    QCOMPARE(s.item("redo")->text(), QStringLiteral("Redo"));

    saveBox("Text3(0)", "Command9", "5.5")(s.f);
    const Bytes afterY = readBytes(s.path);
    QVERIFY(afterY != original);
    QCOMPARE(s.item("undo")->text(), QStringLiteral("Undo Y of point 2"));
    s.f.typeCoordinates("25", "1", "2");
    click(s.f, "Command2");
    const Bytes afterAdd = readBytes(s.path);
    QCOMPARE(afterAdd.size(), original.size() + 38);
    QCOMPARE(s.item("undo")->text(), QStringLiteral("Undo Add of point 3"));
    QVERIFY(!s.item("redo")->isEnabled());
    QVERIFY(!s.f.get<QRadioButton>("Option1")->isEnabled()); // a route under way

    {
        const MessageBoxCloser routeEnded;
        s.item("undo")->trigger();
        QCOMPARE(routeEnded.seen().size(), std::size_t(1));
    }
    QVERIFY2(readBytes(s.path) == afterY, imageDifference(readBytes(s.path), afterY));
    QCOMPARE(s.count(), QStringLiteral("5"));
    QCOMPARE(s.f.get<QScrollBar>("VScroll1")->maximum(), 5);
    // The point that was on show before the Add.
    QCOMPARE(s.shownIndex(), QStringLiteral("2"));
    QVERIFY(s.f.get<QRadioButton>("Option1")->isEnabled()); // the route as before its Start
    QCOMPARE(s.item("undo")->text(), QStringLiteral("Undo Y of point 2"));
    QCOMPARE(s.item("redo")->text(), QStringLiteral("Redo Add of point 3"));
    s.item("undo")->trigger();
    QVERIFY(readBytes(s.path) == original);
    QCOMPARE(s.shownIndex(), QStringLiteral("2"));
    QCOMPARE(s.f.get<QLineEdit>("Text3(0)")->text(), QStringLiteral("2"));
    QVERIFY(!s.item("undo")->isEnabled());

    s.item("redo")->trigger();
    QVERIFY(readBytes(s.path) == afterY);
    s.item("redo")->trigger();
    QVERIFY2(readBytes(s.path) == afterAdd, imageDifference(readBytes(s.path), afterAdd));
    QCOMPARE(s.count(), QStringLiteral("6"));
    QCOMPARE(s.shownIndex(), QStringLiteral("3"));
    QVERIFY(!s.f.get<QRadioButton>("Option1")->isEnabled());
    QVERIFY(!s.item("redo")->isEnabled());

    // In the interface's language.
    clickOption(s.f.window, languageOption('f'));
    QCOMPARE(s.item("undo")->text(), QStringLiteral("Annuler l'ajout du point 3"));
    clickOption(s.f.window, languageOption('r'));
    QCOMPARE(s.item("undo")->text(), QStringLiteral("Отменить добавление точки 3"));
    QCOMPARE(s.f.get<QMenu>("edit")->title(), QStringLiteral("Правка"));
}

void DataSafety::keysUndoAndRedoWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("shiftZ"); // Redo as Ctrl+Shift+Z, else Ctrl+Y
    QTest::newRow("in the Y box, Ctrl+Y") << "Text3(0)" << false;
    QTest::newRow("in the Y box, Ctrl+Shift+Z") << "Text3(0)" << true;
    // Unlike the Y box, this one is not touched by the save, so it shows whether the key changed
    // its text.
    QTest::newRow("in a coordinate box of Add") << "Text10" << false;
    QTest::newRow("on a button, Ctrl+Y") << "Command1" << false;
    QTest::newRow("on a button, Ctrl+Shift+Z") << "Command1" << true;
}

void DataSafety::keysUndoAndRedoWhereverTheFocusIs() {
    QFETCH(QString, focus);
    QFETCH(bool, shiftZ);
    const Qt::Key redoKey = shiftZ ? Qt::Key_Z : Qt::Key_Y;
    const Qt::KeyboardModifiers redoModifiers =
        shiftZ ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    Session s;
    const Bytes original = readBytes(s.path);
    saveBox("Text3(0)", "Command9", "5.5")(s.f);
    const Bytes saved = readBytes(s.path);
    QVERIFY(saved != original);

    QWidget* target = s.f.get<QWidget>(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    auto* box = qobject_cast<QLineEdit*>(target);
    if (box) {
        // Typing not saved: the first Ctrl+Z takes it back in the box, no further than
        // what the box held before it (in the Y box, the saved 5.5).
        const QString before = box->text();
        QTest::keyClicks(box, "9");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->text(), before);
        QVERIFY2(readBytes(s.path) == saved, "Ctrl+Z took the save back, not the typing");
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(readBytes(s.path) == original, "Ctrl+Z took the save back");
    QCOMPARE(s.f.get<QLineEdit>("Text3(0)")->text(), QStringLiteral("2"));
    QTest::keyClick(target, redoKey, redoModifiers);
    QVERIFY2(readBytes(s.path) == saved, "the redo key made it again");
    QCOMPARE(s.f.get<QLineEdit>("Text3(0)")->text(), QStringLiteral("5.5"));

    // Nothing left to redo: the key does nothing, in the box neither.
    if (box) {
        const QString before = box->text();
        QTest::keyClick(target, redoKey, redoModifiers);
        QCOMPARE(box->text(), before);
    }
    QVERIFY(readBytes(s.path) == saved);
}

void DataSafety::undoKeyInABox_data() {
    // Y saved as 5.5, then something done in a box: Ctrl+Z takes back the box's typing
    // while it holds some not yet saved, else the save.
    QTest::addColumn<QString>("box");
    QTest::addColumn<Typing>("typing");
    QTest::addColumn<bool>("boxUndo"); ///< the typing taken back, not the save
    QTest::newRow("the Z box as the point filled it")
        << "Text4(0)" << Typing([](Session&, QLineEdit&) {}) << false;
    QTest::newRow("typing in the Z box")
        << "Text4(0)" << Typing([](Session&, QLineEdit& box) { QTest::keyClicks(&box, "7"); })
        << true;
    QTest::newRow("typing replaced by showing the point again")
        << "Text4(0)" << Typing([](Session& s, QLineEdit& box) {
               QTest::keyClicks(&box, "7");
               s.f.window.browseTo(3);
               s.f.window.browseTo(2);
               box.setFocus();
           })
        << false;
    QTest::newRow("typing saved") << "Text4(0)" << Typing([](Session& s, QLineEdit& box) {
        QTest::keyClicks(&box, "7");
        click(s.f, "Command8");
        box.setFocus();
    }) << false;
    QTest::newRow("typing in a coordinate box of Add")
        << "Text10" << Typing([](Session&, QLineEdit& box) { QTest::keyClicks(&box, "12"); })
        << true;
}

void DataSafety::undoKeyInABox() {
    QFETCH(QString, box);
    QFETCH(Typing, typing);
    QFETCH(bool, boxUndo);
    Session s;
    saveBox("Text3(0)", "Command9", "5.5")(s.f);
    auto* edit = s.f.get<QLineEdit>(box);
    edit->setFocus();
    typing(s, *edit);
    QCOMPARE(QApplication::focusWidget(), edit);
    const Bytes before = readBytes(s.path);
    const QString shown = edit->text();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    if (boxUndo) {
        QVERIFY(edit->text() != shown);
        QVERIFY2(readBytes(s.path) == before, "the file's last write was taken back");
        QCOMPARE(s.f.get<QLineEdit>("Text3(0)")->text(), QStringLiteral("5.5"));
    } else {
        QVERIFY2(readBytes(s.path) != before, "the file's last write stayed");
    }
}

void DataSafety::editMenuUndoActsOnTheFileDespiteTyping() {
    Session s;
    const Bytes original = readBytes(s.path);
    saveBox("Text3(0)", "Command9", "5.5")(s.f);
    auto* z = s.f.get<QLineEdit>("Text4(0)");
    z->setFocus();
    QTest::keyClicks(z, "7");
    s.item("undo")->trigger();
    QVERIFY(readBytes(s.path) == original);
    QCOMPARE(s.f.get<QLineEdit>("Text3(0)")->text(), QStringLiteral("2"));
}

void DataSafety::undoAfterAnotherProgramsChangeIsRefused() {
    Session s;
    saveBox("Text4(0)", "Command8", "8")(s.f);
    changeTheFile(s.f, s.path, Change::Grown);
    const Bytes theirs = readBytes(s.path);
    QVERIFY(s.item("undo")->isEnabled());
    MessageBoxCloser closer;
    s.item("undo")->trigger();
    QCOMPARE(readBytes(s.path), theirs);
    QCOMPARE(closer.seen().size(), std::size_t(1));
    // One message: the step was not taken, and the history is gone.
    QCOMPARE(closer.seen()[0].caption, QStringLiteral("Undo"));
    QVERIFY(closer.seen()[0].text.contains(QStringLiteral("The history has been cleared.")));
    QVERIFY(!s.item("undo")->isEnabled());
    QVERIFY(!s.item("redo")->isEnabled());
    QCOMPARE(s.count(), QStringLiteral("6"));
}

QTEST_MAIN(DataSafety)
#include "data_safety.moc"
