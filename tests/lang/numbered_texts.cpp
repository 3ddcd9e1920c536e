// The texts with counts in them: each language's forms of a noun after a number, and
// the window's texts built on them.

#include "lang/numbered_texts.h"

#include <QTest>

using namespace trovela;

// Each test is a pair: Qt Test calls the _data slot first to fill a table, then runs the slot of
// the same name once for each row. The class has no fields, so no test depends on another.
class NumberedTexts : public QObject {
    Q_OBJECT
  private slots:
    // The _data suffix ties this slot to its test. With any other ending it would run as a test of
    // its own.
    void findingsCountTakesEachLanguagesForms_data();
    void findingsCountTakesEachLanguagesForms();
    void linksShownNote_data();
    void linksShownNote();
    void textsThatNamePoints_data();
    void textsThatNamePoints();
};

// Each row gives two counts whose nouns must take their forms independently, so one row can check
// two forms at once.
void NumberedTexts::findingsCountTakesEachLanguagesForms_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("findings");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("text");
    QTest::newRow("en 38, 2") << 'e' << 38 << 2 << "38 findings, 2 errors";
    QTest::newRow("en 1, 1") << 'e' << 1 << 1 << "1 finding, 1 error";
    QTest::newRow("en 1, 0") << 'e' << 1 << 0 << "1 finding, 0 errors";
    QTest::newRow("fr 38, 2") << 'f' << 38 << 2 << "38 constats, 2 erreurs";
    // French counts 0 and 1 in the singular.
    QTest::newRow("fr 1, 0") << 'f' << 1 << 0 << "1 constat, 0 erreur";
    // Russian picks among three forms: 38 ends in 8 and takes the genitive plural, while 2 takes
    // the genitive singular.
    QTest::newRow("ru 38, 2") << 'r' << 38 << 2 << "38 находок, 2 ошибки";
    QTest::newRow("ru 1, 0") << 'r' << 1 << 0 << "1 находка, 0 ошибок";
    // Only the last digit of 21 matters, so it reads as 1 does; 4 is the top of the range 2 to 4.
    QTest::newRow("ru 21, 4") << 'r' << 21 << 4 << "21 находка, 4 ошибки";
    // 11 to 14 are the exception: they end in 1 to 4 but take the plural form.
    QTest::newRow("ru 11, 12") << 'r' << 11 << 12 << "11 находок, 12 ошибок";
    // The exception goes by the last two digits: 111 leaves 11 and so reads as 11 does, not as 21.
    QTest::newRow("ru 111, 14") << 'r' << 111 << 14 << "111 находок, 14 ошибок";
    // 102 leaves 02, outside 11 to 14, so its last digit 2 decides; 5 starts the plural range.
    QTest::newRow("ru 102, 5") << 'r' << 102 << 5 << "102 находки, 5 ошибок";
    QTest::newRow("ru 1001, 22") << 'r' << 1001 << 22 << "1001 находка, 22 ошибки";
}

void NumberedTexts::findingsCountTakesEachLanguagesForms() {
    QFETCH(char, code);
    QFETCH(int, findings);
    QFETCH(int, errors);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(findingsCountText(findings, errors, code)), text);
}

void NumberedTexts::linksShownNote_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("en") << 'e' << 20 << "16 of 20 links shown";
    QTest::newRow("fr") << 'f' << 20 << "16 liens affichés sur 20";
    QTest::newRow("ru 20") << 'r' << 20 << "Показаны 16 из 20 связей";
    // After "из" the count takes the genitive: singular for 21, plural for 22 and 111.
    QTest::newRow("ru 21") << 'r' << 21 << "Показаны 16 из 21 связи";
    // 22 takes the plural here, though after a bare number it takes the form used for 2, as in "22
    // ошибки" above. The two texts therefore can't share one rule.
    QTest::newRow("ru 22") << 'r' << 22 << "Показаны 16 из 22 связей";
    QTest::newRow("ru 111") << 'r' << 111 << "Показаны 16 из 111 связей";
}

void NumberedTexts::linksShownNote() {
    QFETCH(char, code);
    QFETCH(int, total);
    QFETCH(QString, text);
    // The shown count is 16 in every row, so only the total can change the noun.
    QCOMPARE(QString::fromStdString(linksShownText(16, total, code)), text);
}

void NumberedTexts::textsThatNamePoints_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The texts are built here, while the table is filled, so the test itself only compares two
    // strings.
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    using S = SamePointText;
    QTest::newRow("moved, en") << q(samePointText(S::Moved, 'e', 57, 58))
                               << "Point 57 is now point 58.";
    QTest::newRow("moved, ru") << q(samePointText(S::Moved, 'r', 57, 58))
                               << "Точка 57 теперь точка 58.";
    QTest::newRow("moved, fr") << q(samePointText(S::Moved, 'f', 57, 58))
                               << "Le point 57 est maintenant le point 58.";
    // A kept point has the same number before and after, so both arguments are 57.
    QTest::newRow("kept, en") << q(samePointText(S::Kept, 'e', 57, 57))
                              << "Point 57 is still point 57.";
    // The second number is the point shown instead, not a new number for point 57.
    QTest::newRow("lost, en") << q(samePointText(S::Lost, 'e', 57, 40))
                              << "Point 57 as it was is no longer near its place: point 40 is "
                                 "shown.";
    QTest::newRow("show, en") << q(mapMenuText(MapMenuText::ShowPoint, 'e', 57)) << "Show point 57";
    QTest::newRow("show, ru") << q(mapMenuText(MapMenuText::ShowPoint, 'r', 57))
                              << "Показать точку 57";
    QTest::newRow("show, fr") << q(mapMenuText(MapMenuText::ShowPoint, 'f', 57))
                              << "Afficher le point 57";
    // The link's start comes first and its end second; swapping them would still give a
    // well-formed sentence.
    QTest::newRow("link, en") << q(mapMenuText(MapMenuText::AddLinkHere, 'e', 12, 57))
                              << "Add link from point 12 to point 57";
    QTest::newRow("link, ru") << q(mapMenuText(MapMenuText::AddLinkHere, 'r', 12, 57))
                              << "Добавить связь из точки 12 в точку 57";
    QTest::newRow("link, fr") << q(mapMenuText(MapMenuText::AddLinkHere, 'f', 12, 57))
                              << "Ajouter un lien du point 12 au point 57";
    // The row takes values already formatted as strings, so 12.5 keeps its decimal point in French
    // too.
    QTest::newRow("list row, fr") << q(linkListText(LinkListText::Row, 'f', {"18", "57", "12.5"}))
                                  << "18 : vers le point 57, distance 12.5";
}

void NumberedTexts::textsThatNamePoints() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The moc output is included below because a class with Q_OBJECT is defined in this .cpp and not
// in a header.
QTEST_GUILESS_MAIN(NumberedTexts)
#include "numbered_texts.moc"
