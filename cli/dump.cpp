#include "cli/dump.h"

#include "cli/checkbin_reading.h"
#include "cli/text_form.h"
#include "cli/text_output.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace trovela::cli {

namespace {

/// Writes the dump of one point at a time as the file is read; nothing of the file is
/// kept beyond the slice being read.
class DumpWriter {
  public:
    explicit DumpWriter(std::ostream& out) : m_out(out) {}
    virtual ~DumpWriter() = default;
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    virtual void begin(const CheckBinFile& file) = 0;
    virtual void point(std::int32_t k, const PointRecord& p, std::span<const LinkRecord> links) = 0;
    /// After the last point, before the tail.
    virtual void endPoints() = 0;
    /// Whether the writer keeps the bytes after the last link; tail() gets them in pieces.
    virtual bool wantsTail() const = 0;
    virtual void tail(std::span<const std::uint8_t> piece) = 0;
    virtual void end() = 0;

  protected:
    TextOutput m_out;
};

/// {"format":1,"signature":"DFCEAB01","pointCount":N,"points":[ then one point a line,
/// so that the output greps and streams, then the bytes after the last link. Floats
/// as bare numbers, except NaN and the infinities, which JSON has not (see text_form.h).
/// Everything of the file is written, so that build makes the same bytes again.
class JsonDump final : public DumpWriter {
  public:
    using DumpWriter::DumpWriter;

    void begin(const CheckBinFile& file) override {
        m_out << "{\"format\":" << textFormVersion << ",\"signature\":\"";
        putHex(file.signature);
        m_out << "\",\"pointCount\":" << file.header.pointCount << ",\"points\":[";
    }
    void point(std::int32_t k, const PointRecord& p, std::span<const LinkRecord> links) override {
        m_out << (k == 0 ? "\n" : ",\n") << "{\"index\":" << k << ",\"x\":";
        putFloat(p.x);
        m_out << ",\"y\":";
        putFloat(p.y);
        m_out << ",\"z\":";
        putFloat(p.z);
        m_out << ",\"type\":" << p.type << ",\"np\":" << p.np << ",\"nen1\":" << p.nen1
              << ",\"nen2\":" << p.nen2 << ",\"nen31\":" << p.nen31 << ",\"nen32\":" << p.nen32
              << ",\"nen4\":" << p.nen4 << ",\"nen5\":" << p.nen5 << ",\"nen6\":" << p.nen6
              << ",\"linkCount\":" << p.linkCount << ",\"linkCount2\":" << p.linkCount2
              << ",\"links\":[";
        for (std::size_t row = 0; row < links.size(); ++row) {
            m_out << (row == 0 ? "{\"target\":" : ",{\"target\":") << links[row].target
                  << ",\"linkType\":" << links[row].linkType << ",\"distance\":";
            putFloat(links[row].distance);
            m_out << '}';
        }
        m_out << "]}";
    }
    void endPoints() override { m_out << "\n],\"tail\":\""; }
    bool wantsTail() const override { return true; }
    void tail(std::span<const std::uint8_t> piece) override { putHex(piece); }
    void end() override { m_out << "\"}\n"; }

  private:
    void putFloat(float value) {
        if (const auto bits = std::bit_cast<std::uint32_t>(value);
            std::isnan(value) && bits != canonicalNanBits) {
            char text[nanTextSize];
            writeNanText(text, bits);
            m_out << '"' << std::string_view(text, nanTextSize) << '"';
            return;
        }
        m_out.putFloat(value, true);
    }
    void putHex(std::span<const std::uint8_t> bytes) {
        // Through a small buffer: a tail may run to megabytes.
        std::array<char, 512> text;
        while (!bytes.empty()) {
            const auto piece = bytes.first(std::min(bytes.size(), text.size() / 2));
            writeHex(text.data(), piece);
            m_out << std::string_view(text.data(), 2 * piece.size());
            bytes = bytes.subspan(piece.size());
        }
    }
};

/// A header line, then one row per link; a point without links gets one row whose link
/// fields are empty. Floats as floatText gives them, "NaN" and the infinities too.
class CsvDump final : public DumpWriter {
  public:
    using DumpWriter::DumpWriter;

    void begin(const CheckBinFile&) override {
        m_out << "index,x,y,z,type,np,nen1,nen2,nen31,nen32,nen4,nen5,nen6,linkCount,"
                 "linkCount2,row,target,linkType,distance\n";
    }
    void point(std::int32_t k, const PointRecord& p, std::span<const LinkRecord> links) override {
        // Every row of the point starts with the same fields: they are written once.
        const std::string_view fields = pointFields(k, p);
        if (links.empty()) {
            m_out << fields << ",,,\n";
        }
        for (std::size_t row = 0; row < links.size(); ++row) {
            m_out << fields << row << ',' << links[row].target << ',' << links[row].linkType << ',';
            m_out.putFloat(links[row].distance);
            m_out << '\n';
        }
    }
    void endPoints() override {}
    bool wantsTail() const override { return false; }
    void tail(std::span<const std::uint8_t>) override {}
    void end() override {}

  private:
    /// "index,x,y,z,...,linkCount2," of point k.
    std::string_view pointFields(std::int32_t k, const PointRecord& p) {
        char* at = m_fields.data();
        const auto integer = [&](auto value) {
            at = std::to_chars(at, m_fields.data() + m_fields.size(), value).ptr;
            *at++ = ',';
        };
        integer(k);
        for (const float value : {p.x, p.y, p.z}) {
            at = putFloatText(at, value);
            *at++ = ',';
        }
        for (const int value :
             {int{p.type}, int{p.np}, int{p.nen1}, int{p.nen2}, int{p.nen31}, int{p.nen32},
              int{p.nen4}, int{p.nen5}, int{p.nen6}, int{p.linkCount}, int{p.linkCount2}}) {
            integer(value);
        }
        return {m_fields.data(), static_cast<std::size_t>(at - m_fields.data())};
    }

    // The index, three floats, eleven fields of at most six characters, the commas.
    std::array<char, 11 + 3 * (maxFloatTextSize + 1) + 11 * 7> m_fields{};
};

/// Hands the bytes of the file from offset to its end to writer, 64 KiB at a time.
Status writeTail(const CheckBinFile& file, std::int64_t offset, DumpWriter& writer) {
    std::vector<std::uint8_t> piece;
    while (offset < file.header.fileSize) {
        piece.resize(static_cast<std::size_t>(
            std::min<std::int64_t>(file.header.fileSize - offset, 64 * 1024)));
        auto read = file.handle.readSome(offset, piece);
        if (!read) {
            return read.error();
        }
        if (*read != piece.size()) {
            return Error{ErrorCode::ShortRead, offset};
        }
        writer.tail(piece);
        offset += static_cast<std::int64_t>(piece.size());
    }
    return success();
}

} // namespace

int runDump(const std::filesystem::path& file, const std::string& format, std::ostream& out,
            std::ostream& err) {
    auto opened = openCheckBin(file, err);
    if (!opened) {
        return ExitUnreadable;
    }
    if (!hasWholeHeader(*opened, file, err)) {
        return ExitRefused;
    }
    WaypointImage outline = imageOutline(opened->header);
    std::unique_ptr<DumpWriter> writer;
    if (format == "csv") {
        writer = std::make_unique<CsvDump>(out);
    } else {
        writer = std::make_unique<JsonDump>(out);
    }
    writer->begin(*opened);
    LinkReader links(*opened, opened->header.linkBlock());
    Status linksRead = success();
    auto pointsRead = forEachPoint(
        *opened, [&](std::int32_t k, const PointRecord& record, std::int64_t complete) {
            countPoint(outline, k, record, complete);
            auto own = linksRead ? links.next(static_cast<std::size_t>(complete))
                                 : Result<std::span<const LinkRecord>>(linksRead.error());
            if (!own) {
                linksRead = own.error();
                return;
            }
            writer->point(k, record, *own);
        });
    if (!pointsRead || !linksRead) {
        writer.reset(); // what was dumped goes out before the complaint
        complain(err, file, readFailure(file, pointsRead ? linksRead.error() : pointsRead.error()));
        return ExitUnreadable;
    }
    const bool complete = outline.pointsComplete && outline.firstShortPoint < 0;
    writer->endPoints();
    if (complete && writer->wantsTail()) {
        // A negative count owns no record: every byte after the header is the tail.
        const std::int64_t tailStart =
            std::max<std::int64_t>(outline.expectedSize(), layout::headerSize);
        if (auto tailRead = writeTail(*opened, tailStart, *writer); !tailRead) {
            writer.reset();
            complain(err, file, readFailure(file, tailRead.error()));
            return ExitUnreadable;
        }
    }
    writer->end();
    writer.reset();
    if (!complete) {
        complain(err, file,
                 "the counts run past the end of the file; only the records inside it were "
                 "dumped");
        return ExitRefused;
    }
    return ExitOk;
}

void defineDump(CLI::App& app, Command& chosen) {
    struct Arguments {
        std::string file;
        std::string format = "json";
    };
    auto arguments = std::make_shared<Arguments>();
    auto* dump = app.add_subcommand(
        "dump", "Every point of FILE with its fields and links.\n"
                "In JSON every value is a number, except a float that is NaN or infinite:\n"
                "JSON has no such numbers, so it is the string \"NaN\", \"Infinity\" or\n"
                "\"-Infinity\" (\"x\":\"NaN\"); a NaN with other bits than 7FC00000 is\n"
                "\"NaN:\" and its bits in hex (\"NaN:FFC00001\"). The JSON holds every byte\n"
                "of FILE (its signature, and its tail: the bytes after the last link), so\n"
                "that build makes FILE again from it. CSV writes the words unquoted and\n"
                "is for reading only.");
    dump->add_option("FILE", arguments->file, "check.bin file")->required();
    dump->add_option("--format", arguments->format,
                     "json (one point a line) or csv (one link a row)")
        ->check(CLI::IsMember({"json", "csv"}))
        ->capture_default_str();
    dump->callback([arguments, &chosen] {
        chosen = [arguments](std::ostream& out, std::ostream& err) {
            return runDump(pathArgument(arguments->file), arguments->format, out, err);
        };
    });
}

} // namespace trovela::cli
