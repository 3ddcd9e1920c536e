#pragma once

// Files with one fault each (and a few sound ones), with what trovela-cli check says
// about them, line by line: the checker's tests and the map's list of faults run over
// the same table.

#include "support/fixtures.h"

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

inline Bytes withPointCount(Bytes bytes, std::int32_t count) {
    storeInt32(bytes.data() + layout::pointCountOffset, count);
    return bytes;
}

/// Points without links at these X, Z 0.
inline Bytes pointsAtX(const std::vector<float>& xs) {
    std::vector<FixturePoint> points;
    for (float x : xs) {
        points.push_back({point(x), {}});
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
        {"error point 0 link 0: target 2 is outside 0..1"});
    add("negative target", checkedFile({{point(0), {}}, {point(0), {{0, 1, 0}, {-1, 1, 0}}}}),
        {"error point 1 link 1: target -1 is outside 0..1"});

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
    add("coordinate not finite", checkedFile({{point(0, nan, -inf), {}}}),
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
         "6.805646932770577e+38 to point 1"});
    add("within 0.01 though over 1%",
        checkedFile({{point(0), {{1, 1, 0.509f}}}, {point(0.5f), {{0, 1, 0.5f}}}}), {});
    add("within 1% though over 0.01",
        checkedFile({{point(0), {{1, 1, 100.9f}}}, {point(100), {{0, 1, 99.1f}}}}), {});
    auto np = [](float x, std::int16_t number) {
        PointRecord p = point(x);
        p.np = number;
        return FixturePoint{p, {}};
    };
    add("N.P. number held twice", checkedFile({np(0, 7), np(1, 0), np(2, 0), np(3, 7), np(4, 7)}),
        {"warning point 3: N.P. number 7 is also held by point 0",
         "warning point 4: N.P. number 7 is also held by point 0"});

    // Errors come before warnings, and the file's own faults before both.
    Bytes mixed = checkedFile({{point(5, nan, 0), {}}, {point(0), {{9, 1, 0}}}});
    mixed.push_back(0);
    add("warnings after errors", mixed,
        {"error file: the file is 77 bytes long, but 8 + 30 * 2 + 8 * 1 = 76",
         "error point 1 link 0: target 9 is outside 0..1", "warning point 0: y is NaN",
         "warning point 1: x 0 is below the previous point's x 5"});
    return files;
}

} // namespace trovela::test
