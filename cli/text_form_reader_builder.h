#pragma once

// What the reader of the JSON form does with each piece of the document, whichever
// scanner finds the pieces: it checks each field against its object and builds the
// point table and the link block as the document is read, one point at a time.
// Numbers come as their text, so that a float is read straight to float32 and an
// integer is never rounded through double.

#include "cli/text_form_reader.h"
#include "cli/text_form_reader_numbers.h"
#include "waypoint/waypoint_file.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trovela::cli {

/// Every field the document may hold, with the object it belongs to.
enum class TextFormField {
    // the document
    Format,
    Signature,
    PointCount,
    Points,
    Tail,
    // a point
    Index,
    X,
    Y,
    Z,
    Type,
    Np,
    Nen1,
    Nen2,
    Nen31,
    Nen32,
    Nen4,
    Nen5,
    Nen6,
    LinkCount,
    LinkCount2,
    Links,
    // a link
    Target,
    LinkType,
    Distance,
};

struct TextFormFieldName {
    std::string_view name;
    TextFormField field;
    /// name and NULs after it, to be compared 16 bytes at once.
    std::array<char, 16> padded{};
};

/// The pieces of one document in the order they stand in it. Each call returns false
/// once the document cannot make a check.bin, with error() saying why; the reading
/// then stops.
class TextFormBuilder {
  public:
    /// textSize: of the document, which bounds the points and links it can hold.
    explicit TextFormBuilder(std::size_t textSize);

    bool null() { return wrongKind("null"); }
    bool boolean() { return wrongKind("true or false"); }
    /// name: followed by at least 16 bytes that may be read, as the text is.
    bool key(std::string_view name);
    /// decimal: the number as a scanner already read it, when it has at most 19
    /// significant digits.
    bool number(std::string_view text, const DecimalNumber* decimal = nullptr);
    bool string(std::string_view text);
    bool startObject();
    bool endObject();
    bool startArray();
    bool endArray();

    /// After the whole document was read: the whole file.
    Result<std::vector<std::uint8_t>, TextFormError> image();

    const std::optional<TextFormError>& error() const { return m_error; }

  private:
    /// Where the reader is: which object or array the next value belongs to.
    enum class Place { Start, Document, Points, Point, Links, Link, Done };

    bool fail(Exit exit, std::string reason) {
        m_error = TextFormError{exit, where() + std::move(reason)};
        return false;
    }
    bool wrongKind(std::string_view what);
    /// "point 3, \"y\": " or "" at the top of the document.
    std::string where() const;
    std::string_view fieldName() const;
    std::string_view expected() const;

    template <typename T> bool integer(std::string_view text, const DecimalNumber* decimal, T& to);
    /// integer() through std::from_chars, with the words of its refusals.
    template <typename T> [[gnu::noinline]] bool integerSlowly(std::string_view text, T& to);
    bool floatNumber(std::string_view text, const DecimalNumber* decimal, float& to);
    /// floatNumber() through std::from_chars, with the words of its refusals.
    [[gnu::noinline]] bool floatSlowly(std::string_view text, float& to);

    /// Whether the object just read gave every field of required; else says which not.
    bool hasRequired(std::span<const TextFormFieldName> table, std::uint32_t required);
    bool endPoint();
    bool endLink();

    Place m_place = Place::Start;
    TextFormField m_field = TextFormField::Format; ///< the field whose value comes next
    bool m_haveField = false;
    std::size_t m_nextField = 0; ///< in its object's table: the field expected next
    std::uint32_t m_seen = 0;    ///< fields given in the object being read
    /// Inside "points" and "links": the fields given in the document and in the point.
    std::uint32_t m_documentSeen = 0;
    std::uint32_t m_pointSeen = 0;

    std::array<std::uint8_t, 4> m_signature{0xDF, 0xCE, 0xAB, 0x01};
    std::optional<std::int64_t> m_pointCount;
    std::vector<std::uint8_t> m_tail;

    std::int32_t m_pointIndex = 0; ///< of the point being read
    PointRecord m_point;
    std::int64_t m_givenIndex = 0;
    std::uint8_t m_givenLinkCount = 0;
    std::int32_t m_linkIndex = 0; ///< of the link being read, within its point
    LinkRecord m_link;

    /// The header's room and the point records after it; the links follow at the end.
    std::vector<std::uint8_t> m_image;
    std::vector<std::uint8_t> m_links;
    std::optional<TextFormError> m_error;
};

} // namespace trovela::cli
