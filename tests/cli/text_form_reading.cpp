// The reader of the JSON form inside trovela-cli build: its quick conversions of numbers
// against std::from_chars, and its quick scanner against the full JSON reader, which
// must agree on every text, on the bytes built as on the refusal and its words.

#include "cli/text_form_reader.h"
#include "cli/text_form_reader_numbers.h"

#include <QTest>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

using namespace trovela;
using namespace trovela::cli;

namespace {

/// std::from_chars's float, or nothing when it takes the text not whole or not at all.
std::optional<float> fullFloat(const std::string& text) {
    // from_chars stops at the first character it cannot use and says where, so the caller has to
    // look at both ec and end.
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // ec is also set for a number out of a float's range, so "1e39" gives nothing rather than
    // infinity. The test of end refuses a text with a tail: of "12x", from_chars would take "12"
    // and report no error.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

/// Whether quickFloat, where it answers, gives the bits std::from_chars gives.
bool quickAgrees(const std::string& text) {
    // quickFloat may decline any text, and declining counts as agreement here. A caller that wants
    // to know whether it answered has to ask has_value() itself.
    const auto quick = quickFloat(text);
    if (!quick) {
        return true;
    }
    const auto full = fullFloat(text);
    // The bits are compared, not the values, because 0 == -0 would hide a lost sign. An answer to
    // a text that from_chars refuses is a disagreement too.
    return full && std::bit_cast<std::uint32_t>(*full) == std::bit_cast<std::uint32_t>(*quick);
}

// Without a format or a precision, to_chars writes the fewest digits that read back as the same
// float. It writes no terminating null, so the string is cut at the pointer it returns.
std::string shortest(float value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

/// value with the significant digits given.
std::string decimal(double value, int digits) {
    char text[64];
    // %g drops trailing zeros and changes to an exponent for very large or small values, so the
    // text may have fewer digits than asked for. With 17 digits, the point halfway between 1 and
    // the next float becomes 1.0000000596046448, slightly above the true halfway.
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

/// A document of one point whose "y" is the text given, and a link with it as distance.
std::string onePoint(const std::string& y) {
    // y goes in as it stands, without quotes, so a caller can pass a number, a quoted word or
    // something that is no JSON at all. The link's target 0 is the one point itself.
    return R"({"points":[{"x":1,"y":)" + y + R"(,"z":3,"type":4,"links":[)" +
           R"({"target":0,"linkType":1,"distance":)" + y + "}]}]}";
}

/// What a reader made of a text, in a form QCOMPARE shows.
QString outcome(const Result<std::vector<std::uint8_t>, TextFormError>& result) {
    // A refusal carries both its exit code and its words, so two readers that refuse for different
    // reasons do not compare equal. The reason is filled in last, so a "%1" inside it stays as it
    // is.
    if (!result) {
        return QString("exit %1: %2")
            .arg(static_cast<int>(result.error().exit))
            .arg(QString::fromStdString(result.error().reason));
    }
    return "bytes " + QByteArray(reinterpret_cast<const char*>(result->data()),
                                 static_cast<qsizetype>(result->size()))
                          .toHex();
}

} // namespace

// QTest calls the private slots one after another and feeds each test from the slot of the same
// name with _data. The tables pin single cases; the two random tests use fixed seeds, so a failure
// can be repeated with the same build.
class TextFormReaderTest : public QObject {
    Q_OBJECT

  private slots:
    // A false in the second column does not mean a bad number: 3.4028235e38 is a float, but
    // quickFloat leaves it to from_chars.
    void quickFloatGivesTheNearestFloat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quick"); // whether it answers without from_chars
        QTest::newRow("a whole number") << "20" << true;
        QTest::newRow("a fraction") << "-3000.1235" << true;
        QTest::newRow("0.1, no float") << "0.1" << true;
        QTest::newRow("an exponent") << "1.5E+2" << true;
        QTest::newRow("-0 keeps its sign") << "-0" << true;
        QTest::newRow("zero with an exponent") << "0.000e-99" << true;
        QTest::newRow("the largest float") << "3.4028235e38" << false;
        QTest::newRow("past the largest float") << "3.4028236e38" << false;
        QTest::newRow("1e39") << "1e39" << false;
        QTest::newRow("the smallest normal float") << "1.1754944e-38" << false;
        QTest::newRow("a subnormal") << "1e-45" << false;
        QTest::newRow("below every float") << "1e-50" << false;
        // 2^24 is 16777216 and the next float is 16777218, so this text lies exactly between them
        // and needs the rule for ties.
        QTest::newRow("halfway between 2^24 and the next float") << "16777217" << false;
        QTest::newRow("halfway between 1 and the next float, in 25 digits")
            << "1.000000059604644775390625" << false;
        // This text is above the halfway by less than 5e-18, while doubles near 1 are about
        // 2.2e-16 apart. Its nearest double is the halfway itself, and rounding that to a float
        // would give 1 instead of the next float up.
        QTest::newRow("a little above that halfway") << "1.00000005960464478" << false;
        // Here the nearest double is the one just above the halfway, so rounding it to a float
        // still goes the right way.
        QTest::newRow("a little above it, in 16 digits") << "1.000000059604645" << true;
        QTest::newRow("20 significant digits") << "1.2345678901234567890" << false;
        // 2^53 is 9007199254740992. One more has no double of its own, so a conversion that starts
        // from an exact double cannot take it.
        QTest::newRow("beyond 2^53") << "9007199254740993" << false;
        QTest::newRow("1e23, no exact double") << "1e23" << false;
        QTest::newRow("three exponent digits") << "1e010" << false;
        QTest::newRow("a plus sign") << "+1" << false;
        QTest::newRow("a bare point") << "1." << false;
        QTest::newRow("a bare exponent") << "1e" << false;
        QTest::newRow("a word") << "NaN" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void quickFloatGivesTheNearestFloat() {
        QFETCH(QString, text);
        QFETCH(bool, quick);
        const std::string given = text.toStdString();
        // Both checks are needed: quickAgrees passes whenever quickFloat declines, so only this
        // line notices that it stopped answering.
        QCOMPARE(quickFloat(given).has_value(), quick);
        QVERIFY(quickAgrees(given));
    }

    void quickFloatAgreesNearEveryHalfway() {
        // The shortest text of random floats, as dump writes them, and the decimals
        // next to the points halfway between two floats, where rounding through
        // double would go wrong.
        std::mt19937 random(7);
        int quick = 0;
        int nearHalfway = 0;
        for (int i = 0; i < 100000; ++i) {
            // Random bits, not random values, make each exponent equally likely, so tiny, huge and
            // subnormal floats all turn up.
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            if (!std::isfinite(value)) {
                continue;
            }
            const std::string text = shortest(value);
            QVERIFY2(quickAgrees(text), text.c_str());
            quick += quickFloat(text) ? 1 : 0;
            // The sum of two neighbouring floats fits easily into a double's 53 bits, so the
            // halfway point is exact and not itself rounded.
            const double halfway =
                (static_cast<double>(value) +
                 static_cast<double>(std::nextafter(value, std::numeric_limits<float>::max()))) /
                2;
            // The doubles next to the halfway are tried as well, one towards zero and one away
            // from it. 2 * halfway lies further out for either sign, so negative values need no
            // case of their own.
            for (const double near : {halfway, std::nextafter(halfway, 0.0),
                                      std::nextafter(halfway, 2 * halfway)}) {
                for (const int digits : {15, 16, 17}) {
                    const std::string nearText = decimal(near, digits);
                    QVERIFY2(quickAgrees(nearText), nearText.c_str());
                    nearHalfway += quickFloat(nearText) ? 1 : 0;
                }
            }
        }
        // The quick conversion takes many of both: it is not quietly unused.
        QVERIFY2(quick > 10000 && nearHalfway > 10000,
                 qPrintable(QString("%1 and %2").arg(quick).arg(nearHalfway)));
    }

    void quickIntegerTakesOnlyPlainDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<qint64>("value");
        QTest::newRow("0") << "0" << true << qint64(0);
        QTest::newRow("-0") << "-0" << true << qint64(0);
        QTest::newRow("int16's least") << "-32768" << true << qint64(-32768);
        // Any 18 digits fit into 64 bits, so up to this length no overflow is possible. The next
        // row would still fit, but it has 19 digits and is declined.
        QTest::newRow("18 digits") << "999999999999999999" << true << qint64(999999999999999999);
        QTest::newRow("19 digits") << "1000000000000000000" << false << qint64(0);
        QTest::newRow("a fraction") << "12.0" << false << qint64(0);
        QTest::newRow("an exponent") << "1e2" << false << qint64(0);
        QTest::newRow("a plus sign") << "+1" << false << qint64(0);
        QTest::newRow("a bare minus") << "-" << false << qint64(0);
        QTest::newRow("nothing") << "" << false << qint64(0);
    }
    void quickIntegerTakesOnlyPlainDigits() {
        QFETCH(QString, text);
        QFETCH(bool, quick);
        QFETCH(qint64, value);
        const auto result = quickInteger(text.toStdString());
        QCOMPARE(result.has_value(), quick);
        // The value column holds just a filler 0 where no answer is expected, and an empty
        // optional must not be dereferenced.
        if (quick) {
            QCOMPARE(*result, value);
        }
    }

    // The builds column guards against both readers being wrong in the same way, which comparing
    // them alone would not show.
    void scannerAgreesWithTheFullReader_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("builds");
        // The documents are kept as bytes, since some rows hold a byte order mark or letters above
        // 127 that must reach the readers unchanged.
        const auto row = [](const char* name, const std::string& document, bool builds) {
            QTest::newRow(name) << QByteArray::fromStdString(document) << builds;
        };
        row("plain", onePoint("2"), true);
        row("every kind of white space", "\t{\r\n \"points\" :\t[ ] } \r\n\t ", true);
        row("nothing after the document", R"({"points":[]})", true);
        row("-0", onePoint("-0"), true);
        row("the largest float", onePoint("3.4028235e38"), true);
        row("past the largest float", onePoint("3.4028236e38"), false);
        row("1e39", onePoint("1e39"), false);
        // A number too small for any float is refused, not read as 0.
        row("1e-50", onePoint("1e-50"), false);
        row("an exponent too large for a double", onePoint("1e400"), false);
        // quickFloat declines three exponent digits, yet 1e038 is 1e38 and in range, so the
        // document must build all the same.
        row("an exponent of three digits", onePoint("1e038"), true);
        row("a number of 120 digits", onePoint("1" + std::string(119, '0')), false);
        row("a number of 25 digits", onePoint("1234567890123456789012345"), true);
        row("a fraction of 25 digits", onePoint("0.1234567890123456789012345"), true);
        row("digits 8 at a time", onePoint("12345678.12345678"), true);
        row("a type of 20 digits",
            R"({"points":[{"x":1,"y":2,"z":3,"type":12345678901234567890,"links":[]}]})", false);
        // These 18 digits fit into 64 bits, so unlike the row above, length cannot be the ground
        // for refusing them.
        row("a type of 18 digits",
            R"({"points":[{"x":1,"y":2,"z":3,"type":-123456789012345678,"links":[]}]})", false);
        row("a fraction of 120 digits", onePoint("1." + std::string(118, '5')), true);
        row("a leading zero", onePoint("01"), false);
        row("a bare point", onePoint("1."), false);
        row("a point first", onePoint(".5"), false);
        row("a plus sign", onePoint("+1"), false);
        row("a bare minus", onePoint("-"), false);
        row("NaN", onePoint(R"("NaN")"), true);
        row("NaN with its bits", onePoint(R"("NaN:7fc00001")"), true);
        row("nan in small letters", onePoint(R"("nan")"), false);
        row("a bare NaN", onePoint("NaN"), false);
        row("Infinity", onePoint(R"("-Infinity")"), true);
        row("true", onePoint("true"), false);
        row("null", onePoint("null"), false);
        row("a field given twice", R"({"points":[],"points":[]})", false);
        row("an escaped name", "{\"\\u0070oints\":[]}", true);
        row("an escaped quote in a name", "{\"po\\\"ints\":[]}", false);
        row("a line end in a name", "{\"poi\nnts\":[]}", false);
        row("a letter above 127 in a name", "{\"p\xC3\xB6ints\":[]}", false);
        row("a byte order mark", "\xEF\xBB\xBF{\"points\":[]}", false);
        row("text after the document", R"({"points":[]} x)", false);
        row("a second document", R"({"points":[]}{})", false);
        row("a comma before the end", R"({"points":[],})", false);
        // onePoint("1") ends in "}]}]}". Those five characters are replaced by "},]}]}", which
        // leaves a comma after the only link.
        row("a comma ending an array", onePoint("1").replace(onePoint("1").find("}]}]}"), 5,
                                                             "},]}]}"),
            false);
        row("no colon", R"({"points" []})", false);
        row("an unknown field", R"({"points":[],"extra":1})", false);
        // A reader that calls itself for each bracket would go 5000 levels deep here; the document
        // has to end in an ordinary refusal.
        row("deep nesting", "{\"points\":[" + std::string(5000, '[') + std::string(5000, ']') + "]}",
            false);
        row("truncated in a name", "{\"points\":[],\"ta", false);
        row("truncated after a number", "{\"format\":1", false);
        row("an array at the top", "[]", false);
        row("empty", "", false);
        row("only white space", " \n", false);
        row("a signature and a tail",
            R"({"signature":"00ff0001","points":[],"tail":"0102"})", true);
        row("a tail of odd length", R"({"points":[],"tail":"010"})", false);
        row("a point count that is not the points'", R"({"pointCount":1,"points":[]})", false);
    }
    void scannerAgreesWithTheFullReader() {
        QFETCH(QByteArray, document);
        QFETCH(bool, builds);
        const std::string text = document.toStdString();
        const auto quick = readTextForm(text);
        QCOMPARE(outcome(quick), outcome(readTextFormFully(text)));
        QCOMPARE(quick.ok(), builds);
    }

    void scannerAgreesOnRandomDocuments() {
        // Points with every field at random, floats in their shortest text and in
        // longer ones, white space here and there, some fields left out.
        std::mt19937 random(11);
        // n must not be 0. The call with points as n is made only inside the loop over the points,
        // where there is at least one.
        const auto below = [&](unsigned n) { return static_cast<int>(random() % n); };
        for (int round = 0; round < 200; ++round) {
            std::string text = "{\"format\":1,\"points\":[";
            const int points = below(12);
            for (int k = 0; k < points; ++k) {
                const auto anyFloat = [&] {
                    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
                    // JSON has no number for NaN or infinity, so they are written as the quoted
                    // words the format knows; the sign is dropped.
                    if (std::isnan(value)) {
                        return std::string("\"NaN\"");
                    }
                    if (std::isinf(value)) {
                        return std::string("\"Infinity\"");
                    }
                    return below(2) == 0 ? shortest(value) : decimal(value, 17);
                };
                text += k > 0 ? (below(2) ? ",\n" : ",") : "";
                // The type runs from -35000 to 34999, a little past what 16 bits hold at both
                // ends.
                text += "{\"x\":" + anyFloat() + ",\"y\":" + anyFloat() + ", \"z\" : " +
                        anyFloat() + ",\"type\":" + std::to_string(below(70000) - 35000);
                if (below(2)) {
                    text += ",\"nen31\":" + std::to_string(below(300));
                }
                text += ",\"links\":[";
                const int links = below(4);
                for (int i = 0; i < links; ++i) {
                    text += (i > 0 ? "," : "") + std::string("{\"target\":") +
                            std::to_string(below(points)) + ",\"linkType\":" +
                            std::to_string(below(9)) + ",\"distance\":" + anyFloat() + "}";
                }
                text += "]}";
            }
            text += "]}\n";
            // Whether a document builds is left open here: a refusal is as good as a build if both
            // readers give the same one.
            QCOMPARE(outcome(readTextForm(text)), outcome(readTextFormFully(text)));
        }
    }
};

QTEST_GUILESS_MAIN(TextFormReaderTest)
#include "text_form_reading.moc"
