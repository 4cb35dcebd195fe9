/*
 * Builds export lines for price rows, either as comma-separated quoted values (Delimitado) or at
 * fixed widths, from a table of field widths and number decimals. A LineLayout fixes, for a whole
 * run, the order of the main part: leading fields by content, then price fields by group, then the
 * followers, minus any matching omission. recordFields turns a row into width-fitted strings,
 * exportLine joins them, and exportLineBytes encodes the result as Windows-1252 with CR LF.
 * appendExportLine instead writes bytes straight into a buffer grown by lineBound, then shrinks
 * the buffer to what it wrote.
 */
#include "export/export_layout.h"

#include "shell/number_format.h"

#include "shell/codec.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace farq::exporter {
namespace {

enum class Form { Text, Number };

struct FieldSpec {
    Field field;
    int width;
    Form form;
    int decimals; // numbers: the decimals of the pattern ("0.00" 2, "0" 0)
};

// The record fields with their widths and forms.
const FieldSpec kFields[kFieldCount] = {
    {Field::LabCode, 3, Form::Text, 0},          {Field::ProductCode, 5, Form::Text, 0},
    {Field::PresentationCode, 4, Form::Text, 0}, {Field::LabName, 40, Form::Text, 0},
    {Field::ProductName, 80, Form::Text, 0},     {Field::PresentationName, 150, Form::Text, 0},
    {Field::Price, 15, Form::Number, 2},         {Field::PmcZf17, 15, Form::Number, 2},
    {Field::PmcZf175, 15, Form::Number, 2},      {Field::PmcZf18, 15, Form::Number, 2},
    {Field::PfabZf17, 15, Form::Number, 2},      {Field::PfabZf175, 15, Form::Number, 2},
    {Field::PfabZf18, 15, Form::Number, 2},      {Field::Quantity, 4, Form::Number, 0},
    {Field::PriceLabel, 3, Form::Text, 0},       {Field::UnitPrice, 15, Form::Number, 2},
    {Field::Edition, 5, Form::Number, 0},        {Field::Ipi, 5, Form::Number, 2},
    {Field::OrdinanceFlag, 1, Form::Text, 0},
};

// Indexes the table by the enum's value, so kFields must list the fields in Field's declaration
// order. A row out of place would hand back another field's width and form.
const FieldSpec& spec(Field f) { return kFields[size_t(f)]; }

// The leading fields of the main part by content.
std::vector<Field> leadingFields(Content content)
{
    // CodigoDescricao falls out of the switch to the interleaved six-field default below, and so
    // would any value not named here.
    switch (content) {
    case Content::Codigo: return {Field::LabCode, Field::ProductCode, Field::PresentationCode};
    case Content::Descricao: return {Field::LabName, Field::ProductName, Field::PresentationName};
    case Content::CodigoDescricao: break;
    }
    return {Field::LabCode,     Field::LabName,          Field::ProductCode,
            Field::ProductName, Field::PresentationCode, Field::PresentationName};
}

std::vector<Field> pricePart(PriceGroup group)
{
    // Plain, like any group not named here, gets the single Price field. Each ZF group gets its
    // three price columns.
    switch (group) {
    case PriceGroup::ZfPmc: return {Field::PmcZf17, Field::PmcZf175, Field::PmcZf18};
    case PriceGroup::ZfPfb: return {Field::PfabZf17, Field::PfabZf175, Field::PfabZf18};
    case PriceGroup::Plain: break;
    }
    return {Field::Price};
}

// The followers come after the price part in every layout unless an omission removes some of them.
const Field kFollowers[] = {Field::Quantity, Field::PriceLabel, Field::UnitPrice,
                            Field::Edition,  Field::Ipi,        Field::OrdinanceFlag};

// Fields a layout leaves out.
struct Omission {
    Content content;
    PriceGroup group;
    FileType fileType;
    std::vector<Field> omitted;
};
// An entry applies only when content, price group and file type all match. Its 56 columns are
// 3+5+4 codes, one 15-wide price, then 3+15+5+5+1 for the remaining followers.
const Omission kOmissions[] = {
    // Fixed "Código" with the free-trade-zone consumer prices: one ZF price
    // and no quantity (56 columns).
    {Content::Codigo, PriceGroup::ZfPmc, FileType::TamanhoFixo, {Field::PmcZf175, Field::PmcZf18, Field::Quantity}},
};

// Treats space and every control character alike, meaning any code up to 0x20.
bool isBlank(QChar c) { return c.unicode() <= 0x20; }

// Strips trailing spaces only. Tabs and other control characters stay, unlike trimBlanks.
QString trimRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

// Delegates wholly to formatFixed. numberText below reproduces its common case by hand.
QString formatNumber(double value, int decimals) { return formatFixed(value, decimals); }

QString fitLeft(const QString& text, int width)
{
    // A text at or over the width is cut to its first characters with no padding. For example,
    // "ab" at width 4 gives "ab  ".
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
}

QString fitRight(const QString& text, int width)
{
    // The cut keeps the first characters, so an over-wide number loses its last digits, not its
    // sign or its leading digits.
    if (text.size() >= width)
        return text.left(width);
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // For an all-blank text, begin reaches end and the result is empty.
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

int fieldWidth(Field field) { return spec(field).width; }

// For example, Descricao with ZfPfb gives the three names, PfabZf17, PfabZf175, PfabZf18, then the
// six followers: twelve fields in all.
std::vector<Field> mainPart(Content content, PriceGroup group, FileType fileType)
{
    std::vector<Field> fields = leadingFields(content);
    for (Field f : pricePart(group))
        fields.push_back(f);
    for (Field f : kFollowers)
        fields.push_back(f);
    for (const Omission& o : kOmissions) {
        if (o.content != content || o.group != group || o.fileType != fileType)
            continue;
        // erase_if keeps the remaining fields in their order.
        std::erase_if(fields,
                      [&](Field f) { return std::find(o.omitted.begin(), o.omitted.end(), f) != o.omitted.end(); });
    }
    return fields;
}

LineLayout::LineLayout(const ExportRequest& r)
    : request(r), main(mainPart(r.content, priceGroup(r), r.fileType)), priceLabel(priceTypeLabel(r))
{
    // Marks each field of the main part so the layout overload of recordFields builds only those
    // fields.
    for (Field f : main)
        used[size_t(f)] = true;
}

RecordFields recordFields(const PriceRowValues& row, const ExportRequest& request)
{
    // Builds a new LineLayout on every call. The layout overload lets one layout serve every row
    // of a run.
    return recordFields(row, LineLayout(request));
}

RecordFields recordFields(const PriceRowValues& row, const LineLayout& layout)
{
    const ExportRequest& request = layout.request;
    RecordFields out;
    // Fields the layout does not use stay empty strings in out.main.
    auto text = [&](Field f, const QString& value) {
        if (layout.used[size_t(f)])
            out.main[size_t(f)] = fitLeft(value, spec(f).width);
    };
    auto number = [&](Field f, double value) {
        if (layout.used[size_t(f)])
            out.main[size_t(f)] = fitRight(formatNumber(value, spec(f).decimals), spec(f).width);
    };
    text(Field::LabCode, row.labCode);
    text(Field::ProductCode, row.productCode);
    text(Field::PresentationCode, row.presentationCode);
    text(Field::LabName, row.labName);
    text(Field::ProductName, row.productName);
    text(Field::PresentationName, row.presentationName);
    number(Field::Price, row.price);
    number(Field::PmcZf17, row.pmcZf17);
    number(Field::PmcZf175, row.pmcZf175);
    number(Field::PmcZf18, row.pmcZf18);
    number(Field::PfabZf17, row.pfabZf17);
    number(Field::PfabZf175, row.pfabZf175);
    number(Field::PfabZf18, row.pfabZf18);
    number(Field::Quantity, row.quantity);
    text(Field::PriceLabel, priceTypeLabel(request));
    // Uses price over quantity when the quantity is positive, otherwise the price itself. For
    // example, price 30 and quantity 4 give 7.5, written as "7.50" right-aligned in 15.
    number(Field::UnitPrice, row.quantity > 0 ? row.price / row.quantity : row.price);
    number(Field::Edition, row.edition);
    number(Field::Ipi, row.ipi);

    // A blank CHAR(1) is an empty flag. Medicines and solutions write "N"
    // for it; materials write the flag as stored, so an empty one takes no
    // column.
    const QString ordinance = trimRight(row.ordinance).left(1);
    // Kind 'I' is the material case, the same test that exportLine uses. The flag is set whether
    // or not the layout uses it, and exportLine reads it only when OrdinanceFlag is in the main
    // part.
    if (request.kind == QLatin1Char('I'))
        out.main[size_t(Field::OrdinanceFlag)] = ordinance;
    else
        out.main[size_t(Field::OrdinanceFlag)] = ordinance.isEmpty() ? QStringLiteral("N") : ordinance;

    // A node of 0 or less is no node.
    const QString node = trimBlanks(row.hierarchy);
    bool numeric = false;
    // A node that is not numeric keeps its text. Nodes such as "0", "-1" or "0.0" parse and become
    // ten blanks.
    const double nodeValue = node.toDouble(&numeric);
    out.hierarchy = node.isEmpty() || (numeric && nodeValue <= 0) ? QString(10, QLatin1Char(' ')) : fitLeft(node, 10);

    out.ean = fitLeft(row.ean, 13);
    out.tiss = fitLeft(row.tiss, 10);
    out.tussReadable = row.tussReadable;
    // When the row has no TUSS column, tuss and tussWhole stay empty and tussPlaceholder stays
    // false.
    out.tuss = row.tussReadable ? fitLeft(row.tuss, 8) : QString();
    out.tussWhole = row.tussReadable ? trimBlanks(row.tuss).toUpper() : QString();
    out.tussPlaceholder = row.tussReadable && trimBlanks(row.tuss) == kTussPlaceholder;
    out.generic = row.generic.toUpper();
    return out;
}

QString exportLine(const RecordFields& fields, const ExportRequest& request)
{
    return exportLine(fields, LineLayout(request));
}

QString exportLine(const RecordFields& f, const LineLayout& layout)
{
    const ExportRequest& r = layout.request;
    const std::vector<Field>& fields = layout.main;
    const bool material = r.kind == QLatin1Char('I');
    // The node counts only for materials. recordFields has already blanked a zero or negative
    // node, so a blank hierarchy here means there is none.
    const bool hierarchyPresent = material && !trimBlanks(f.hierarchy).isEmpty();
    QString line;
    line.reserve(420);

    if (r.fileType == FileType::Delimitado) {
        bool first = true;
        for (Field field : fields) {
            if (!first)
                line += QLatin1Char(',');
            first = false;
            // Each main field is trimmed and quoted, with a comma between fields.
            line += quoted(trimBlanks(f[field]));
        }
        auto column = [&](const QString& value) { line += QLatin1Char(',') + quoted(value); };
        // Unlike the fixed form, the delimited EAN column is written for materials too, still
        // padded to 13 because f.ean is.
        if (r.ean)
            column(f.ean);
        if (r.tiss)
            column(f.tiss);
        // For Codigo and Descricao, a material's node is written without the hierarquia option;
        // only CodigoDescricao needs it.
        if (hierarchyPresent && (r.content != Content::CodigoDescricao || r.hierarquia))
            column(trimBlanks(f.hierarchy));
        // Codigo writes the 8-wide TUSS, trimmed. CodigoDescricao writes the whole column in upper
        // case and skips the placeholder.
        if (r.content == Content::Codigo && r.tuss && f.tussReadable)
            column(trimBlanks(f.tuss));
        if (r.content == Content::CodigoDescricao) {
            if (r.generico)
                column(f.generic);
            if (r.tuss && f.tussReadable && !f.tussPlaceholder)
                column(f.tussWhole);
        }
        return line;
    }

    for (Field field : fields)
        line += f[field];
    // In the fixed form a material never gets its EAN. CodigoDescricao then writes 13 blanks in
    // its place to keep the later columns aligned, while the other contents write nothing there.
    const bool eanWritten = r.ean && !material;
    if (eanWritten)
        line += f.ean;
    else if (r.content == Content::CodigoDescricao)
        line += QString(13, QLatin1Char(' '));
    // TISS always takes its 10 columns, blank when it was not asked for.
    line += r.tiss ? f.tiss : QString(10, QLatin1Char(' '));
    // The hierarchy has no blank filler: when absent or not asked for, it takes no columns.
    if (hierarchyPresent && r.hierarquia)
        line += f.hierarchy;
    if (r.content == Content::CodigoDescricao) {
        // The generic field keeps its stored length, so a CodigoDescricao line's length varies
        // with it.
        if (r.generico)
            line += f.generic;
        if (r.tuss && f.tussReadable)
            line += f.tuss;
    }
    return line;
}

QByteArray exportLineBytes(const RecordFields& fields, const ExportRequest& request)
{
    return exportLineBytes(fields, LineLayout(request));
}

QByteArray exportLineBytes(const RecordFields& fields, const LineLayout& layout)
{
    // Converts the whole line to Windows-1252 first, then appends CR LF.
    QByteArray bytes = toCp1252(exportLine(fields, layout));
    bytes += "\r\n";
    return bytes;
}

namespace {

// Does the same as trimBlanks, but returns a view into the text instead of a copy.
QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// formatNumber's text in ASCII into buf (at least 32 bytes); its length.
// Numbers away from a half and below 10^12, the prices, take the short way
// formatFixed takes first, written straight as bytes; the rest ask formatFixed.
qsizetype numberText(char* buf, double value, int decimals)
{
    // Indexed by decimals, which the check below limits to 0 through 2.
    static const double kScale[] = {1.0, 10.0, 100.0};
    const double magnitude = std::fabs(value);
    // Takes the short way only for a finite value with 0 to 2 decimals and a magnitude below
    // 10^12, so the scaled value fits a uint64 with room to spare.
    if (std::isfinite(value) && decimals >= 0 && decimals <= 2 && magnitude < 1e12) {
        const double scaled = magnitude * kScale[decimals];
        const double whole = std::floor(scaled);
        const double frac = scaled - whole;
        // A fraction within a small tolerance of one half, a tolerance that grows with the
        // magnitude, is left to formatFixed for its rounding of halves. For example, 12.344 with 2
        // decimals scales to about 1234.4, the fraction lies well away from a half, and the result
        // is 1234.
        if (std::fabs(frac - 0.5) > 1e-6 + scaled * 1e-12) {
            std::uint64_t digits = std::uint64_t(whole) + (frac > 0.5 ? 1 : 0);
            char rev[24];
            int n = 0;
            do {
                rev[n++] = char('0' + digits % 10);
                digits /= 10;
            } while (digits > 0);
            // Pads with zeros so at least one digit comes before the decimals. For example, 0.05
            // with 2 decimals gives the digits 5, reversed as "500", and is written as "0.05".
            while (n <= decimals)
                rev[n++] = '0';
            bool zero = true;
            for (int i = 0; i < n; ++i)
                zero = zero && rev[i] == '0';
            qsizetype len = 0;
            // A negative value that rounds to all zeros gets no minus sign, so -0.001 with 2
            // decimals gives "0.00".
            if (value < 0 && !zero)
                buf[len++] = '-';
            for (int i = n - 1; i >= decimals; --i)
                buf[len++] = rev[i];
            if (decimals > 0) {
                buf[len++] = '.';
                for (int i = decimals - 1; i >= 0; --i)
                    buf[len++] = rev[i];
            }
            return len;
        }
    }
    const QByteArray text = formatNumber(value, decimals).toLatin1();
    // Cuts the text to 31 bytes so it fits the caller's 32-byte buffer.
    const qsizetype len = std::min<qsizetype>(text.size(), 31);
    std::memcpy(buf, text.constData(), size_t(len));
    return len;
}

// One line's bytes, field by field, in either file type, written at a
// position with room for the whole line (lineBound).
class LineBytes {
public:
    // Writes through the raw pointer, and no method checks for an end. The room comes from the
    // caller's resize by lineBound.
    LineBytes(char* at, bool delimited) : p_(at), delimited_(delimited) {}
    char* end() const { return p_; }

    // A text at its width (fixed) or trimmed and quoted (delimited).
    void text(QStringView value, int width)
    {
        // Cuts to the width in characters first, then trims the cut text, in the same order as
        // fitLeft followed by trimBlanks in the record path.
        const QStringView fitted = value.left(width);
        if (delimited_) {
            open();
            put(trimmedView(fitted));
            *p_++ = '"';
            return;
        }
        padded(fitted, width);
    }
    // A number right-aligned at its width, or cut to its first characters.
    void number(double value, int decimals, int width)
    {
        char buf[32];
        // An over-wide number keeps its first characters, as with fitRight. The delimited form
        // quotes it untrimmed, since numberText writes no blanks.
        const qsizetype len = std::min<qsizetype>(numberText(buf, value, decimals), width);
        if (delimited_) {
            open();
            bytes(buf, len);
            *p_++ = '"';
            return;
        }
        // A negative count, when len equals the width, writes nothing.
        blanks(width - len);
        bytes(buf, len);
    }
    // A value written as it is (fixed), or trimmed and quoted (delimited).
    void whole(QStringView value)
    {
        if (delimited_) {
            open();
            put(trimmedView(value));
            *p_++ = '"';
        } else {
            put(value);
        }
    }
    // A trailing column of the delimited form: a comma and the value quoted.
    void column(QStringView value)
    {
        // Writes the value as given, so callers trim it beforehand when needed.
        bytes(",\"", 2);
        put(value);
        *p_++ = '"';
    }
    // The same with the value in upper case.
    void upperColumn(QStringView value)
    {
        bytes(",\"", 2);
        upper(value);
        *p_++ = '"';
    }
    // A value and the blanks that fill its width.
    void padded(QStringView value, int width)
    {
        put(value);
        // Adds nothing when the value already fills or exceeds the width.
        blanks(width - value.size());
    }
    void upper(QStringView value)
    {
        // ASCII letters go up in place; other texts as the toolkit puts them
        // in upper case (a character may become several).
        bool ascii = true;
        for (const QChar c : value)
            ascii = ascii && c.unicode() < 0x80;
        if (!ascii) {
            // The toolkit's toUpper may lengthen the text, which lineBound allows for at three
            // characters per one.
            put(value.toString().toUpper());
            return;
        }
        for (const QChar c : value) {
            // Below 0x80, Windows-1252 bytes equal the character codes, so each character goes out
            // as one byte.
            const char b = char(c.unicode());
            *p_++ = b >= 'a' && b <= 'z' ? char(b - 'a' + 'A') : b;
        }
    }
    void blanks(qsizetype n)
    {
        if (n > 0) {
            std::memset(p_, ' ', size_t(n));
            p_ += n;
        }
    }
    void bytes(const char* data, qsizetype n)
    {
        std::memcpy(p_, data, size_t(n));
        p_ += n;
    }

private:
    void put(QStringView value) { p_ = writeCp1252(p_, value); }
    void open()
    {
        // Every field after the first is preceded by a comma. Each field opens a quote, and its
        // caller writes the closing quote.
        if (!first_)
            *p_++ = ',';
        first_ = false;
        *p_++ = '"';
    }
    char* p_;
    bool delimited_;
    bool first_ = true;
};

// The most bytes a line of this row may take: every field at its width with
// its quotes and comma, the trailing columns, and the texts put in upper
// case (at most three characters for one).
qsizetype lineBound(const PriceRowValues& row, const LineLayout& layout)
{
    // For example, Codigo with Plain has ten main fields: widths of 60 plus 30 for the quotes and
    // commas, plus 16, plus 44 for the EAN, TISS, hierarchy and CR LF, plus three per character of
    // the ordinance, generic and TUSS texts.
    qsizetype bound = 16 + 3 * (row.ordinance.size() + row.generic.size() + row.tuss.size());
    for (Field f : layout.main)
        bound += spec(f).width + 3;
    return bound + (13 + 3) + (10 + 3) + (10 + 3) + 2;
}

} // namespace

void appendExportLine(QByteArray& out, const PriceRowValues& row, const LineLayout& layout)
{
    const ExportRequest& r = layout.request;
    const bool delimited = r.fileType == FileType::Delimitado;
    const bool material = r.kind == QLatin1Char('I');
    const qsizetype start = out.size();
    // Grows the buffer by the worst case first. The final resize trims the unused tail, so the
    // buffer ends exactly at the CR LF.
    out.resize(start + lineBound(row, layout));
    LineBytes line(out.data() + start, delimited);

    // Right-trims the spaces and keeps the first character as a view into row.ordinance.
    // Non-materials then get "N" when it is empty, as in recordFields.
    const QStringView ordinanceStored = QStringView(row.ordinance).left(trimRight(row.ordinance).size()).left(1);
    const QStringView ordinance = !material && ordinanceStored.isEmpty() ? QStringView(u"N") : ordinanceStored;

    for (Field f : layout.main) {
        const FieldSpec& s = spec(f);
        switch (f) {
        case Field::LabCode: line.text(row.labCode, s.width); break;
        case Field::ProductCode: line.text(row.productCode, s.width); break;
        case Field::PresentationCode: line.text(row.presentationCode, s.width); break;
        case Field::LabName: line.text(row.labName, s.width); break;
        case Field::ProductName: line.text(row.productName, s.width); break;
        case Field::PresentationName: line.text(row.presentationName, s.width); break;
        case Field::Price: line.number(row.price, s.decimals, s.width); break;
        case Field::PmcZf17: line.number(row.pmcZf17, s.decimals, s.width); break;
        case Field::PmcZf175: line.number(row.pmcZf175, s.decimals, s.width); break;
        case Field::PmcZf18: line.number(row.pmcZf18, s.decimals, s.width); break;
        case Field::PfabZf17: line.number(row.pfabZf17, s.decimals, s.width); break;
        case Field::PfabZf175: line.number(row.pfabZf175, s.decimals, s.width); break;
        case Field::PfabZf18: line.number(row.pfabZf18, s.decimals, s.width); break;
        case Field::Quantity: line.number(row.quantity, s.decimals, s.width); break;
        case Field::PriceLabel: line.text(layout.priceLabel, s.width); break;
        case Field::UnitPrice:
            line.number(row.quantity > 0 ? row.price / row.quantity : row.price, s.decimals, s.width);
            break;
        case Field::Edition: line.number(row.edition, s.decimals, s.width); break;
        case Field::Ipi: line.number(row.ipi, s.decimals, s.width); break;
        case Field::OrdinanceFlag: line.whole(ordinance); break;
        // Count never appears in a main part; it is listed only so the switch covers every value.
        case Field::Count: break;
        }
    }

    // A node of 0 or less is no node.
    QString node;
    // Only materials read the hierarchy. For other kinds the node stays empty, so hierarchyPresent
    // is false.
    if (material) {
        node = trimBlanks(row.hierarchy);
        bool numeric = false;
        const double nodeValue = node.toDouble(&numeric);
        if (numeric && nodeValue <= 0)
            node.clear();
    }
    const QStringView nodeFitted = QStringView(node).left(10);
    const bool hierarchyPresent = material && !trimmedView(nodeFitted).isEmpty();
    const QStringView ean = QStringView(row.ean).left(13);
    const QStringView tiss = QStringView(row.tiss).left(10);

    if (delimited) {
        // EAN and TISS keep their blanks up to their widths.
        auto paddedColumn = [&](QStringView value, int width) {
            line.bytes(",\"", 2);
            line.padded(value, width);
            line.bytes("\"", 1);
        };
        if (r.ean)
            paddedColumn(ean, 13);
        if (r.tiss)
            paddedColumn(tiss, 10);
        if (hierarchyPresent && (r.content != Content::CodigoDescricao || r.hierarquia))
            line.column(trimmedView(nodeFitted));
        if (r.content == Content::Codigo && r.tuss && row.tussReadable)
            line.column(trimmedView(QStringView(row.tuss).left(8)));
        if (r.content == Content::CodigoDescricao) {
            if (r.generico)
                line.upperColumn(row.generic);
            const QStringView tuss = trimmedView(row.tuss);
            if (r.tuss && row.tussReadable && tuss != kTussPlaceholder)
                line.upperColumn(tuss);
        }
    } else {
        // The fixed branch writes the same columns in the same order as exportLine's fixed form.
        if (r.ean && !material)
            line.padded(ean, 13);
        else if (r.content == Content::CodigoDescricao)
            line.blanks(13);
        if (r.tiss)
            line.padded(tiss, 10);
        else
            line.blanks(10);
        if (hierarchyPresent && r.hierarquia)
            line.padded(nodeFitted, 10);
        if (r.content == Content::CodigoDescricao) {
            if (r.generico)
                line.upper(row.generic);
            if (r.tuss && row.tussReadable)
                line.padded(QStringView(row.tuss).left(8), 8);
        }
    }
    line.bytes("\r\n", 2);
    // Checks that the line stayed within the room lineBound reserved.
    Q_ASSERT(line.end() <= out.constData() + out.size());
    // Shrinks the buffer to the last byte written, dropping the rest of the reserved room.
    out.resize(line.end() - out.constData());
}

} // namespace farq::exporter
