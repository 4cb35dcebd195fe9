/*
 * Writes a print job straight into a PDF as text, without a painter. A plan of the job supplies
 * the fonts, header texts and each page's lines, and the document is assembled object by object.
 * Each font in use is embedded as a TrueType font in the Windows character set, with glyph widths
 * measured at the reference pixel size. The numbers for the catalog, page tree, info and fonts are
 * reserved before any page, so the fonts are written after all pages and the cross-reference table
 * comes last. A job with a chart or no form, a font that cannot be embedded, or a character a font
 * cannot show gives no PDF.
 */
#include "print/text_pdf.h"

#include "print/job_plan.h"
#include "print/print_form.h"
#include "shell/codec.h"
#include "shell/interruption.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace farq::print {
namespace {

// The resolution the painted PDF is made at: its printable area starts on
// a whole pixel of it, and so does this one.
constexpr int kDeviceDpi = 300;
// Reference units to PDF points.
constexpr double kToPoints = 72.0 / kReferenceDpi;
// The zlib level given to qCompress for every stream, both page contents and font files.
constexpr int kCompression = 6;

// ---------------------------------------------------------------- numbers

void appendNumber(QByteArray& out, double v)
{
    // Four decimals are far below what any device shows.
    if (std::abs(v) < 0.00005)
        v = 0;
    // Trailing zeros and then a bare point are cut, so 12.5 gives "12.5000" and is written as
    // "12.5", and 3.0 is written as "3"; the loop always stops at the point that the 'f' format
    // writes. Clamping tiny values first keeps "-0" out of the output.
    QByteArray n = QByteArray::number(v, 'f', 4);
    qsizetype end = n.size();
    while (n[end - 1] == '0')
        --end;
    if (n[end - 1] == '.')
        --end;
    out.append(n.constData(), end);
}

// ---------------------------------------------------------------- fonts

quint16 be16(const QByteArray& t, int at)
{
    // Reads a big-endian 16-bit value; an offset past the end gives 0, so a short or missing table
    // yields zeros instead of reading out of range.
    return at + 2 <= t.size() ? quint16((uchar(t[at]) << 8) | uchar(t[at + 1])) : 0;
}
qint16 s16(const QByteArray& t, int at) { return qint16(be16(t, at)); }

// Writes the value big-endian, as the TrueType table directory needs.
void put32(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}
void put16(QByteArray& out, quint16 v)
{
    const char b[2] = {char(v >> 8), char(v)};
    out.append(b, 2);
}

// The TrueType table checksum is the sum of the table's big-endian 32-bit words, with the last
// word padded with zero bytes and the sum wrapping modulo 2^32.
quint32 tableChecksum(const QByteArray& t)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? uchar(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The font's file put back together from its tables.
QByteArray fontFile(const QRawFont& raw)
{
    // The tags are in ascending byte order ("OS/2" sorts before the lowercase tags), which keeps
    // the table directory sorted. Tables the raw font lacks are skipped.
    static const char* const kTags[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head",
                                        "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};
    std::vector<std::pair<QByteArray, QByteArray>> tables; // in the order of their tags
    for (const char* tag : kTags)
        if (const QByteArray t = raw.fontTable(tag); !t.isEmpty())
            tables.emplace_back(QByteArray(tag, 4), t);
    const quint16 count = quint16(tables.size());
    // Finds the largest power of two not above the table count and its log2. With 14 tables, power
    // is 8 and log is 3, so the search range is 128 and the range shift is 224 - 128 = 96.
    quint16 power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, quint16(power * 16));
    put16(out, log);
    put16(out, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and one 16-byte directory entry per table.
    quint32 offset = 12 + 16 * quint32(count);
    for (const auto& [tag, data] : tables) {
        out.append(tag);
        put32(out, tableChecksum(data));
        put32(out, offset);
        put32(out, quint32(data.size()));
        // Each table's recorded length is its true size, but the next offset is rounded up to a
        // multiple of 4. This matches the zero padding appended after each table below.
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        out.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    return out;
}

// One font as a simple TrueType font of the Windows character set.
struct Font {
    // The font as the plan gives it; Fonts::of compares against this to find an existing resource.
    QFont font;          // at its reference size
    QByteArray resource; // "/F1"
    // The size in PDF points that the page's Tf operator uses.
    double points = 0;
    std::array<bool, 256> shows{};    // the byte has a glyph
    // The width of each byte's glyph in thousandths of the size, as a PDF Widths array wants.
    // Bytes without a glyph keep 0.
    std::array<double, 256> widths{}; // in thousandths of the size
    QRawFont raw;
    bool fixedPitch = false;
};

// Italic and other attributes are not compared, so two fonts that differ only there share one
// resource.
bool sameFont(const QFont& a, const QFont& b)
{
    return a.family() == b.family() && a.bold() == b.bold() && a.pointSizeF() == b.pointSizeF();
}

class Fonts {
public:
    // The font's resource, made the first time it is asked for; null when
    // the font cannot be embedded.
    Font* of(const QFont& font)
    {
        // A font that fails to embed is not cached, so asking for it again repeats the attempt.
        for (Font& f : fonts_)
            if (sameFont(f.font, font))
                return &f;
        Font f;
        f.font = font;
        f.raw = QRawFont::fromFont(font);
        if (!f.raw.isValid() || f.raw.fontTable("glyf").isEmpty())
            return nullptr;
        // The painter asks for the font in whole pixels of the reference
        // resolution, and places each glyph by its advance at that size.
        const int pixels = std::max(1, qRound(font.pointSizeF() * kReferenceDpi / 72.0));
        f.raw.setPixelSize(pixels);
        f.points = pixels * kToPoints;
        f.fixedPitch = font.fixedPitch();
        // Resources are numbered /F1, /F2 and so on in order of first use; fonts_ only grows, so
        // each name is unique.
        f.resource = "/F" + QByteArray::number(int(fonts_.size()) + 1);
        // A byte counts as shown only if it decodes from the Windows character set to one
        // character, encodes back to the same byte, and has exactly one glyph. Bytes below 32 are
        // never shown.
        for (int b = 32; b < 256; ++b) {
            const char byte = char(b);
            const QString c = fromCp1252(&byte, 1);
            if (c.size() != 1 || cp1252Byte(c[0]) != b || !f.raw.supportsCharacter(c[0]))
                continue;
            const QList<quint32> glyphs = f.raw.glyphIndexesForString(c);
            const QList<QPointF> advances = f.raw.advancesForGlyphIndexes(glyphs);
            if (glyphs.size() != 1 || advances.size() != 1)
                continue;
            f.shows[std::size_t(b)] = true;
            // The advance in pixels is divided by the pixel size, so the width is independent of
            // the size the raw font was set to.
            f.widths[std::size_t(b)] = advances[0].x() * 1000.0 / pixels;
        }
        fonts_.push_back(std::move(f));
        return &fonts_.back();
    }
    std::vector<Font>& all() { return fonts_; }

private:
    // Reserving room for eight fonts keeps the pointers that of() returns valid while no more than
    // eight are added; textPdf asks for at most three.
    std::vector<Font> fonts_; // reserved: pointers stay
public:
    Fonts() { fonts_.reserve(8); }
};

// ---------------------------------------------------------------- document

class Document {
public:
    // Object numbers start at 1 and are handed out in order. Each reserved number must later be
    // written through begin, since its offset goes into the cross-reference table.
    int reserve()
    {
        offsets_.push_back(-1);
        return int(offsets_.size());
    }
    void begin(int object)
    {
        offsets_[std::size_t(object - 1)] = out_.size();
        out_ += QByteArray::number(object) + " 0 obj\n";
    }
    void end() { out_ += "\nendobj\n"; }
    void object(int number, const QByteArray& body)
    {
        begin(number);
        out_ += body;
        end();
    }
    void stream(int number, const QByteArray& dictionary, const QByteArray& data)
    {
        // qCompress puts a 4-byte length before the zlib stream. Removing it leaves exactly what
        // FlateDecode reads, and /Length is taken from the trimmed size.
        QByteArray packed = qCompress(data, kCompression);
        packed.remove(0, 4); // qCompress's length before the zlib stream
        begin(number);
        out_ +=
            "<<" + dictionary + " /Filter /FlateDecode /Length " + QByteArray::number(packed.size()) + ">>\nstream\n";
        out_ += packed;
        out_ += "\nendstream";
        end();
    }
    QByteArray& bytes() { return out_; }
    // Entry 0 is the head of the free list, followed by one entry per object in number order;
    // /Size counts entry 0 as well. startxref gives the byte offset of the "xref" keyword. The
    // bytes are moved out, so the Document holds nothing afterwards.
    QByteArray finish(int catalog, int info)
    {
        const qsizetype xref = out_.size();
        out_ += "xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype o : offsets_)
            out_ += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
        out_ += "trailer\n<</Size " + QByteArray::number(offsets_.size() + 1) + " /Root " + QByteArray::number(catalog)
                + " 0 R /Info " + QByteArray::number(info) + " 0 R>>\nstartxref\n" + QByteArray::number(xref)
                + "\n%%EOF\n";
        return std::move(out_);
    }

private:
    // The comment line of bytes above 127 after the version marks the file as binary.
    QByteArray out_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<qsizetype> offsets_;
};

// Writes a UTF-16BE hex string with a byte-order mark, so "Ab" becomes <FEFF00410062>. Characters
// outside the BMP pass through as their two surrogate units.
QByteArray textString(const QString& text)
{
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + ">";
}

// Writes three consecutive objects: the font file stream at object, its descriptor at object + 1
// and the font dictionary at object + 2. These are the three numbers textPdf reserves per font,
// and the page resources point at the dictionary.
void writeFont(Document& doc, const Font& f, int object)
{
    const QByteArray file = fontFile(f.raw);
    const QByteArray head = f.raw.fontTable("head");
    const QByteArray hhea = f.raw.fontTable("hhea");
    const QByteArray os2 = f.raw.fontTable("OS/2");
    // The em size is read from head at offset 18 and is at least 16. Metrics from head, hhea and
    // OS/2 are scaled to thousandths of it.
    const double em = std::max<quint16>(16, be16(head, 18));
    auto scaled = [em](double v) { return QByteArray::number(qRound(v * 1000.0 / em)); };
    QByteArray name = f.raw.familyName().toLatin1();
    name.replace(' ', "");
    if (f.raw.styleName() != QLatin1String("Regular") && !f.raw.styleName().isEmpty())
        name += '-' + f.raw.styleName().toLatin1().replace(' ', "");
    // The cap height is taken from OS/2 when the table is long enough to hold that field;
    // otherwise the hhea ascender stands in.
    const int capHeight = os2.size() >= 90 ? s16(os2, 88) : s16(hhea, 4);
    // Flag 1 is added for fixed-pitch fonts.
    int flags = 32; // not symbolic: the Windows character names
    if (f.fixedPitch)
        flags |= 1;
    doc.stream(object, " /Length1 " + QByteArray::number(file.size()), file);
    doc.object(object + 1, "<</Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags)
                               + " /FontBBox [" + scaled(s16(head, 36)) + ' ' + scaled(s16(head, 38)) + ' '
                               + scaled(s16(head, 40)) + ' ' + scaled(s16(head, 42)) + "] /ItalicAngle 0 /Ascent "
                               + scaled(s16(hhea, 4)) + " /Descent " + scaled(s16(hhea, 6)) + " /CapHeight "
                               + scaled(capHeight) + " /StemV " + (f.font.bold() ? "120" : "80") + " /FontFile2 "
                               + QByteArray::number(object) + " 0 R>>");
    QByteArray widths = "[";
    // Writes one width for each byte from 32 to 255, matching /FirstChar and /LastChar, with a
    // line break after every sixteenth.
    for (int b = 32; b < 256; ++b) {
        appendNumber(widths, f.widths[std::size_t(b)]);
        widths += b % 16 == 15 ? '\n' : ' ';
    }
    widths += ']';
    doc.object(object + 2, "<</Type /Font /Subtype /TrueType /BaseFont /" + name
                               + " /FirstChar 32 /LastChar 255 /Widths " + widths + " /Encoding /WinAnsiEncoding"
                               + " /FontDescriptor " + QByteArray::number(object + 1) + " 0 R>>");
}

// A page's content: strings placed in PDF points.
class Content {
public:
    // Appends to the page's content buffer. The last font set is remembered so that Tf is written
    // only when the font changes.
    explicit Content(QByteArray& out) : out_(out) {}

    // The text in the font, its baseline starting at (x, y); false when the
    // font cannot show one of its characters.
    bool text(const Font& f, double x, double y, const QString& text)
    {
        setFont(f);
        // Each text sets an absolute text matrix, so its position does not depend on earlier
        // texts.
        out_ += "1 0 0 1 ";
        appendNumber(out_, x);
        out_ += ' ';
        appendNumber(out_, y);
        out_ += " Tm ";
        return show(f, text, " Tj\n");
    }
    // Lines one under the other, `leading` apart, the first at (x, y).
    bool lines(const Font& f, double x, double y, double leading, const QStringList& lines, qsizetype from,
               qsizetype to)
    {
        // An empty range writes nothing, not even a font, which is how textPdf handles a job
        // without column titles.
        if (from >= to)
            return true;
        setFont(f);
        appendNumber(out_, leading);
        out_ += " TL 1 0 0 1 ";
        appendNumber(out_, x);
        out_ += ' ';
        appendNumber(out_, y);
        out_ += " Tm\n";
        // The first line is shown with Tj at (x, y); each later line uses the ' operator, which
        // moves down by the TL leading and then shows the line.
        for (qsizetype i = from; i < to; ++i)
            if (!show(f, lines[i], i == from ? " Tj\n" : " '\n"))
                return false;
        return true;
    }

private:
    // A new Content is made for each page, so each page's stream sets its font anew.
    void setFont(const Font& f)
    {
        if (current_ == &f)
            return;
        current_ = &f;
        out_ += f.resource + ' ';
        appendNumber(out_, f.points);
        out_ += " Tf\n";
    }
    bool show(const Font& f, const QString& text, const char* op)
    {
        out_ += '(';
        const ushort* c = text.utf16();
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            // Printable ASCII is written as its own byte, control characters are refused, and
            // other characters are mapped to their Windows byte. A byte the font has no glyph for
            // makes the whole call fail.
            int b = c[i];
            if (b >= 0x80 || b < 0x20)
                b = b < 0x20 ? -1 : cp1252Byte(QChar(c[i]));
            if (b < 0 || !f.shows[std::size_t(b)])
                return false;
            // Parentheses and backslashes are escaped so they cannot end or break the literal
            // string.
            if (b == '(' || b == ')' || b == '\\')
                out_ += '\\';
            out_ += char(b);
        }
        out_ += ')';
        out_ += op;
        return true;
    }

    QByteArray& out_;
    const Font* current_ = nullptr;
};

} // namespace

std::optional<TextPdf> textPdf(const PrintJob& job, const QString& title, const QString& creator,
                               const PaintProgress& progress, const PaintStop& stop)
{
    // Both the caller's stop and the program's interruption request are checked before planning
    // and again before each page.
    auto stopping = [&] { return (stop && stop()) || interruption::requested(); };
    // A chart is drawn, not written: the painter makes such a job.
    if (!job.form || job.chart)
        return std::nullopt;
    const Plan plan = planOf(job);
    TextPdf pdf;
    // Stopping this early gives a stopped result with no bytes and no pages painted.
    if (stopping()) {
        pdf.stopped = true;
        return pdf;
    }

    Fonts fonts;
    Font* label = fonts.of(plan.label);
    Font* detail = fonts.of(plan.detail);
    // The column font is embedded only when there are column titles; otherwise the detail font
    // stands in and is never used for them.
    Font* columns = job.columnTitles.isEmpty() ? detail : fonts.of(plan.columns);
    if (!label || !detail || !columns)
        return std::nullopt;

    // The page and its printable area as the painted PDF has them.
    const QPageLayout layout = pageLayoutOf(job.form->layout);
    const QRectF paper = layout.fullRectPoints();
    // The printable area's origin is taken in whole pixels at kDeviceDpi, as the painted PDF
    // places it, and then converted to points. top flips the y axis, because PDF y runs up from
    // the bottom of the paper.
    const QPointF origin = QPointF(layout.paintRectPixels(kDeviceDpi).topLeft()) * (72.0 / kDeviceDpi);
    const double left = origin.x();
    const double top = paper.height() - origin.y();
    // px and py map reference units measured from the printable area's top-left corner to PDF
    // points; a larger y moves down the page.
    auto px = [&](double x) { return left + x * kToPoints; };
    auto py = [&](double y) { return top - y * kToPoints; };
    const double width = plan.page.width();
    // Advances are measured with the label font on the reference device, in reference units, for
    // centring and right-aligning the header texts.
    const QFontMetricsF labelMetrics(plan.label, referenceDevice());
    auto advance = [&](const QString& t) { return labelMetrics.horizontalAdvance(t); };

    const QString pageTitle = printTitle(*job.form, job.editionNumber);
    const QString subtitle = printSubtitle(*job.form, job.tag, job.subtitle);
    const QString date = printDateText(job.date);
    const double row = plan.labelLine;

    Document doc;
    // The catalog, page tree and info take the first three numbers, then each font takes three in
    // a row. Page and content objects are numbered after them as pages are made.
    const int catalog = doc.reserve();
    const int pagesObject = doc.reserve();
    const int info = doc.reserve();
    std::vector<int> fontObjects;
    for (std::size_t i = 0; i < fonts.all().size(); ++i) {
        fontObjects.push_back(doc.reserve());
        doc.reserve();
        doc.reserve();
    }
    QByteArray resources = "<</Font <<";
    for (std::size_t i = 0; i < fonts.all().size(); ++i)
        resources += fonts.all()[i].resource + ' ' + QByteArray::number(fontObjects[i] + 2) + " 0 R ";
    resources += ">> >>";
    QByteArray mediaBox = "[0 0 ";
    appendNumber(mediaBox, paper.width());
    mediaBox += ' ';
    appendNumber(mediaBox, paper.height());
    mediaBox += ']';
    // The rule under the header is a 0.25 mm line across the printable width, with projecting
    // square caps and bevel joins. It is identical on every page and drawn after ET, because path
    // operators are not allowed inside a text object.
    const QByteArray rule = [&] {
        QByteArray r;
        appendNumber(r, fromMm(0.25) * kToPoints);
        r += " w 2 J 2 j ";
        appendNumber(r, px(0));
        r += ' ';
        appendNumber(r, py(plan.rule));
        r += " m ";
        appendNumber(r, px(width));
        r += ' ';
        appendNumber(r, py(plan.rule));
        r += " l S\n";
        return r;
    }();

    QByteArray kids;
    QByteArray content;
    for (int page = 0; page < plan.pages; ++page) {
        if (stopping()) {
            pdf.stopped = true;
            pdf.painted = page;
            return pdf;
        }
        content.clear();
        Content c(content);
        content += "BT\n";
        // The title is centred at x = (width − advance) / 2. The second row, 1.2 label lines
        // lower, holds the date on the left, the subtitle centred and the page number
        // right-aligned.
        bool shown = c.text(*label, px((width - advance(pageTitle)) / 2), py(plan.labelAscent), pageTitle);
        const double second = row * 1.2 + plan.labelAscent;
        const QString pageText = printPageText(page + 1);
        shown = shown && c.text(*label, px(0), py(second), date)
                && c.text(*label, px((width - advance(subtitle)) / 2), py(second), subtitle)
                && c.text(*label, px(width - advance(pageText)), py(second), pageText);
        // Search lines start 2.4 label rows down, kSearchLineStep rows apart, and the price basis
        // lines continue in the same sequence after them. The && chain stops writing once any text
        // fails.
        for (qsizetype i = 0; i < plan.search.size(); ++i)
            shown = shown
                    && c.text(*label, px(0), py(row * (2.4 + kSearchLineStep * double(i)) + plan.labelAscent),
                              plan.search[i]);
        for (qsizetype i = 0; i < plan.basis.size(); ++i)
            shown = shown
                    && c.text(*label, px(0),
                              py(row * (2.4 + kSearchLineStep * double(plan.search.size() + i)) + plan.labelAscent),
                              plan.basis[i]);
        shown = shown
                && c.lines(*columns, px(0), py(plan.columnsTop + plan.detailAscent), plan.detailLine * kToPoints,
                           job.columnTitles, 0, job.columnTitles.size());
        const qsizetype first = qsizetype(page) * plan.linesPerPage;
        const qsizetype last = std::min(plan.lines.size(), first + plan.linesPerPage);
        shown = shown
                && c.lines(*detail, px(0), py(plan.header + plan.detailAscent), plan.detailLine * kToPoints, plan.lines,
                           first, last);
        // One character no font can show abandons the whole PDF, not just the page.
        if (!shown)
            return std::nullopt;
        content += "ET\n";
        content += rule;
        const int pageObject = doc.reserve();
        const int contentObject = doc.reserve();
        // Each page's content stream is written before the page dictionary that refers to it.
        doc.stream(contentObject, {}, content);
        doc.object(pageObject, "<</Type /Page /Parent " + QByteArray::number(pagesObject) + " 0 R /MediaBox " + mediaBox
                                   + " /Resources " + resources + " /Contents " + QByteArray::number(contentObject)
                                   + " 0 R>>");
        kids += QByteArray::number(pageObject) + " 0 R ";
        if (progress)
            progress(page + 1, plan.pages);
    }

    // The fonts are written only after all pages, into the numbers reserved for them at the start.
    for (std::size_t i = 0; i < fonts.all().size(); ++i)
        writeFont(doc, fonts.all()[i], fontObjects[i]);
    doc.object(pagesObject, "<</Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(plan.pages) + ">>");
    doc.object(catalog, "<</Type /Catalog /Pages " + QByteArray::number(pagesObject) + " 0 R>>");
    // The creation date is the current UTC time, marked with a Z suffix.
    doc.object(info, "<</Title " + textString(title) + " /Creator " + textString(creator) + " /CreationDate (D:"
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                         + "Z)>>");
    // On success, pages and painted are both the plan's page count.
    pdf.bytes = doc.finish(catalog, info);
    pdf.pages = plan.pages;
    pdf.painted = plan.pages;
    return pdf;
}

} // namespace farq::print
