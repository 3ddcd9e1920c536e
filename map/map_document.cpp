/*
 * Writes the record of a map picture (its path, opacity, rotation and the point pairs that place
 * it) as a small JSON text beside a check.bin, and reads it back. A save turns the document into
 * text and puts it on disk by creating or replacing the file. A load checks the size, parses the
 * bytes into a tree of values and then takes the known keys from it. Each value remembers its
 * offset, so that a wrong one can be reported by its place in the text. Two further functions turn
 * the picture's path into the form to store and back.
 */
#include "map/map_document.h"

#include "waypoint/file_access.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <system_error>
#include <variant>

namespace trovela {

namespace {

// Both are written into every document and demanded when one is read, so changing either makes the
// documents already on disk unreadable.
constexpr std::string_view formatName = "trovela-map";
constexpr int formatVersion = 1;
/// A document of a few pairs is a few hundred bytes; anything this large is no document.
constexpr std::int64_t largestDocument = 1 << 20;

// ----- a small JSON reader: enough for this document, strict about the grammar

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue, std::less<>>;

// One parsed value. Arrays and objects are held by pointer because they contain JsonValue itself,
// which is still incomplete here; a value can therefore be moved but not copied.
struct JsonValue {
    std::variant<std::nullptr_t, bool, double, std::string, std::unique_ptr<JsonArray>,
                 std::unique_ptr<JsonObject>>
        value;
    std::size_t offset = 0; ///< where it begins in the text

    // The accessors give null when the value is of another type, so callers check the type and
    // fetch the value in one step. The pointers lead into this value and last no longer than it
    // does.
    const double* number() const { return std::get_if<double>(&value); }
    const std::string* string() const { return std::get_if<std::string>(&value); }
    const bool* boolean() const { return std::get_if<bool>(&value); }
    const JsonArray* array() const {
        auto* a = std::get_if<std::unique_ptr<JsonArray>>(&value);
        return a ? a->get() : nullptr;
    }
    const JsonObject* object() const {
        auto* o = std::get_if<std::unique_ptr<JsonObject>>(&value);
        return o ? o->get() : nullptr;
    }
};

// A recursive descent reader with one cursor, m_at, that every parse function moves forward. A
// function that succeeds leaves the cursor just past what it read; the first failure ends the
// whole parse. An object reads one text once, as nothing sets the cursor back.
class JsonReader {
  public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    Result<JsonValue> document() {
        auto value = parseValue(0);
        if (value) {
            skipSpace();
            // Only white space may follow the outermost value: "{} x" is refused at the x.
            if (m_at != m_text.size()) {
                return fault();
            }
        }
        return value;
    }

  private:
    /// Nesting deeper than this is refused rather than followed down the stack.
    static constexpr int deepest = 16;

    // The error carries the cursor's position, so it must be made before the cursor moves on.
    Error fault() const { return Error{ErrorCode::Malformed, static_cast<std::int64_t>(m_at)}; }

    void skipSpace() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }

    // Steps over word only if the text continues with it; otherwise the cursor stays, so
    // alternatives can be tried one after another. At the end of the text substr gives an empty
    // view, which matches none of the words used here.
    bool take(std::string_view word) {
        if (m_text.substr(m_at, word.size()) == word) {
            m_at += word.size();
            return true;
        }
        return false;
    }

    Result<JsonValue> parseValue(int depth) {
        skipSpace();
        // The outermost value has depth 0 and each array or object adds one, so values down to
        // depth 16 are read and one at 17 is refused.
        if (m_at >= m_text.size() || depth > deepest) {
            return fault();
        }
        JsonValue v;
        v.offset = m_at;
        const char c = m_text[m_at];
        if (c == '{' || c == '[') {
            auto made = c == '{' ? parseObject(depth) : parseArray(depth);
            if (!made) {
                return made.error();
            }
            // Only the content is taken over: the value that parseObject or parseArray returns has
            // offset 0, while v already holds the place of the bracket.
            v.value = std::move(made->value);
        } else if (c == '"') {
            auto s = parseString();
            if (!s) {
                return s.error();
            }
            v.value = std::move(*s);
        } else if (take("true")) {
            v.value = true;
        } else if (take("false")) {
            v.value = false;
        } else if (take("null")) {
            v.value = nullptr;
        } else {
            // Whatever begins like nothing above is tried as a number, so a stray character is
            // refused there.
            auto n = parseNumber();
            if (!n) {
                return n.error();
            }
            v.value = *n;
        }
        return v;
    }

    Result<JsonValue> parseArray(int depth) {
        // Steps over the bracket that parseValue has already seen.
        ++m_at;
        auto items = std::make_unique<JsonArray>();
        skipSpace();
        // The empty array is settled before the loop. After a comma the loop demands another
        // value, so "[1,]" is refused.
        if (take("]")) {
            return JsonValue{std::move(items)};
        }
        for (;;) {
            auto item = parseValue(depth + 1);
            if (!item) {
                return item.error();
            }
            items->push_back(std::move(*item));
            skipSpace();
            if (take("]")) {
                return JsonValue{std::move(items)};
            }
            if (!take(",")) {
                return fault();
            }
        }
    }

    Result<JsonValue> parseObject(int depth) {
        ++m_at;
        auto members = std::make_unique<JsonObject>();
        skipSpace();
        if (take("}")) {
            return JsonValue{std::move(members)};
        }
        for (;;) {
            skipSpace();
            // A key must be a string. This also refuses a comma before the closing brace, as in
            // {"a": 1,}.
            if (m_at >= m_text.size() || m_text[m_at] != '"') {
                return fault();
            }
            // Kept because the cursor is past the whole member by the time a repeated key shows;
            // the error then points at the second key.
            const std::size_t keyAt = m_at;
            auto key = parseString();
            if (!key) {
                return key.error();
            }
            skipSpace();
            if (!take(":")) {
                return fault();
            }
            auto item = parseValue(depth + 1);
            if (!item) {
                return item.error();
            }
            if (!members->emplace(std::move(*key), std::move(*item)).second) {
                // The same key twice: which one counts is anyone's guess.
                return Error{ErrorCode::Malformed, static_cast<std::int64_t>(keyAt)};
            }
            skipSpace();
            if (take("}")) {
                return JsonValue{std::move(members)};
            }
            if (!take(",")) {
                return fault();
            }
        }
    }

    Result<unsigned> hex4() {
        unsigned code = 0;
        // Checked first, since from_chars below is given four characters without regard to the end
        // of the text.
        if (m_at + 4 > m_text.size()) {
            return fault();
        }
        const char* begin = m_text.data() + m_at;
        auto [end, ec] = std::from_chars(begin, begin + 4, code, 16);
        // from_chars stops at the first character that is no hex digit and still reports success,
        // so "12G4" is caught only by comparing the end.
        if (ec != std::errc() || end != begin + 4) {
            return fault();
        }
        m_at += 4;
        return code;
    }

    // Appends a code point in one to four bytes, the first telling the length and the others
    // carrying six bits each. For example 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    Result<std::string> parseString() {
        // Steps over the opening quote, which both callers have checked.
        ++m_at;
        std::string out;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return out;
            }
            // Control characters must be escaped in JSON. The cast matters where char is signed:
            // without it the bytes of UTF-8 text from 0x80 up would be negative and refused too.
            if (static_cast<unsigned char>(c) < 0x20) {
                return fault();
            }
            ++m_at;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size()) {
                return fault();
            }
            const char e = m_text[m_at++];
            // The two strings go together by position: the character found at k in the first
            // stands for the one at k in the second, so they must keep the same order and length.
            static constexpr std::string_view escapes = "\"\\/bfnrt", meanings = "\"\\/\b\f\n\r\t";
            if (const auto k = escapes.find(e); k != std::string_view::npos) {
                out += meanings[k];
            } else if (e == 'u') {
                auto code = hex4();
                if (!code) {
                    return code.error();
                }
                if (*code >= 0xD800 && *code < 0xDC00) {
                    if (!take("\\u")) {
                        return fault();
                    }
                    auto low = hex4();
                    if (!low || *low < 0xDC00 || *low >= 0xE000) {
                        return fault();
                    }
                    *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*code >= 0xDC00 && *code < 0xE000) {
                    return fault();
                }
                appendUtf8(out, *code);
            } else {
                return fault();
            }
        }
        // The text ended before the closing quote.
        return fault();
    }

    Result<double> parseNumber() {
        // JSON's grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
        const std::size_t begin = m_at;
        // Steps over a run of digits and returns how many there were, so that 0 means a missing
        // part.
        auto digits = [&] {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
                ++m_at;
            }
            return m_at - from;
        };
        take("-");
        const std::size_t whole = m_at;
        // Refuses a number without digits and one with a leading zero: "0" passes, "01" does not.
        // The error names the beginning, which is also where a character that starts no value at
        // all is reported.
        if (digits() == 0 || (m_text[whole] == '0' && m_at - whole > 1)) {
            return Error{ErrorCode::Malformed, static_cast<std::int64_t>(begin)};
        }
        // digits runs only after a point was taken, so "1" passes and "1." is refused.
        if (take(".") && digits() == 0) {
            return fault();
        }
        if (take("e") || take("E")) {
            if (!take("+")) {
                take("-");
            }
            if (digits() == 0) {
                return fault();
            }
        }
        double value = 0;
        const char* first = m_text.data() + begin;
        // The grammar is checked by now, so this only converts, and unlike strtod it does not
        // depend on the locale's decimal point. A number too large for a double, such as 1e999,
        // comes back as an error.
        auto [end, ec] = std::from_chars(first, m_text.data() + m_at, value);
        if (ec != std::errc() || end != m_text.data() + m_at || !std::isfinite(value)) {
            return Error{ErrorCode::Malformed, static_cast<std::int64_t>(begin)};
        }
        return value;
    }

    // A view only: the text must outlive the reader. The values it returns own their strings and
    // do not need the text.
    std::string_view m_text;
    // Never more than m_text.size(), which substr in take relies on.
    std::size_t m_at = 0;
};

Error malformedAt(const JsonValue& value) {
    return Error{ErrorCode::Malformed, static_cast<std::int64_t>(value.offset)};
}

/// Two numbers, [first, second].
bool numberPair(const JsonValue& value, double& first, double& second) {
    const JsonArray* items = value.array();
    // The order matters: the size is known to be 2 before the items are touched. On failure first
    // and second keep what they had.
    if (!items || items->size() != 2 || !(*items)[0].number() || !(*items)[1].number()) {
        return false;
    }
    first = *(*items)[0].number();
    second = *(*items)[1].number();
    return true;
}

// ----- the writer

void appendNumber(std::string& out, double value) {
    std::array<char, 32> digits{};
    // Without a precision to_chars writes the shortest text that reads back as the same double, so
    // saving and loading does not shift a pair. The longest such text is 24 characters, which
    // fits.
    auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), ec == std::errc() ? end : digits.data());
}

void appendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

std::string utf8Of(const std::filesystem::path& path) {
    // The generic form has forward slashes on every platform.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::filesystem::path mapDocumentPath(const std::filesystem::path& checkBin) {
    // The whole name, as the backup's: check.bin and check.dat keep pictures of their own.
    std::filesystem::path document = checkBin;
    document += ".trovela-map";
    return document;
}

// Builds the text by hand in a fixed order of keys, so the same document always gives the same
// bytes. Keys and value types must match what parseMapDocument looks for.
std::string mapDocumentText(const MapDocument& document) {
    std::string out = "{\n  \"format\": ";
    appendString(out, formatName);
    out += ",\n  \"version\": ";
    out += std::to_string(formatVersion);
    out += ",\n  \"picture\": ";
    appendString(out, utf8Of(document.picture));
    out += ",\n  \"opacity\": ";
    out += std::to_string(document.opacity);
    out += ",\n  \"rotation\": ";
    out += document.rotation ? "true" : "false";
    out += ",\n  \"pairs\": [";
    for (std::size_t k = 0; k < document.pairs.size(); ++k) {
        const auto& p = document.pairs[k];
        // The comma goes before each pair but the first, since the reader refuses one after the
        // last.
        out += k == 0 ? "\n    {\"picture\": [" : ",\n    {\"picture\": [";
        appendNumber(out, p.u);
        out += ", ";
        appendNumber(out, p.v);
        out += "], \"world\": [";
        appendNumber(out, p.x);
        out += ", ";
        appendNumber(out, p.z);
        out += "]}";
    }
    out += document.pairs.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Checks the tree strictly but passes over keys it does not know. Format, version and picture are
// required; opacity, rotation and pairs may be missing and then keep the defaults of MapDocument.
// An error points at the offending value, or at the root when a required key is missing.
Result<MapDocument> parseMapDocument(std::string_view text) {
    auto root = JsonReader(text).document();
    if (!root) {
        return root.error();
    }
    const JsonObject* members = root->object();
    if (!members) {
        return malformedAt(*root);
    }
    auto member = [&](std::string_view key) -> const JsonValue* {
        const auto found = members->find(key);
        return found == members->end() ? nullptr : &found->second;
    };
    const JsonValue* format = member("format");
    const JsonValue* version = member("version");
    const JsonValue* picture = member("picture");
    if (!format || !format->string() || *format->string() != formatName) {
        return format ? malformedAt(*format) : malformedAt(*root);
    }
    // A later version may mean something else by the same keys.
    if (!version || !version->number() || *version->number() != formatVersion) {
        return version ? malformedAt(*version) : malformedAt(*root);
    }
    if (!picture || !picture->string() || picture->string()->empty()) {
        return picture ? malformedAt(*picture) : malformedAt(*root);
    }
    MapDocument document;
    const std::string& name = *picture->string();
    document.picture = std::filesystem::path(std::u8string(name.begin(), name.end()));
    if (const JsonValue* opacity = member("opacity")) {
        const double* percent = opacity->number();
        // Only whole percentages from 0 to 100 pass, so the cast to int below loses nothing: 50 is
        // taken, 50.5 refused.
        if (!percent || *percent < 0 || *percent > 100 || *percent != std::floor(*percent)) {
            return malformedAt(*opacity);
        }
        document.opacity = static_cast<int>(*percent);
    }
    if (const JsonValue* rotation = member("rotation")) {
        if (!rotation->boolean()) {
            return malformedAt(*rotation);
        }
        document.rotation = *rotation->boolean();
    }
    if (const JsonValue* pairs = member("pairs")) {
        const JsonArray* items = pairs->array();
        if (!items) {
            return malformedAt(*pairs);
        }
        for (const JsonValue& item : *items) {
            const JsonObject* fields = item.object();
            if (!fields) {
                return malformedAt(item);
            }
            const auto shown = fields->find("picture"), place = fields->find("world");
            PlacementPair pair;
            if (shown == fields->end() || place == fields->end() ||
                !numberPair(shown->second, pair.u, pair.v) ||
                !numberPair(place->second, pair.x, pair.z)) {
                return malformedAt(item);
            }
            document.pairs.push_back(pair);
        }
        // Uses the rotation, which must therefore be read before this point. No pairs at all is
        // allowed: the picture is then simply not placed yet.
        if (!document.pairs.empty() && !fitPlacement(document.pairs, document.rotation)) {
            return malformedAt(*pairs);
        }
    }
    return document;
}

// An empty optional means there is no document, which is not an error; an error means there is one
// that could not be read or understood.
Result<std::optional<MapDocument>> readMapDocument(const std::filesystem::path& checkBin) {
    auto file = FileHandle::open(mapDocumentPath(checkBin), Access::Read);
    if (!file) {
        if (file.error().code == ErrorCode::NotFound) {
            return std::optional<MapDocument>();
        }
        return file.error();
    }
    // An empty file holds no document: as if there were none.
    if (file->sizeAtOpen() == 0) {
        return std::optional<MapDocument>();
    }
    // Tested before reading, so that a huge file is never loaded into memory. The error carries
    // the limit instead of a place in the text.
    if (file->sizeAtOpen() > largestDocument) {
        return Error{ErrorCode::Malformed, largestDocument};
    }
    auto bytes = readWholeFile(*file);
    if (!bytes) {
        return bytes.error();
    }
    auto document = parseMapDocument(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!document) {
        return document.error();
    }
    return std::optional<MapDocument>(std::move(*document));
}

Status writeMapDocument(const std::filesystem::path& checkBin, const MapDocument& document) {
    const auto path = mapDocumentPath(checkBin);
    const std::string text = mapDocumentText(document);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone counts as existing
    // and goes to the replacement below.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        const Status created = createFileAtomically(path, bytes);
        // One made meanwhile (by another of our windows) is replaced as any other.
        if (created || created.error().code != ErrorCode::FileChanged) {
            return created;
        }
    }
    return replaceFileAtomically(path, bytes);
}

// Gives a path relative to the folder of check.bin when the picture lies in or below it, so that
// the folder can be moved as a whole, and an absolute one otherwise. With check.bin in /game,
// /game/maps/a.png is stored as maps/a.png, while /other/a.png stays as it is.
std::filesystem::path storedPicturePath(const std::filesystem::path& checkBin,
                                        const std::filesystem::path& picture) {
    std::error_code ec;
    const auto folder = std::filesystem::absolute(checkBin, ec).lexically_normal().parent_path();
    const auto absolute = std::filesystem::absolute(picture, ec).lexically_normal();
    const auto relative = absolute.lexically_relative(folder);
    // The relative path is empty when there is none, as between two drives on Windows, and begins
    // with ".." when the picture lies outside the folder. Whole path elements are compared, so a
    // folder named "..maps" does not count as outside.
    if (relative.empty() || *relative.begin() == "..") {
        return absolute;
    }
    return relative;
}

// The reverse of storedPicturePath: a relative path is taken from the folder of check.bin, not
// from the working directory.
std::filesystem::path resolvedPicturePath(const std::filesystem::path& checkBin,
                                          const std::filesystem::path& stored) {
    if (stored.is_absolute()) {
        return stored;
    }
    return checkBin.parent_path() / stored;
}

} // namespace trovela
