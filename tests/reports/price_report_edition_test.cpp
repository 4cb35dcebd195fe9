// The price report against generated editions: the option window's lists,
// the ranges and the ordering in clear and coded editions, the edition
// filter, and the prices of states that no rate step of the report matches.
#include "catalogue/edition.h"
#include "consult/row_blocks.h"
#include "reports/price_report.h"
#include "shell/database.h"
#include "shell/ordering.h"
#include "support/edition_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace farq;
using namespace farq::reports;

namespace {

// Generator options for an edition with report rows; rows sets the number of price rows, 300
// unless given.
gen::GeneratorOptions reportEdition(int edition, int rows = 300)
{
    gen::GeneratorOptions o;
    o.edition = edition;
    o.priceRows = rows;
    o.reportRows = true;
    return o;
}

// Runs every test on edition 811 and on edition 812. coded() treats any number above 811 as coded,
// so only 812 is coded.
class ReportEditionTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        edition.open(test::editionCopy(reportEdition(GetParam())));
        edition.upgrade();
    }
    bool coded() const { return GetParam() > 811; }

    // A missing report records a failure but still returns an empty PriceReport, so the checks
    // after it can run and fail on their own.
    PriceReport run(const ReportOptions& o)
    {
        std::optional<PriceReport> r = runReport(edition, o);
        EXPECT_TRUE(r.has_value());
        return r.value_or(PriceReport{});
    }

    // Every price row of a kind with the decoded names of its product and
    // laboratory tables (what the ranges compare).
    struct Named {
        QString product, laboratory, edition;
    };
    // The reference rows: every price row whose product is of the given kind, joined with its
    // product, presentation and laboratory, with the names decoded through the edition's crypt and
    // the row's edition number as text.
    std::vector<Named> allRows(QChar kind)
    {
        const DataSet ds = edition.db().query(
            QStringLiteral("select FarMedicamentos.FarMedDescricao MED, FarLaboratorios.FarLabDescricao LAB, "
                           "FarPreEdicao from FarPrecos, FarMedicamentos, FarApresentacoes, FarLaboratorios "
                           "where FarAprCodigo = FarPreApre and FarPreLabor = FarLabCodigo and FarPreMedic = "
                           "FarMedCodigo and FarMedTipo = ")
            + sqlQuote(QString(kind)));
        std::vector<Named> out;
        for (const Row r : ds)
            out.push_back({edition.crypt().decode(r.text(QStringLiteral("MED"))),
                           edition.crypt().decode(r.text(QStringLiteral("LAB"))),
                           r.text(QStringLiteral("FARPREEDICAO"))});
        return out;
    }

    // Decoded laboratory names of the kind-'M' rows. groupsOf uses them to find where a group
    // line's laboratory starts.
    QSet<QString> laboratories()
    {
        QSet<QString> out;
        for (const Named& r : allRows(QLatin1Char('M')))
            out << r.laboratory;
        return out;
    }

    Edition edition;
};

// The group lines of a report: product and laboratory. A product of 67
// characters or more runs into the laboratory, so the laboratory is the
// longest of the known names the line ends with.
std::vector<std::pair<QString, QString>> groupsOf(const PriceReport& r, const QSet<QString>& laboratories)
{
    std::vector<std::pair<QString, QString>> out;
    // mid(2) skips the two heading lines. A line starting with three blanks is a presentation
    // line; any other line is a group line.
    for (const QString& line : r.lines.mid(2)) {
        if (line.startsWith(QStringLiteral("   ")))
            continue;
        QString lab;
        for (const QString& l : laboratories)
            if (line.endsWith(l) && l.size() > lab.size() && line.size() - l.size() >= 67)
                lab = l;
        EXPECT_FALSE(lab.isEmpty()) << line.toStdString();
        // The product is everything before the laboratory, with its padding trimmed. A group line
        // with no known laboratory keeps the whole line as its product, after the failed check
        // above.
        out.push_back({line.left(line.size() - lab.size()).trimmed(), lab});
    }
    return out;
}

// The price fields of the presentation lines.
QStringList pricesOf(const PriceReport& r)
{
    // A presentation line ends in its price; the first part of a wrapped
    // one ends in its description.
    static const QRegularExpression price(QStringLiteral("^ *[0-9.,]+$"));
    QStringList out;
    // Only presentation lines whose last 12 characters are blanks, then digits, dots and commas
    // count, such as "    1.234,56". A wrapped description part ends in letters and is left out.
    for (const QString& line : r.lines.mid(2))
        if (line.startsWith(QStringLiteral("   ")) && price.match(line.right(12)).hasMatch())
            out << line.right(12).trimmed();
    return out;
}

// The bounds are inclusive on both ends, and both comparisons use compareStored.
bool within(const QString& name, const QString& from, const QString& to)
{
    return compareStored(name, from) >= 0 && compareStored(name, to) <= 0;
}

} // namespace

// Test names end in "clear" for 811 and "coded" for 812.
INSTANTIATE_TEST_SUITE_P(ClearAndCoded, ReportEditionTest, ::testing::Values(811, 812),
                         [](const auto& param) { return param.param > 811 ? "coded" : "clear"; });

TEST_P(ReportEditionTest, RangeListsShowClearNamesOfTheKind)
{
    const std::vector<RangeEntry> products = loadProductRange(edition, QLatin1Char('M'));
    const std::vector<RangeEntry> labs = loadLaboratoryRange(edition, QLatin1Char('M'));
    QSet<QString> expectedProducts, expectedLabs;
    for (const auto& r : allRows(QLatin1Char('M'))) {
        expectedProducts << r.product;
        expectedLabs << r.laboratory;
    }
    QSet<QString> productNames, labNames;
    for (const RangeEntry& e : products)
        productNames << e.name;
    for (const RangeEntry& e : labs)
        labNames << e.name;
    EXPECT_EQ(productNames, expectedProducts);
    EXPECT_EQ(labNames, expectedLabs);
    // Names with an apostrophe and an accent must appear decoded, exactly as stored in clear form.
    EXPECT_TRUE(productNames.contains(QStringLiteral("Pomada D'Ouro Cicatrizante")));
    EXPECT_TRUE(labNames.contains(QStringLiteral("Laboratório D'Ávila Ltda.")));
    // Each list in the order of its names (the sort position follows the names).
    for (const auto* list : {&products, &labs})
        for (std::size_t i = 1; i < list->size(); ++i)
            EXPECT_LE((*list)[i - 1].name.compare((*list)[i].name), 0)
                << (*list)[i - 1].name.toStdString() << " / " << (*list)[i].name.toStdString();
    // Solutions list solutions only.
    for (const RangeEntry& e : loadProductRange(edition, QLatin1Char('S')))
        EXPECT_FALSE(productNames.contains(e.name)) << e.name.toStdString();
}

// The range lists read the product and laboratory tables through the price
// rows' indices; they list exactly what the distinct rows of the join of
// every price row with both tables list, in the same order, for each kind:
// also with a product whose price rows name no laboratory, a product and a
// laboratory without price rows, and a laboratory of one kind only.
TEST_P(ReportEditionTest, RangeListsAreTheDistinctRowsOfTheWholeJoin)
{
    // ZZ001's only price row names laboratory ZZ9, which is absent from the laboratory table.
    // ZZ002 and ZZ2 have no price rows. ZZ003 is of kind 'I' and has two price rows under ZZ1, so
    // the distinct listing must collapse them into one entry.
    for (
        const char* sql : {
            "INSERT INTO FARLABORATORIOS (FARLABCODIGO, FARLABDESCRICAO, NOVA_ORDEM) VALUES ('ZZ1', 'Zeta Mat', 990001)",
            "INSERT INTO FARLABORATORIOS (FARLABCODIGO, FARLABDESCRICAO, NOVA_ORDEM) VALUES ('ZZ2', 'Zeta Nada', 990002)",
            "INSERT INTO FARMEDICAMENTOS (FARMEDCODIGO, FARMEDDESCRICAO, FARMEDTIPO, NOVA_ORDEM) "
            "VALUES ('ZZ001', 'Zeta Sem Lab', 'M', 990001)",
            "INSERT INTO FARMEDICAMENTOS (FARMEDCODIGO, FARMEDDESCRICAO, FARMEDTIPO, NOVA_ORDEM) "
            "VALUES ('ZZ002', 'Zeta Sem Preco', 'M', 990002)",
            "INSERT INTO FARMEDICAMENTOS (FARMEDCODIGO, FARMEDDESCRICAO, FARMEDTIPO, NOVA_ORDEM) "
            "VALUES ('ZZ003', 'Zeta Material', 'I', 990003)",
            "INSERT INTO FARPRECOS (FARPRELABOR, FARPREMEDIC, FARPREAPRE) VALUES ('ZZ9', 'ZZ001', '0001')",
            "INSERT INTO FARPRECOS (FARPRELABOR, FARPREMEDIC, FARPREAPRE) VALUES ('ZZ1', 'ZZ003', '0001')",
            "INSERT INTO FARPRECOS (FARPRELABOR, FARPREMEDIC, FARPREAPRE) VALUES ('ZZ1', 'ZZ003', '0002')",
        })
        edition.db().execute(QString::fromLatin1(sql));
    const auto codesOf = [](const std::vector<RangeEntry>& list) {
        QStringList out;
        for (const RangeEntry& e : list)
            out << e.code;
        return out;
    };
    // The reference query joins only the laboratory, price and product tables, with the list's
    // ordering clause for a clear or coded edition. Codes are trimmed before they are compared.
    const auto joined = [&](const char* select, QChar kind, ordering::List order, const char* code) {
        QStringList out;
        const QString sql = QLatin1String(select)
                            + QStringLiteral(" from FarLaboratorios,farPrecos,FarMedicamentos where FarPreLabor = "
                                             "FarLabCodigo and FarMedTipo=")
                            + sqlQuote(QString(kind)) + QStringLiteral(" and FarPreMedic = FarMedCodigo")
                            + ordering::orderBy(order, coded());
        for (const Row r : edition.db().query(sql))
            out << r.text(QLatin1String(code)).trimmed();
        return out;
    };
    // For 'M' and 'S', ZZ003 and ZZ1 must be absent; for 'I' they must be present.
    for (const QChar kind : {QLatin1Char('M'), QLatin1Char('I'), QLatin1Char('S')}) {
        const QStringList products = codesOf(loadProductRange(edition, kind));
        const QStringList labs = codesOf(loadLaboratoryRange(edition, kind));
        EXPECT_FALSE(products.isEmpty()) << kind.toLatin1();
        EXPECT_EQ(products, joined("select distinct FarMedCodigo,FarMedicamentos.FarMedDescricao", kind,
                                   ordering::List::ReportProducts, "FARMEDCODIGO"))
            << kind.toLatin1();
        EXPECT_EQ(labs,
                  joined("select distinct FarLaboratorios.*", kind, ordering::List::ReportLaboratories, "FARLABCODIGO"))
            << kind.toLatin1();
        // The inner join drops ZZ001, whose laboratory ZZ9 does not exist, and ZZ002, which has no
        // price row.
        EXPECT_FALSE(products.contains(QStringLiteral("ZZ001")));
        EXPECT_FALSE(products.contains(QStringLiteral("ZZ002")));
        EXPECT_FALSE(labs.contains(QStringLiteral("ZZ2")));
        EXPECT_EQ(products.contains(QStringLiteral("ZZ003")), kind == QLatin1Char('I')) << kind.toLatin1();
        EXPECT_EQ(labs.contains(QStringLiteral("ZZ1")), kind == QLatin1Char('I')) << kind.toLatin1();
    }
}

TEST_P(ReportEditionTest, RangesCompareTheClearNamesWithApostrophesInTheBounds)
{
    ReportOptions o{.productFrom = QStringLiteral("Ciclofosfamida"),
                    .productTo = QStringLiteral("Pomada D'Ouro Cicatrizante"),
                    .laboratoryFrom = QStringLiteral("Indústria"),
                    .laboratoryTo = QStringLiteral("Laboratório D'Ávila Ltda."),
                    .state = QStringLiteral("SP")};
    std::size_t expected = 0;
    const std::vector<Named> all = allRows(QLatin1Char('M'));
    // Counts the rows that fall within both ranges. Rows are counted, not groups, because
    // report.rows counts price rows.
    for (const Named& r : all)
        expected +=
            within(r.product, o.productFrom, o.productTo) && within(r.laboratory, o.laboratoryFrom, o.laboratoryTo);
    // The ranges must select some rows but not all of them, or the filter would not be exercised.
    ASSERT_GT(expected, 0u);
    ASSERT_LT(expected, all.size());
    const PriceReport report = run(o);
    EXPECT_EQ(std::size_t(report.rows), expected);
    bool apostrophe = false;
    for (const auto& [product, lab] : groupsOf(report, laboratories())) {
        EXPECT_TRUE(within(product, o.productFrom, o.productTo)) << product.toStdString();
        EXPECT_TRUE(within(lab, o.laboratoryFrom, o.laboratoryTo)) << lab.toStdString();
        // A group equal to the upper bound shows that the bound, apostrophe included, matches
        // inclusively.
        apostrophe = apostrophe || product == o.productTo;
    }
    EXPECT_TRUE(apostrophe) << "the upper bound is included";

    // One bound alone.
    o = {.laboratoryTo = QStringLiteral("Laboratório D'Ávila Ltda."), .state = QStringLiteral("SP")};
    expected = 0;
    for (const Named& r : all)
        expected += compareStored(r.laboratory, o.laboratoryTo) <= 0;
    EXPECT_EQ(std::size_t(run(o).rows), expected);
}

TEST_P(ReportEditionTest, RowsFollowTheOrderingOfTheDecodedNames)
{
    for (const ReportOrder order : {ReportOrder::Product, ReportOrder::Laboratory}) {
        const PriceReport report = run({.order = order, .state = QStringLiteral("SP")});
        const auto groups = groupsOf(report, laboratories());
        // More than ten groups, so the ordering checks compare many neighbours.
        ASSERT_GT(groups.size(), 10u);
        QSet<QString> seen;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const auto& [p, l] = groups[i];
            // A product and laboratory pair is one group: its rows are together.
            EXPECT_FALSE(seen.contains(p + '|' + l)) << p.toStdString() << " | " << l.toStdString();
            seen << p + '|' + l;
            if (i == 0)
                continue;
            const auto& [pp, pl] = groups[i - 1];
            // Neighbouring groups must be strictly increasing: by product, then laboratory for the
            // Product order, or the other way round for the Laboratory order. They cannot be
            // equal, because pairs are unique.
            const int major = order == ReportOrder::Product ? compareStored(pp, p) : compareStored(pl, l);
            const int minor = order == ReportOrder::Product ? compareStored(pl, l) : compareStored(pp, p);
            EXPECT_TRUE(major < 0 || (major == 0 && minor < 0))
                << pp.toStdString() << " " << pl.toStdString() << " before " << p.toStdString() << " "
                << l.toStdString();
        }
        // Without ranges, every kind-'M' price row appears in the report.
        EXPECT_EQ(std::size_t(report.rows), allRows(QLatin1Char('M')).size());
    }
}

TEST_P(ReportEditionTest, NineteenPercentReadsTheTwentyPercentColumnsAndOtherRatesGiveZero)
{
    // A 19 % state (PR) prints the columns shared with 20 %; a rate with no
    // column (XV, 25 %) prints 0,00 everywhere.
    for (const price::PriceType type : {price::PriceType::PMC, price::PriceType::PFAB}) {
        const QString column =
            type == price::PriceType::PMC ? QStringLiteral("FARPREALIQ3") : QStringLiteral("FARPREALIQ6");
        QStringList expected;
        // Expected prices come from FARPREALIQ3 for PMC or FARPREALIQ6 for PFAB, rounded to cents:
        // 12.3449 becomes round(1234.49) / 100 = 12.34.
        for (const Row r : edition.db().query(QStringLiteral("select %1 from FarPrecos, FarMedicamentos where "
                                                             "FarPreMedic = FarMedCodigo and FarMedTipo = 'M'")
                                                  .arg(column)))
            expected << consult::formatMoney(std::round(r.number(column) * 100.0) / 100.0);
        QStringList printed = pricesOf(run({.state = QStringLiteral("PR"), .type = type}));
        // Both lists are sorted because the report's order differs from the query's; this compares
        // them as multisets.
        expected.sort();
        printed.sort();
        EXPECT_EQ(printed, expected);
    }
    const PriceReport none = run({.state = QStringLiteral("XV"), .type = price::PriceType::PMC});
    const QStringList prices = pricesOf(none);
    ASSERT_FALSE(prices.isEmpty());
    // Every printed price of the XV report must be "0,00".
    EXPECT_EQ(prices.count(QStringLiteral("0,00")), prices.size());
    EXPECT_EQ(none.title, QStringLiteral("Relatório de Preços ( Medicamentos ) XV 25%"));
}

TEST_P(ReportEditionTest, EditionFilterAndAnEditionWithoutRows)
{
    // Counts the kind-'M' rows whose edition column equals the parameter's number written as text.
    const QString number = QString::number(GetParam());
    std::size_t expected = 0;
    for (const Named& r : allRows(QLatin1Char('M')))
        expected += r.edition == number;
    ASSERT_GT(expected, 0u);
    EXPECT_EQ(std::size_t(run({.edition = number, .state = QStringLiteral("SP")}).rows), expected);

    // Edition "1" has no rows, so the report holds only the kind-'S' headings for a non-free-trade
    // layout.
    const PriceReport empty = run({.kind = QLatin1Char('S'), .edition = QStringLiteral("1"), .state = "SP"});
    EXPECT_EQ(empty.lines, headingLines(QLatin1Char('S'), false));
    EXPECT_EQ(empty.title, QStringLiteral("Soluções - Preços PFAB"));

    // runReport is called directly, because run() would expect a value. "81 2" is not a valid
    // edition and must throw ReportError.
    EXPECT_THROW(runReport(edition, {.edition = QStringLiteral("81 2"), .state = "SP"}), ReportError);
}

TEST_P(ReportEditionTest, FreeTradeZoneTitleLayoutAndAStateWithoutARow)
{
    // ZF is a free-trade report: its title carries 18% and its second line is the free-trade
    // heading.
    const PriceReport zf = run({.kind = QLatin1Char('I'), .state = QStringLiteral("ZF")});
    EXPECT_TRUE(zf.freeTradeZone);
    EXPECT_EQ(zf.title, QStringLiteral("Relatório de Preços ( Materiais ) ZF 18%"));
    EXPECT_EQ(zf.lines[1], headingLines(QLatin1Char('I'), true)[1]);
    EXPECT_EQ(zf.editionNumber, GetParam());

    // An unknown state has no rate, so the title ends in " %" and the report is not free-trade.
    const PriceReport unknown = run({.state = QStringLiteral("QQ")});
    EXPECT_FALSE(unknown.freeTradeZone);
    EXPECT_EQ(unknown.title, QStringLiteral("Relatório de Preços ( Medicamentos ) QQ %"));
    EXPECT_EQ(unknown.editionNumber, GetParam());
}

TEST_P(ReportEditionTest, CancelledReportGivesNothing)
{
    int calls = 0;
    // The progress callback refuses on its first call, so the report must stop there, call it
    // exactly once and give no value.
    const auto r = runReport(edition, {.state = QStringLiteral("SP")}, QLocale(), [&](qsizetype) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(calls, 1);
}

TEST(ReportClearAndCoded, TheSameCatalogueGivesTheSameReport)
{
    // The generator writes the same catalogue in clear and in coded form:
    // the database's comparisons of clear names and the report's comparisons
    // of decoded names must select and order the same rows.
    Edition clear, coded;
    clear.open(test::editionCopy(reportEdition(811)));
    coded.open(test::editionCopy(reportEdition(812)));
    // Confirms that the two fixtures really differ in form before their reports are compared.
    ASSERT_FALSE(clear.coded());
    ASSERT_TRUE(coded.coded());
    // The cases cover both orders, every range bound, a one-letter upper bound, the XV rate,
    // free-trade materials and solutions.
    const ReportOptions cases[] = {
        {.state = QStringLiteral("SP")},
        {.order = ReportOrder::Laboratory, .state = QStringLiteral("MG"), .type = price::PriceType::PMC},
        {.productFrom = QStringLiteral("Ciclofosfamida"),
         .productTo = QStringLiteral("Pomada D'Ouro Cicatrizante"),
         .laboratoryFrom = QStringLiteral("Indústria"),
         .laboratoryTo = QStringLiteral("Laboratório D'Ávila Ltda."),
         .state = QStringLiteral("SP")},
        {.order = ReportOrder::Laboratory,
         .laboratoryFrom = QStringLiteral("Laboratório D'Ávila Ltda."),
         .state = QStringLiteral("RJ")},
        {.productTo = QStringLiteral("M"), .state = QStringLiteral("XV")},
        {.kind = QLatin1Char('I'), .state = QStringLiteral("ZF"), .type = price::PriceType::PMC},
        {.kind = QLatin1Char('S'), .order = ReportOrder::Laboratory, .state = QStringLiteral("RO")},
    };
    for (const ReportOptions& o : cases) {
        const auto a = runReport(clear, o);
        const auto b = runReport(coded, o);
        ASSERT_TRUE(a && b);
        EXPECT_GT(a->rows, 0);
        // The texts are compared as std::string so that a mismatch prints both, with the row query
        // as context.
        EXPECT_EQ(reportText(*a).toStdString(), reportText(*b).toStdString()) << rowQuery(o, false).toStdString();
    }
}

// The report read a row at a time, its rows ordered through run files when
// they pass the memory given, is the report made whole in memory; the run
// files never show in the temporary folder, not even while they are read.
TEST(ReportStream, RowsOrderedThroughRunFilesGiveTheReportMadeInMemory)
{
    // Points TMPDIR at a fresh folder so any run file appears where entries() looks; the previous
    // value is restored at the end.
    QTemporaryDir temporary;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QDir tmp(temporary.path());
    // The report's own (the engine keeps sort files of its own there too).
    auto entries = [&] {
        // Hidden and system entries are listed too, so no run file escapes the check.
        return tmp.entryList({QStringLiteral("farq-relatorio-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    };
    const ReportOptions cases[] = {
        {.state = QStringLiteral("SP")},
        {.order = ReportOrder::Laboratory, .state = QStringLiteral("MG"), .type = price::PriceType::PMC},
        {.productTo = QStringLiteral("M"),
         .laboratoryFrom = QStringLiteral("Indústria"),
         .state = QStringLiteral("RJ")},
        {.kind = QLatin1Char('I'), .state = QStringLiteral("ZF"), .type = price::PriceType::PMC},
    };
    for (const int number : {811, 812}) {
        Edition edition;
        // Both clear and coded editions are built with 600 price rows.
        edition.open(test::editionCopy(reportEdition(number, 600)));
        for (const ReportOptions& o : cases) {
            SCOPED_TRACE(number);
            SCOPED_TRACE(rowQuery(o, false).toStdString());
            const std::optional<PriceReport> whole = runReport(edition, o);
            ASSERT_TRUE(whole);
            ASSERT_GT(whole->rows, 20);
            // Made with one of its layouts, the report has those lines alone.
            const std::optional<PriceReport> textOnly = runReport(edition, o, QLocale(), {}, ReportParts::Text);
            const std::optional<PriceReport> printOnly = runReport(edition, o, QLocale(), {}, ReportParts::Print);
            ASSERT_TRUE(textOnly && printOnly);
            EXPECT_EQ(textOnly->lines, whole->lines);
            EXPECT_TRUE(textOnly->printLines.isEmpty());
            EXPECT_EQ(printOnly->printLines, whole->printLines);
            EXPECT_TRUE(printOnly->lines.isEmpty());
            EXPECT_EQ(printOnly->rows, whole->rows);
            EXPECT_EQ(reportPrintJob(*printOnly, QDate(2026, 1, 2)).lines, whole->printLines);
            // A limit of 1 byte is passed by every row, so rows are ordered through run files from
            // the first one; 4000 and kReportHeldBytes give larger limits.
            for (const qsizetype held : {qsizetype(1), qsizetype(4000), kReportHeldBytes}) {
                SCOPED_TRACE(held);
                // The two line makers rebuild the text and print layouts from streamed rows. The
                // head callback supplies the title and headings before any row is added.
                ReportLineMaker text(o.kind, freeTradeZoneReport(o));
                ReportLineMaker print(o.kind, freeTradeZoneReport(o), QLocale(), ReportLayout::Print);
                QStringList lines, printLines;
                QString title;
                bool filesSeen = false;
                const std::optional<PriceReport> streamed = streamReport(
                    edition, o,
                    [&](const PriceReport& head) {
                        title = head.title;
                        lines = text.headings();
                        printLines = print.headings();
                    },
                    [&](ReportRow&& row) {
                        text.add(row, lines);
                        print.add(row, printLines);
                        // The folder is checked inside the row callback, while rows are being read
                        // back, not only after the report ends.
                        filesSeen = filesSeen || !entries().isEmpty();
                    },
                    QLocale(), {}, held);
                ASSERT_TRUE(streamed);
                EXPECT_EQ(title, whole->title);
                EXPECT_EQ(streamed->title, whole->title);
                EXPECT_EQ(streamed->priceType, whole->priceType);
                EXPECT_EQ(streamed->rows, whole->rows);
                EXPECT_EQ(streamed->undecodable, whole->undecodable);
                // A streamed report carries no lines of its own; the caller builds them from the
                // rows.
                EXPECT_TRUE(streamed->lines.isEmpty());
                EXPECT_EQ(lines, whole->lines);
                EXPECT_EQ(printLines, whole->printLines);
                EXPECT_FALSE(filesSeen);
                EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
            }
        }
    }
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}
