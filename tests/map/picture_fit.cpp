/*
 * Checks fitPlacement and spanningPlacement against placements whose right answer is known
 * beforehand. Most fit tests start from a chosen "truth", send pixels through it to get
 * pixel-to-ground pairs, hand these to the fit and expect the truth back along with the right
 * residuals. The refusal table instead writes its pairs out by hand and expects an error code.
 * Slots ending in _data fill the table of rows that the slot of the same name then reads with
 * QFETCH.
 */
#include "map/picture_fit.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace trovela;

// Lets the refusal table carry whole vectors of pairs as a column. It specialises a Qt template,
// so it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<PlacementPair>)

namespace {

// Turns scale and angle into the two coefficients a placement holds: scale 0.5 at 30 degrees gives
// a = 0.433 and b = 0.25.
PicturePlacement placement(double scale, double degrees, double tx, double tz) {
    const double turn = degrees * std::numbers::pi / 180;
    return {scale * std::cos(turn), scale * std::sin(turn), tx, tz};
}

PlacementPair pairAt(const PicturePlacement& truth, double u, double v) {
    return {u, v, truth.toWorldX(u, v), truth.toWorldZ(u, v)};
}

// A failed check returns from this helper only: the test is marked as failed, but the caller runs
// on to its next line.
void compare(const PicturePlacement& fitted, const PicturePlacement& truth) {
    // The allowed error grows with the shift, since rounding does too: for -1200 and 850 it is
    // 2050 * 1e-9, about 2e-6. Small shifts keep a floor of 1e-9.
    const double tolerance = 1e-9 * std::max(1.0, std::abs(truth.tx) + std::abs(truth.tz));
    QVERIFY2(std::abs(fitted.a - truth.a) < 1e-12 && std::abs(fitted.b - truth.b) < 1e-12,
             qPrintable(QString("a %1 b %2, wanted %3 %4")
                            .arg(fitted.a, 0, 'g', 17)
                            .arg(fitted.b, 0, 'g', 17)
                            .arg(truth.a, 0, 'g', 17)
                            .arg(truth.b, 0, 'g', 17)));
    QVERIFY(std::abs(fitted.tx - truth.tx) < tolerance);
    QVERIFY(std::abs(fitted.tz - truth.tz) < tolerance);
}

} // namespace

class PictureFitTest : public QObject {
    Q_OBJECT
  private slots:
    void twoPairsAreMatchedExactly_data();
    void twoPairsAreMatchedExactly();
    void morePairsAreFittedWithTheirResidual_data();
    void morePairsAreFittedWithTheirResidual();
    void withoutRotationThePictureKeepsItsUp();
    void pairsThatPlaceNothingAreRefused_data();
    void pairsThatPlaceNothingAreRefused();
    void anUnplacedPictureSpansTheNetwork();
};

void PictureFitTest::twoPairsAreMatchedExactly_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("tz");
    QTest::addColumn<bool>("rotation");
    QTest::newRow("scale and shift") << 2.5 << 0.0 << -1200.0 << 850.0 << true;
    QTest::newRow("scale and shift, no rotation") << 0.125 << 0.0 << 40.0 << -3.0 << false;
    QTest::newRow("turned 30 degrees") << 0.5 << 30.0 << 10.0 << 20.0 << true;
    QTest::newRow("turned -135 degrees") << 3.0 << -135.0 << -500.0 << 0.0 << true;
    QTest::newRow("turned over") << 1.0 << 180.0 << 0.0 << 0.0 << true;
}

void PictureFitTest::twoPairsAreMatchedExactly() {
    QFETCH(double, scale);
    QFETCH(double, degrees);
    QFETCH(double, tx);
    QFETCH(double, tz);
    QFETCH(bool, rotation);
    const PicturePlacement truth = placement(scale, degrees, tx, tz);
    // Two pairs give four equations for the four unknowns a, b, tx and tz, so nothing is left over
    // and both residuals must vanish. The row without rotation has one unknown fewer, and still
    // matches because its truth is upright.
    const std::vector<PlacementPair> pairs{pairAt(truth, 120.5, 88), pairAt(truth, 4000, 3100)};
    const auto fit = fitPlacement(pairs, rotation);
    QVERIFY(fit);
    compare(fit->placement, truth);
    QVERIFY(fit->rmsResidual < 1e-9);
    QVERIFY(fit->maxResidual < 1e-9);
    QCOMPARE(fit->placement.scale(), scale);
    // A half turn can be written as 180 or as -180, so that row passes whatever the sign; compare
    // has already checked its a and b.
    QVERIFY(std::abs(fit->placement.rotationDegrees() - degrees) < 1e-9 ||
            std::abs(std::abs(degrees) - 180) < 1e-9);
    // The way back lands on the pixels again.
    QVERIFY(std::abs(fit->placement.toPictureU(pairs[1].x, pairs[1].z) - 4000) < 1e-9);
    QVERIFY(std::abs(fit->placement.toPictureV(pairs[1].x, pairs[1].z) - 3100) < 1e-9);
}

void PictureFitTest::morePairsAreFittedWithTheirResidual_data() {
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("rotation");
    QTest::newRow("rotation fitted, none there") << 0.0 << true;
    QTest::newRow("rotation fitted, 40 degrees") << 40.0 << true;
    QTest::newRow("no rotation") << 0.0 << false;
}

void PictureFitTest::morePairsAreFittedWithTheirResidual() {
    QFETCH(double, degrees);
    QFETCH(bool, rotation);
    const PicturePlacement truth = placement(1.75, degrees, 300, -700);
    // The corners of a square about its middle, each place moved by d along X, in turns
    // of sign that neither shift, scale nor turn the best fit: it stays the truth, and
    // every pair misses it by d.
    const double d = 4.5;
    // Seen from the middle (1000, 1000) the corners lie at (100, -100), (-100, -100), (-100, 100)
    // and (100, 100). With these signs the moves sum to 0, and so do the moves times u and times
    // v. Changing the order of either array alone can break this.
    const double signs[] = {1, -1, 1, -1};
    const double corners[][2] = {{1100, 900}, {900, 900}, {900, 1100}, {1100, 1100}};
    std::vector<PlacementPair> pairs;
    for (int k = 0; k < 4; ++k) {
        PlacementPair p = pairAt(truth, corners[k][0], corners[k][1]);
        p.x += signs[k] * d;
        pairs.push_back(p);
    }
    const auto fit = fitPlacement(pairs, rotation);
    QVERIFY(fit);
    compare(fit->placement, truth);
    QVERIFY(std::abs(fit->rmsResidual - d) < 1e-9);
    QVERIFY(std::abs(fit->maxResidual - d) < 1e-9);

    // A fifth pair that lies on the truth lowers the mean, not the largest miss.
    pairs.push_back(pairAt(truth, 1000, 1000));
    const auto five = fitPlacement(pairs, rotation);
    QVERIFY(five);
    compare(five->placement, truth);
    // Four squared misses of 20.25 shared among five pairs: sqrt(81 / 5), about 4.02 instead of
    // 4.5.
    QVERIFY(std::abs(five->rmsResidual - d * std::sqrt(4.0 / 5)) < 1e-9);
    QVERIFY(std::abs(five->maxResidual - d) < 1e-9);
}

void PictureFitTest::withoutRotationThePictureKeepsItsUp() {
    // Pairs of a picture turned by 10 degrees: without rotation the fit keeps the scale
    // and misses every pair by the turn; with it they are matched.
    const PicturePlacement truth = placement(2, 10, 0, 0);
    const std::vector<PlacementPair> pairs{pairAt(truth, 0, 0), pairAt(truth, 1000, 0),
                                           pairAt(truth, 0, 1000)};
    const auto turned = fitPlacement(pairs, true);
    QVERIFY(turned);
    QVERIFY(turned->maxResidual < 1e-9);
    const auto upright = fitPlacement(pairs, false);
    QVERIFY(upright);
    // QCOMPARE compares doubles relative to their size, so against 0.0 it accepts nothing but an
    // exact zero.
    QCOMPARE(upright->placement.b, 0.0);
    // The upright fit arrives at 2 * cos(10 degrees), about 1.97, and not at the full 2: only the
    // part of the turned picture that lies along the axes counts.
    QVERIFY(std::abs(upright->placement.a - truth.a) < 1e-12);
    // Each miss is b, about 0.347, times the pixel's distance from the pairs' centre, which comes
    // to an rms of roughly 231.
    QVERIFY(upright->rmsResidual > 100);
}

void PictureFitTest::pairsThatPlaceNothingAreRefused_data() {
    QTest::addColumn<std::vector<PlacementPair>>("pairs");
    QTest::addColumn<bool>("rotation");
    // The refusal travels as an int, so the enum needs no metatype of its own.
    QTest::addColumn<int>("refusal");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("none") << std::vector<PlacementPair>{} << true << int(FitRefusal::TooFewPairs);
    QTest::newRow("one") << std::vector<PlacementPair>{{1, 2, 3, 4}} << true
                         << int(FitRefusal::TooFewPairs);
    QTest::newRow("one pixel twice") << std::vector<PlacementPair>{{10, 10, 0, 0}, {10, 10, 50, 50}}
                                     << true << int(FitRefusal::SamePixel);
    // Three pairs, so the count cannot be the reason for the refusal.
    QTest::newRow("one pixel thrice, without rotation")
        << std::vector<PlacementPair>{{10, 10, 0, 0}, {10, 10, 50, 50}, {10, 10, 9, 9}} << false
        << int(FitRefusal::SamePixel);
    // The best scale here would be 0, which has no way back from ground to pixels.
    QTest::newRow("one place twice") << std::vector<PlacementPair>{{0, 0, 7, 7}, {100, 100, 7, 7}}
                                     << true << int(FitRefusal::SamePlace);
    QTest::newRow("not a number") << std::vector<PlacementPair>{{0, 0, nan, 7}, {100, 100, 7, 7}}
                                  << true << int(FitRefusal::NotANumber);
    // Infinity shares the refusal of NaN. It sits on the picture side here, while the row above
    // spoils the ground side.
    QTest::newRow("infinite")
        << std::vector<PlacementPair>{{0, std::numeric_limits<double>::infinity(), 1, 7},
                                      {100, 100, 7, 7}}
        << true << int(FitRefusal::NotANumber);
    // Left to right on the picture is right to left on the ground.
    QTest::newRow("upside down without rotation")
        << std::vector<PlacementPair>{{0, 0, 100, 0}, {100, 0, 0, 0}} << false
        << int(FitRefusal::UpsideDown);
}

void PictureFitTest::pairsThatPlaceNothingAreRefused() {
    QFETCH(std::vector<PlacementPair>, pairs);
    QFETCH(bool, rotation);
    QFETCH(int, refusal);
    const auto fit = fitPlacement(pairs, rotation);
    QVERIFY(!fit);
    QCOMPARE(int(fit.error()), refusal);
}

void PictureFitTest::anUnplacedPictureSpansTheNetwork() {
    // 3000 units over 600 pixels and 2000 over 400 both give 5 units a pixel, so the picture fills
    // the rectangle both ways.
    const MapRect network{-2000, -500, 1000, 1500};
    const auto placed = spanningPlacement(600, 400, network);
    QCOMPARE(placed.toWorldX(0, 0), -2000.0);
    QCOMPARE(placed.toWorldX(600, 123), 1000.0);
    QCOMPARE(placed.toWorldZ(0, 200), 500.0); // the middle row at the middle in Z
    // Rows count downwards while Z grows upwards: the top row lies 200 rows above the middle, at Z
    // = 1500.
    QCOMPARE(placed.toWorldZ(0, 0), 500.0 + 200 * 5);
    QCOMPARE(placed.b, 0.0);
    // A network of one point: one unit a pixel, the picture's middle on it.
    const auto single = spanningPlacement(10, 20, MapRect{5, 7, 5, 7});
    // A rectangle without extent would give a scale of 0, hence the expected 1.
    QCOMPARE(single.scale(), 1.0);
    QCOMPARE(single.toWorldX(5, 10), 5.0);
    QCOMPARE(single.toWorldZ(5, 10), 7.0);
}

QTEST_GUILESS_MAIN(PictureFitTest)
#include "picture_fit.moc"
