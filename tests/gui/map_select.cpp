// The map's Select tool driven by mouse and keys: what a click, Shift+click, a rectangle
// and Ctrl+A select, Esc dropping a rectangle and going back to browsing; and the edits
// on the selection from the map's menu, each writing what trovela-cli or the core edit
// writes, one undo step taking it back.

#include "support/map_session.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>

using namespace trovela;
using namespace trovela::test;

namespace {

struct Session : MapSession {
    /// The selection's edit from the map's menu, its question answered with button.
    void fromMenu(const char* item, const QString& button = "selectionEditYes") {
        answerModal([button](QWidget* modal) {
            if (auto* yes = modal->findChild<QPushButton*>(button)) {
                yes->click();
            }
        });
        std::unique_ptr<QMenu> menu(canvas->menuAt(at(0)));
        QVERIFY(menu);
        menu->findChild<QAction*>(item)->trigger();
    }
    /// Runs answer on the next modal window once it is up.
    static void answerModal(std::function<void(QWidget*)> answer) {
        auto* timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                timer->deleteLater();
                timer->stop();
                answer(modal);
            }
        });
        timer->start();
    }
    std::vector<std::int32_t> selection() const { return canvas->selection(); }
};

/// The file after trovela-cli runs, one after another, each with its arguments (FILE in
/// them), on a copy of
/// fiveLinkedPoints().
Bytes afterTheTool(const TempFolder& folder, const std::vector<QStringList>& runs) {
    const auto file = folder.write("cli.bin", fiveLinkedPoints());
    for (QStringList arguments : runs) {
        arguments.replaceInStrings(QRegularExpression("^FILE$"),
                                   QString::fromStdString(file.string()));
        QProcess process;
        process.start(QStringLiteral(TROVELA_BINARY_DIR "/cli/trovela-cli"),
                      arguments << "--no-backup");
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            qWarning() << "trovela-cli failed:" << arguments << process.readAllStandardError();
            return {};
        }
    }
    return readBytes(file);
}

using Points = std::vector<std::int32_t>;

} // namespace

class MapSelectTest : public QObject {
    Q_OBJECT
  private slots:
    void clicksRectanglesAndKeysSelect() {
        Session s;
        s.key(Qt::Key_S);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Select);
        QVERIFY(s.map->findChild<QPushButton*>("mapToolSelect")->isChecked());
        QVERIFY(s.map->findChild<QLabel*>("mapToolStatus")->text().startsWith("A click selects"));

        // One point selected is also put on show.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, s.at(3));
        QCOMPARE(s.selection(), (Points{3}));
        QCOMPARE(s.f.get<QLabel>("Label8(0)")->text(), QStringLiteral("3"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, Qt::ShiftModifier, s.at(1));
        QCOMPARE(s.selection(), (Points{1, 3}));
        QCOMPARE(s.map->findChild<QLabel*>("mapSelection")->text().section('\n', 0, 0),
                 QStringLiteral("Points selected: 2"));
        QTest::mouseClick(s.canvas, Qt::LeftButton, Qt::ShiftModifier, s.at(3));
        QCOMPARE(s.selection(), (Points{1}));

        // A rectangle around points 2 to 4 (Shift adds them to 1).
        const QPoint from = s.at(2) + QPoint(-10, -10);
        const QPoint to = s.at(4) + QPoint(10, 10);
        QTest::mousePress(s.canvas, Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(from.x(), std::min(from.y(), s.at(3).y() - 10)));
        QTest::mouseMove(s.canvas, QPoint(to.x(), std::max(to.y(), s.at(3).y() + 10)));
        QTest::mouseRelease(s.canvas, Qt::LeftButton, Qt::ShiftModifier,
                            QPoint(to.x(), std::max(to.y(), s.at(3).y() + 10)));
        QCOMPARE(s.selection(), (Points{1, 2, 3, 4}));

        // Esc during a rectangle drops it and selects nothing new.
        QTest::mousePress(s.canvas, Qt::LeftButton, {}, s.at(0) + QPoint(-10, -10));
        QTest::mouseMove(s.canvas, s.at(0) + QPoint(10, 10));
        s.key(Qt::Key_Escape);
        QTest::mouseRelease(s.canvas, Qt::LeftButton, {}, s.at(0) + QPoint(10, 10));
        QCOMPARE(s.selection(), (Points{1, 2, 3, 4}));
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Select);

        s.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(s.selection(), (Points{0, 1, 2, 3, 4}));
        // A click on the ground clears the selection; Esc goes back to browsing.
        QTest::mouseClick(s.canvas, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(s.selection().empty());
        s.key(Qt::Key_Escape);
        QCOMPARE(s.map->currentTool(), MapWindow::Tool::Browse);
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void deletingTheSelectionIsTheToolsDeletionsFromTheHighest() {
        Session s;
        s.key(Qt::Key_S);
        s.canvas->setSelection({1, 3});
        // Cancelled: nothing written.
        s.fromMenu("mapDeleteSelected", "selectionEditNo");
        QCOMPARE(s.bytes(), fiveLinkedPoints());
        // The main window's Edit menu offers the same edit while points are selected.
        QAction* item = s.f.get<QAction>("deleteSelected");
        QVERIFY(item->isEnabled());
        QCOMPARE(item->text(), QStringLiteral("Delete the selected points…"));
        Session::answerModal([](QWidget* modal) {
            QCOMPARE(modal->findChild<QLabel*>("qt_msgbox_label")->text(),
                     QStringLiteral("Delete 2 points?\nLinks from other points into them that "
                                    "go with them: 2."));
            modal->findChild<QPushButton*>("selectionEditYes")->click();
        });
        item->trigger();
        QCOMPARE(s.bytes(), afterTheTool(s.f.files, {{"delete", "FILE", "--point", "3"},
                                                     {"delete", "FILE", "--point", "1"}}));
        QVERIFY(s.selection().empty()); // its indexes named other points now
        QVERIFY(!item->isEnabled());
        QCOMPARE(s.f.get<QAction>("undo")->text(),
                 QStringLiteral("Undo deletion of the selected points from point 1"));
        s.f.get<QAction>("undo")->trigger();
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void yOfTheSelectionIsSetYOfTheTool() {
        Session s;
        s.key(Qt::Key_S);
        s.canvas->setSelection({0, 2, 4});
        Session::answerModal([](QWidget* dialog) {
            dialog->findChild<QRadioButton*>("selectionYShift")->setChecked(true);
            dialog->findChild<QLineEdit*>("selectionYValue")->setText("-2,5");
            dialog->findChild<QPushButton*>("selectionYOk")->click();
        });
        std::unique_ptr<QMenu> menu(s.canvas->menuAt(s.at(0)));
        menu->findChild<QAction*>("mapSetSelectedY")->trigger();
        QCOMPARE(s.bytes(), afterTheTool(s.f.files, {{"set-y", "FILE", "--point", "0", "--point",
                                                      "2", "--point", "4", "--by", "-2.5"}}));
        s.f.get<QAction>("undo")->trigger();
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }

    void linksAmongTheSelection_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Points>("points");
        QTest::newRow("delete") << "mapDeleteLinksAmong" << Points{1, 2, 3};
        QTest::newRow("two-way") << "mapMakeTwoWay" << Points{1, 2, 3, 4};
    }
    void linksAmongTheSelection() {
        QFETCH(QString, item);
        QFETCH(Points, points);
        Session s;
        s.key(Qt::Key_S);
        s.canvas->setSelection(points);
        s.fromMenu(item.toLatin1().constData());
        const auto expected = item == "mapMakeTwoWay" ? makeLinksTwoWay(fiveLinkedPoints(), 5, points)
                                                      : deleteLinksAmong(fiveLinkedPoints(), 5, points);
        QCOMPARE(s.bytes(), expected->image);
        // The selection stays: no point changed its index.
        QCOMPARE(s.selection(), points);
        s.f.get<QAction>("undo")->trigger();
        QCOMPARE(s.bytes(), fiveLinkedPoints());
    }
};

QTEST_MAIN(MapSelectTest)
#include "map_select.moc"
