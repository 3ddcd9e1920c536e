/*
 * Assembles the bytes of a check.bin from JSON pieces that arrive one at a time in document order.
 * m_place is the state: it goes from Start into Document, Points, Point, Links and Link, back out
 * the same way, and ends at Done. key() opens a field, the value call after it stores into the
 * current point or link, and endLink and endPoint check and encode the finished record. Points go
 * straight into m_image and links into m_links until image() joins them, so image() is to be
 * called once, after the document's object has ended. A piece that returns false refuses the
 * document.
 */
#include "cli/text_form_reader_builder.h"

#include "cli/text_form.h"

#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <initializer_list>
#include <limits>

namespace trovela::cli {

namespace {

using Field = TextFormField;
using FieldName = TextFormFieldName;

// Keeps the name a second time in padded, from which sameName can load 16 bytes whatever the
// length of the name.
constexpr FieldName named(std::string_view name, Field field) {
    FieldName entry{name, field};
    for (std::size_t i = 0; i < name.size(); ++i) {
        entry.padded[i] = name[i];
    }
    return entry;
}

// The order within a table matters for speed only: key() tries the entry after the last match
// first and otherwise searches the whole table.
constexpr std::array documentFields{
    named("format", Field::Format), named("signature", Field::Signature),
    named("pointCount", Field::PointCount), named("points", Field::Points),
    named("tail", Field::Tail)};
constexpr std::array pointFields{named("index", Field::Index),
                                 named("x", Field::X),
                                 named("y", Field::Y),
                                 named("z", Field::Z),
                                 named("type", Field::Type),
                                 named("np", Field::Np),
                                 named("nen1", Field::Nen1),
                                 named("nen2", Field::Nen2),
                                 named("nen31", Field::Nen31),
                                 named("nen32", Field::Nen32),
                                 named("nen4", Field::Nen4),
                                 named("nen5", Field::Nen5),
                                 named("nen6", Field::Nen6),
                                 named("linkCount", Field::LinkCount),
                                 named("linkCount2", Field::LinkCount2),
                                 named("links", Field::Links)};
constexpr std::array linkFields{named("target", Field::Target),
                                named("linkType", Field::LinkType),
                                named("distance", Field::Distance)};

// One bit for each field, so that the fields seen in an object fit one word. The enum's values
// have to stay below 32, or the shift is undefined.
constexpr std::uint32_t bit(Field field) {
    return std::uint32_t{1} << static_cast<int>(field);
}

constexpr std::uint32_t bits(std::initializer_list<Field> fields) {
    std::uint32_t all = 0;
    for (const Field f : fields) {
        all |= bit(f);
    }
    return all;
}

// The fields a point cannot leave out. The others keep what PointRecord{} gives them or are worked
// out in endPoint.
constexpr std::uint32_t requiredPointFields =
    bits({Field::X, Field::Y, Field::Z, Field::Type, Field::Links});
constexpr std::uint32_t requiredLinkFields =
    bits({Field::Target, Field::LinkType, Field::Distance});

/// The pieces one after the other. (Not "text" + std::string(...): GCC 12 warns of
/// an overlap there that cannot happen.)
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

std::string quoted(std::string_view text) {
    return joined({"\"", text, "\""});
}

/// Whether name is entry's, without a call to memcmp, which took a tenth of the time
/// of build: 16 bytes at once where the processor can, of which those past the name
/// (readable, as key() asks) are left out.
bool sameName(const FieldName& entry, std::string_view name) {
    if (entry.name.size() != name.size()) {
        return false;
    }
#if defined(__SSE2__)
    const __m128i given = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data()));
    const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry.padded.data()));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(given, wanted)));
    // One bit for each character of the name: for "type" this is (1 << 4) - 1 = 15, which keeps
    // the first four comparisons and drops the bytes behind the name.
    const unsigned mask = (1u << name.size()) - 1; // every name is shorter than 16
    return (same & mask) == mask;
#else
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (entry.name[i] != name[i]) {
            return false;
        }
    }
    return true;
#endif
}

} // namespace

TextFormBuilder::TextFormBuilder(std::size_t textSize) {
    // A point takes 40 characters at the least, a link 38: room for them all at once,
    // of which only what is written is ever touched. The links join the points at the
    // end, in the same buffer.
    const std::size_t records = textSize / 38 + 1;
    m_image.reserve(static_cast<std::size_t>(layout::headerSize) +
                    std::min<std::size_t>(records, layout::maxBrowsablePoints) *
                        layout::pointRecordSize +
                    records * layout::linkRecordSize);
    // The header stays zero until image() knows the signature and the number of points.
    m_image.resize(layout::headerSize);
    m_links.reserve(records * layout::linkRecordSize);
}

// Call it before changing m_place or m_haveField, since expected() words the message from their
// current values.
bool TextFormBuilder::wrongKind(std::string_view what) {
    return fail(ExitUnreadable, joined({"expected ", expected(), ", not ", what}));
}

// Names the current spot from the state, such as: point 1, link 0, "distance". Between links only
// the point is named, and at document level only the field.
std::string TextFormBuilder::where() const {
    std::string text;
    if (m_place == Place::Point || m_place == Place::Links || m_place == Place::Link) {
        text = "point " + std::to_string(m_pointIndex);
        if (m_place == Place::Link) {
            text += ", link " + std::to_string(m_linkIndex);
        }
    }
    if (m_haveField) {
        text += joined({text.empty() ? "" : ", ", quoted(fieldName())});
    }
    return text.empty() ? text : text + ": ";
}

// Each field stands in one table only, so the first match is its name, whichever object is open.
std::string_view TextFormBuilder::fieldName() const {
    for (const auto table :
         {std::span<const FieldName>(documentFields), std::span<const FieldName>(pointFields),
          std::span<const FieldName>(linkFields)}) {
        for (const FieldName& entry : table) {
            if (entry.field == m_field) {
                return entry.name;
            }
        }
    }
    return {};
}

// With no field open, the place tells what should come next; with one open, the field does. Whole
// numbers are the default, so a new field of another kind needs its own case here.
std::string_view TextFormBuilder::expected() const {
    if (!m_haveField) {
        switch (m_place) {
        case Place::Start:
            return "an object {\"points\":[...]}";
        case Place::Points:
            return "a point {\"x\":...}";
        case Place::Links:
            return "a link {\"target\":...}";
        default:
            return "a field name";
        }
    }
    switch (m_field) {
    case Field::Signature:
        return "a string of 8 hex digits";
    case Field::Tail:
        return "a string of hex digits";
    case Field::Points:
    case Field::Links:
        return "an array";
    case Field::X:
    case Field::Y:
    case Field::Z:
    case Field::Distance:
        return "a number, \"NaN\", \"NaN:\" and 8 hex digits, \"Infinity\" or \"-Infinity\"";
    default:
        return "a whole number";
    }
}

// Picks the table by place, looks the name up and opens its field for the value that follows. The
// default case takes the link table, which fits as long as keys come only inside the document, a
// point or a link.
bool TextFormBuilder::key(std::string_view name) {
    std::span<const FieldName> table;
    const char* object = "the document";
    switch (m_place) {
    case Place::Document:
        table = documentFields;
        break;
    case Place::Point:
        table = pointFields;
        object = "a point";
        break;
    default:
        table = linkFields;
        object = "a link";
        break;
    }
    // The fields come in the dump's order, most often: the one after the last is
    // tried first.
    std::size_t at = m_nextField < table.size() && sameName(table[m_nextField], name)
                         ? m_nextField
                         : table.size();
    // at equals table.size() as long as nothing has matched, so a good first guess skips this loop
    // and a match ends it.
    for (std::size_t i = 0; at == table.size() && i < table.size(); ++i) {
        if (sameName(table[i], name)) {
            at = i;
        }
    }
    // Cleared before the error below, which would otherwise be reported under the previous field's
    // name.
    m_haveField = false;
    if (at == table.size()) {
        return fail(ExitUnreadable, joined({"unknown field ", quoted(name), " in ", object}));
    }
    // In a point without "index", the first guess misses at "x"; the search finds it at entry 1,
    // and from then on "y" and "z" match at the first try.
    m_nextField = at + 1;
    m_field = table[at].field;
    m_haveField = true;
    // The field is opened before this test so that the message can name it.
    if (m_seen & bit(m_field)) {
        return fail(ExitUnreadable, "given twice");
    }
    m_seen |= bit(m_field);
    return true;
}

// Tries the quick ways first and leaves everything they do not settle to integerSlowly, which
// alone words the errors. decimal is null when the caller has only the text.
template <typename T>
inline bool TextFormBuilder::integer(std::string_view text, const DecimalNumber* decimal, T& to) {
    // Below 10^18 the significand and its negative both fit a signed 64-bit integer. A value
    // outside T's range, such as 300 for an unsigned byte, does not try the second quick way but
    // falls through to integerSlowly for its message.
    if (decimal != nullptr && decimal->whole && decimal->significand < 1'000'000'000'000'000'000) {
        const auto value = static_cast<std::int64_t>(decimal->significand);
        const std::int64_t signedValue = decimal->negative ? -value : value;
        if (signedValue >= std::numeric_limits<T>::min() &&
            signedValue <= std::numeric_limits<T>::max()) {
            to = static_cast<T>(signedValue);
            return true;
        }
    } else if (const auto quick = quickInteger(text);
        quick && *quick >= std::numeric_limits<T>::min() &&
        *quick <= std::numeric_limits<T>::max()) {
        to = static_cast<T>(*quick);
        return true;
    }
    return integerSlowly(text, to);
}

template <typename T> bool TextFormBuilder::integerSlowly(std::string_view text, T& to) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no part of an integer, so 1.5 leaves a rest
    // and is of the wrong kind. 99999999999999999999 is read to its end and reported as out of
    // range, which is why this test comes before the one of ec.
    if (end != text.data() + text.size()) {
        return wrongKind(text);
    }
    if (ec != std::errc() || value < std::numeric_limits<T>::min() ||
        value > std::numeric_limits<T>::max()) {
        return fail(ExitRefused, std::string(text) + " is outside " +
                                     std::to_string(std::numeric_limits<T>::min()) + ".." +
                                     std::to_string(std::numeric_limits<T>::max()));
    }
    to = static_cast<T>(value);
    return true;
}

inline bool TextFormBuilder::floatNumber(std::string_view text, const DecimalNumber* decimal,
                                         float& to) {
    // An empty result here is no error; it only hands the text over to floatSlowly.
    if (const auto quick = decimal != nullptr ? quickFloat(*decimal) : quickFloat(text)) {
        to = *quick;
        return true;
    }
    return floatSlowly(text, to);
}

bool TextFormBuilder::floatSlowly(std::string_view text, float& to) {
    // Straight to float32: through double, a decimal halfway between two floats could
    // round twice and land on the wrong one.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), to);
    // 1e39 is a proper number that the field cannot hold, so it is refused with ExitRefused, while
    // text that is no number goes to wrongKind and ends as ExitUnreadable.
    if (ec == std::errc::result_out_of_range) {
        return fail(ExitRefused, std::string(text) + " does not fit a float32");
    }
    if (ec != std::errc() || end != text.data() + text.size()) {
        return wrongKind(text);
    }
    return true;
}

// Stores the number where the field opened by key() belongs. "index", "linkCount" and "pointCount"
// go to members of their own, because they are only compared with what was counted and never
// written to the image as given.
bool TextFormBuilder::number(std::string_view text, const DecimalNumber* decimal) {
    if (!m_haveField) {
        return wrongKind(text);
    }
    switch (m_field) {
    case Field::Format: {
        std::int32_t format = 0;
        if (!integer(text, decimal, format)) {
            return false;
        }
        if (format != textFormVersion) {
            return fail(ExitUnreadable, joined({"format ", text}) +
                                            " is not one this trovela-cli reads (it reads " +
                                            std::to_string(textFormVersion) + ")");
        }
        return true;
    }
    case Field::PointCount: {
        std::int32_t count = 0;
        if (!integer(text, decimal, count)) {
            return false;
        }
        // Points may still follow this field, so the comparison has to wait for image().
        m_pointCount = count;
        return true;
    }
    case Field::Index:
        return integer(text, decimal, m_givenIndex);
    case Field::X:
        return floatNumber(text, decimal, m_point.x);
    case Field::Y:
        return floatNumber(text, decimal, m_point.y);
    case Field::Z:
        return floatNumber(text, decimal, m_point.z);
    case Field::Type:
        return integer(text, decimal, m_point.type);
    case Field::Np:
        return integer(text, decimal, m_point.np);
    case Field::Nen1:
        return integer(text, decimal, m_point.nen1);
    case Field::Nen2:
        return integer(text, decimal, m_point.nen2);
    case Field::Nen31:
        return integer(text, decimal, m_point.nen31);
    case Field::Nen32:
        return integer(text, decimal, m_point.nen32);
    case Field::Nen4:
        return integer(text, decimal, m_point.nen4);
    case Field::Nen5:
        return integer(text, decimal, m_point.nen5);
    case Field::Nen6:
        return integer(text, decimal, m_point.nen6);
    case Field::LinkCount:
        return integer(text, decimal, m_givenLinkCount);
    case Field::LinkCount2:
        return integer(text, decimal, m_point.linkCount2);
    case Field::Target:
        return integer(text, decimal, m_link.target);
    case Field::LinkType:
        return integer(text, decimal, m_link.linkType);
    case Field::Distance:
        return floatNumber(text, decimal, m_link.distance);
    default:
        return wrongKind("a number");
    }
}

bool TextFormBuilder::string(std::string_view text) {
    if (!m_haveField) {
        return wrongKind("a string");
    }
    // Shared by the float fields: text that floatWord does not know becomes an error quoting at
    // most 40 characters of it.
    const auto word = [&](float& to) {
        const auto value = floatWord(text);
        if (!value) {
            return wrongKind(quoted(text.substr(0, 40)));
        }
        to = *value;
        return true;
    };
    switch (m_field) {
    case Field::Signature: {
        std::vector<std::uint8_t> bytes;
        // With the length checked first, the copy below moves exactly four bytes.
        if (text.size() != 8 || !readHex(text, bytes)) {
            return wrongKind(quoted(text.substr(0, 40)));
        }
        std::copy(bytes.begin(), bytes.end(), m_signature.begin());
        return true;
    }
    case Field::Tail:
        // readHex appends, but key() refuses a second "tail", so m_tail holds the digits of this
        // one string.
        if (!readHex(text, m_tail)) {
            return wrongKind("a string that is not hex digits in pairs");
        }
        return true;
    case Field::X:
        return word(m_point.x);
    case Field::Y:
        return word(m_point.y);
    case Field::Z:
        return word(m_point.z);
    case Field::Distance:
        return word(m_link.distance);
    default:
        return wrongKind("a string");
    }
}

// Opens the document, a point or a link, depending on the place. Each starts with no fields seen,
// and points and links with a fresh record, so a field left out never inherits the value of the
// record before.
bool TextFormBuilder::startObject() {
    switch (m_place) {
    case Place::Start:
        m_place = Place::Document;
        m_seen = 0;
        m_nextField = 0;
        return true;
    case Place::Points:
        // m_pointIndex counts the finished points, so this stops the first one beyond the limit
        // before anything of it is read.
        if (m_pointIndex >= layout::maxBrowsablePoints) {
            return fail(ExitRefused, "more than 32767 points, the most a check.bin can hold");
        }
        m_place = Place::Point;
        m_seen = 0;
        m_nextField = 0;
        m_point = PointRecord{};
        m_linkIndex = 0;
        return true;
    case Place::Links:
        // endPoint narrows the number of links to one byte, in which a 256th link would turn the
        // count into 0.
        if (m_linkIndex >= 255) {
            m_place = Place::Point;
            m_haveField = false;
            return fail(ExitRefused, "more than 255 links, the most a point can have");
        }
        m_place = Place::Link;
        m_seen = 0;
        m_nextField = 0;
        m_link = LinkRecord{};
        return true;
    default:
        return wrongKind("an object");
    }
}

bool TextFormBuilder::startArray() {
    // Only "points" in the document and "links" in a point may be arrays. The objects inside reset
    // m_seen, so the outer object's fields are set aside here and brought back by endArray.
    // Document and point each need their own copy, because the links array opens while the points
    // array is still open.
    if (m_haveField && ((m_place == Place::Document && m_field == Field::Points) ||
                        (m_place == Place::Point && m_field == Field::Links))) {
        (m_place == Place::Document ? m_documentSeen : m_pointSeen) = m_seen;
        m_place = m_place == Place::Document ? Place::Points : Place::Links;
        m_haveField = false;
        return true;
    }
    return wrongKind("an array");
}

bool TextFormBuilder::endArray() {
    // Only the two arrays above get this far: any other was refused at its start.
    m_seen = m_place == Place::Points ? m_documentSeen : m_pointSeen;
    m_place = m_place == Place::Points ? Place::Document : Place::Point;
    // The position in the outer table was not kept. Starting over costs at most one search of the
    // table and changes no result.
    m_nextField = 0;
    return true;
}

bool TextFormBuilder::endObject() {
    // An error from here on concerns the object as a whole, so it must not be reported under the
    // last field read.
    m_haveField = false;
    switch (m_place) {
    case Place::Document:
        if (!(m_seen & bit(Field::Points))) {
            return fail(ExitUnreadable, "no \"points\"");
        }
        m_place = Place::Done;
        return true;
    case Place::Point:
        return endPoint();
    case Place::Link:
        return endLink();
    default:
        return false;
    }
}

// Names the first missing field in table order: when "y" and "type" are both missing, the message
// is about "y". Each required field has to be in table, since one that is not would be missed by
// the loop and let through.
bool TextFormBuilder::hasRequired(std::span<const FieldName> table, std::uint32_t required) {
    if ((required & ~m_seen) == 0) {
        return true;
    }
    for (const FieldName& entry : table) {
        if ((required & ~m_seen & bit(entry.field)) != 0) {
            return fail(ExitUnreadable, joined({"no ", quoted(entry.name)}));
        }
    }
    return true;
}

bool TextFormBuilder::endLink() {
    if (!hasRequired(linkFields, requiredLinkFields)) {
        return false;
    }
    // The links of all points gather in one run, in the order read. That order, together with each
    // point's link count, is all that ties a link to its point in the file.
    const LinkBytes bytes = encodeLink(m_link);
    m_links.insert(m_links.end(), bytes.begin(), bytes.end());
    // Counted up only when a link is complete, so inside a link this is its index, and after the
    // array it is the number of links.
    ++m_linkIndex;
    m_place = Place::Links;
    return true;
}

bool TextFormBuilder::endPoint() {
    if (!hasRequired(pointFields, requiredPointFields)) {
        return false;
    }
    // m_givenIndex is not reset between points. Only the bit in m_seen tells whether it was given
    // for this one, and the same goes for m_givenLinkCount below.
    if ((m_seen & bit(Field::Index)) && m_givenIndex != m_pointIndex) {
        return fail(ExitRefused, "its \"index\" is " + std::to_string(m_givenIndex) +
                                     ": points are numbered by their place in \"points\", "
                                     "and every link target counts on it");
    }
    // The cast loses nothing, because startObject refuses a 256th link.
    m_point.linkCount = static_cast<std::uint8_t>(m_linkIndex);
    if ((m_seen & bit(Field::LinkCount)) && m_givenLinkCount != m_linkIndex) {
        // The file has no table of links: a count that is not the point's own would
        // hand its links to the next point, and so on to the end.
        return fail(ExitRefused, "\"linkCount\" is " + std::to_string(m_givenLinkCount) +
                                     " but it has " + std::to_string(m_linkIndex) + " links");
    }
    // A point with three links and no "linkCount2" gets 3 in both counts. One that was given is
    // stored as it stands, even where it differs from the number of links.
    if (!(m_seen & bit(Field::LinkCount2))) {
        m_point.linkCount2 = m_point.linkCount;
    }
    const PointBytes bytes = encodePoint(m_point);
    m_image.insert(m_image.end(), bytes.begin(), bytes.end());
    ++m_pointIndex;
    m_place = Place::Points;
    return true;
}

// Completes the buffer in the order of the file: header, points, links, tail. The buffer is moved
// out at the end, so the builder cannot be used again afterwards.
Result<std::vector<std::uint8_t>, TextFormError> TextFormBuilder::image() {
    if (m_pointCount && *m_pointCount != m_pointIndex) {
        return TextFormError{ExitRefused, "\"pointCount\" is " + std::to_string(*m_pointCount) +
                                              " but there are " + std::to_string(m_pointIndex) +
                                              " points"};
    }
    // Fills the header bytes that the constructor set aside. The count written is the number of
    // points read, which "pointCount" can only confirm.
    std::copy(m_signature.begin(), m_signature.end(), m_image.begin());
    storeInt32(m_image.data() + layout::pointCountOffset, m_pointIndex);
    // JSON gives the links within their points, while the file has all the points first. Holding
    // the links back until now is what lets endPoint append straight to the image.
    m_image.insert(m_image.end(), m_links.begin(), m_links.end());
    m_image.insert(m_image.end(), m_tail.begin(), m_tail.end());
    return std::move(m_image);
}

} // namespace trovela::cli
