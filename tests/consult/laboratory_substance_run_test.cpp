// The laboratory and substance pages on generated editions, read from the
// database as the window and the command line do: the statements each page
// sends, its lists, every row of the substance page, and the text file.
// Their whole pages are golden cases (tests/golden/consulta-*-laboratorio-*,
// consulta-medicamentos-substancia-*).
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "consult/substance_list.h"
#include "support/edition_fixture.h"
#include "support/print_helpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::consult;

namespace {

// Either kind of edition, always with the laboratory and substance rows these pages read.
gen::GeneratorOptions editionFor(bool coded)
{
    gen::GeneratorOptions o = coded ? test::codedEdition() : test::clearEdition();
    o.laboratorySubstanceRows = true;
    return o;
}

// The request the window makes for these codes (in the strip's order), the
// state chosen (or the saved one) and PMC.
PageRequest requestFor(const PageDescription& page, const PageData& data, const std::vector<const char*>& codes,
                       const char* uf = "")
{
    // A null or empty code gives an empty FieldChoice, so {"", ""} leaves both substance fields
    // unfiltered; each other code is resolved by fieldByCode at its position in the strip.
    PageInputs in;
    for (std::size_t i = 0; i < codes.size(); ++i)
        in.fields.push_back(codes[i] && *codes[i] ? fieldByCode(page, data, int(i), QString::fromLatin1(codes[i]))
                                                  : FieldChoice{});
    in.stateCode = QString::fromLatin1(uf);
    // The price box is always PMC for these requests.
    in.boxes = price::PriceType::PMC;
    return resolveRequest(page, data, in);
}

// Expects the statement to name its count column N, as every caller here does, and reads it from
// the first row.
qint64 count(Edition& edition, const QString& sql) { return edition.db().query(sql).row(0).integer("N"); }

bool hasCode(const std::vector<ListEntry>& list, const char* code)
{
    // Codes are trimmed before comparing, so stored codes padded with spaces still match.
    return std::any_of(list.begin(), list.end(), [&](const ListEntry& e) { return e.code.trimmed() == code; });
}

// The parameter is false for a clear edition and true for a coded one.
class PagesOnEditions : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(PagesOnEditions, OneQueryForTheRowsAndTheOncologicalContextReadOncePerRun)
{
    const bool coded = GetParam();
    Edition edition;
    edition.open(test::editionCopy(editionFor(coded)));
    // The substance cases pass no state, so their requests fall back to this saved one.
    edition.saveState(QStringLiteral("RJ")); // exempts oncological medicines
    // `oncology` marks the pages that must also read the state's exemption and the oncological
    // product list.
    struct Case {
        const PageDescription& page;
        std::vector<const char*> codes;
        const char* uf;
        bool oncology;
    } cases[] = {
        {medicinesByLaboratory(), {"001"}, "RJ", true},      {materialsByLaboratory(), {"001"}, "ZF", false},
        {solutionsByLaboratory(), {"001"}, "SP", false},     {medicinesBySubstance(), {"", ""}, "", true},
        {medicinesBySubstance(), {"13", "A0005"}, "", true},
    };
    for (const Case& c : cases) {
        const PageData data = loadPageData(edition, c.page);
        const PageRequest request = requestFor(c.page, data, c.codes, c.uf);
        std::vector<QString> sent;
        // Only the statements sent by runPage are recorded; loadPageData has already run, and the
        // observer is removed right after the run.
        edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sent.push_back(sql); });
        const std::optional<Page> page = runPage(edition, c.page, request);
        edition.db().setStatementObserver(nullptr);
        ASSERT_TRUE(page) << c.page.formClass;
        EXPECT_GT(page->lines.size(), 3u) << c.page.formClass;
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), priceQuery(c.page, request, coded)) << c.page.formClass;
        // The state's exemption and the oncological products, once; never a
        // query per row.
        const std::vector<QString> expected =
            c.oncology ? std::vector<QString>{priceQuery(c.page, request, coded),
                                              price::oncologyStateQuery(request.state.estado),
                                              price::kOncologicalProductsQuery}
                       : std::vector<QString>{priceQuery(c.page, request, coded)};
        // The whole sequence is compared, so a page sends one statement, or three with the
        // oncological reads, however many rows it writes.
        EXPECT_EQ(sent, expected) << c.page.formClass;
    }
}

TEST_P(PagesOnEditions, ListsHoldTheLaboratoriesOfTheirKindAndTheSubstancesAsStored)
{
    const bool coded = GetParam();
    Edition edition;
    edition.open(test::editionCopy(editionFor(coded)));
    struct Case {
        const PageDescription& page;
        const char* flag;
    } cases[] = {{medicinesByLaboratory(), "FARLABMED"},
                 {materialsByLaboratory(), "FARLABMAT"},
                 {solutionsByLaboratory(), "FARLABSOL"}};
    for (const Case& c : cases) {
        // The first lookup of each laboratory page is its list of laboratories; its size must
        // match the laboratories whose flag for that kind is 'S'.
        const std::vector<ListEntry> list = loadList(edition, c.page.lookups[0]);
        EXPECT_EQ(qint64(list.size()),
                  count(edition, QStringLiteral("select count(*) N from FARLABORATORIOS where %1 = 'S'").arg(c.flag)));
        EXPECT_TRUE(hasCode(list, gen::known::kLabWithoutRows)) << c.page.formClass;
        EXPECT_TRUE(hasCode(list, "001")) << c.page.formClass;
        // Clear names, whatever the edition.
        for (const ListEntry& e : list)
            if (e.code == QLatin1String("001")) {
                EXPECT_EQ(e.name, QStringLiteral("Laboratório D'Ávila Ltda."));
            }
    }
    const std::vector<ListEntry> substances = loadList(edition, medicinesBySubstance().lookups[0]);
    ASSERT_EQ(qint64(substances.size()), count(edition, QStringLiteral("select count(*) N from FARSUBSTANCIAS")));
    for (std::size_t i = 1; i < substances.size(); ++i)
        EXPECT_LE(substances[i - 1].name.toLatin1(), substances[i].name.toLatin1()); // by FARSUBDESCRICAO
    bool found = false;
    for (const ListEntry& e : substances)
        if (e.code == QString::number(gen::known::kSubstanceCisplatina)) {
            found = true;
            EXPECT_EQ(e.name.trimmed(), QStringLiteral("Cisplatina")); // stored in clear, never decoded
        }
    EXPECT_TRUE(found);
}

TEST_P(PagesOnEditions, SubstancePageWithoutFiltersListsEveryMedicineRow)
{
    const bool coded = GetParam();
    Edition edition;
    edition.open(test::editionCopy(editionFor(coded)));
    const PageDescription& page = medicinesBySubstance();
    const PageData data = loadPageData(edition, page);
    const std::optional<Page> written = runPage(edition, page, requestFor(page, data, {"", ""}));
    ASSERT_TRUE(written);
    // Every row ends with its edition, "..." and its price.
    static const QRegularExpression rowEnd(QStringLiteral("\\d\\.\\.\\.\\s+[0-9.,]+$"));
    qint64 rows = 0;
    for (const PageLine& l : written->lines)
        if (!l.bold && l.colour == LineColour::Normal && rowEnd.match(l.text).hasMatch())
            ++rows;
    EXPECT_EQ(rows,
              count(edition, QStringLiteral("select count(*) N from FARPRECOSSUBSTANCIAS where FARPREMEDSOLU = 'M'")));
}

TEST_P(PagesOnEditions, TextListHoldsEveryRowOfTheSelection)
{
    const bool coded = GetParam();
    Edition edition;
    edition.open(test::editionCopy(editionFor(coded)));
    const PageDescription& page = medicinesBySubstance();
    const PageData data = loadPageData(edition, page);
    // One temporary folder for all cases; the same file name is written again in each case.
    QTemporaryDir dir;
    struct Case {
        std::vector<const char*> codes;
        const char* where;
    } cases[] = {
        {{"", ""}, ""},
        {{"13", ""}, " where FARMEDSUBCODIGOSUB = 13"},
        {{"", "A0004"}, " where FARPREMEDIC = 'A0004'"},
        {{"21", "A0004"}, " where FARPREMEDIC = 'A0004' and FARMEDSUBCODIGOSUB = 21"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("lista.txt"));
        const PageRequest request = requestFor(page, data, c.codes);
        ASSERT_EQ(writeTextList(edition, page, request, path), QString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Each record ends with CR LF, so the count of CR LF pairs equals the number of rows the
        // matching filter selects.
        EXPECT_EQ(bytes.count("\r\n"),
                  count(edition, QStringLiteral("select count(*) N from FARPRECOSSUBSTANCIAS") + c.where))
            << c.where;
        // Byte for byte the file must equal substanceListBytes applied to the page's text-list
        // query, decrypted with the edition's key.
        EXPECT_EQ(bytes, substanceListBytes(edition.db().query(page.textList.query(request)), edition.crypt()));
        // No bare LF appears: every line break is a CR LF.
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    }
}

// Runs every parameterised test on both editions, named "Clear" and "Coded".
INSTANTIATE_TEST_SUITE_P(ClearAndCoded, PagesOnEditions, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Coded" : "Clear"; });

TEST(TextList, WrittenWholeOrNotAtAll)
{
    Edition edition;
    edition.open(test::editionCopy(editionFor(false)));
    const PageDescription& page = medicinesBySubstance();
    const PageData data = loadPageData(edition, page);
    const PageRequest request = requestFor(page, data, {"", "A0004"});
    QTemporaryDir dir;

    // An existing file of that name is replaced.
    const QString path = dir.filePath(QStringLiteral("existente.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteúdo anterior muito mais longo do que qualquer coisa\r\n");
    }
    ASSERT_EQ(writeTextList(edition, page, request, path), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\"001\";"));
    // Only the target file remains in the folder; no temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"existente.txt"}); // nothing temporary left

    // A folder that does not exist: the reason names the file, nothing is written.
    const QString missing = dir.filePath(QStringLiteral("nao-existe/lista.txt"));
    // The returned reason must name the path, and the file must not be created.
    const QString error = writeTextList(edition, page, request, missing);
    EXPECT_TRUE(error.contains(missing)) << error;
    EXPECT_FALSE(QFile::exists(missing));

    // A page without a text file says so.
    EXPECT_FALSE(writeTextList(edition, medicinesByLaboratory(), request, path).isEmpty());

    // The query fails (the table is gone): the earlier file stays as it was.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    edition.db().execute(QStringLiteral("DROP TABLE FARPRECOSSUBSTANCIAS"));
    // With the table dropped the query throws DatabaseError, and the earlier file must keep its
    // exact bytes.
    EXPECT_THROW(writeTextList(edition, page, request, path), DatabaseError);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(LaboratoryPagesRun, EmptyFieldStopsSilentlyAndALaboratoryWithoutRowsGivesTheHeadings)
{
    Edition edition;
    edition.open(test::editionCopy(editionFor(true)));
    for (const PageDescription* page : {&medicinesByLaboratory(), &materialsByLaboratory(), &solutionsByLaboratory()}) {
        const PageData data = loadPageData(edition, *page);
        int queries = 0;
        // Counts statements, so an empty laboratory field can be shown to stop before any query is
        // sent.
        edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString&) { ++queries; });
        EXPECT_EQ(runPage(edition, *page, requestFor(*page, data, {""})), std::nullopt);
        EXPECT_EQ(queries, 0) << page->formClass;
        edition.db().setStatementObserver(nullptr);
        const std::optional<Page> none =
            runPage(edition, *page, requestFor(*page, data, {gen::known::kLabWithoutRows}));
        ASSERT_TRUE(none);
        // A laboratory without rows still yields a page, with only its two heading lines.
        EXPECT_EQ(none->lines.size(), 2u) << page->formClass;
    }
}
