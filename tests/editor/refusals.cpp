// What the editor says when an action does nothing, or when an edit ends the route being
// built: each case's caption and body, in each of the three languages, with the points
// it names filled in.

#include "editor/editor.h"
#include "support/fixtures.h"
#include "support/recording_feedback.h"

#include <QTest>
#include <functional>

using namespace trovela;
using namespace trovela::test;

namespace {

namespace fs = std::filesystem;

/// Points at x 10, 20 and 30: 0 and 1 linked both ways, 2 without links.
Bytes threePoints() {
    // Each of the two gets one link record below, so both have linkCount2 set to 1. The first
    // value of a link record is its target: 0 leads to 1 and 1 to 0.
    PointRecord a = point(10, 0, 0, 1), b = point(20, 0, 0, 1), c = point(30);
    a.linkCount2 = b.linkCount2 = 1;
    return buildFile({{a, {{1, 1, 10}}}, {b, {{0, 1, 10}}}, {c, {}}});
}

// A fresh file, editor and recorder for one case, with point 0 on show and no route begun. Nothing
// carries over between rows except the replace options, which live outside it.
struct Session {
    TempFolder folder;
    fs::path path;
    Editor editor;
    RecordingFeedback feedback;

    explicit Session(const Bytes& bytes, char code) {
        // Changes a default shared by the whole process and not put back, so it holds for later
        // sessions too.
        defaultReplaceOptions().flush = false;
        path = folder.write("check.bin", bytes);
        editor.setLanguageCode(code);
        // deletePoint, undo and the saves take no feedback argument, so their messages can reach
        // the recorder only through this. addLink and add are handed the same recorder, so one
        // list holds whatever is said either way.
        editor.setNoticeFeedback(&feedback);
        editor.resetRouteOptions();
        QCOMPARE(editor.open(path).status, OpenStatus::Opened);
        editor.showIndex(0);
    }
    // Adds a pedestrian point and shows it at the index the editor reports. That index need not be
    // the last: a Start at x 25 goes in as point 2, before the point at x 30.
    void add(double x, RoutePosition position) {
        const AddOutcome added = editor.add({x, 0.0, 0.0, PointKind::Pedestrian, position}, feedback);
        QVERIFY(added.inserted);
        editor.showIndex(added.newIndex);
    }
};

using Action = std::function<void(Session&)>;

} // namespace

// Lets QTest store an Action in a data column and fetch it again. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class Refusals : public QObject {
    Q_OBJECT
  private slots:
    void eachCaseSaysWhy_data();
    void eachCaseSaysWhy();
    void addOnAFullFileBeepsAndSaysIt();
};

// Each Action is built once and shared by the rows of its languages: 'e' English, 'r' Russian, 'f'
// French. It holds no session of its own, as each row passes in a new one.
void Refusals::eachCaseSaysWhy_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("body");

    const auto link = [](std::int32_t from, std::int32_t to, bool bothWays) {
        // Captures by value, because the Action runs long after this call's parameters are gone.
        return Action([=](Session& s) {
            QCOMPARE(s.editor.addLink(from, to, bothWays, s.feedback).status,
                     StructuralStatus::Refused);
        });
    };
    const Action exists = link(0, 1, false);
    QTest::newRow("link exists, e") << exists << 'e' << "Add link"
                                    << "Point 0 already has a link to point 1.";
    QTest::newRow("link exists, r") << exists << 'r' << "Добавление связи"
                                    << "Связь из точки 0 в точку 1 уже есть.";
    QTest::newRow("link exists, f") << exists << 'f' << "Ajout d'un lien"
                                    << "Le point 0 a déjà un lien vers le point 1.";
    // Point 2 has no links, so the refusal cannot come from a link that exists already.
    const Action itself = link(2, 2, false);
    QTest::newRow("link to itself, e") << itself << 'e' << "Add link"
                                       << "A link cannot lead from point 2 to itself.";
    QTest::newRow("link to itself, r") << itself << 'r' << "Добавление связи"
                                       << "Связь не может вести из точки 2 в неё саму.";
    QTest::newRow("link to itself, f") << itself << 'f' << "Ajout d'un lien"
                                       << "Un lien ne peut pas mener du point 2 à lui-même.";
    // The valid indexes are 0 to 2. The text has to name both the missing point and that range.
    const Action nowhere = link(2, 7, true);
    QTest::newRow("no such point, e") << nowhere << 'e' << "Add link"
                                      << "There is no point 7: the file holds points 0 to 2.";
    QTest::newRow("no such point, r") << nowhere << 'r' << "Добавление связи"
                                      << "Точки 7 нет: в файле точки от 0 до 2.";
    QTest::newRow("no such point, f")
        << nowhere << 'f' << "Ajout d'un lien"
        << "Il n'y a pas de point 7 : le fichier contient les points 0 à 2.";
    // With a link 0 -> 2 made first, 2 -> 0 is new and only its way back exists.
    const Action back = [](Session& s) {
        // This first link succeeds and must do so without a message, since the case allows one in
        // all.
        QVERIFY(s.editor.addLink(0, 2, false, s.feedback).done());
        // The request is refused as a whole: 2 -> 0 would be new, but it is not added without its
        // way back. The message therefore names the points in reverse, from 0 to 2.
        QCOMPARE(s.editor.addLink(2, 0, true, s.feedback).status, StructuralStatus::Refused);
    };
    QTest::newRow("both ways, the way back exists, e")
        << back << 'e' << "Add link" << "Point 0 already has a link back to point 2: no link was added.";
    QTest::newRow("both ways, the way back exists, r")
        << back << 'r' << "Добавление связи"
        << "Связь обратно, из точки 0 в точку 2, уже есть: ни одна связь не добавлена.";
    QTest::newRow("both ways, the way back exists, f")
        << back << 'f' << "Ajout d'un lien"
        << "Le point 0 a déjà un lien de retour vers le point 2 : aucun lien n'a été ajouté.";

    // The route's previous point is the Start at x 25, point 2.
    const Action deletedPrevious = [](Session& s) {
        s.add(25, RoutePosition::Start);
        // The deletion itself succeeds; the message reports its side effect on the route.
        QVERIFY(s.editor.deletePoint(2).done());
    };
    QTest::newRow("route: its last point deleted, e")
        << deletedPrevious << 'e' << "Route" << "The route has ended: its last point, 2, was deleted.";
    QTest::newRow("route: its last point deleted, r")
        << deletedPrevious << 'r' << "Маршрут" << "Маршрут закончен: его последняя точка 2 удалена.";
    QTest::newRow("route: its last point deleted, f")
        << deletedPrevious << 'f' << "Parcours"
        << "Le parcours est terminé : son dernier point, 2, a été supprimé.";
    const Action linkedFrom = [](Session& s) {
        s.add(25, RoutePosition::Start);
        // Also a successful edit. The link leads from point 2, the route's previous point, and
        // that ends the route.
        QVERIFY(s.editor.addLink(2, 0, false, s.feedback).done());
    };
    QTest::newRow("route: a link from its last point, e")
        << linkedFrom << 'e' << "Route" << "The route has ended at point 2: a link was added from it.";
    QTest::newRow("route: a link from its last point, r")
        << linkedFrom << 'r' << "Маршрут" << "Маршрут закончен на точке 2: из неё добавлена связь.";
    QTest::newRow("route: a link from its last point, f")
        << linkedFrom << 'f' << "Parcours" << "Le parcours s'arrête au point 2 : un lien en a été ajouté.";
    const Action undoneStart = [](Session& s) {
        s.add(25, RoutePosition::Start);
        // The Start is the route's only point, so undoing it leaves nothing to continue from.
        QVERIFY(s.editor.undo().done);
    };
    QTest::newRow("route: its Start undone, e")
        << undoneStart << 'e' << "Route" << "The route has ended: its Start was taken back.";
    QTest::newRow("route: its Start undone, r")
        << undoneStart << 'r' << "Маршрут" << "Маршрут закончен: его начало отменено.";
    QTest::newRow("route: its Start undone, f")
        << undoneStart << 'f' << "Parcours" << "Le parcours est terminé : son départ a été annulé.";

    const Action savedIntoNothing = [](Session& s) {
        // Removed behind the editor's back, while the document is still open in it.
        fs::remove(s.path);
        QVERIFY(!s.editor.saveY(4).ok());
        QVERIFY(s.editor.hasDocument()); // so that the file can be put back
    };
    QTest::newRow("save into a deleted file, e")
        << savedIntoNothing << 'e' << "Save"
        << "The file is gone (deleted, or replaced by something that is no file): nothing was "
           "written. Put the file back to go on.";
    QTest::newRow("save into a deleted file, f")
        << savedIntoNothing << 'f' << "Enregistrement"
        << "Le fichier n'existe plus (supprimé, ou remplacé par autre chose qu'un fichier) : rien "
           "n'a été écrit. Remettez le fichier en place pour continuer.";
    const Action savedIntoAFolder = [](Session& s) {
        fs::remove(s.path);
        // The file has to go first, as a directory cannot be created over it. A folder at the path
        // must be treated like a missing file, with the same text.
        fs::create_directory(s.path);
        QVERIFY(!s.editor.saveZ(4).ok());
    };
    QTest::newRow("save into a folder where the file was, r")
        << savedIntoAFolder << 'r' << "Запись"
        << "Файла больше нет (он удалён или заменён не файлом): ничего не записано. Верните файл "
           "на место, чтобы продолжить.";

    const Action undoneAfterTheirChange = [](Session& s) {
        // Gives the history a step to take back; otherwise the undo would fail for want of one and
        // not because of the change.
        QVERIFY(s.editor.saveY(4).ok());
        // Read after the editor's own save, so the added byte is the only difference from what the
        // editor wrote.
        Bytes theirs = readBytes(s.path);
        theirs.push_back(0);
        writeBytes(s.path, theirs);
        QVERIFY(!s.editor.undo().done);
    };
    QTest::newRow("undo after another program's change, e")
        << undoneAfterTheirChange << 'e' << "Undo"
        << "The step was not taken back: the file was changed by another program and has been "
           "read again. The history has been cleared.";
    QTest::newRow("undo after another program's change, f")
        << undoneAfterTheirChange << 'f' << "Annulation"
        << "L'étape n'a pas été annulée : le fichier a été modifié par un autre programme et a "
           "été relu. L'historique a été effacé.";
}

void Refusals::eachCaseSaysWhy() {
    QFETCH(Action, action);
    QFETCH(char, code);
    QFETCH(QString, caption);
    QFETCH(QString, body);
    Session s(threePoints(), code);
    action(s);
    const auto messages = s.feedback.messages();
    // Exactly one message: this also proves that the preparatory steps inside the action were
    // silent. A mismatch leaves the function before messages[0] is read.
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(messages[0].caption), caption);
    QCOMPARE(QString::fromStdString(messages[0].body), body);
}

void Refusals::addOnAFullFileBeepsAndSaysIt() {
    Bytes full = buildFile({{point(10), {}}});
    // Raises the point count in the header, at byte 4, from 1 to the maximum.
    storeInt32(&full[4], layout::maxBrowsablePoints);
    // Grows the file to the size that goes with that count and no links, so that it opens as a
    // well-formed file without 32767 points being built.
    full.resize(std::size_t(wellFormedSize(layout::maxBrowsablePoints, 0)));
    // Each pair deduces to char and const char*, whatever the length of its text, so the three can
    // share one initializer list.
    for (const auto& [code, text] :
         {std::pair('e', "The file already holds 32767 points, the most it can: no point was added."),
          std::pair('r', "В файле уже 32767 точек, больше быть не может: точка не добавлена."),
          std::pair('f', "Le fichier contient déjà 32767 points, le plus possible : aucun point "
                         "n'a été ajouté.")}) {
        // A new session per language, so the counts of beeps and messages start from zero each
        // time.
        Session s(full, code);
        QVERIFY(!s.editor.add({5.0, 0.0, 0.0, PointKind::Np, RoutePosition::Start}, s.feedback)
                     .inserted);
        // Unlike the cases in eachCaseSaysWhy, where beeps are not checked, this one must beep
        // once as well as show its message.
        QCOMPARE(s.feedback.beeps(), 1);
        QCOMPARE(s.feedback.messages().size(), std::size_t(1));
        // The text is a plain char pointer with Cyrillic and accented letters, so it is decoded as
        // UTF-8 explicitly.
        QCOMPARE(QString::fromStdString(s.feedback.messages()[0].body), QString::fromUtf8(text));
    }
}

QTEST_GUILESS_MAIN(Refusals)
#include "refusals.moc"
