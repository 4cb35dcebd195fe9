/*
 * Holds the two change lists, excluded and included, as fixed data, and turns either one into rows
 * and then into output. findChangeList picks a list by form class or command-line name.
 * readChangeList runs its statement, filters the rows on folded text, and in coded editions
 * re-sorts each laboratory and product group by decoded description. The resulting rows feed the
 * grid cells, the semicolon text file, the print job and the command-line line. Only queries are
 * run.
 */
#include "maintenance/change_lists.h"

#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "print/print_form.h"
#include "shell/codec.h"
#include "shell/text_fold.h"

#include <algorithm>
#include <utility>

namespace farq::maintenance {
namespace {

// The base ends with a condition and a trailing blank, so listStatement can append the ordering
// straight after it and still get valid SQL.
const ChangeList kExcluded{
    .formClass = "TFfarexcluidos",
    .cliName = "excluidos",
    .base = " select  E.FARANTECLAB,E.farantelabo,e.FARANTECMED,E.farantemedi,        "
            "E.faranteCapr,A.faraprdescricao,        E.faranteclab,E.faranteCmed,E.FaranteCAPR ,         "
            "E.faranteEAN,E.faranteTISS, E.TUSS  from farexcluidos E left outer join farapresentacoes A       "
            "on E.faranteCapr = A.faraprcodigo  where 1=1 ",
    .order = "order by E.farantelabo, E.farantemedi, A.faraprdescricao ",
    .tissTitle = "Código Tiss",
    .printForm = "TFRELEXCLUIDOS",
};

// New items of the laboratory '923' are never listed.
const ChangeList kIncluded{
    .formClass = "TFfarincluidos",
    .cliName = "incluidos",
    .base = " select  E.farnovoClab,E.farnovolabo,E.farnovoCmed,E.farnovomedi,E.farnovoCapr,A.faraprdescricao,   "
            "     E.farnovoclab, E.farnovoCmed, E.FarnovoCAPR ,E.farnovoEAN,E.farnovoTISS, E.TUSS  from farNOVOS E "
            "left outer join farapresentacoes A       on E.farnovoCapr = A.faraprcodigo  where E.farnovoClab <>  "
            "'923'",
    .order = "order by E.farnovolabo, E.farnovomedi, A.faraprdescricao ",
    .tissTitle = "Código TISS",
    .printForm = "TFincluidos",
};

// findChangeList searches these in this order, and changeLists exposes them in the same order.
const ChangeList* const kLists[] = {&kExcluded, &kIncluded};

// The columns of the list statement, by position (the codes appear twice).
enum Column {
    LabCode = 0,
    LabName = 1,
    ProductCode = 2,
    ProductName = 3,
    PresentationCode = 4,
    Description = 5,
    // Positions 6 to 8 repeat the three codes and are never read, so both select lists must keep
    // this column layout.
    Ean = 9,
    Tiss = 10,
    Tuss = 11
};

// The printed list's columns: laboratory, product, presentation and
// catalogue code, two blanks apart, at widths that fill a landscape line of
// the form's detail font.
struct PrintColumn {
    const char* title;
    int width;
};
// A full line is 40 + 40 + 64 + 17 characters plus three gaps of 2, which makes 167 characters.
const PrintColumn kPrintColumns[] = {
    {"Laboratório", 40},
    {"Medicamentos", 40},
    {"Apresentação", 64},
    {"Código Farmáquion", 17},
};
constexpr int kPrintGap = 2;

// The text is cut or padded to exactly `width`, so "Abc" at width 5 becomes "Abc  " and "Abcdef"
// becomes "Abcde".
QString fitted(const QString& text, int width)
{
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), QLatin1Char(' '));
}

QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

// A long presentation breaks at its last blank within the column (or at the
// column's width when it has none).
QStringList columnPieces(const QString& text, int width)
{
    QString rest = trimmedRight(text);
    QStringList pieces;
    // For example, "comprimido revestido" at width 12 finds its blank at 10 and yields
    // "comprimido" then "revestido". When no blank exists, or the only one is at 0, the text is
    // cut hard at `width`. A blank exactly at `width` also counts, which gives a piece of full
    // width.
    while (rest.size() > width) {
        qsizetype cut = rest.lastIndexOf(QLatin1Char(' '), width);
        if (cut <= 0)
            cut = width;
        pieces << rest.left(cut);
        rest = rest.mid(cut);
        while (rest.startsWith(QLatin1Char(' ')))
            rest.remove(0, 1);
    }
    // The remainder is always appended, even when empty, so the result is never empty and callers
    // may take first().
    pieces << rest;
    return pieces;
}

QString printRow(const QStringList& cells)
{
    QString line;
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += QString(kPrintGap, QLatin1Char(' '));
        // The last cell is never padded or cut, so the final column may run past its width. On
        // continuation rows the presentation is the last cell.
        line += i + 1 < cells.size() ? fitted(cells[i], kPrintColumns[i].width) : cells[i];
    }
    // This strips the padding left by trailing empty cells and by short last cells.
    return trimmedRight(line);
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

} // namespace

const ChangeList& excludedList() { return kExcluded; }
const ChangeList& includedList() { return kIncluded; }
std::span<const ChangeList* const> changeLists() { return kLists; }

const ChangeList* findChangeList(QStringView name)
{
    for (const ChangeList* l : kLists)
        if (name == QLatin1String(l->formClass) || name == QLatin1String(l->cliName))
            return l;
    return nullptr;
}

ListFilters typedFilters(const QString& product, const QString& laboratory, const QString& presentation)
{
    return {product, laboratory, presentation};
}

QString listStatement(const ChangeList& list) { return QLatin1String(list.base) + QLatin1String(list.order); }

QString ChangeRow::codigo() const
{
    return labCode + QLatin1Char('.') + productCode + QLatin1Char('.') + presentationCode;
}

std::vector<ChangeRow> readChangeList(Edition& edition, const ChangeList& list, const ListFilters& filters,
                                      qint64* undecodable)
{
    const bool coded = edition.coded();
    const Crypt crypt = edition.crypt();
    const DataSet ds = edition.db().query(listStatement(list));
    const FoldedFilter product(filters.product), laboratory(filters.laboratory), presentation(filters.presentation);
    std::vector<ChangeRow> rows;
    rows.reserve(ds.size());
    for (std::size_t i = 0; i < ds.size(); ++i) {
        auto text = [&](Column c) { return ds.at(i, c).toText(); };
        // The filters are compared with what the user reads, accents and
        // case aside (a missing presentation matches no presentation filter).
        if (!product.matches(text(ProductName)) || !laboratory.matches(text(LabName)))
            continue;
        // A null description means the left join found no presentation. This is kept apart from an
        // empty decoded one.
        const bool described = !ds.at(i, Description).isNull();
        const QString description = described ? crypt.decode(text(Description)) : QString();
        // A row with no presentation is dropped only when a presentation filter was typed. With an
        // empty filter it is kept.
        if (!presentation.empty() && (!described || !presentation.matches(description)))
            continue;
        // Only the first kPresentationWidth (255) characters of the decoded description are kept.
        rows.push_back({.labCode = text(LabCode),
                        .labName = text(LabName),
                        .productCode = text(ProductCode),
                        .productName = text(ProductName),
                        .presentationCode = text(PresentationCode),
                        .presentation = description.left(kPresentationWidth),
                        .ean = text(Ean),
                        .tiss = text(Tiss),
                        .tuss = text(Tuss)});
    }
    // Coded descriptions sort by their cipher in the database: rows of one
    // laboratory and product follow their decoded descriptions instead, in
    // the order the database gives clear ones (their bytes).
    if (coded) {
        // Groups are runs of equal laboratory and product names. They are contiguous because the
        // statement orders by those names first. stable_sort keeps the database order among equal
        // descriptions.
        auto group = rows.begin();
        while (group != rows.end()) {
            auto end = std::find_if(group, rows.end(), [&](const ChangeRow& r) {
                return r.labName != group->labName || r.productName != group->productName;
            });
            std::stable_sort(group, end, [](const ChangeRow& a, const ChangeRow& b) {
                // Windows-1252 bytes are compared, so the order matches how the database sorts
                // clear descriptions rather than Unicode order.
                return toCp1252(a.presentation) < toCp1252(b.presentation);
            });
            group = end;
        }
    }
    // Decoding is only attempted for rows that passed the product and laboratory filters and have
    // a non-null description.
    if (undecodable)
        *undecodable = crypt.failures();
    return rows;
}

QStringList gridTitles(const ChangeList& list)
{
    return {QStringLiteral("Laboratório"), QStringLiteral("Medicamento"), QStringLiteral("Apresentação"),
            QStringLiteral("Código Farmáquion"), QString::fromUtf8(list.tissTitle)};
}

QStringList gridCells(const ChangeRow& row)
{
    return {row.labName, row.productName, row.presentation, row.codigo(), row.tiss};
}

QByteArray textFileBytes(const std::vector<ChangeRow>& rows)
{
    QByteArray bytes;
    for (const ChangeRow& r : rows) {
        // The catalogue code lands in the seventh of the ten fields, between the presentation and
        // the EAN.
        const QStringList fields{r.labCode,      r.labName,  r.productCode, r.productName, r.presentationCode,
                                 r.presentation, r.codigo(), r.ean,         r.tiss,        r.tuss};
        QStringList quotedFields;
        for (const QString& f : fields)
            quotedFields << quoted(f);
        bytes += toCp1252(quotedFields.join(QLatin1Char(';')));
        bytes += "\r\n";
    }
    return bytes;
}

std::optional<int> listEditionNumber(Edition& edition)
{
    const DataSet ds = edition.db().query(price::kSavedStateQuery);
    // No parameters row, or a null edition number, yields no number for the page header.
    if (ds.empty() || ds.row(0).isNull(QStringLiteral("FARNUMEROEDICAO")))
        return std::nullopt;
    return int(ds.row(0).integer(QStringLiteral("FARNUMEROEDICAO")));
}

print::PrintJob listPrintJob(const ChangeList& list, const std::vector<ChangeRow>& rows,
                             std::optional<int> editionNumber, const QDate& date)
{
    print::PrintJob job;
    job.form = print::findPrintForm(QString::fromLatin1(list.printForm));
    job.editionNumber = editionNumber;
    job.date = date;
    QStringList titles;
    for (const PrintColumn& c : kPrintColumns)
        titles << QString::fromUtf8(c.title);
    job.columnTitles << printRow(titles);
    for (const ChangeRow& r : rows) {
        // Only the presentation column wraps. Index 2 is its entry in kPrintColumns.
        const QStringList pieces = columnPieces(r.presentation, kPrintColumns[2].width);
        job.lines << printRow({trimmedRight(r.labName), trimmedRight(r.productName), pieces.first(), r.codigo()});
        for (qsizetype i = 1; i < pieces.size(); ++i)
            job.lines << printRow({QString(), QString(), pieces[i]});
    }
    return job;
}

QString cliLine(const ChangeRow& row)
{
    QStringList fields;
    // CHAR values keep their padding blanks, so each field is trimmed on the right before joining.
    for (const QString& f : {row.labName, row.productName, row.presentation, row.codigo(), row.tiss})
        fields << trimmedRight(f);
    return fields.join(QStringLiteral(" | "));
}

} // namespace farq::maintenance
