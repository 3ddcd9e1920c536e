/*
 * Checks how eight-bit text becomes UTF-8, one text at a time through decode8bit and several
 * together through decode8bitEach. Each test switches the process-wide LC_CTYPE with a CtypeLocale
 * before it decodes, and the destructor restores the setting even when a failed check or a skip
 * returns early. Rows and tests therefore do not inherit each other's locale.
 */
#include "location/text_encoding.h"

#include "support/fixtures.h"

#include <QTest>
#include <clocale>
#include <string>

using namespace trovela;
using namespace trovela::test;

namespace {

/// Switches LC_CTYPE for one test and puts the previous setting back.
class CtypeLocale {
  public:
    // A null name only queries the setting. The answer is copied into a string because the next
    // setlocale call may overwrite the buffer it points to.
    explicit CtypeLocale(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr)) {
        // For an unknown locale setlocale returns null and changes nothing, so the test goes on
        // under the old setting unless it asks active() first.
        m_active = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~CtypeLocale() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    bool active() const { return m_active; }

  private:
    std::string m_previous;
    bool m_active = false;
};

// "Привет, мир" in Windows-1251.
const Bytes helloCp1251{0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0x2C, 0x20, 0xEC, 0xE8, 0xF0};

} // namespace

class TextEncoding : public QObject {
    Q_OBJECT
  private slots:
    void cyrillicUnderUtf8AndCLocale_data();
    void cyrillicUnderUtf8AndCLocale();
    void oddBytes_data();
    void oddBytes();
    void manyTextsStayApart();
};

void TextEncoding::cyrillicUnderUtf8AndCLocale_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C") << QByteArray("C");
    QTest::newRow("POSIX") << QByteArray("POSIX");
    QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8");
}

void TextEncoding::cyrillicUnderUtf8AndCLocale() {
    QFETCH(QByteArray, locale);
    CtypeLocale switched(locale.constData());
    if (!switched.active()) {
        QSKIP("locale not installed");
    }
    // The charset must be the same in every row, even under C.UTF-8, whose own charset is UTF-8.
    QCOMPARE(eightBitCharset(), std::string("WINDOWS-1251"));
    QCOMPARE(decode8bit(helloCp1251), std::string("Привет, мир"));
}

void TextEncoding::oddBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    // 0x98 is the one byte Windows-1251 leaves unassigned.
    QTest::newRow("unassigned byte") << QByteArray("A\x98"
                                                   "B")
                                     << QByteArray("A\xEF\xBF\xBD"
                                                   "B");
    // Each unassigned byte gets its own U+FFFD, three bytes in UTF-8, so two bytes become six.
    QTest::newRow("unassigned bytes in a row")
        << QByteArray("\x98\x98") << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
    // The explicit length is needed because QByteArray would otherwise stop at the first zero
    // byte. A zero decodes to a space, also at the end, where it is not trimmed.
    QTest::newRow("zero byte inside") << QByteArray("A\0B", 3) << QByteArray("A B");
    QTest::newRow("zero bytes at the end") << QByteArray("AB\0\0", 4) << QByteArray("AB  ");
    QTest::newRow("only a zero byte") << QByteArray("\0", 1) << QByteArray(" ");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("ASCII stays") << QByteArray("-123.45 ~") << QByteArray("-123.45 ~");
    QTest::newRow("upper half of the code page")
        << QByteArray("\xA8\xB8\xC0\xFF") << QByteArray("ЁёАя");
}

void TextEncoding::oddBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    CtypeLocale switched("C");
    // The C standard guarantees the "C" locale, so failing to set it is an error here and no
    // reason to skip.
    QVERIFY(switched.active());
    const Bytes raw(bytes.begin(), bytes.end());
    QCOMPARE(QByteArray::fromStdString(decode8bit(raw)), expected);
}

void TextEncoding::manyTextsStayApart() {
    CtypeLocale switched("C.UTF-8");
    if (!switched.active()) {
        QSKIP("C.UTF-8 not installed");
    }
    // Empty texts, a text that is one invalid byte and texts holding zero bytes must
    // neither merge nor shift their neighbours.
    const Bytes empty;
    const Bytes invalid{0x98};
    const Bytes zeros{0x00, 0x00};
    const Bytes letter{0xC0};
    // The spans only refer to the byte vectors, which must stay alive until decoding is done.
    // Empty texts stand first and last so that a dropped one shows at either end.
    const std::span<const std::uint8_t> texts[] = {empty,       invalid, zeros,
                                                   helloCp1251, letter,  empty};
    const auto decoded = decode8bitEach(texts);
    const std::vector<std::string> expected{"", "\xEF\xBF\xBD", "  ", "Привет, мир", "А", ""};
    QCOMPARE(decoded, expected);
}

QTEST_GUILESS_MAIN(TextEncoding)
#include "text_encoding.moc"
