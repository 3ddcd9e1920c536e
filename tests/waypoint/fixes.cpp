/*
 * Checks that mending the findings of a waypoint file gives exactly the expected bytes, the
 * expected lines about each change, and a file in which a second run changes nothing. A test
 * builds a file image from point records, has it parsed and checked, passes a choice of the
 * findings to fixFindings and compares the resulting image with one built by hand. Findings carry
 * the point and link indexes of the image they came from, so they must be used with that same
 * image. Two further tests make random files from fixed seeds and compare the results with simple
 * models written here: a stable sort for the x order and a spreading of labels for the islands.
 */
#include "waypoint/fixes.h"

#include "support/checked_files.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

using namespace trovela;
using namespace trovela::test;

namespace {

// No open route slot is passed, so a placeholder link counts as a finding wherever it stands.
std::vector<Finding> findingsOf(const Bytes& bytes) {
    return checkWaypointImage(parseWaypointImage(bytes));
}

/// The findings trovela-cli fix mends with these kind names: without names, every kind
/// with a fix except those that must be named.
std::vector<Finding> chosenIn(const std::vector<Finding>& findings, const QStringList& kinds) {
    std::vector<Finding> chosen;
    for (const Finding& f : findings) {
        // The name comes as a pointer and a length, and both are passed on so that nothing depends
        // on a zero byte after it.
        const bool named = kinds.contains(QString::fromUtf8(kindName(f.kind).data(),
                                                            int(kindName(f.kind).size())));
        // Being fixable is needed in both cases: naming a kind does not make a finding without a
        // fix eligible. The comparison goes by name, so kinds that share a name are chosen
        // together.
        if (f.fixable && (kinds.isEmpty() ? !fixNeedsNaming(f.kind) : named)) {
            chosen.push_back(f);
        }
    }
    return chosen;
}

PointRecord typed(PointRecord p, std::int16_t type) {
    p.type = type;
    return p;
}

PointRecord numbered(float x, std::int16_t np) {
    PointRecord p = npPoint(x);
    p.np = np;
    return p;
}

// The bytes are taken by value, so the caller's image stays as it was and can serve in several
// rows.
Bytes appended(Bytes bytes, const Bytes& tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// Gives one link as it lies in the file, for slots placed after the last link that belongs to a
// point.
Bytes linkBytes(const LinkRecord& link) {
    const auto encoded = encodeLink(link);
    return Bytes(encoded.begin(), encoded.end());
}

} // namespace

class FixesTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row holds a file, the kinds named on request, the exact image wanted and the lines
    // reporting the changes. An empty list of kinds stands for the default choice made by
    // chosenIn().
    void fixes_data() {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<Bytes>("expected");
        QTest::addColumn<QStringList>("changes");
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Many rows damage this pair in one way and must get it back byte for byte. Its points lie
        // 3 and 4 apart along two axes, so the distance both ways is 5.
        const Bytes sound = checkedFile(soundPair());

        QTest::newRow("distance-mismatch")
            << checkedFile({{point(0), {{1, 1, 5.06f}}}, {point(3, 4, 0), {{0, 1, 5}}}})
            << QStringList() << sound
            << QStringList{"distance-mismatch point 0 link 0: distance 5.06 set to 5"};
        // Neither value can be compared with a tolerance, so both have a kind of their own. They
        // are worked out anew from the coordinates, each end by itself.
        QTest::newRow("distance-not-finite")
            << checkedFile({{point(0), {{1, 1, inf}}}, {point(3, 4, 0), {{0, 1, nan}}}})
            << QStringList() << sound
            << QStringList{"distance-not-finite point 0 link 0: distance Infinity set to 5",
                           "distance-not-finite point 1 link 0: distance NaN set to 5"};
        // The file has two points, so the valid targets are 0 and 1. The bad link is deleted and
        // not pointed elsewhere, and the good one before it stays.
        QTest::newRow("target-out-of-range")
            << checkedFile({{point(0), {{1, 1, 5}, {7, 1, 0}}}, {point(3, 4, 0), {{0, 1, 5}}}})
            << QStringList() << sound
            << QStringList{"target-out-of-range point 0 link 1: link to 7 deleted"};
        QTest::newRow("self-link")
            << checkedFile({{point(0), {{0, 1, 0}, {1, 1, 5}}}, {point(3, 4, 0), {{0, 1, 5}}}})
            << QStringList() << sound
            << QStringList{"self-link point 0 link 0: link to 0 deleted"};
        // The target alone makes a duplicate: the third link has another type and still goes. The
        // lines say link 1 and link 2, the places in the file as it was, although deleting link 1
        // moves the next one down.
        QTest::newRow("duplicate-link, later copies")
            << checkedFile({{point(0), {{1, 1, 5}, {1, 1, 5}, {1, 2, 5}}},
                            {point(3, 4, 0), {{0, 1, 5}}}})
            << QStringList{"duplicate-link"} << sound
            << QStringList{"duplicate-link point 0 link 1: link to 1 deleted",
                           "duplicate-link point 0 link 2: link to 1 deleted"};
        // The first copy is normally the one kept, but a placeholder, link type 255, gives way to
        // a real link that comes after it.
        QTest::newRow("duplicate-link, the placeholder copy first")
            << checkedFile({{point(0), {{1, 255, 0}, {1, 1, 5}}}, {point(3, 4, 0), {{0, 1, 5}}}})
            << QStringList{"duplicate-link"} << sound
            << QStringList{"duplicate-link point 0 link 0: link to 1 deleted"};
        // This placeholder points at its own point, and yet it is reported and deleted once, as a
        // placeholder and not as a link to itself.
        QTest::newRow("route-placeholder")
            << checkedFile({{point(0), {{1, 1, 5}, {0, 255, 7}}}, {point(3, 4, 0), {{0, 1, 5}}}})
            << QStringList() << sound
            << QStringList{"route-placeholder point 0 link 1: link to 0 deleted"};
        auto differing = soundPair();
        differing[1].record.linkCount2 = 4;
        QTest::newRow("link-counts-differ")
            << checkedFile(differing) << QStringList() << sound
            << QStringList{"link-counts-differ point 1: linkCount2 4 set to 1"};
        // linkCount2 follows linkCount when a link goes, where the two were equal.
        auto both = soundPair();
        // Point 0 now has two links and a second count of 9. One link is deleted, and the count is
        // then set to 1, the number left at the end, not to the 2 that the file started with.
        both[0].links.push_back({0, 1, 0});
        both[0].record.linkCount2 = 9;
        QTest::newRow("link-counts-differ after a link deleted")
            << checkedFile(both) << QStringList() << sound
            << QStringList{"self-link point 0 link 1: link to 0 deleted",
                           "link-counts-differ point 0: linkCount2 9 set to 1"};
        // The link added to point 1 leads back to 0 and has type 2, which is the type of point 1.
        // The type 1 of the link it answers is not copied.
        QTest::newRow("missing-back-link, with the target's type")
            << checkedFile({{point(0), {{1, 1, 5}}}, {typed(point(3, 4, 0), 2), {}}})
            << QStringList() << checkedFile({{point(0), {{1, 1, 5}}}, {typed(point(3, 4, 0), 2), {{0, 2, 5}}}})
            << QStringList{"missing-back-link point 0 link 0: link back from point 1 added, "
                           "distance 5"};
        // The first point with 7 keeps it, and the later two get the lowest free numbers. 1 is
        // taken, so point 3 gets 2, and since that is then in use point 4 gets 3. The point
        // numbered 0 is left alone.
        QTest::newRow("duplicate-np, named")
            << checkedFile({{numbered(0, 7), {}}, {numbered(1, 1), {}}, {numbered(2, 0), {}},
                            {numbered(3, 7), {}}, {numbered(4, 7), {}}})
            << QStringList{"duplicate-np"}
            << checkedFile({{numbered(0, 7), {}}, {numbered(1, 1), {}}, {numbered(2, 0), {}},
                            {numbered(3, 2), {}}, {numbered(4, 3), {}}})
            << QStringList{"duplicate-np point 3: N.P. number 7 set to 2",
                           "duplicate-np point 4: N.P. number 7 set to 3"};
        // The 11 bytes are one slot of 8 and 3 more. The slot could be read as a link, but no
        // point counts it, so it is cut off with the rest.
        QTest::newRow("size-mismatch, a whole slot and a part")
            << appended(sound, {1, 0, 1, 0, 0, 0, 0, 0, 9, 9, 9}) << QStringList{"size-mismatch"}
            << sound
            << QStringList{"size-mismatch file: the 11 bytes after the last link cut off"};
        // Not named, neither N.P. numbers nor the bytes at the end are touched.
        const Bytes unnamed = appended(
            checkedFile({{numbered(0, 7), {{1, 1, 1}, {1, 1, 1}}}, {numbered(1, 7), {{0, 1, 1}}}}),
            {5});
        // The second link to point 1 is deleted, which shows that the default choice did run while
        // the number 7 on both points and the last byte were passed over.
        QTest::newRow("named kinds stay without a name")
            << unnamed << QStringList()
            << appended(checkedFile({{numbered(0, 7), {{1, 1, 1}}}, {numbered(1, 7), {{0, 1, 1}}}}),
                        {5})
            << QStringList{"duplicate-link point 0 link 1: link to 1 deleted"};

        // Stable for equal X, -0 equal to +0, NaN last; every target of a point follows
        // it, in the whole slot after the last link too; -1 and 9 stay, as do distances.
        const Bytes unsorted =
            appended(checkedFile({{npPoint(10), {{1, 1, 1}, {2, 1, 2}}},
                                  {npPoint(nan), {{0, 1, 3}}},
                                  {npPoint(0.0f), {{3, 1, 4}, {-1, 1, 5}}},
                                  {npPoint(5), {{9, 1, 6}}},
                                  {npPoint(-0.0f), {}}}),
                     appended(linkBytes({4, 1, 7}), {4, 0}));
        // In the new order the old points are 2, 4, 3, 0, 1, so old 0 becomes 3, 1 becomes 4, 2
        // becomes 0, 3 becomes 2 and 4 becomes 1. The links of old point 0, to 1 and 2, thus lead
        // to 4 and 0. The slot after the last link goes from 4 to 1, but the final two bytes,
        // which also read as 4, are no whole slot and stay.
        const Bytes sorted =
            appended(checkedFile({{npPoint(0.0f), {{2, 1, 4}, {-1, 1, 5}}},
                                  {npPoint(-0.0f), {}},
                                  {npPoint(5), {{9, 1, 6}}},
                                  {npPoint(10), {{4, 1, 1}, {0, 1, 2}}},
                                  {npPoint(nan), {{3, 1, 3}}}}),
                     appended(linkBytes({1, 1, 7}), {4, 0}));
        QTest::newRow("x-order") << unsorted << QStringList{"x-order"} << sorted
                                 << QStringList{"x-order file: points put in ascending x order, "
                                                "5 of them moved"};

        // Several kinds at once: deletions first, then the rest, the order last, the
        // indexes of the lines those of the file as it was.
        QTest::newRow("several kinds")
            << checkedFile({{point(3, 4, 0), {{1, 1, 5}, {1, 1, 5}}},
                            {point(0), {{1, 1, 0}, {2, 1, 9}}},
                            {point(6, 8, 0), {{1, 1, 10}}}})
            << QStringList()
            << checkedFile({{point(0), {{2, 1, 10}, {1, 1, 5}}},
                            {point(3, 4, 0), {{0, 1, 5}}},
                            {point(6, 8, 0), {{0, 1, 10}}}})
            << QStringList{"duplicate-link point 0 link 1: link to 1 deleted",
                           "self-link point 1 link 0: link to 1 deleted",
                           "missing-back-link point 0 link 0: link back from point 1 added, "
                           "distance 5",
                           "distance-mismatch point 1 link 1: distance 9 set to 10",
                           "x-order file: points put in ascending x order, 2 of them moved"};
    }

    void fixes() {
        QFETCH(Bytes, file);
        QFETCH(QStringList, kinds);
        QFETCH(Bytes, expected);
        QFETCH(QStringList, changes);
        const auto before = findingsOf(file);
        // The findings are made from the same bytes that fixFindings gets, because their indexes
        // mean nothing in another image.
        const auto chosen = chosenIn(before, kinds);
        const FixResult fixed = fixFindings(file, chosen);
        QVERIFY2(fixed.image == expected, imageDifference(fixed.image, expected));
        QStringList lines;
        for (const FixChange& change : fixed.changes) {
            lines << QString::fromStdString(change.line());
        }
        // The order of the lines counts too. In the row with several kinds the point at x 3 ends
        // at index 1, but its lines call it point 0, as in the file that was passed in.
        QCOMPARE(lines, changes);
        // No finding of a kind fixed is left.
        for (const Finding& f : findingsOf(fixed.image)) {
            // Stricter than asking whether the chosen findings are gone: the mended file may have
            // no finding of such a kind, including one that another fix could have brought about.
            // Kinds are compared by name.
            for (const Finding& c : chosen) {
                QVERIFY2(kindName(f.kind) != kindName(c.kind), formatFinding(f).c_str());
            }
        }
        // A second run finds nothing more to do.
        QVERIFY(!fixFindings(fixed.image, chosenIn(findingsOf(fixed.image), kinds)).changed());
    }

    void findingsWithoutAFixSaySo_data() {
        QTest::addColumn<Bytes>("file");
        QTest::addColumn<QString>("kind");
        // The largest float on either side of zero puts the points twice that far apart, which no
        // float32 can hold, so there is no distance to write.
        const float most = std::numeric_limits<float>::max();
        QTest::newRow("distance beyond float32")
            << checkedFile({{point(-most), {{1, 1, 1}}}, {point(most), {{0, 1, 1}}}})
            << "distance-mismatch";
        // The two points share a number, which would be fixable if it were positive as in the rows
        // above. With a negative one the finding is reported without a fix.
        QTest::newRow("negative N.P. number")
            << checkedFile({{numbered(0, -3), {}}, {numbered(1, -3), {}}}) << "duplicate-np";
        std::vector<FixturePoint> full{{point(0), {}}, {point(1), {{0, 1, 1}}}};
        // Point 0 is filled with 255 links to itself, none of them to point 1. The link back that
        // point 1 lacks would be the 256th. That the links to itself could be deleted first does
        // not make this finding fixable.
        for (int i = 0; i < 255; ++i) {
            full[0].links.push_back({0, 1, 0});
        }
        QTest::newRow("back link to a point with 255 links")
            << checkedFile(full) << "missing-back-link";
        QTest::newRow("isolated point") << checkedFile({{point(0), {}}}) << "isolated-point";
        Bytes cut = checkedFile({{point(0), {{0, 1, 0}, {0, 1, 0}}}});
        // The point still counts two links, but the bytes of the second are gone. The first link
        // is whole and is reported as a link to itself, and yet it must not be offered for fixing
        // in such a file.
        cut.resize(cut.size() - 8);
        QTest::newRow("a link to itself in a file cut short") << cut << "self-link";
    }

    void findingsWithoutAFixSaySo() {
        QFETCH(Bytes, file);
        QFETCH(QString, kind);
        // Without this flag a file that gave no finding of the kind at all would pass the loop
        // unnoticed.
        bool seen = false;
        for (const Finding& f : findingsOf(file)) {
            if (QString::fromUtf8(kindName(f.kind).data()) == kind) {
                seen = true;
                QVERIFY(!f.fixable);
            }
        }
        QVERIFY(seen);
        // All findings are handed over, fixable or not, so fixFindings has to pass over the ones
        // without a fix by itself. Other kinds in the same file may still be mended, as the links
        // of the full point can be, so a change is accepted if the first one is of another kind.
        QVERIFY(!fixFindings(file, findingsOf(file)).changed() ||
                fixFindings(file, findingsOf(file)).changes.front().kind != kindsNamed(kind.toStdString())[0]);
    }

    void kindsHaveStableNames() {
        QStringList names;
        for (const auto name : kindNames()) {
            names << QString::fromUtf8(name.data(), int(name.size()));
        }
        // Both the spelling and the order are fixed by this list, so a new or renamed kind has to
        // be entered here too. The extra parentheses keep the commas from splitting the macro's
        // argument.
        QCOMPARE(names, (QStringList{"short-header", "point-count-out-of-range", "points-past-end",
                                     "links-past-end", "size-mismatch", "target-out-of-range",
                                     "x-order", "link-counts-differ", "coordinate-not-finite",
                                     "far-from-bulk", "distance-not-finite", "distance-mismatch",
                                     "duplicate-np", "self-link", "duplicate-link",
                                     "isolated-point", "missing-back-link", "route-placeholder",
                                     "island"}));
        for (const FindingKind kind : allFindingKinds) {
            QVERIFY(!findingTemplate(kind).empty());
            // A name can stand for more than one kind, so the way back from it gives a list, and
            // the kind has only to be among its members.
            const auto named = kindsNamed(kindName(kind));
            QVERIFY(std::find(named.begin(), named.end(), kind) != named.end());
        }
    }

    void theOpenSlotOfARouteIsNoFault() {
        // Point 0's first slot waits for the route's next step; the other placeholder
        // is a fault.
        const Bytes file = checkedFile(
            {{point(0), {{0, 255, 3}, {1, 1, 5}}}, {point(3, 4, 0), {{0, 1, 5}, {0, 255, 0}}}});
        // The second argument names the open slot by point and link: the first link of point 0.
        // Both findings left concern the second link of point 1, a placeholder whose target the
        // link before it already has.
        const auto inEditor = checkWaypointImage(parseWaypointImage(file), {LinkSlot{0, 0}});
        QCOMPARE(inEditor.size(), std::size_t(2));
        for (const Finding& f : inEditor) {
            QCOMPARE(f.point, 1);
            QCOMPARE(f.linkRow, std::optional<int>(1));
        }
        // Without the open slot the same file gives one finding more, for the placeholder at point
        // 0.
        QCOMPARE(findingsOf(file).size(), std::size_t(3));
    }

    void xOrderAgainstAStableSortModel() {
        // The seed is fixed and the standard lays down what mt19937 yields, so a failing round
        // comes back on the next run.
        std::mt19937 random(12);
        const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity()};
        for (int round = 0; round < 300; ++round) {
            const int n = 2 + int(random() % 40);
            std::vector<FixturePoint> points;
            for (int k = 0; k < n; ++k) {
                // About one x in five is a special value and the others are whole numbers from 0
                // to 11. With up to 41 points many x are equal, which is what shows whether the
                // sort is stable.
                const float x = random() % 5 == 0 ? specials[random() % 5] : float(random() % 12);
                FixturePoint p{npPoint(x), {}};
                const int links = int(random() % 4);
                for (int l = 0; l < links; ++l) {
                    // Some targets are no point of the file: they stay as they are.
                    const int target = int(random() % unsigned(n + 4)) - 2;
                    p.links.push_back({std::int16_t(target), std::int16_t(random() % 3),
                                       float(random() % 100)});
                }
                points.push_back(p);
            }
            Bytes tail;
            for (int s = int(random() % 3); s > 0; --s) {
                const auto slot = linkBytes({std::int16_t(random() % unsigned(n + 2)), 1, 2});
                tail.insert(tail.end(), slot.begin(), slot.end());
            }
            // After up to two whole slots come 0 to 7 bytes that do not fill another, so the tail
            // ends both on and off a slot boundary.
            tail.resize(tail.size() + random() % 8, 0x11);
            const Bytes file = appended(checkedFile(points), tail);

            // The model: a stable sort on a key of our own, then every target moved.
            std::vector<int> order(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                order[std::size_t(k)] = k;
            }
            // The flag puts NaN after the numbers, infinity included, and makes one NaN equal to
            // another. Comparing NaN itself would break the strict weak ordering that stable_sort
            // requires. Adding 0.0 turns -0 into +0, so the two zeros keep their order in the
            // file.
            const auto key = [&](int k) {
                const float x = points[std::size_t(k)].record.x;
                return std::pair<bool, double>(std::isnan(x), std::isnan(x) ? 0.0 : double(x) + 0.0);
            };
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return key(a) < key(b); });
            // The inverse of the order: order gives the old index for each new place, newIndex the
            // new place for each old index. An order of 2, 0, 1 gives 1, 2, 0, and it is the
            // second form that link targets need.
            std::vector<int> newIndex(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                newIndex[std::size_t(order[std::size_t(i)])] = i;
            }
            const auto moved = [&](std::int16_t t) {
                return t >= 0 && t < n ? std::int16_t(newIndex[std::size_t(t)]) : t;
            };
            std::vector<FixturePoint> model;
            for (const int k : order) {
                FixturePoint p = points[std::size_t(k)];
                for (auto& l : p.links) {
                    l.target = moved(l.target);
                }
                model.push_back(p);
            }
            Bytes movedTail = tail;
            // Walks the whole slots, whose first two bytes are the target. In a tail of 19 bytes
            // the slots at 0 and 8 are changed and the last 3 bytes are left.
            for (std::size_t at = 0; at + 8 <= movedTail.size(); at += 8) {
                storeInt16(movedTail.data() + at, moved(loadInt16(movedTail.data() + at)));
            }
            const Bytes expected = appended(checkedFile(model), movedTail);

            std::vector<Finding> xOrderFindings;
            for (const Finding& f : findingsOf(file)) {
                if (kindName(f.kind) == "x-order") {
                    xOrderFindings.push_back(f);
                }
            }
            const FixResult fixed = fixFindings(file, xOrderFindings);
            // A file already in order has no such finding. The empty choice must then give back
            // the same bytes.
            if (xOrderFindings.empty()) {
                QCOMPARE(fixed.image, file);
                continue;
            }
            QVERIFY2(fixed.image == expected, imageDifference(fixed.image, expected));
            // The result also says where each old point went, indexed by its old place, so a
            // caller holding point indexes can carry them over.
            QCOMPARE(fixed.newIndex, std::vector<std::int32_t>(newIndex.begin(), newIndex.end()));
        }
    }

    void islandsAgainstAUnionFind() {
        std::mt19937 random(7);
        const std::int16_t types[] = {1, 2, 4, 16};
        for (int round = 0; round < 200; ++round) {
            const int n = 2 + int(random() % 120);
            std::vector<FixturePoint> points;
            for (int k = 0; k < n; ++k) {
                FixturePoint p{typed(point(float(k)), types[random() % 4]), {}};
                // Targets are drawn from the points of the file, so they can be used as indexes
                // below without a check. A point may link to itself or to the same target twice.
                for (int l = int(random() % 3); l > 0; --l) {
                    // A few placeholders, which join nothing.
                    p.links.push_back({std::int16_t(random() % unsigned(n)),
                                       std::int16_t(random() % 10 == 0 ? 255 : 1), 1});
                }
                points.push_back(p);
            }
            const Bytes file = checkedFile(points);

            // Groups by plain label spreading over links either way, between points of
            // one type; points with no real link to another point are left out.
            std::vector<std::set<int>> next(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                for (const auto& l : points[std::size_t(k)].links) {
                    // Placeholders and links to the point itself join nothing. The rest are
                    // entered at both ends, so a link in one direction is enough, and the sets
                    // drop repeated ones.
                    if (l.linkType != 255 && l.target != k) {
                        next[std::size_t(k)].insert(l.target);
                        next[std::size_t(l.target)].insert(k);
                    }
                }
            }
            std::vector<int> label(static_cast<std::size_t>(n), -1);
            std::map<int, std::vector<std::pair<int, int>>> groups; // type: (size, lowest)
            std::map<int, int> linked;
            for (int k = 0; k < n; ++k) {
                const int type = points[std::size_t(k)].record.type;
                // Points of type 16 start no group, and as a group stays within one type none
                // joins another's either. A point linked only to points of another type does start
                // one: its set is not empty, so it becomes a group of one and counts as linked.
                if (type == 16 || next[std::size_t(k)].empty() || label[std::size_t(k)] >= 0) {
                    continue;
                }
                int size = 0;
                std::vector<int> stack{k};
                // Points are tried in ascending order, so the one that starts a group is its
                // lowest, and k serves both as the label and as the point to report. Labelling
                // before the push keeps a point from being stacked twice.
                label[std::size_t(k)] = k;
                while (!stack.empty()) {
                    const int at = stack.back();
                    stack.pop_back();
                    ++size;
                    for (const int to : next[std::size_t(at)]) {
                        if (label[std::size_t(to)] < 0 && points[std::size_t(to)].record.type == type) {
                            label[std::size_t(to)] = k;
                            stack.push_back(to);
                        }
                    }
                }
                groups[type].push_back({size, k});
                linked[type] += size;
            }
            QStringList expected;
            for (const auto& [type, list] : groups) {
                // A type whose linked points hang together in one group has no islands, so nothing
                // is expected for it.
                if (list.size() < 2) {
                    continue;
                }
                int largest = 0;
                for (std::size_t g = 1; g < list.size(); ++g) {
                    // The strict comparison keeps the earlier group when sizes are equal, which is
                    // the one with the lower first point.
                    if (list[g].first > list[std::size_t(largest)].first) {
                        largest = int(g);
                    }
                }
                expected << QString("file %1 %2 %3 %4")
                                .arg(linked[type])
                                .arg(type)
                                .arg(list.size())
                                .arg(list[std::size_t(largest)].first);
                int named = 0, rest = 0;
                for (std::size_t g = 0; g < list.size(); ++g) {
                    // The largest group and those with at least a tenth of the linked points are
                    // not named one by one. With 60 linked points a group of 6 is left out and a
                    // group of 5 is named. Multiplying avoids the rounding of a division.
                    if (int(g) == largest || list[g].first * 10 >= linked[type]) {
                        continue;
                    }
                    // The first 50 small groups of a type get a line each and the others are only
                    // counted: 53 of them give 50 lines and one more with the number 3.
                    if (named++ < 50) {
                        expected << QString("%1 %2 %3").arg(list[g].second).arg(list[g].first).arg(type);
                    } else {
                        ++rest;
                    }
                }
                if (rest > 0) {
                    expected << QString("file %1 %2").arg(type).arg(rest);
                }
            }
            QStringList actual;
            for (const Finding& f : findingsOf(file)) {
                if (kindName(f.kind) == "island") {
                    // A negative point marks a finding about the file as a whole. Each line is put
                    // together in the form used for the expected ones, from the place and the
                    // arguments, so the wording of the messages plays no part.
                    QString line = f.point < 0 ? "file" : QString::number(f.point);
                    for (const auto& a : f.arguments) {
                        line += " " + QString::fromStdString(a);
                    }
                    actual << line;
                }
            }
            // Compares the order as well: types ascending, and within a type the summary, the
            // named groups by lowest point, then the count of the others.
            QCOMPARE(actual, expected);
        }
    }
};

QTEST_GUILESS_MAIN(FixesTest)
#include "fixes.moc"
