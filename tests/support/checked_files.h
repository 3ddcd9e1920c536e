#pragma once

// Files with one fault each (and a few sound ones), with what trovela-cli check says
// about them, line by line: the checker's tests and the map's list of faults run over
// the same table.

#include "support/fixtures.h"
#include "waypoint/checker.h"

#include <QStringList>
#include <limits>
#include <string>
#include <vector>

namespace trovela::test {

struct CheckedFile {
    std::string name;
    Bytes bytes;
    QStringList findings; ///< formatFinding of each, in order
};

/// buildFile takes linkCount from the links but keeps linkCount2 as given; here both
/// follow the links, as in the game's files, unless a case sets linkCount2 itself.
inline Bytes checkedFile(std::vector<FixturePoint> points) {
    for (auto& p : points) {
        if (p.record.linkCount2 == 0) {
            p.record.linkCount2 = static_cast<std::uint8_t>(p.links.size());
        }
    }
    return buildFile(points);
}

/// Two points 5 apart, joined both ways: a file the checker finds nothing in.
inline std::vector<FixturePoint> soundPair() {
    return {{point(0, 0, 0), {{1, 1, 5.0f}}}, {point(3, 4, 0), {{0, 1, 5.0f}}}};
}

/// Findings about the network's shape (islands, isolated points, links without their
/// link back): no fault of the records, and a generated network has them by chance.
inline bool isNetworkShape(FindingKind kind) {
    const auto name = kindName(kind);
    return name == "island" || name == "isolated-point" || name == "missing-back-link";
}

/// What check prints about bytes, the network's shape left out.
inline QString recordFindings(const Bytes& bytes) {
    QString text;
    for (const auto& f : checkWaypointImage(parseWaypointImage(bytes))) {
        if (!isNetworkShape(f.kind)) {
            text += QString::fromStdString(formatFinding(f)) + '\n';
        }
    }
    return text;
}

inline Bytes withPointCount(Bytes bytes, std::int32_t count) {
    storeInt32(bytes.data() + layout::pointCountOffset, count);
    return bytes;
}

/// An N.P. point at this X, Y and Z: a point without links that is no fault.
inline PointRecord npPoint(float x, float y = 0, float z = 0) {
    PointRecord p = point(x, y, z);
    p.type = 16;
    return p;
}

/// N.P. points at these X, Z 0.
inline Bytes pointsAtX(const std::vector<float>& xs) {
    std::vector<FixturePoint> points;
    for (float x : xs) {
        points.push_back({npPoint(x), {}});
    }
    return checkedFile(points);
}

inline std::vector<CheckedFile> checkedFiles() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<CheckedFile> files;
    auto add = [&](std::string name, Bytes bytes, QStringList findings) {
        files.push_back({std::move(name), std::move(bytes), std::move(findings)});
    };

    add("sound file", checkedFile(soundPair()), {});
    add("no points", checkedFile({}), {});

    // errors
    add("short header", Bytes{0xDF, 0xCE, 0xAB, 0x01, 2},
        {"error file: the file is 5 bytes long, shorter than its 8-byte header"});
    add("negative point count", withPointCount(checkedFile({}), -1),
        {"error file: pointCount -1 is outside 0..32767"});
    add("point count above 32767", withPointCount(checkedFile(soundPair()), 32768),
        {"error file: pointCount 32768 is outside 0..32767",
         "error file: the records of 32768 points end at offset 983048, past the end of the "
         "file (84 bytes)"});
    add("point table past the end", withPointCount(checkedFile(soundPair()), 3),
        {"error file: the records of 3 points end at offset 98, past the end of the file (84 "
         "bytes)"});
    Bytes longer = checkedFile(soundPair());
    longer.insert(longer.end(), {1, 2, 3});
    add("bytes after the last link", longer,
        {"error file: the file is 87 bytes long, but 8 + 30 * 2 + 8 * 2 = 84"});
    Bytes cut = checkedFile({{point(0), {{1, 1, 0}}}, {point(0), {{0, 1, 0}, {0, 1, 0}}}});
    cut.resize(cut.size() - 4);
    add("links past the end", cut,
        {"error point 1: its 2 links end at offset 92, past the end of the file (88 bytes)"});
    add("target above the last point", checkedFile({{point(0), {{2, 1, 0}}}, {point(0), {}}}),
        {"error point 0 link 0: target 2 is outside 0..1",
         "warning point 0: no link leaves it and no link leads to it",
         "warning point 1: no link leaves it and no link leads to it"});
    add("negative target", checkedFile({{point(0), {}}, {point(0), {{0, 1, 0}, {-1, 1, 0}}}}),
        {"error point 1 link 1: target -1 is outside 0..1",
         "warning point 1 link 0: point 0 has no link back to it"});

    // warnings
    add("x below the previous point",
        checkedFile({{point(3, 4, 0), {{1, 1, 5}}}, {point(0), {{0, 1, 5}}}}),
        {"warning point 1: x 0 is below the previous point's x 3"});
    add("equal x is fine", pointsAtX({2, 2}), {});
    // Taking out the one point moved puts X in order; taking out its neighbour does not.
    add("one point moved up in x", pointsAtX({0, 50, 10, 20}),
        {"warning point 1: x 50 is above the next point's x 10"});
    add("the first point moved up", pointsAtX({50, 10, 20}),
        {"warning point 0: x 50 is above the next point's x 10"});
    add("one point moved down in x", pointsAtX({0, 10, -5, 20}),
        {"warning point 2: x -5 is below the previous point's x 10"});
    add("either point of a swap could go", pointsAtX({0, 10, 9, 20}),
        {"warning point 2: x 9 is below the previous point's x 10"});
    add("no one point mends the order", pointsAtX({0, 10, 20, 5, 15}),
        {"warning point 3: x 5 is below the previous point's x 20"});
    add("two steps down", pointsAtX({0, 30, 20, 10, 40}),
        {"warning point 2: x 20 is below the previous point's x 30",
         "warning point 3: x 10 is below the previous point's x 20"});
    auto differing = soundPair();
    differing[1].record.linkCount2 = 4;
    add("linkCount2 differs", checkedFile(differing),
        {"warning point 1: linkCount 1 differs from linkCount2 4"});
    add("coordinate not finite", checkedFile({{npPoint(0, nan, -inf), {}}}),
        {"warning point 0: y is NaN", "warning point 0: z is -Infinity"});
    std::vector<float> street;
    for (int i = 0; i < 300; ++i) {
        street.push_back(float(i));
    }
    street.push_back(3e38f);
    add("a point far from the rest", pointsAtX(street),
        {"warning point 300: x 3e+38, z 0 lie far outside the bulk of the points (x "
         "-28.8..328.8, z -29.8..29.8)"});
    street.pop_back();
    street.push_back(328);
    add("a point near the edge of the bulk", pointsAtX(street), {});
    add("distance not finite", checkedFile({{point(0), {{1, 1, inf}}}, {point(1), {{0, 1, nan}}}}),
        {"warning point 0 link 0: distance is Infinity",
         "warning point 1 link 0: distance is NaN"});
    add("distance off by more than 1% and 0.01",
        checkedFile({{point(0), {{1, 1, 5.06f}}}, {point(3, 4, 0), {{0, 1, 5}}}}),
        {"warning point 0 link 0: distance 5.06 differs from the straight-line distance 5 to "
         "point 1"});
    // The straight line is printed in a float32's shortest digits: 1.4142135, not the
    // double's 1.4142135623730951.
    add("straight-line distance of many digits",
        checkedFile({{point(0), {{1, 1, 3}}}, {point(1, 1, 0), {{0, 1, 1.4142135f}}}}),
        {"warning point 0 link 0: distance 3 differs from the straight-line distance 1.4142135 "
         "to point 1"});
    // The straight line between the ends of float32's range is about 6.8e38, a finite
    // double beyond float32: it is printed as the double it is.
    const float most = std::numeric_limits<float>::max();
    add("straight-line distance beyond float32",
        checkedFile({{point(-most), {{1, 1, 1}}}, {point(most), {}}}),
        {"warning point 0 link 0: distance 1 differs from the straight-line distance "
         "6.805646932770577e+38 to point 1",
         "warning point 0 link 0: point 1 has no link back to it"});
    add("within 0.01 though over 1%",
        checkedFile({{point(0), {{1, 1, 0.509f}}}, {point(0.5f), {{0, 1, 0.5f}}}}), {});
    add("within 1% though over 0.01",
        checkedFile({{point(0), {{1, 1, 100.9f}}}, {point(100), {{0, 1, 99.1f}}}}), {});
    add("just over 1% and 0.01 either way",
        checkedFile({{point(0), {{1, 1, 101.02f}}}, {point(100), {{0, 1, 98.98f}}}}),
        {"warning point 0 link 0: distance 101.02 differs from the straight-line distance 100 "
         "to point 1",
         "warning point 1 link 0: distance 98.98 differs from the straight-line distance 100 "
         "to point 0"});
    auto np = [](float x, std::int16_t number) {
        PointRecord p = npPoint(x);
        p.np = number;
        return FixturePoint{p, {}};
    };
    add("N.P. number held twice", checkedFile({np(0, 7), np(1, 0), np(2, 0), np(3, 7), np(4, 7)}),
        {"warning point 3: N.P. number 7 is also held by point 0",
         "warning point 4: N.P. number 7 is also held by point 0"});

    // The network's shape.
    add("link to itself", checkedFile({{point(0), {{1, 1, 5}, {0, 1, 0}}}, {point(3, 4, 0), {{0, 1, 5}}}}),
        {"warning point 0 link 1: target 0 is the point itself"});
    add("the same target twice",
        checkedFile({{point(0), {{1, 1, 5}, {1, 1, 5}, {1, 2, 5}}}, {point(3, 4, 0), {{0, 1, 5}}}}),
        {"warning point 0 link 1: target 1 is also the target of link 0",
         "warning point 0 link 2: target 1 is also the target of link 0"});
    add("a placeholder copy is the duplicate",
        checkedFile({{point(0), {{1, 255, 0}, {1, 1, 5}}}, {point(3, 4, 0), {{0, 1, 5}}}}),
        {"warning point 0 link 0: link type 255 is the placeholder an unfinished route leaves "
         "(target 1)",
         "warning point 0 link 0: target 1 is also the target of link 1"});
    {
        // Past two dozen links a point's targets are sorted to find the copies.
        FixturePoint many{point(0), {{1, 255, 0}}};
        QStringList copies = {"warning point 0 link 0: link type 255 is the placeholder an "
                              "unfinished route leaves (target 1)",
                              "warning point 0 link 0: target 1 is also the target of link 1"};
        for (int row = 1; row <= 25; ++row) {
            many.links.push_back({1, 1, 5});
            if (row > 1) {
                copies << QString("warning point 0 link %1: target 1 is also the target of link 1")
                              .arg(row);
            }
        }
        add("the same target many times among many links",
            checkedFile({many, {point(3, 4, 0), {{0, 1, 5}}}}), copies);
    }
    add("a placeholder left by a route",
        checkedFile({{point(0), {{1, 1, 5}, {0, 255, 7}}}, {point(3, 4, 0), {{0, 1, 5}}}}),
        {"warning point 0 link 1: link type 255 is the placeholder an unfinished route leaves "
         "(target 0)"});
    auto alone = soundPair();
    alone.push_back({point(10), {}});
    add("a point without links", checkedFile(alone),
        {"warning point 2: no link leaves it and no link leads to it"});
    add("a link without its link back", checkedFile({{point(0), {{1, 1, 5}}}, {point(3, 4, 0), {}}}),
        {"warning point 0 link 0: point 1 has no link back to it"});
    auto typed = [](PointRecord p, std::int16_t type) {
        p.type = type;
        return p;
    };
    add("one-way links off the road types are no fault",
        checkedFile({{typed(point(0), 8), {{1, 1, 5}}}, {point(3, 4, 0), {{2, 1, 5}}},
                     {typed(point(3, 4, 5), 0x1004), {}}}),
        {});
    // A chain of 20 pedestrian points and a pair apart from it: 2 of 22 is under 10 %.
    // Links to points of other types join no group of a type.
    std::vector<FixturePoint> chain;
    for (std::int16_t k = 0; k < 20; ++k) {
        std::vector<LinkRecord> links;
        if (k > 0) {
            links.push_back({std::int16_t(k - 1), 1, 1});
        }
        if (k < 19) {
            links.push_back({std::int16_t(k + 1), 1, 1});
        }
        chain.push_back({point(float(k)), links});
    }
    chain.push_back({point(30), {{21, 1, 1}, {22, 2, 2}}});
    chain.push_back({point(31), {{20, 1, 1}}});
    chain.push_back({typed(point(32), 2), {{20, 2, 2}}});
    add("a small island of one type", checkedFile(chain),
        {"warning file: the 22 linked points of type 1 fall into 2 groups that no link joins; "
         "the largest holds 20",
         "warning point 20: it is the lowest point of a group of type 1 that no link joins to "
         "the rest of that type (2 in the group)"});
    chain.resize(20);
    chain.push_back({point(30), {{21, 1, 1}, {22, 1, 2}}});
    chain.push_back({point(31), {{20, 1, 1}}});
    chain.push_back({point(32), {{20, 1, 2}}});
    add("groups of 10 % or more are counted, not named", checkedFile(chain),
        {"warning file: the 23 linked points of type 1 fall into 2 groups that no link joins; "
         "the largest holds 20"});

    // Errors come before warnings, and the file's own faults before both.
    Bytes mixed = checkedFile({{point(5, nan, 0), {}}, {point(0), {{9, 1, 0}}}});
    mixed.push_back(0);
    add("warnings after errors", mixed,
        {"error file: the file is 77 bytes long, but 8 + 30 * 2 + 8 * 1 = 76",
         "error point 1 link 0: target 9 is outside 0..1", "warning point 0: y is NaN",
         "warning point 0: no link leaves it and no link leads to it",
         "warning point 1: x 0 is below the previous point's x 5",
         "warning point 1: no link leaves it and no link leads to it"});
    return files;
}

} // namespace trovela::test
