// A caption too big for its room gets the widest stretch of its font in which it fits:
// the same stretch that trying every one from the widest down finds.

#include "widgets/fitted_text.h"
#include "widgets/fonts.h"

#include <QFontMetrics>
#include <QTest>

using namespace trovela;

namespace {

/// The widest stretch below the font's own in which text fits room, trying each in
/// turn; the narrowest one when none does.
int widestFittingStretch(QFont font, const QString& text, const QSize& room, int flags) {
    for (int stretch = QFont::Unstretched - 1; stretch > 2; --stretch) {
        font.setStretch(stretch);
        if (textFits(font, text, room, flags)) {
            return stretch;
        }
    }
    return 2;
}

constexpr int oneLine = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
constexpr int wrapped = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

class FittedTextTest : public QObject {
    Q_OBJECT
  private slots:
    void captionTakesTheWidestStretchThatFits_data();
    void captionTakesTheWidestStretchThatFits();
    void captionThatFitsKeepsItsFont();
};

void FittedTextTest::captionTakesTheWidestStretchThatFits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("share"); // of the room's width, in percent of the text's
    QTest::addColumn<int>("lines"); // of the font's height the room is
    QTest::addColumn<int>("flags");
    QTest::newRow("a pixel too wide") << "FRA" << 97 << 1 << oneLine;
    QTest::newRow("a tenth too wide") << "Rechercher" << 90 << 1 << oneLine;
    QTest::newRow("half too wide") << "Chercher un type" << 60 << 1 << oneLine;
    QTest::newRow("nothing fits") << "Parcours machine" << 1 << 1 << oneLine;
    QTest::newRow("a word wider than its wrapped room") << "Диапазон поиска" << 45 << 3 << wrapped;
    QTest::newRow("a line too many") << "Tolérance de la recherche" << 45 << 2 << wrapped;
}

void FittedTextTest::captionTakesTheWidestStretchThatFits() {
    QFETCH(QString, text);
    QFETCH(int, share);
    QFETCH(int, lines);
    QFETCH(int, flags);
    const QFont font = controlFont({});
    const QFontMetrics metrics(font);
    const QSize room(std::max(1, metrics.horizontalAdvance(text) * share / 100),
                     metrics.height() * lines);
    QVERIFY(!textFits(font, text, room, flags));
    const QFont fitted = fittedFont(font, text, room, flags);
    QCOMPARE(fitted.stretch(), widestFittingStretch(font, text, room, flags));
    QCOMPARE(fitted.families(), font.families());
    QCOMPARE(fitted.pointSizeF(), font.pointSizeF());
}

void FittedTextTest::captionThatFitsKeepsItsFont() {
    // Fitted before to a narrower room: the stretch goes once the caption fits again.
    QFont font = controlFont({});
    font.setStretch(70);
    const QString text = QStringLiteral("ENG");
    const QSize room(QFontMetrics(controlFont({})).horizontalAdvance(text) + 4, 20);
    QCOMPARE(fittedFont(font, text, room, oneLine).stretch(), int(QFont::AnyStretch));
    QCOMPARE(fittedFont(font, QString(), QSize(1, 1), oneLine).stretch(), int(QFont::AnyStretch));
}

QTEST_MAIN(FittedTextTest)
#include "fitted_text.moc"
