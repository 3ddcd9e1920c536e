// Random files and random sequences of adds (and, mixed in, deletions of points and new
// links while routes are built), checked against a model that knows points by identity
// rather than by index: after every step each link must still lead to the same point,
// and the file must hold exactly the model's records and links. While a route is open,
// its previous point's first slot is the route's and no link: deletions keep it, new
// links do not see it, and the next Middle or End fills it.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"
#include "waypoint/insertion.h"
#include "waypoint/numbers.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <random>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

struct ModelLink {
    int to = 0;       ///< the identity of the point it leads to, or a raw target
    bool raw = false; ///< a target below 0 leads nowhere and never changes
    /// A target one past the last point: every insertion and deletion keeps it there.
    bool pastEnd = false;
    std::int16_t type = 0;
    float distance = 0;
};

struct ModelPoint {
    int id = 0;
    PointRecord record;
    std::vector<ModelLink> links;
};

class Model {
  public:
    std::vector<ModelPoint> points;
    int nextId = 0;
    bool routeOpen = false;
    int prevId = -1;
    float prevX = 0, prevY = 0, prevZ = 0;
    LinkRecord linkBuffer;

    int indexOf(int id) const {
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (points[k].id == id) {
                return int(k);
            }
        }
        return -1;
    }
    LinkRecord resolve(const ModelLink& l) const {
        const int target = l.raw ? l.to : l.pastEnd ? int(points.size()) : indexOf(l.to);
        return {std::int16_t(target), l.type, l.distance};
    }
    std::int64_t firstLinkOffset(int index) const {
        std::int64_t sum = 0;
        for (int k = 0; k < index; ++k) {
            sum += std::int64_t(points[std::size_t(k)].links.size());
        }
        return linkBlockOffset(std::int64_t(points.size())) + 8 * sum;
    }
    Bytes image() const {
        std::vector<FixturePoint> fixture;
        for (const auto& p : points) {
            FixturePoint f{p.record, {}};
            for (const auto& l : p.links) {
                f.links.push_back(resolve(l));
            }
            fixture.push_back(f);
        }
        return buildFile(fixture);
    }
    /// What the buffer holds after a point is shown: its last link, or for a point
    /// without links the last slot of the file, which the renumbering read last.
    void afterShowing(int index) {
        const auto& shown = points[std::size_t(index)];
        if (!shown.links.empty()) {
            linkBuffer = resolve(shown.links.back());
            return;
        }
        for (auto p = points.rbegin(); p != points.rend(); ++p) {
            if (!p->links.empty()) {
                linkBuffer = resolve(p->links.back());
                return;
            }
        }
    }

    /// linkCount after a change of links; linkCount2 follows where it equalled it.
    static void countLinks(ModelPoint& p) {
        const auto links = std::uint8_t(p.links.size());
        if (p.record.linkCount2 == p.record.linkCount) {
            p.record.linkCount2 = links;
        }
        p.record.linkCount = links;
    }

    /// Deletes point j, as Delete point on it; the point to show next.
    int deletePoint(int j) {
        const int deleted = points[std::size_t(j)].id;
        if (routeOpen && prevId == deleted) {
            routeOpen = false;
        }
        points.erase(points.begin() + j);
        for (auto& p : points) {
            const bool holdsOpenSlot = routeOpen && p.id == prevId;
            std::vector<ModelLink> kept;
            for (std::size_t i = 0; i < p.links.size(); ++i) {
                ModelLink l = p.links[i];
                if (!l.raw && !l.pastEnd && l.to == deleted) {
                    if (!(holdsOpenSlot && i == 0)) {
                        continue;
                    }
                    // The open slot keeps its target j: the point that now has index j.
                    l.pastEnd = j == int(points.size());
                    l.to = l.pastEnd ? 0 : points[std::size_t(j)].id;
                }
                kept.push_back(l);
            }
            const bool lost = kept.size() != p.links.size();
            p.links = std::move(kept);
            if (lost) {
                countLinks(p);
            }
        }
        return std::min(j, int(points.size()) - 1);
    }

    /// Adds a link from a to b (and back with bothWays), as Add link; false when refused.
    bool addLink(int a, int b, bool bothWays) {
        if (a == b) {
            return false;
        }
        const auto has = [this](int from, int to) {
            const auto& p = points[std::size_t(from)];
            for (std::size_t i = routeOpen && p.id == prevId ? 1 : 0; i < p.links.size(); ++i) {
                if (resolve(p.links[i]).target == to) {
                    return true;
                }
            }
            return false;
        };
        if (has(a, b) || (bothWays && has(b, a))) {
            return false;
        }
        // The random records' coordinates may be anything, infinities and NaN too.
        const auto distance = [this](int from, int to) {
            const auto& p = points[std::size_t(from)].record;
            const auto& q = points[std::size_t(to)].record;
            const double dx = double(p.x) - double(q.x);
            const double dy = double(p.y) - double(q.y);
            const double dz = double(p.z) - double(q.z);
            return toFloat32(std::sqrt(dx * dx + dy * dy + dz * dz));
        };
        if (!distance(a, b)) {
            return false;
        }
        for (const auto& [from, to] : {std::pair(a, b), std::pair(b, a)}) {
            auto& p = points[std::size_t(from)];
            p.links.push_back({points[std::size_t(to)].id, false, false, p.record.type,
                               *distance(from, to)});
            countLinks(p);
            if (routeOpen && p.id == prevId) {
                routeOpen = false; // a link of its own: the route ends there
            }
            if (!bothWays) {
                break;
            }
        }
        return true;
    }

    struct Step {
        int index = 0;
        bool beep = false;
        bool message = false;
    };

    Step add(const AddInput& in) {
        const float x = float(*in.x);
        int j = int(points.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (x < points[k].record.x) {
                j = int(k);
                break;
            }
        }
        ModelPoint p;
        p.id = nextId++;
        p.record = newPointRecord(in.kind, in.position, x, float(*in.y), float(*in.z));
        // A placeholder's target 0 names the point at index 0 before the insertion.
        const ModelLink placeholder{points.front().id, false, false, 255, linkBuffer.distance};
        p.links.assign(p.record.linkCount, placeholder);
        points.insert(points.begin() + j, p);

        Step step{j, false, false};
        if (in.kind == PointKind::Np) {
            return step;
        }
        auto& added = points[std::size_t(j)];
        if (in.position != RoutePosition::Start) {
            const double dx = double(prevX) - *in.x;
            const double dy = double(prevY) - *in.y;
            const double dz = double(prevZ) - *in.z;
            const float d = float(std::sqrt(dx * dx + dy * dy + dz * dz));
            const std::int16_t type = routeLinkType(in.kind);
            auto& prev = points[std::size_t(indexOf(prevId))];
            step.beep = in.position == RoutePosition::End && indexOf(prevId) < j;
            prev.links[0] = {added.id, false, false, type, d};
            added.links[in.position == RoutePosition::Middle ? 1 : 0] = {prevId, false, false,
                                                                         type, d};
        }
        if (in.position == RoutePosition::End) {
            routeOpen = false;
            step.message = true;
        } else {
            routeOpen = true;
            prevId = added.id;
            prevX = x;
            prevY = float(*in.y);
            prevZ = float(*in.z);
        }
        return step;
    }
};

/// A well-formed file of 1 to 8 points with up to 3 links each, x from a few values so
/// that ties occur, and every other field random.
Model randomFile(std::mt19937& random) {
    Model model;
    std::uniform_int_distribution<int> count(1, 8);
    std::uniform_int_distribution<int> links(0, 3);
    std::uniform_int_distribution<int> byte(0, 255);
    const int n = count(random);
    for (int k = 0; k < n; ++k) {
        ModelPoint p;
        p.id = model.nextId++;
        PointBytes raw;
        for (auto& b : raw) {
            b = std::uint8_t(byte(random));
        }
        p.record = decodePoint(raw);
        p.record.x = float(std::uniform_int_distribution<int>(0, 6)(random) * 10);
        p.record.linkCount = std::uint8_t(links(random));
        for (int i = 0; i < p.record.linkCount; ++i) {
            ModelLink l;
            l.to = std::uniform_int_distribution<int>(-1, n - 1)(random);
            l.raw = l.to < 0;
            l.type = std::int16_t(byte(random));
            l.distance = float(byte(random)) / 4;
            p.links.push_back(l);
        }
        model.points.push_back(p);
    }
    // Non-raw links name points by identity; identities are the first indexes.
    model.linkBuffer = {3, 3, 0.25f};
    return model;
}

double randomX(std::mt19937& random, const Model& model) {
    float low = model.points.front().record.x, high = low;
    for (const auto& p : model.points) {
        low = std::min(low, p.record.x);
        high = std::max(high, p.record.x);
    }
    std::uniform_real_distribution<double> unit(0, 1);
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
        return double(low) - 1 - unit(random) * 10;
    case 1: {
        auto k = std::uniform_int_distribution<std::size_t>(0, model.points.size() - 1)(random);
        return double(model.points[k].record.x);
    }
    case 2:
        return double(high) + unit(random) * 10;
    default:
        return double(low) + unit(random) * double(high - low);
    }
}

/// A deletion or a new link, often at the route's previous point or at the point its open
/// slot leads to, checked against the model.
void structuralStep(std::mt19937& random, Model& model, Editor& editor, const fs::path& path,
                    const QByteArray& where) {
    const int count = int(model.points.size());
    const auto anyPoint = [&] {
        if (model.routeOpen && std::uniform_int_distribution<int>(0, 1)(random) == 0) {
            const auto& prev = model.points[std::size_t(model.indexOf(model.prevId))];
            const int slot = model.resolve(prev.links[0]).target;
            return std::uniform_int_distribution<int>(0, 1)(random) == 0 || slot >= count
                       ? model.indexOf(model.prevId)
                       : slot;
        }
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    RecordingFeedback feedback;
    editor.setNoticeFeedback(&feedback);
    int show = 0;
    if (count > 1 && std::uniform_int_distribution<int>(0, 1)(random) == 0) {
        const int j = anyPoint();
        const StructuralOutcome outcome = editor.deletePoint(j);
        QVERIFY2(outcome.done(), where);
        show = model.deletePoint(j);
        QVERIFY2(outcome.point == show, where);
    } else {
        const int a = anyPoint();
        const int b = anyPoint();
        const bool bothWays = std::uniform_int_distribution<int>(0, 1)(random) == 0;
        const StructuralOutcome outcome = editor.addLink(a, b, bothWays, feedback);
        const bool added = model.addLink(a, b, bothWays);
        QVERIFY2(outcome.done() == added, where);
        show = a;
    }
    editor.setNoticeFeedback(nullptr);
    const auto bytes = readBytes(path);
    const auto image = model.image();
    QVERIFY2(bytes == image, where + ": " + imageDifference(bytes, image));
    QVERIFY2(editor.routeOptions().startEnabled == !model.routeOpen, where);
    editor.showIndex(show);
    model.afterShowing(show);
    if (model.points[std::size_t(show)].links.empty()) {
        // Showing a point without links reads none: the buffer keeps the link the editor
        // read last, which after a deletion is no slot the model follows.
        model.linkBuffer = editor.buffers().linkBuffer;
    }
}

} // namespace

class AddModel : public QObject {
    Q_OBJECT
  private slots:
    void init() { defaultReplaceOptions().flush = false; }
    void randomAddsKeepEveryLink_data();
    void randomAddsKeepEveryLink();
};

void AddModel::randomAddsKeepEveryLink_data() {
    QTest::addColumn<bool>("structural");
    QTest::newRow("adds") << false;
    QTest::newRow("adds, deletions and new links") << true;
}

void AddModel::randomAddsKeepEveryLink() {
    QFETCH(bool, structural);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        Model model = randomFile(random);
        TempFolder folder;
        auto path = folder.write("check.bin", model.image());
        Editor editor;
        editor.resetRouteOptions();
        QCOMPARE(editor.open(path).status, OpenStatus::Opened);
        editor.showIndex(0);
        model.afterShowing(0);
        if (model.points.front().links.empty()) {
            model.linkBuffer = editor.buffers().linkBuffer;
        }

        for (int stepNumber = 0; stepNumber < 12; ++stepNumber) {
            const QByteArray where = QString("seed %1, step %2").arg(seed).arg(stepNumber).toUtf8();
            if (structural && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
                structuralStep(random, model, editor, path, where);
                continue;
            }
            AddInput in;
            in.x = randomX(random, model);
            in.y = coordinate(random);
            in.z = coordinate(random);
            const int kind = std::uniform_int_distribution<int>(0, 4)(random);
            in.kind = kind == 4 ? PointKind::Np : PointKind(kind % 3);
            if (model.routeOpen) {
                in.position = std::uniform_int_distribution<int>(0, 2)(random) == 0
                                  ? RoutePosition::End
                                  : RoutePosition::Middle;
            } else {
                in.position = RoutePosition::Start;
            }

            RecordingFeedback feedback;
            auto outcome = editor.add(in, feedback);
            QVERIFY2(outcome.inserted, where);
            const auto expected = model.add(in);
            QVERIFY2(outcome.newIndex == expected.index, where);
            const auto bytes = readBytes(path);
            const auto image = model.image();
            QVERIFY2(bytes == image, where + ": " + imageDifference(bytes, image));
            QCOMPARE(editor.pointCount(), int(model.points.size()));
            QVERIFY2(feedback.beeps() == (expected.beep ? 1 : 0), where);
            QVERIFY2(feedback.captions().size() == (expected.message ? 1u : 0u), where);
            QVERIFY2(editor.routeOptions().startEnabled == !model.routeOpen, where);
            if (model.routeOpen) {
                const int prev = model.indexOf(model.prevId);
                QVERIFY2(editor.routeState().prevIndex == prev, where);
                QVERIFY2(editor.routeState().prevFirstLinkOffset == model.firstLinkOffset(prev),
                         where);
            }

            // The window shows the new point, which fills the buffer for the next add.
            auto view = editor.showIndex(outcome.newIndex);
            QVERIFY2(view.point && *view.point == model.points[std::size_t(expected.index)].record,
                     where);
            model.afterShowing(expected.index);
            QVERIFY2(editor.buffers().linkBuffer == model.linkBuffer, where);
        }
    }
}

QTEST_GUILESS_MAIN(AddModel)
#include "add_model.moc"
