// The digit-only key filter on the N.P. search box, and the flat buttons' captions.

#include "widgets/flat_widgets.h"

#include "support/window_fixtures.h"
#include "widgets/fonts.h"

#include <QLineEdit>
#include <QTest>

using namespace trovela;
using namespace trovela::test;

class FlatWidgets : public QObject {
    Q_OBJECT
  private slots:
    void digitOnlyFilterDropsEveryOtherTypedCharacter();
    void digitOnlyFilterLetsEditingKeysAct();
    void graphicButtonNarrowsAWordTooWideForIt();
};

void FlatWidgets::digitOnlyFilterDropsEveryOtherTypedCharacter() {
    WindowFixture f;
    auto* box = f.get<QLineEdit>("Text7");
    QTest::keyClicks(box, "1a2-3 .,+4");
    QCOMPARE(box->text(), QStringLiteral("1234"));
    // Backspace and Enter type characters too, and are dropped like the rest.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QStringLiteral("1234"));
    QTest::keyClicks(box, "56");
    QCOMPARE(box->text(), QStringLiteral("12345")); // at most five characters
}

void FlatWidgets::digitOnlyFilterLetsEditingKeysAct() {
    WindowFixture f;
    auto* box = f.get<QLineEdit>("Text7");
    QTest::keyClicks(box, "123");
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClicks(box, "9");
    QCOMPARE(box->text(), QStringLiteral("1293"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("129"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("29"));
}

void FlatWidgets::graphicButtonNarrowsAWordTooWideForIt() {
    // Command6 in French: the fallback faces run wider than the caption was fitted to.
    GraphicButton button(QStringLiteral("Rechercher"));
    button.setFont(controlFont({}));
    button.setFace(Qt::white);
    button.resize(59, 33);
    if (button.fontMetrics().horizontalAdvance(button.text()) <= button.width() - 4) {
        QSKIP("the caption fits this face as it stands");
    }
    // The caption's ink, inside the edges the button draws: not cut at either side.
    const QImage image = button.grab().toImage();
    int first = -1, last = -1;
    for (int x = 2; x < image.width() - 2; ++x) {
        for (int y = 2; y < image.height() - 2; ++y) {
            if (qGray(image.pixel(x, y)) < 160) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    QVERIFY(first > 2);
    QVERIFY(last < image.width() - 3);
}

QTEST_MAIN(FlatWidgets)
#include "flat_widgets.moc"
