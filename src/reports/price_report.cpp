#include "reports/price_report.h"

#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/row_blocks.h"
#include "print/print_form.h"
#include "shell/codec.h"
#include "shell/database.h"
#include "shell/interruption.h"
#include "shell/ordering.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

#include <unistd.h>

namespace farq::reports {
namespace {

const ReportKind kKinds[] = {
    {.letter = QLatin1Char('M'),
     .caption = "Relatório de Preços ( Medicamentos ) ",
     .familyWord = "Medicamento",
     .productLabel = "Medicamento de",
     .familyHeading = "Medicamento                                                        Laboratório"},
    {.letter = QLatin1Char('I'),
     .caption = "Relatório de Preços ( Materiais ) ",
     .familyWord = "Material",
     .productLabel = "Material de",
     .familyHeading = "Material                                                           Laboratório"},
    {.letter = QLatin1Char('S'),
     .caption = "Relatório de Preços ( Soluções ) ",
     .familyWord = "Solução",
     .productLabel = "Solução de",
     .familyHeading = "Solução                                                            Laboratório",
     .pmcTitle = "Soluções - Preços PMC",
     .pfabTitle = "Soluções - Preços PFAB",
     .priceTypeShown = false},
};

// The column headings: "Preço" in columns 95-99; the three free-trade-zone
// labels end in columns 99, 112 and 125.
const char* const kPriceHeading =
    "   Apresentação                                                                               Preço";
const char* const kZfHeading = "   Apresentação                                                                 "
                               "                17%        17.5%          18%";

// The presentation line: a line whose length plus the price's 12 would pass
// 102 is cut after 101 characters and goes on, indented, on the next line;
// then full stops up to 87 and the price(s).
constexpr int kWrapLimit = 102;
constexpr int kFirstPart = 101;
constexpr int kLeaderWidth = 87;
// The group line: the product padded to 67, then the laboratory.
constexpr int kProductWidth = 67;

constexpr std::size_t kBatchRows = 1000;

QString kindText(QChar kind) { return QString(reportKind(kind).letter); }

// A range bound as the row statement compares it in a clear edition.
struct RangeFilter {
    const QString ReportOptions::*text;
    const char* before;
};
// In the order the statement appends them.
const RangeFilter kRangeFilters[] = {
    {&ReportOptions::laboratoryFrom, " and farlaboratorios.FarLabDescricao >= "},
    {&ReportOptions::laboratoryTo, " and farlaboratorios.FarLabDescricao <= "},
    {&ReportOptions::productFrom, " and farmedicamentos.FarMedDescricao >= "},
    {&ReportOptions::productTo, " and farmedicamentos.FarMedDescricao <= "},
};

// The first (or last) column of that name; -1 when there is none.
int columnOf(const QStringList& names, const char* name, bool last = false)
{
    int found = -1;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            found = int(i);
            if (!last)
                break;
        }
    return found;
}

int storedByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    const int b = cp1252Byte(c);
    return b < 0 ? '?' : b;
}

// The columns of the report's rows, found once per statement. "select *"
// over the four tables returns the description columns twice: first the
// price row's copies (what the report prints and orders by), then those of
// the product and laboratory tables (what the ranges compare).
struct Columns {
    int product = -1, laboratory = -1, presentation = -1;
    int productTable = -1, laboratoryTable = -1;
    int labCode = -1, productCode = -1, presentationCode = -1;

    explicit Columns(const QStringList& names)
    {
        auto first = [&](const char* n) { return columnOf(names, n); };
        auto last = [&](const char* n) { return columnOf(names, n, true); };
        product = first("FARMEDDESCRICAO");
        laboratory = first("FARLABDESCRICAO");
        presentation = first("FARAPRDESCRICAO");
        productTable = last("FARMEDDESCRICAO");
        laboratoryTable = last("FARLABDESCRICAO");
        labCode = first("FARPRELABOR");
        productCode = first("FARPREMEDIC");
        presentationCode = first("FARPREAPRE");
        const std::pair<int, const char*> needed[] = {
            {product, "FARMEDDESCRICAO"}, {laboratory, "FARLABDESCRICAO"}, {presentation, "FARAPRDESCRICAO"},
            {labCode, "FARPRELABOR"},     {productCode, "FARPREMEDIC"},    {presentationCode, "FARPREAPRE"},
        };
        for (const auto& [index, name] : needed)
            if (index < 0)
                throw NoSuchColumn(QLatin1String(name));
    }
};

// A row held for ordering in memory: the row and its codes, to order rows of
// equal names always the same way.
struct HeldRow {
    ReportRow row;
    QString codes;
};

bool inRange(const QString& name, const QString& from, const QString& to)
{
    return (from.isEmpty() || compareStored(name, from) >= 0) && (to.isEmpty() || compareStored(name, to) <= 0);
}

QString rateText(double aliquota, const QLocale& locale)
{
    // ALIQUOTA is a single-precision column: its shortest text.
    QString t = QString::number(aliquota, 'g', 7);
    t.replace(QLatin1Char('.'), locale.decimalPoint());
    return t;
}

} // namespace

// ---------------------------------------------------------------- kinds

const ReportKind* findReportKind(QChar letter)
{
    for (const ReportKind& k : kKinds)
        if (k.letter == letter)
            return &k;
    return nullptr;
}

const ReportKind& reportKind(QChar letter)
{
    const ReportKind* k = findReportKind(letter);
    return k ? *k : kKinds[0];
}

// ---------------------------------------------------------------- options

std::optional<qint64> editionFilter(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool digits = t.size() <= 18;
    for (const QChar c : t)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        throw ReportError(QStringLiteral("A edição \"%1\" não é um número. Informe o número da edição (por exemplo "
                                         "812) ou deixe a edição em branco para todas as edições.")
                              .arg(text));
    return t.toLongLong();
}

QString optionsProblem(const ReportOptions& options)
{
    try {
        editionFilter(options.edition);
    } catch (const ReportError& e) {
        return e.message();
    }
    return {};
}

bool freeTradeZoneReport(const ReportOptions& options) { return price::isFreeTradeZone(options.state); }

// ---------------------------------------------------------------- lists

// Each list reads its own table, keeping the entries that have a price row
// of the kind whose product and laboratory both exist: the same entries as
// the distinct rows of the join of every price row with both tables, found
// through the price rows' indices (by product, by laboratory) instead of
// reading every price row.
QString productListQuery(QChar kind, bool coded)
{
    return QStringLiteral("select FarMedCodigo,FarMedicamentos.FarMedDescricao from FarMedicamentos")
           + QStringLiteral(" where FarMedTipo=") + QLatin1Char('\'') + kindText(kind) + QLatin1Char('\'')
           + QStringLiteral(" and exists (select 1 from farPrecos join FarLaboratorios on FarPreLabor = FarLabCodigo"
                            " where FarPreMedic = FarMedCodigo)")
           + ordering::orderBy(ordering::List::ReportProducts, coded);
}

QString laboratoryListQuery(QChar kind, bool coded)
{
    return QStringLiteral(" select FarLaboratorios.* from FarLaboratorios")
           + QStringLiteral(" where exists (select 1 from farPrecos join FarMedicamentos on FarPreMedic = FarMedCodigo"
                            " where FarPreLabor = FarLabCodigo and FarMedTipo=")
           + QLatin1Char('\'') + kindText(kind) + QLatin1Char('\'') + QStringLiteral(") ")
           + ordering::orderBy(ordering::List::ReportLaboratories, coded);
}

namespace {

std::vector<RangeEntry> loadRange(Edition& edition, const QString& sql, const char* code, const char* name)
{
    const DataSet ds = edition.db().query(sql);
    std::vector<RangeEntry> out;
    out.reserve(ds.size());
    const Crypt crypt = edition.crypt();
    for (const Row row : ds) {
        const qint64 failuresBefore = crypt.failures();
        QString decoded = crypt.decode(row.text(QLatin1String(name)));
        out.push_back({row.text(QLatin1String(code)).trimmed(), std::move(decoded), crypt.failures() > failuresBefore});
    }
    return out;
}

} // namespace

std::vector<RangeEntry> loadProductRange(Edition& edition, QChar kind)
{
    return loadRange(edition, productListQuery(kind, edition.coded()), "FARMEDCODIGO", "FARMEDDESCRICAO");
}

std::vector<RangeEntry> loadLaboratoryRange(Edition& edition, QChar kind)
{
    return loadRange(edition, laboratoryListQuery(kind, edition.coded()), "FARLABCODIGO", "FARLABDESCRICAO");
}

// ---------------------------------------------------------------- statements

QString reportStateQuery(const QString& stateCode)
{
    return QStringLiteral("select * FROM farEstados, FARPARAMETROS WHERE ESTADO = ") + sqlQuote(stateCode);
}

QString rowQuery(const ReportOptions& options, bool coded)
{
    QString sql = QStringLiteral(" select * ")
                  + QStringLiteral(" from FarPrecos,FarMedicamentos,FarApresentacoes,FarLaboratorios ")
                  + QStringLiteral(" Where FarAprCodigo = FarPreApre ")
                  + QStringLiteral(" and FarPreLabor = FarLabCodigo and ")
                  + QStringLiteral(" FarPreMedic = FarMedCodigo and FarMedTipo=") + QLatin1Char('\'')
                  + kindText(options.kind) + QLatin1Char('\'');
    if (!coded)
        for (const RangeFilter& f : kRangeFilters)
            if (!(options.*f.text).isEmpty())
                sql += QLatin1String(f.before) + sqlQuote(options.*f.text);
    if (const std::optional<qint64> edition = editionFilter(options.edition))
        sql += QStringLiteral(" and FarPreEdicao = ") + QString::number(*edition);
    if (!coded)
        sql += options.order == ReportOrder::Laboratory
                   ? QStringLiteral(" order by FarPrecos.FarLabDescricao,FarPrecos.FarMedDescricao, "
                                    "farprecos.FarAprDescricao ")
                   : QStringLiteral(" order by FarPrecos.FarMedDescricao,FarPrecos.FarLabDescricao, "
                                    "farprecos.FarAprDescricao");
    return sql;
}

// ---------------------------------------------------------------- text

QString reportTitle(const ReportOptions& options, std::optional<double> aliquota, const QLocale& locale)
{
    const ReportKind& kind = reportKind(options.kind);
    if (*kind.pmcTitle)
        return QString::fromUtf8(options.type == price::PriceType::PMC ? kind.pmcTitle : kind.pfabTitle);
    return QString::fromUtf8(kind.caption) + options.state.trimmed() + QLatin1Char(' ')
           + (aliquota ? rateText(*aliquota, locale) : QString()) + QLatin1Char('%');
}

QStringList headingLines(QChar kind, bool freeTradeZone)
{
    return {QString::fromUtf8(reportKind(kind).familyHeading),
            QString::fromUtf8(freeTradeZone ? kZfHeading : kPriceHeading)};
}

namespace {

// Where a text longer than `width` breaks for print: after its last blank
// within the width (a word longer than the width breaks at the width).
qsizetype breakAtBlank(const QString& text, qsizetype width, qsizetype from = 0)
{
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), width);
    return blank > from ? blank : width;
}

} // namespace

ReportLineMaker::ReportLineMaker(QChar kind, bool freeTradeZone, const QLocale& locale, ReportLayout layout)
    : kind_(kind), freeTradeZone_(freeTradeZone), locale_(locale), print_(layout == ReportLayout::Print)
{}

QStringList ReportLineMaker::headings() const { return headingLines(kind_, freeTradeZone_); }

void ReportLineMaker::add(const ReportRow& r, QStringList& lines)
{
    if (r.product != lastProduct_ || r.laboratory != lastLaboratory_) {
        QString product = r.product.trimmed();
        // In print a long name keeps a blank or two before its laboratory:
        // its words go on over lines of their own.
        while (print_ && product.size() >= kProductWidth) {
            const qsizetype cut = breakAtBlank(product, kProductWidth - 2);
            lines << product.left(cut).trimmed();
            product = product.mid(cut).trimmed();
        }
        lines << product.leftJustified(kProductWidth, QLatin1Char(' ')) + r.laboratory.trimmed();
    }
    QString line = consult::kIndent + r.presentation.trimmed();
    if (line.size() + consult::kPriceWidth > kWrapLimit) {
        const qsizetype cut = print_ ? breakAtBlank(line, kFirstPart, consult::kIndent.size()) : kFirstPart;
        lines << (print_ ? line.left(cut).trimmed().prepend(consult::kIndent) : line.left(cut));
        line = consult::kIndent + (print_ ? line.mid(cut).trimmed() : line.mid(cut));
    }
    line = consult::withLeader(line, kLeaderWidth);
    if (freeTradeZone_)
        for (std::size_t i = 0; i < r.zf.size(); ++i)
            line += consult::rightAligned(consult::formatMoney(r.zf[i], locale_), price::kZfWidths[i]);
    else
        line += consult::rightAligned(consult::formatMoney(r.price, locale_), consult::kPriceWidth);
    lines << line;
    lastProduct_ = r.product;
    lastLaboratory_ = r.laboratory;
}

QStringList reportLines(QChar kind, bool freeTradeZone, const std::vector<ReportRow>& rows, const QLocale& locale,
                        ReportLayout layout)
{
    ReportLineMaker maker(kind, freeTradeZone, locale, layout);
    QStringList lines = maker.headings();
    lines.reserve(qsizetype(rows.size()) * 2 + 2);
    for (const ReportRow& r : rows)
        maker.add(r, lines);
    return lines;
}

int compareStored(QStringView a, QStringView b)
{
    // Equal characters are equal bytes; only where they differ are they
    // looked up (two characters without a byte both store as '?').
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] == y[i])
            continue;
        const int bx = storedByte(QChar(x[i]));
        const int by = storedByte(QChar(y[i]));
        if (bx != by)
            return bx < by ? -1 : 1;
    }
    // The rest of the longer one against the blanks of the shorter.
    const bool aLonger = a.size() > n;
    for (const QChar c : (aLonger ? a : b).mid(n)) {
        const int v = storedByte(c);
        if (v != ' ')
            return (v > ' ') == aLonger ? 1 : -1;
    }
    return 0;
}

// ---------------------------------------------------------------- running

namespace {

// The order of the statement's clause, on the decoded names: the product
// (or the laboratory) first, then the other, the presentation and the codes,
// so that rows of equal names always come in the same order.
struct HeldOrder {
    bool byLaboratory;
    bool operator()(const HeldRow& a, const HeldRow& b) const
    {
        const QString* ka[] = {byLaboratory ? &a.row.laboratory : &a.row.product,
                               byLaboratory ? &a.row.product : &a.row.laboratory, &a.row.presentation, &a.codes};
        const QString* kb[] = {byLaboratory ? &b.row.laboratory : &b.row.product,
                               byLaboratory ? &b.row.product : &b.row.laboratory, &b.row.presentation, &b.codes};
        for (std::size_t k = 0; k < std::size(ka); ++k)
            if (const int d = compareStored(*ka[k], *kb[k]))
                return d < 0;
        return false;
    }
};

// What a held row takes in memory, roughly: its texts and their headers.
qsizetype heldSize(const HeldRow& h)
{
    constexpr qsizetype kText = 40; // a text's header and allocation
    return qsizetype(sizeof(HeldRow)) + 4 * kText
           + 2 * (h.row.product.size() + h.row.laboratory.size() + h.row.presentation.size() + h.codes.size());
}

[[noreturn]] void runFileFailed(const QString& reason)
{
    throw ReportError(
        QStringLiteral("não foi possível ordenar as linhas do relatório num arquivo temporário: %1").arg(reason));
}

void checkInterruption()
{
    if (interruption::requested())
        throw ReportError(QStringLiteral("o relatório foi interrompido"));
}

// One sorted run of held rows in a file without a name: it is created in a
// private folder of its own and unlinked at once, so it goes with its
// descriptor whatever ends the program.
class RunFile {
public:
    explicit RunFile(const std::vector<HeldRow>& rows)
    {
        {
            QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/farq-relatorio-XXXXXX"));
            if (!dir.isValid())
                runFileFailed(dir.errorString());
            file_.setFileName(dir.filePath(QStringLiteral("linhas")));
            if (!file_.open(QIODevice::ReadWrite | QIODevice::Truncate))
                runFileFailed(file_.errorString());
            ::unlink(QFile::encodeName(file_.fileName()).constData());
        } // the folder goes here; the file lives on with its descriptor
        QDataStream out(&file_);
        for (const HeldRow& h : rows) {
            out << h.row.product << h.row.laboratory << h.row.presentation << h.row.price << h.row.zf[0] << h.row.zf[1]
                << h.row.zf[2] << h.codes;
            if (out.status() != QDataStream::Ok)
                runFileFailed(file_.errorString());
        }
        if (!file_.flush() || !file_.seek(0))
            runFileFailed(file_.errorString());
        left_ = rows.size();
        in_.setDevice(&file_);
    }
    // The next row into `h`; false once the run is spent.
    bool next(HeldRow& h)
    {
        if (left_ == 0)
            return false;
        in_ >> h.row.product >> h.row.laboratory >> h.row.presentation >> h.row.price >> h.row.zf[0] >> h.row.zf[1]
            >> h.row.zf[2] >> h.codes;
        if (in_.status() != QDataStream::Ok)
            runFileFailed(file_.errorString().isEmpty() ? QStringLiteral("arquivo incompleto") : file_.errorString());
        --left_;
        return true;
    }

private:
    QFile file_;
    QDataStream in_;
    std::size_t left_ = 0;
};

} // namespace

std::optional<PriceReport> streamReport(Edition& edition, const ReportOptions& options,
                                        const std::function<void(const PriceReport& head)>& begin,
                                        const std::function<void(ReportRow&& row)>& take, const QLocale& locale,
                                        const ReportProgress& progress, qsizetype heldBytes)
{
    const QString sql = rowQuery(options, edition.coded()); // throws for a bad edition text
    const bool coded = edition.coded();
    const Crypt crypt = edition.crypt();

    // The report state row: the rate for the price and the title.
    const DataSet stateRows = edition.db().query(reportStateQuery(options.state.trimmed()));
    const price::StateRecord state = stateRows.empty() ? price::StateRecord{} : price::stateFromRow(stateRows.row(0));
    std::optional<double> aliquota;
    if (!stateRows.empty() && !stateRows.row(0).isNull(QStringLiteral("ALIQUOTA")))
        aliquota = state.aliquota;

    PriceReport report;
    report.title = reportTitle(options, aliquota, locale);
    report.freeTradeZone = freeTradeZoneReport(options);
    report.editionNumber = edition.params().number;
    report.priceType = reportPriceType(options);
    const price::PriceRequest request{.type = options.type, .reportKind = options.kind};
    const price::ZfColumns& zfNames = price::zfColumns(options.type);

    // In a coded edition the ranges compare the decoded names of the product
    // and laboratory tables.
    const bool productRange = coded && (!options.productFrom.isEmpty() || !options.productTo.isEmpty());
    const bool laboratoryRange = coded && (!options.laboratoryFrom.isEmpty() || !options.laboratoryTo.isEmpty());

    auto cursor = edition.db().openCursor(sql);
    const Columns c(cursor->columns());
    std::array<int, 3> zf{};
    for (std::size_t i = 0; i < zf.size(); ++i) {
        zf[i] = columnOf(cursor->columns(), zfNames[i]);
        if (report.freeTradeZone && zf[i] < 0)
            throw NoSuchColumn(QLatin1String(zfNames[i]));
    }
    if (begin)
        begin(report);

    const HeldOrder order{options.order == ReportOrder::Laboratory};
    std::vector<HeldRow> held;
    qsizetype heldNow = 0;
    std::vector<std::unique_ptr<RunFile>> runs;
    qsizetype read = 0;
    DataSet batch;
    while (cursor->fetch(batch, kBatchRows)) {
        price::RowPricer priceOf(batch, state, request, price::Variant::PriceReport);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            auto text = [&](int column) { return batch.at(i, column).toText(); };
            if (productRange && !inRange(crypt.decode(text(c.productTable)), options.productFrom, options.productTo))
                continue;
            if (laboratoryRange
                && !inRange(crypt.decode(text(c.laboratoryTable)), options.laboratoryFrom, options.laboratoryTo))
                continue;
            HeldRow h;
            h.row.product = crypt.decode(text(c.product));
            h.row.laboratory = crypt.decode(text(c.laboratory));
            h.row.presentation = crypt.decode(text(c.presentation));
            h.row.price = priceOf(i).orZero();
            if (report.freeTradeZone)
                for (std::size_t k = 0; k < zf.size(); ++k)
                    h.row.zf[k] = batch.at(i, zf[k]).toDouble();
            ++read;
            if (!coded) {
                // The statement's own order: each row goes at once.
                take(std::move(h.row));
                continue;
            }
            h.codes =
                text(c.labCode) + QLatin1Char('|') + text(c.productCode) + QLatin1Char('|') + text(c.presentationCode);
            heldNow += heldSize(h);
            held.push_back(std::move(h));
            if (heldNow > heldBytes) {
                std::stable_sort(held.begin(), held.end(), order);
                runs.push_back(std::make_unique<RunFile>(held));
                held = {};
                heldNow = 0;
            }
        }
        if (progress && !progress(read))
            return std::nullopt;
        checkInterruption();
    }
    cursor.reset();

    if (coded) {
        std::stable_sort(held.begin(), held.end(), order);
        if (runs.empty()) {
            for (HeldRow& h : held)
                take(std::move(h.row));
            held = {};
        } else {
            // Every run in order, each row from the run whose next row comes
            // first; of equal rows the earlier run's first, as one stable
            // ordering of all the rows would give.
            runs.push_back(std::make_unique<RunFile>(held));
            held = {};
            std::vector<HeldRow> heads(runs.size());
            std::vector<bool> live(runs.size());
            for (std::size_t r = 0; r < runs.size(); ++r)
                live[r] = runs[r]->next(heads[r]);
            for (qsizetype n = 0;; ++n) {
                std::size_t first = runs.size();
                for (std::size_t r = 0; r < runs.size(); ++r)
                    if (live[r] && (first == runs.size() || order(heads[r], heads[first])))
                        first = r;
                if (first == runs.size())
                    break;
                take(std::move(heads[first].row));
                live[first] = runs[first]->next(heads[first]);
                if (n % 4096 == 0)
                    checkInterruption();
            }
        }
    }
    report.rows = read;
    report.undecodable = crypt.failures();
    return report;
}

std::optional<PriceReport> runReport(Edition& edition, const ReportOptions& options, const QLocale& locale,
                                     const ReportProgress& progress, ReportParts parts)
{
    std::vector<ReportRow> rows;
    std::optional<PriceReport> report = streamReport(
        edition, options, {}, [&rows](ReportRow&& row) { rows.push_back(std::move(row)); }, locale, progress,
        std::numeric_limits<qsizetype>::max());
    if (!report)
        return std::nullopt;
    if (parts != ReportParts::Print)
        report->lines = reportLines(options.kind, report->freeTradeZone, rows, locale);
    if (parts != ReportParts::Text)
        report->printLines = reportLines(options.kind, report->freeTradeZone, rows, locale, ReportLayout::Print);
    return report;
}

QString reportPriceType(const ReportOptions& options)
{
    // Materials and solutions end on the factory columns; medicines read the
    // consumer ones when PMC is checked.
    const bool pmc = options.kind == QLatin1Char('M') && options.type == price::PriceType::PMC;
    return pmc ? QStringLiteral("PMC") : QStringLiteral("PFAB");
}

print::PrintJob reportPrintJob(const PriceReport& report, const QDate& date)
{
    print::PrintJob job;
    job.form = print::findPrintForm(report.freeTradeZone ? QStringLiteral("qrpZF") : QStringLiteral("QRP"));
    job.editionNumber = report.editionNumber;
    job.date = date;
    job.subtitle = report.title;
    job.lines = report.printLines.isEmpty() ? report.lines : report.printLines;
    if (!report.priceType.isEmpty())
        job.priceBasis = QStringLiteral("Preço ") + report.priceType;
    return job;
}

QString reportText(const PriceReport& report)
{
    QString text = report.title + QLatin1Char('\n');
    for (const QString& line : report.lines)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace farq::reports
