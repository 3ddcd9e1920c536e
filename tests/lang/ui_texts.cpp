/*
 * Checks the interface's words in the languages coded 'r', 'e' and 'f', character for character.
 * Some tests look up single texts from a table of rows; others walk what textsForLanguage returns,
 * or the list of point types, and check rules that must hold across it, such as one text for each
 * control and property. Views of UTF-8 text pass through q to become QString before they are
 * compared. Odd spellings, leading spaces and unusual letters are part of the expected values, so
 * a changed text in the library needs the same change here.
 */
#include "lang/ui_texts.h"

#include <QTest>
#include <cstdio>
#include <set>
#include <string>

using namespace trovela;

namespace {

// A string_view need not end in a zero byte, so the length is passed along and the text is never
// read as a C string.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The texts a language sets on one control's property; several would be a fault.
QStringList setTexts(char code, std::string_view control, TextProperty property) {
    // Matches are collected rather than returning the first one. Compared with a list of one text,
    // the result then fails both when the control has no text (an empty list) and when it has two.
    QStringList texts;
    for (const auto& t : textsForLanguage(code)) {
        if (t.control == control && t.property == property) {
            texts << q(t.text);
        }
    }
    return texts;
}

} // namespace

// Tests with a _data partner run once for each row; the others loop over languages or entries
// themselves and stop at the first failure, as the Qt Test macros return from the function. The
// class keeps no state between tests.
class UiTexts : public QObject {
    Q_OBJECT
  private slots:
    void controlTextsPerLanguage_data();
    void controlTextsPerLanguage();
    void eachLanguageSetsEachTextOnce();
    void russianSetsOnlyItsDesignTooltips();
    void unlistedControlsKeepTheirDesignTexts();
    void typeListTexts_data();
    void typeListTexts();
    void typeCodesAndUnnamedLabels();
    void messagesAndTitles_data();
    void messagesAndTitles();
    void vvodFrenchUsesEnglish();
    void aboutTexts_data();
    void aboutTexts();
};

// The tooltip column chooses which property to look up, as one control can have both: Command2 has
// a caption and a tooltip here.
void UiTexts::controlTextsPerLanguage_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("tooltip");
    QTest::addColumn<QString>("expected");
    QTest::newRow("r Label2") << 'r' << "Label2" << false << "Всего точек";
    QTest::newRow("e Label2") << 'e' << "Label2" << false << "Sum of points";
    QTest::newRow("f Label2") << 'f' << "Label2" << false << "Nombre total";
    QTest::newRow("r Label13 edit") << 'r' << "Label13" << false << "Изм.";
    QTest::newRow("r Label15 save") << 'r' << "Label15" << false << "Сохр.";
    // The Cyrillic Й, in the place of a French É, is the expected letter. Replacing it with É in
    // the table would fail this row.
    QTest::newRow("f Label11 keeps Й") << 'f' << "Label11" << false << "Йtape(s)";
    QTest::newRow("f Command2 keeps й") << 'f' << "Command2" << false << "Insйrer parcours!";
    // The comparison is exact, so the leading space counts; trimming the texts on the way would
    // fail here.
    QTest::newRow("f Option2 leading space") << 'f' << "Option2" << false << " Milieu(s)";
    QTest::newRow("e Label20 spelling") << 'e' << "Label20" << false << "List of coordinats:";
    QTest::newRow("e Option4 spelling") << 'e' << "Option4" << false << "For bars e.t.c";
    QTest::newRow("r Command1") << 'r' << "Command1" << false << "Перейти на точку";
    QTest::newRow("f Frame7") << 'f' << "Frame7" << false << "Йtapes du parcours";
    // Two controls share one text but need a row each, as texts are looked up by control name.
    QTest::newRow("f Frame10 as Frame7") << 'f' << "Frame10" << false << "Йtapes du parcours";
    QTest::newRow("r menu file") << 'r' << "file" << false << "Файл";
    QTest::newRow("r menu otkl") << 'r' << "otkl" << false << "Открыть location file";
    QTest::newRow("e menu help") << 'e' << "help" << false << "Help";
    QTest::newRow("f menu opr leading space") << 'f' << "opr" << false << " A propos de...";
    QTest::newRow("e tooltip Command9") << 'e' << "Command9" << true << "Save";
    QTest::newRow("e tooltip Command2") << 'e' << "Command2" << true << "Add point";
    QTest::newRow("f tooltip Command2") << 'f' << "Command2" << true << "Insйrer le parcours!";
    QTest::newRow("f tooltip Command6") << 'f' << "Command6" << true << "Rechercher un parcours";
    // This text isn't in the Russian column of languageTable, yet textsForLanguage must still
    // return it; russianSetsOnlyItsDesignTooltips checks both sides.
    QTest::newRow("r tooltip Command7 design")
        << 'r' << "Command7" << true << "Сохранить значение Н.Т.";
    // 'x' is none of the three codes, and the English text is the fallback.
    QTest::newRow("unknown code reads English") << 'x' << "Command4" << false << "Find type point";
    // The caption ends in the single character …, unlike the three full stops of the opr caption
    // above.
    QTest::newRow("e menu addLink") << 'e' << "addLink" << false << "Add link…";
    QTest::newRow("f menu deletePoint") << 'f' << "deletePoint" << false << "Supprimer le point";
}

void UiTexts::controlTextsPerLanguage() {
    QFETCH(char, code);
    QFETCH(QString, control);
    QFETCH(bool, tooltip);
    QFETCH(QString, expected);
    const auto name = control.toStdString();
    // The one-element list checks the text and the number of matches together.
    QCOMPARE(setTexts(code, name, tooltip ? TextProperty::Tooltip : TextProperty::Caption),
             QStringList{expected});
}

void UiTexts::eachLanguageSetsEachTextOnce() {
    for (char code : {'r', 'e', 'f'}) {
        std::set<std::pair<std::string, TextProperty>> seen;
        for (const auto& t : textsForLanguage(code)) {
            // The key is the control with the property, so a caption and a tooltip on one control
            // don't clash. The insert reports false for a repeated key, and the control's name is
            // then the failure message.
            QVERIFY2(seen.insert({std::string(t.control), t.property}).second,
                     std::string(t.control).c_str());
            // An entry must carry a text: a control with nothing to set has to be left out, not
            // listed with an empty string.
            QVERIFY(!t.text.empty());
        }
        // 37 captions (the View menu with its item, the Edit menu and its Delete point,
        // Add link, Delete link, Move point and End route here items included) and 6
        // tooltips; Undo and Redo name what they undo and are set apart.
        QCOMPARE(seen.size(), std::size_t(43));
    }
}

// The first loop requires that the shared table holds no Russian tooltip, the second part that
// textsForLanguage('r') still gives exactly six. Adding a Russian tooltip to the table would fail
// the first check even if the result read the same.
void UiTexts::russianSetsOnlyItsDesignTooltips() {
    for (const auto& row : languageTable()) {
        if (row.property == TextProperty::Tooltip) {
            QVERIFY2(!row.texts.russian, std::string(row.control).c_str());
        }
    }
    QStringList tooltips;
    for (const auto& t : textsForLanguage('r')) {
        if (t.property == TextProperty::Tooltip) {
            // Joining name and text into one string lets a single list comparison check both,
            // along with the number of tooltips.
            tooltips << q(t.control) + "=" + q(t.text);
        }
    }
    // Sorting makes the order in the table irrelevant. It goes by characters, so Command10 comes
    // before Command2 in the expected list.
    tooltips.sort();
    QCOMPARE(tooltips,
             (QStringList{"Command10=Сохранить значение", "Command2=Добавить точку",
                          "Command6=Найти точку", "Command7=Сохранить значение Н.Т.",
                          "Command8=Сохранить значение Z", "Command9=Сохранить значение Y"}));
}

// The names below must not appear for any language, neither with a caption nor with a tooltip.
// Giving one of them a translation means taking it off this list and raising the count in
// eachLanguageSetsEachTextOnce.
void UiTexts::unlistedControlsKeepTheirDesignTexts() {
    for (char code : {'r', 'e', 'f'}) {
        for (const auto& t : textsForLanguage(code)) {
            for (std::string_view fixed :
                 {"Option7", "Option8", "Option9", "Option10", "Label3", "Label4", "Label5",
                  "Label16", "Label17", "Label18", "zzzzz", "Text14", "Combo1"}) {
                // The literal has become a string_view by now, so this compares characters and not
                // pointers.
                QVERIFY2(t.control != fixed, std::string(fixed).c_str());
            }
        }
    }
}

// The index is the zero-based position in the type list, not the point's type code: entry 9, "Tram
// stop", has code 8.
void UiTexts::typeListTexts_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 r") << 0 << 'r' << "Пешеходная точка";
    QTest::newRow("0 f without accent") << 0 << 'f' << "Parcours pieton";
    QTest::newRow("3 e spelling") << 3 << 'e' << "Poin of right way";
    QTest::newRow("5 r") << 5 << 'r' << "Пути метро, трамваев, самолётов";
    QTest::newRow("5 f keeps й") << 5 << 'f' << "Parcours d'avion, tram, mйtro";
    QTest::newRow("9 e") << 9 << 'e' << "Tram stop";
    QTest::newRow("12 f") << 12 << 'f' << "Parcours de mission...";
    // The list has 13 entries, 0 to 12, so 13 is the first index past it and must give an empty
    // text rather than a read beyond the table.
    QTest::newRow("past the end") << 13 << 'e' << "";
}

void UiTexts::typeListTexts() {
    QFETCH(int, index);
    QFETCH(char, code);
    QFETCH(QString, expected);
    QCOMPARE(q(typeSearchText(static_cast<std::size_t>(index), code)), expected);
}

// Checks the list's structure, which the text rows above don't cover: unique codes, the signed
// value shown for each, and the labels of entries without a name.
void UiTexts::typeCodesAndUnnamedLabels() {
    QCOMPARE(pointTypeTable.size(), std::size_t(13));
    std::set<std::uint16_t> codes;
    for (const auto& entry : pointTypeTable) {
        // With repeated codes, a point's type could no longer be traced to a single entry.
        QVERIFY(codes.insert(entry.code).second);
        // The shown number is the same 16 bits read as signed. Code 0x8001 is 32769 unsigned, and
        // 32769 - 65536 gives -32767.
        QCOMPARE(entry.shown, static_cast<std::int16_t>(entry.code));
    }
    QCOMPARE(pointTypeTable[2].code, std::uint16_t(0x8001));
    QCOMPARE(pointTypeTable[5].code, std::uint16_t(0x0004));
    QCOMPARE(pointTypeTable[6].code, std::uint16_t(0x1004));
    // The unnamed entries show their code's bytes in file order (low byte first).
    for (std::size_t i : {6u, 7u, 8u, 10u}) {
        // Four hex digits and the closing zero need 5 bytes, so 8 are enough for any 16-bit code.
        char label[8];
        // For entry 6 with code 0x1004 the low byte 04 is printed first and then the high byte 10,
        // which gives "0410" and not "1004".
        std::snprintf(label, sizeof label, "%02X%02X", pointTypeTable[i].code & 0xFF,
                      pointTypeTable[i].code >> 8);
        // The label is made of digits, so it must be the same in each language.
        for (char code : {'r', 'e', 'f'}) {
            QCOMPARE(q(typeSearchText(i, code)), QString(label));
        }
    }
    // Two mission entries share a text but not a code.
    for (char code : {'r', 'e', 'f'}) {
        // The codes were found distinct above, so a text alone does not identify an entry; a
        // search must go by index or code.
        QCOMPARE(typeSearchText(11, code), typeSearchText(12, code));
    }
}

// The rows call different functions with different arguments, so each stores its finished text and
// the test only compares. An error inside a lookup therefore shows up while the table is filled,
// before any row runs.
void UiTexts::messagesAndTitles_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("np not found r") << q(messageText(Message::NpNotFound, 'r')) << "Н.Т не найдена";
    QTest::newRow("np not found e") << q(messageText(Message::NpNotFound, 'e')) << "N.P. not found";
    QTest::newRow("np not found f") << q(messageText(Message::NpNotFound, 'f')) << "Introuvable";
    QTest::newRow("point not found r")
        << q(messageText(Message::PointNotFound, 'r')) << "Точка не найдена";
    QTest::newRow("np held body e")
        << q(messageText(Message::NpHeldBody, 'e')) << "Put another number, please.";
    QTest::newRow("np held caption f")
        << q(messageText(Message::NpHeldCaption, 'f')) << "Parcours deja utilise";
    QTest::newRow("np saved r") << q(messageText(Message::NpSavedCaption, 'r')) << "Точка записана";
    QTest::newRow("np saved f") << q(messageText(Message::NpSavedCaption, 'f')) << "Ok";
    // This message is the same Russian sentence under all three codes, and the loop gives each
    // code a row name of its own.
    for (char code : {'r', 'e', 'f'}) {
        QTest::addRow("route created %c", code)
            << q(messageText(Message::RouteCreated, code)) << "Маршрут создан.";
    }
    QTest::newRow("open check.bin r")
        << q(dialogTitle(Dialog::OpenCheckBin, 'r')) << "Загрузить файл check.bin";
    QTest::newRow("open check.bin f")
        << q(dialogTitle(Dialog::OpenCheckBin, 'f')) << "Ouvrir un check.bin";
    QTest::newRow("open location r")
        << q(dialogTitle(Dialog::OpenLocationFile, 'r')) << "Загрузить файл локаций Kolbrante'а";
    QTest::newRow("open location e")
        << q(dialogTitle(Dialog::OpenLocationFile, 'e')) << "Open Kolbrante's location file";
    QTest::newRow("file changed f")
        << q(messageText(Message::FileChangedBody, 'f'))
        << "Le fichier a été modifié par un autre programme et a été relu.";
    QTest::newRow("file changed e")
        << q(messageText(Message::FileChangedBody, 'e'))
        << "The file was changed by another program and has been read again.";
    QTest::newRow("file changed caption r")
        << q(messageText(Message::FileChangedCaption, 'r')) << "Файл изменён";
    QTest::newRow("file unreadable f")
        << q(messageText(Message::FileUnreadableBody, 'f'))
        << "Le fichier a été modifié par un autre programme et ne peut plus être parcouru.";
    using enum HistoryDirection;
    // The edit is optional: with nullopt the item is the bare verb and the point number passed is
    // left out of the text.
    const auto item = [](HistoryDirection d, std::optional<EditKind> edit, int point, char code) {
        return QString::fromStdString(historyItemText(d, edit, point, code));
    };
    QTest::newRow("undo alone e") << item(Undo, std::nullopt, 0, 'e') << "Undo";
    QTest::newRow("redo alone f") << item(Redo, std::nullopt, 0, 'f') << "Rétablir";
    QTest::newRow("redo alone r") << item(Redo, std::nullopt, 0, 'r') << "Повторить";
    QTest::newRow("undo add e") << item(Undo, EditKind::Add, 57, 'e') << "Undo Add of point 57";
    QTest::newRow("undo y e") << item(Undo, EditKind::Y, 12, 'e') << "Undo Y of point 12";
    QTest::newRow("redo add r") << item(Redo, EditKind::Add, 57, 'r')
                                << "Повторить добавление точки 57";
    // Point 0 is a real point and must be named. Only a missing edit, not a zero, shortens the
    // text.
    QTest::newRow("undo nen r") << item(Undo, EditKind::Nen, 0, 'r')
                                << "Отменить изменение полей nen точки 0";
    // Each French edit brings its own article, here "l'ajout", below "la suppression" and "le
    // déplacement", so the verb and the noun can't be joined by one fixed word.
    QTest::newRow("undo add f") << item(Undo, EditKind::Add, 57, 'f')
                                << "Annuler l'ajout du point 57";
    QTest::newRow("redo link row f") << item(Redo, EditKind::LinkRow, 32766, 'f')
                                     << "Rétablir la modification d'un lien du point 32766";
    QTest::newRow("undo link target e")
        << item(Undo, EditKind::LinkTarget, 3, 'e') << "Undo link target of point 3";
    QTest::newRow("undo np f") << item(Undo, EditKind::Np, 9, 'f')
                               << "Annuler la modification du NdP du point 9";
    QTest::newRow("undo delete point e")
        << item(Undo, EditKind::DeletePoint, 4, 'e') << "Undo deletion of point 4";
    QTest::newRow("redo delete point f")
        << item(Redo, EditKind::DeletePoint, 4, 'f') << "Rétablir la suppression du point 4";
    // Link edits are named by the point that holds the link, not by the link's target.
    QTest::newRow("undo add link r")
        << item(Undo, EditKind::AddLink, 7, 'r') << "Отменить новую связь точки 7";
    QTest::newRow("undo delete link f") << item(Undo, EditKind::DeleteLink, 7, 'f')
                                        << "Annuler la suppression d'un lien du point 7";
    QTest::newRow("undo move e") << item(Undo, EditKind::MovePoint, 57, 'e')
                                 << "Undo Move of point 57";
    QTest::newRow("undo move r") << item(Undo, EditKind::MovePoint, 57, 'r')
                                 << "Отменить перемещение точки 57";
    QTest::newRow("redo move f") << item(Redo, EditKind::MovePoint, 57, 'f')
                                 << "Rétablir le déplacement du point 57";

    // The structural edits' texts, the French ones with their accents.
    const auto numbered = [](Message m, char code, std::initializer_list<std::int64_t> numbers) {
        return QString::fromStdString(messageText(m, code, numbers));
    };
    QTest::newRow("delete point body e")
        << numbered(Message::DeletePointBody, 'e', {12, 3})
        << "Delete point 12?\nLinks from other points into it that go with it: 3.";
    // A count of 0 is still printed. It stands after a colon, so the noun before it needs no form
    // for the number, unlike the texts that put a count before its noun.
    QTest::newRow("delete point body f")
        << numbered(Message::DeletePointBody, 'f', {12, 0})
        << "Supprimer le point 12 ?\nLiens d'autres points vers lui, supprimés avec lui : 0.";
    QTest::newRow("delete point body r") << numbered(Message::DeletePointBody, 'r', {12, 3})
                                         << "Удалить точку 12?\nСвязей из других точек в неё, "
                                            "которые будут удалены вместе с ней: 3.";
    QTest::newRow("link limit f")
        << numbered(Message::LinkLimitBody, 'f', {5})
        << "Le point 5 a déjà 255 liens, le plus qu'un point puisse avoir.";
    QTest::newRow("link limit caption r")
        << q(messageText(Message::LinkLimitCaption, 'r')) << "Добавление связи";
    QTest::newRow("both ways f") << q(editText(EditText::BothWays, 'f')) << "Dans les deux sens";
    // editText takes no numbers, so %1 comes back unfilled and the caller has to put the point in.
    QTest::newRow("add link prompt r")
        << q(editText(EditText::AddLinkPrompt, 'r')) << "Связь из точки %1 в точку:";
    QTest::newRow("delete link e") << q(editText(EditText::DeleteLink, 'e')) << "Delete link";
    QTest::newRow("cancel f") << q(editText(EditText::Cancel, 'f')) << "Annuler";
    // The order is start, then end: {3, 40} reads as the distance from point 3 to point 40.
    QTest::newRow("move distance f")
        << numbered(Message::MoveDistanceBody, 'f', {3, 40})
        << "Le point n'a pas été déplacé : la distance du point 3 au point 40 ne tiendrait pas "
           "dans un float32.";
    QTest::newRow("move not float32 r")
        << numbered(Message::MoveNotFloat32Body, 'r', {7})
        << "Точка 7 не перемещена: X, Y и Z должны быть конечными числами в пределах float32.";
    QTest::newRow("move caption f")
        << q(messageText(Message::MovePointCaption, 'f')) << "Déplacement du point";
    QTest::newRow("map add link f")
        << q(mapText(MapText::AddLinkHere, 'f')) << "Ajouter un lien du point affiché jusqu'ici";
}

void UiTexts::messagesAndTitles() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// Here French has no texts of its own and gets the English ones, unlike the messages above.
void UiTexts::vvodFrenchUsesEnglish() {
    QCOMPARE(q(vvodTexts('r').prompt), QString("Введите новый номер точки назначения:"));
    QCOMPARE(q(vvodTexts('r').cancel), QString("Отмена"));
    QCOMPARE(q(vvodTexts('f').prompt), QString("Enter new number of arrival point:"));
    QCOMPARE(q(vvodTexts('f').cancel), QString("Cancel"));
}

// The title has no column because it is the same for each language; the test checks it directly.
void UiTexts::aboutTexts_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");
    QTest::newRow("r") << 'r' << "О программе Trovela"
                       << "Версия 1.3"
                       << "Trovela - редактор и просмоторщик check.bin файлов игры MAFIA.";
    QTest::newRow("e") << 'e' << "About Trovela"
                       << "Version 1.3"
                       << "Trovela - Reader-Editor check.bin files of MAFIA.";
    QTest::newRow("f") << 'f' << "A propos de Trovela"
                       << "Version 1.3"
                       << "Trovela - Editeur de fichier check.bin de MAFIA.";
}

void UiTexts::aboutTexts() {
    QFETCH(char, code);
    QFETCH(QString, caption);
    QFETCH(QString, version);
    QFETCH(QString, description);
    // The qualifier is needed: inside the class, the plain name finds the test slot, which takes
    // no arguments and hides the library's function. The numbers 1 and 3 become "1.3".
    const auto texts = trovela::aboutTexts(code, 1, 3);
    QCOMPARE(q(texts.caption), caption);
    QCOMPARE(q(texts.version), version);
    QCOMPARE(q(texts.description), description);
    QCOMPARE(q(texts.title), QString("Trovela"));
}

// The texts are checked as plain strings and no window or control is created, so a main without a
// GUI application is enough and the test needs no display.
QTEST_GUILESS_MAIN(UiTexts)
#include "ui_texts.moc"
