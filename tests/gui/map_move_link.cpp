// The map's Move and Link tools driven by mouse and keys on a small file: a drag writes
// what trovela-cli move writes with the place on the ground and the point's own Y, a
// click on A then B what trovela-cli link writes, a Ctrl+click on a line what
// trovela-cli unlink writes; Esc and a still release write nothing; one undo step
// takes each edit back; refusals are said as the window says them.

#include "map/link_tool.h"
#include "map/move_tool.h"
#include "support/cli_runs.h"
#include "support/map_session.h"
#include "support/message_boxes.h"
#include "support/replace_options.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

using namespace trovela;
using namespace trovela::test;

namespace {

struct Session : MapSession {
    /// A place on the canvas a fraction of the way along the line from point a to
    /// point b, off it sideways by offset pixels.
    QPoint alongLine(int a, int b, double fraction, double offset) const {
        const QPointF from = at(a), to = at(b);
        const QPointF d = to - from;
        const double length = std::hypot(d.x(), d.y());
        const QPointF across(-d.y() / length, d.x() / length);
        return (from + fraction * d + offset * across).toPoint();
    }
    QString status() const { return map->findChild<QLabel*>("mapToolStatus")->text(); }
    QAction* undo() const { return f.get<QAction>("undo"); }
    /// Waits for the map to show the file as written, as the tools need.
    bool settled() const { return QTest::qWaitFor([this] { return map->isUpToDate(); }); }
};

/// The file after one run of trovela-cli with arguments (FILE among them) on a copy of
/// fiveLinkedPoints().
Bytes afterTheCommand(const TempFolder& folder, const QStringList& arguments) {
    const auto file = folder.write("cli.bin", fiveLinkedPoints());
    const CliRun run = runCli(withFile(arguments, file) << "--no-backup");
    if (run.exitCode != 0) {
        qWarning() << "trovela-cli failed:" << arguments << run.err;
        return {};
    }
    return readBytes(file);
}

/// A coordinate as the command line takes it: the float32 the move stores, in full.
QString coordinate(double value) {
    return QString::number(static_cast<double>(static_cast<float>(value)), 'g', 9);
}

using Modifiers = Qt::KeyboardModifiers;

} // namespace

class MapMoveLinkTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        defaultReplaceOptions().flush = false;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void dragWritesWhatMoveWrites_data() {
        QTest::addColumn<QPoint>("offset"); // from point 2's place on the canvas
        QTest::addColumn<int>("newIndex");
        // Between points 1 and 3 in X: its record stays where it is.
        QTest::newRow("its own place") << QPoint(23, -17) << 2;
        // Past point 4 in X: it becomes the last point and the targets are renumbered.
        QTest::newRow("past the last") << QPoint(0, 0) << 4;
    }
    void dragWritesWhatMoveWrites() {
        QFETCH(QPoint, offset);
        QFETCH(int, newIndex);
        Session s;
        s.key(Qt::Key_M);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Move);
        QVERIFY(s.map->findChild<QPushButton*>("mapToolMove")->isChecked());
        QVERIFY(s.status().startsWith("Drag a point to move it"));

        const QPoint to = newIndex == 4 ? s.at(4) + QPoint(8, -30) : s.at(2) + offset;
        QTest::mousePress(s.canvas, Qt::LeftButton, {}, s.at(2));
        QTest::mouseMove(s.canvas, (s.at(2) + to) / 2);
        QTest::mouseMove(s.canvas, to);
        // Drawn at the cursor, nothing written yet.
        QCOMPARE(dynamic_cast<MoveTool&>(s.canvas->tool()).dragged(), std::optional(2));
        QCOMPARE(s.canvas->grab().toImage().pixelColor(to), QColor(0, 110, 230));
        QCOMPARE(s.bytes(), fiveLinkedPoints());
        QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, to);

        const QPointF ground = s.canvas->viewport().toWorld(QPointF(to), QSizeF(s.canvas->size()));
        QCOMPARE(s.bytes(),
                 afterTheCommand(s.f.files, {"move", "FILE", "--point", "2", "--to",
                                             coordinate(ground.x()) + ",3," +
                                                 coordinate(ground.y())}));
        QCOMPARE(s.f.get<QLabel>("Label8(0)")->text(), QString::number(newIndex));
        QCOMPARE(s.undo()->text(), QStringLiteral("Undo Move of point 2"));
        s.undo()->trigger();
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void aSelectionGoesWhenAMoveRenumbersItsPoints_data() {
        QTest::addColumn<bool>("pastTheLast");
        QTest::addColumn<std::vector<std::int32_t>>("kept");
        QTest::newRow("a move in place keeps it") << false << std::vector<std::int32_t>{0, 3};
        // Point 2 becomes the last: index 3 holds another point, which an edit of the
        // selection would change.
        QTest::newRow("a move past the last drops it") << true << std::vector<std::int32_t>{};
    }
    void aSelectionGoesWhenAMoveRenumbersItsPoints() {
        QFETCH(bool, pastTheLast);
        QFETCH(std::vector<std::int32_t>, kept);
        Session s;
        QVERIFY(s.settled());
        s.canvas->setSelection({0, 3});
        s.key(Qt::Key_M);
        const QPoint to = pastTheLast ? s.at(4) + QPoint(8, -30) : s.at(2) + QPoint(23, -17);
        QTest::mousePress(s.canvas, Qt::LeftButton, {}, s.at(2));
        QTest::mouseMove(s.canvas, (s.at(2) + to) / 2);
        QTest::mouseMove(s.canvas, to);
        QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, to);
        QVERIFY(s.bytes() != fiveLinkedPoints());
        QVERIFY(s.settled());
        QCOMPARE(s.canvas->selection(), kept);
    }

    void escAndStillReleasesWriteNothing() {
        Session s;
        s.key(Qt::Key_M);
        auto& tool = dynamic_cast<MoveTool&>(s.canvas->tool());
        QTest::mousePress(s.canvas, Qt::LeftButton, {}, s.at(2));
        QTest::mouseMove(s.canvas, s.at(2) + QPoint(30, 30));
        QCOMPARE(tool.dragged(), std::optional(2));
        s.key(Qt::Key_Escape);
        QCOMPARE(tool.dragged(), std::nullopt);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Move); // the first Esc ends the drag
        QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, s.at(2) + QPoint(30, 30));

        // A release where the press was, and one within a click's slack of it.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(3));
        QTest::mousePress(s.canvas, Qt::LeftButton, {}, s.at(1));
        QTest::mouseMove(s.canvas, s.at(1) + QPoint(1, 1));
        QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, s.at(1) + QPoint(1, 1));
        QCOMPARE(s.bytes(), fiveLinkedPoints());
        QVERIFY(!s.undo()->isEnabled());

        s.key(Qt::Key_Escape);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Browse);
    }

    void clicksOnTwoPointsWriteWhatLinkWrites_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<Modifiers>("modifiers");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("one way") << 0 << 2 << Modifiers{} << QStringList{"link", "FILE", "--from", "0", "--to", "2"};
        QTest::newRow("both ways") << 4 << 0 << Modifiers{Qt::ShiftModifier}
                                   << QStringList{"link", "FILE", "--from", "4", "--to", "0", "--both-ways"};
    }
    void clicksOnTwoPointsWriteWhatLinkWrites() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(Modifiers, modifiers);
        QFETCH(QStringList, command);
        Session s;
        s.key(Qt::Key_L);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Link);
        QVERIFY(s.status().startsWith("A click chooses point A"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(a));
        QCOMPARE(dynamic_cast<LinkTool&>(s.canvas->tool()).chosen(), std::optional(a));
        QVERIFY(s.status().startsWith(QStringLiteral("Point %1 chosen").arg(a)));
        QCOMPARE(s.bytes(), fiveLinkedPoints());
        QTest::mouseClick(s.canvas, Qt::LeftButton, modifiers, s.at(b));
        QCOMPARE(s.bytes(), afterTheCommand(s.f.files, command));
        QCOMPARE(dynamic_cast<LinkTool&>(s.canvas->tool()).chosen(), std::nullopt);
        QVERIFY(s.status().startsWith("A click chooses point A"));
        s.undo()->trigger();
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void ctrlClickOnALineWritesWhatUnlinkWrites_data() {
        QTest::addColumn<int>("near");  // the end the click lies nearer
        QTest::addColumn<int>("other"); // the line's other end
        QTest::addColumn<double>("offset");
        QTest::addColumn<Modifiers>("modifiers");
        QTest::addColumn<QStringList>("command"); // empty: nothing is written
        const Modifiers ctrl{Qt::ControlModifier};
        const Modifiers ctrlShift{Qt::ControlModifier | Qt::ShiftModifier};
        QTest::newRow("one direction of a pair")
            << 0 << 1 << 3.0 << ctrl << QStringList{"unlink", "FILE", "--from", "0", "--to", "1"};
        QTest::newRow("the other direction")
            << 1 << 0 << -3.5 << ctrl << QStringList{"unlink", "FILE", "--from", "1", "--to", "0"};
        QTest::newRow("both directions")
            << 3 << 2 << 2.0 << ctrlShift << QStringList{"unlink", "FILE", "--from", "3", "--to", "2", "--both-ways"};
        QTest::newRow("a one-way link from its near end")
            << 3 << 4 << 0.0 << ctrl << QStringList{"unlink", "FILE", "--from", "3", "--to", "4"};
        QTest::newRow("a one-way link both directions from its far end")
            << 4 << 3 << 1.0 << ctrlShift << QStringList{"unlink", "FILE", "--from", "4", "--to", "3", "--both-ways"};
        QTest::newRow("5 pixels off the line") << 0 << 1 << 5.0 << ctrl << QStringList{};
        QTest::newRow("no Ctrl: no deletion") << 0 << 1 << 0.0 << Modifiers{} << QStringList{};
    }
    void ctrlClickOnALineWritesWhatUnlinkWrites() {
        QFETCH(int, near);
        QFETCH(int, other);
        QFETCH(double, offset);
        QFETCH(Modifiers, modifiers);
        QFETCH(QStringList, command);
        Session s;
        s.key(Qt::Key_L);
        const MessageBoxCloser closer;
        QTest::mouseClick(s.canvas, Qt::LeftButton, modifiers,
                          s.alongLine(near, other, 0.3, offset));
        QVERIFY(closer.seen().empty());
        if (command.isEmpty()) {
            QCOMPARE(s.bytes(), fiveLinkedPoints());
            QVERIFY(!s.undo()->isEnabled());
            return;
        }
        QCOMPARE(s.bytes(), afterTheCommand(s.f.files, command));
        s.undo()->trigger();
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void refusalsAreSaidAsTheWindowSaysThem_data() {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<Modifiers>("modifiers");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("exists") << 0 << 1 << Modifiers{} << "Add link"
                                << "Point 0 already has a link to point 1.";
        QTest::newRow("back exists") << 4 << 3 << Modifiers{Qt::ShiftModifier} << "Add link"
                                     << "Point 3 already has a link back to point 4: no link "
                                        "was added.";
        QTest::newRow("itself") << 2 << 2 << Modifiers{} << "Add link"
                                << "A link cannot lead from point 2 to itself.";
        // Ctrl+click on the one-way 1 -> 2 nearer 2, whose links to 1 there are none of.
        QTest::newRow("no link to delete") << 2 << 1 << Modifiers{Qt::ControlModifier}
                                           << "Delete link"
                                           << "Point 2 has no link to point 1: nothing was "
                                              "deleted.";
    }
    void refusalsAreSaidAsTheWindowSaysThem() {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(Modifiers, modifiers);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        Session s;
        s.key(Qt::Key_L);
        const MessageBoxCloser closer;
        if (modifiers & Qt::ControlModifier) {
            QTest::mouseClick(s.canvas, Qt::LeftButton, modifiers, s.alongLine(a, b, 0.3, 1));
        } else {
            QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(a));
            QTest::mouseClick(s.canvas, Qt::LeftButton, modifiers, s.at(b));
        }
        QTRY_COMPARE(closer.seen().size(), std::size_t(1));
        QCOMPARE(closer.seen()[0].caption, caption);
        QCOMPARE(closer.seen()[0].text, text);
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void escDropsTheChosenPointThenLeavesTheTool() {
        Session s;
        s.key(Qt::Key_L);
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(1));
        s.key(Qt::Key_Escape);
        QCOMPARE(dynamic_cast<LinkTool&>(s.canvas->tool()).chosen(), std::nullopt);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Link);
        QVERIFY(s.status().startsWith("A click chooses point A"));
        // The next click chooses again rather than linking from 1.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(3));
        QCOMPARE(dynamic_cast<LinkTool&>(s.canvas->tool()).chosen(), std::optional(3));
        s.key(Qt::Key_Escape);
        s.key(Qt::Key_Escape);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Browse);
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void theRoutesOpenSlotIsNoLink() {
        Session s;
        // A route's Start after point 4: its first slot waits for the next step, target 0.
        s.f.typeCoordinates("450", "0", "30");
        QTest::mouseClick(s.f.get<QPushButton>("Command2"), Qt::LeftButton);
        QVERIFY(!s.f.get<QRadioButton>("Option1")->isEnabled());
        QVERIFY(s.settled());
        const Bytes started = s.bytes();
        s.key(Qt::Key_L);
        {
            // Where its slot would draw a line to point 0, there is no link to delete.
            const MessageBoxCloser closer;
            QTest::mouseClick(s.canvas, Qt::LeftButton, Qt::ControlModifier,
                              s.alongLine(5, 0, 0.1, 0));
            QCOMPARE(s.bytes(), started);
            QVERIFY(!s.f.get<QRadioButton>("Option1")->isEnabled());
        }
        // Nor is it a link to 0 already: 5 -> 0 is added after it, as Add link adds it.
        const MessageBoxCloser closer;
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(5));
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(0));
        auto expected = addLink(started, 6, 5, 0, false, 5);
        QVERIFY(expected);
        QCOMPARE(s.bytes(), expected->image);
    }

    void statusFollowsTheLanguage() {
        Session s;
        s.key(Qt::Key_L);
        s.map->setLanguage('f');
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(4));
        QVERIFY(s.status().startsWith(QStringLiteral("Point 4 choisi")));
        QCOMPARE(s.map->findChild<QPushButton*>("mapToolMove")->text(),
                 QStringLiteral("Déplacer (M)"));
        s.map->setLanguage('r');
        QVERIFY(s.status().startsWith(QStringLiteral("Выбрана точка 4")));
    }
};

QTEST_MAIN(MapMoveLinkTest)
#include "map_move_link.moc"
