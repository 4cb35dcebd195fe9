// The lists of excluded and included items: their statements byte for byte,
// the filters, the rows read from an edition (clear and coded), the ".txt"
// bytes and the printed list.
#include "catalogue/edition.h"
#include "maintenance/change_lists.h"
#include "print/print_form.h"
#include "shell/cipher.h"
#include "shell/codec.h"
#include "shell/text_fold.h"
#include "support/edition_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace farq;
using namespace farq::maintenance;

namespace {

// The head of the excluded-list statement, compared byte for byte, so its irregular spacing and
// mixed-case column names must stay as they are. It ends in "where 1=1 ", and the test appends the
// order clause straight after it.
const QString kExcludedBase = QStringLiteral(
    " select  E.FARANTECLAB,E.farantelabo,e.FARANTECMED,E.farantemedi,        E.faranteCapr,A.faraprdescricao,     "
    "   E.faranteclab,E.faranteCmed,E.FaranteCAPR ,         E.faranteEAN,E.faranteTISS, E.TUSS  from farexcluidos E "
    "left outer join farapresentacoes A       on E.faranteCapr = A.faraprcodigo  where 1=1 ");
// The head of the included-list statement ends in "<>  ". The test appends the quoted lab code
// '923' and then the order clause, so the whole included list leaves out rows of that lab code.
const QString kIncludedBase = QStringLiteral(
    " select  E.farnovoClab,E.farnovolabo,E.farnovoCmed,E.farnovomedi,E.farnovoCapr,A.faraprdescricao,        "
    "E.farnovoclab, E.farnovoCmed, E.FarnovoCAPR ,E.farnovoEAN,E.farnovoTISS, E.TUSS  from farNOVOS E left outer "
    "join farapresentacoes A       on E.farnovoCapr = A.faraprcodigo  where E.farnovoClab <>  ");

// Takes the options by value and switches on changeListCases only in this copy. Every edition the
// list tests below open is built this way, and those tests look up fixed rows such as
// "001.00012.0003" and "002.00013.9999".
gen::GeneratorOptions withCases(gen::GeneratorOptions o)
{
    o.changeListCases = true;
    return o;
}

// Each call opens the file test::editionCopy gives for these options. Each test therefore reads
// its own edition, owned by the returned pointer.
std::unique_ptr<Edition> openEdition(const gen::GeneratorOptions& options)
{
    auto e = std::make_unique<Edition>();
    e->open(test::editionCopy(options));
    return e;
}

// The presentation's description as stored, decoded without the program's
// list code.
QString storedDescription(Edition& e, const QString& code)
{
    // The code is put into the statement with %1. Callers pass fixed literals such as "0003".
    const DataSet ds = e.db().query(
        QStringLiteral("select FARAPRDESCRICAO D from FARAPRESENTACOES where FARAPRCODIGO = '%1'").arg(code));
    // No such presentation gives an empty QString. Callers that need a description assert it is
    // not empty.
    if (ds.empty())
        return QString();
    const QString stored = ds.row(0).text(QStringLiteral("D"));
    QString plain;
    // A clear edition returns the stored text unchanged. A coded one goes through
    // Crypt::tryDecode, and a failed decode yields "<erro>", so a mismatch shows as a differing
    // value rather than as an empty one.
    return e.coded() ? (Crypt::tryDecode(stored, plain) ? plain : QStringLiteral("<erro>")) : stored;
}

// Linear search by codigo. The pointer is into the caller's vector, so it is only valid while that
// vector lives unchanged. nullptr for an absent code lets tests assert both presence and absence.
const ChangeRow* findRow(const std::vector<ChangeRow>& rows, const QString& codigo)
{
    for (const ChangeRow& r : rows)
        if (r.codigo() == codigo)
            return &r;
    return nullptr;
}

// Keeps the rows' order, so comparing with an expected QStringList checks which rows came back and
// also their order.
QStringList codigos(const std::vector<ChangeRow>& rows)
{
    QStringList out;
    for (const ChangeRow& r : rows)
        out << r.codigo();
    return out;
}

// Reads column N of the first row, so every statement passed here aliases count(*) as N.
std::int64_t count(Edition& e, const QString& sql) { return e.db().query(sql).row(0).integer(QStringLiteral("N")); }

} // namespace

// With empty filters the statement is the base plus only the order clause: laboratory, product,
// then presentation description.
TEST(ChangeListStatements, ByteForByteWholeListsInTheirOrder)
{
    const QString excludedOrder = QStringLiteral("order by E.farantelabo, E.farantemedi, A.faraprdescricao ");
    const QString includedOrder = QStringLiteral("order by E.farnovolabo, E.farnovomedi, A.faraprdescricao ");
    EXPECT_EQ(listStatement(excludedList()), kExcludedBase + excludedOrder);
    EXPECT_EQ(listStatement(includedList()), kIncludedBase + QStringLiteral("'923'") + includedOrder);
}

// typedFilters stores the three typed texts unchanged, apostrophes and accents included, and the
// folding is left to FoldedFilter.
TEST(ChangeListFilters, FoundAnywhereAccentsAndCaseAsideWildcardsAsInLike)
{
    const ListFilters f = typedFilters(QStringLiteral("dipirona"), QStringLiteral("d'ávila ção"), QStringLiteral("mg"));
    EXPECT_EQ(f.product, QStringLiteral("dipirona"));
    EXPECT_EQ(f.laboratory, QStringLiteral("d'ávila ção"));
    EXPECT_EQ(f.presentation, QStringLiteral("mg"));

    struct Case {
        const char* text;
        const char* filter;
        bool matches;
    };
    // Matching is anywhere in the text, with case and accents folded on both sides. % and _ act as
    // in LIKE, while ( ) [ ] * + ? and . are literal: "0.5" finds "10.5 mg" but not "105 mg".
    // Doubled blanks are not collapsed, an empty filter matches any text, even an empty one, and %
    // spans a line break.
    const Case cases[] = {
        {"Amoxicilina Triidratada", "amox", true},
        {"AMOXICILINA D'ÁVILA", "amoxicilina d'avila", true},
        {"Água para Injeção", "agua", true},
        {"ÁGUA PARA INJEÇÃO", "injecao", true},
        {"Ácido Fólico", "ACIDO FOLICO", true},
        {"Creme dermatológico 15 mg", "MG", true},
        {"Creme dermatológico 15 mg", "dermatologico 15", true},
        {"Creme dermatológico 15 mg", "dermatologico  15", false},
        {"Creme", "", true},
        {"", "", true},
        {"", "a", false},
        {"Creme", "%rem_%", true},
        {"Creme", "rem_", true},
        {"Creme", "c%e", true},
        {"Creme", "x", false},
        {"10.5 mg", "0.5", true},
        {"105 mg", "0.5", false},
        {"a(b)[c]*+?", "(b)[c]*+?", true},
        {"linha\nseguinte", "linha%seguinte", true},
    };
    // The failure message names the text and the filter, so a failing case can be found among the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(FoldedFilter(QString::fromUtf8(c.filter)).matches(QString::fromUtf8(c.text)), c.matches)
            << c.text << " / " << c.filter;
}

TEST(ChangeLists, WholeTablesInTheirOrderAndNever923)
{
    auto e = openEdition(withCases(test::clearEdition()));
    // Empty filters give every row of FAREXCLUIDOS, so the row count must equal the table's count.
    const std::vector<ChangeRow> excluded = readChangeList(*e, excludedList(), {});
    EXPECT_EQ(std::int64_t(excluded.size()), count(*e, QStringLiteral("select count(*) N from FAREXCLUIDOS")));
    const std::vector<ChangeRow> included = readChangeList(*e, includedList(), {});
    // The fixture must hold exactly one row with lab code 923. The size check below then proves
    // that this row alone was dropped.
    ASSERT_EQ(count(*e, QStringLiteral("select count(*) N from FARNOVOS where FARNOVOCLAB = '923'")), 1);
    EXPECT_EQ(std::int64_t(included.size()), count(*e, QStringLiteral("select count(*) N from FARNOVOS")) - 1);
    for (const ChangeRow& r : included)
        EXPECT_NE(r.labCode, QStringLiteral("923")) << qPrintable(r.codigo());
    for (const auto* rows : {&excluded, &included}) {
        ASSERT_GE(rows->size(), 7u);
        // Each adjacent pair of rows must be in non-decreasing key order, for both lists.
        for (std::size_t i = 1; i < rows->size(); ++i) {
            const ChangeRow& a = (*rows)[i - 1];
            const ChangeRow& b = (*rows)[i];
            // The key compares Windows-1252 bytes of laboratory, product and presentation. An
            // accented capital therefore sorts by its byte value: "Á" (0xC1) comes after "Z"
            // (0x5A).
            const auto key = [](const ChangeRow& r) {
                return std::make_tuple(toCp1252(r.labName), toCp1252(r.productName), toCp1252(r.presentation));
            };
            EXPECT_LE(key(a), key(b)) << qPrintable(a.codigo()) << " before " << qPrintable(b.codigo());
        }
    }
    // Two presentations of one new product follow their descriptions.
    const ChangeRow* first = findRow(included, QStringLiteral("001.00015.0001"));
    const ChangeRow* second = findRow(included, QStringLiteral("001.00015.0003"));
    ASSERT_TRUE(first && second);
    // Both pointers are into one vector, so first < second means the first row is listed earlier.
    // That position must agree with the byte order of the two presentations.
    EXPECT_EQ(first < second, toCp1252(first->presentation) < toCp1252(second->presentation));
}

TEST(ChangeLists, EachFilterApostrophesAndAGonePresentation)
{
    auto e = openEdition(withCases(test::clearEdition()));
    // The description of presentation 0003 is read straight from the table. The filters below then
    // work with whatever text the fixture generated, without relying on the list code.
    const QString creme = storedDescription(*e, QStringLiteral("0003"));
    ASSERT_FALSE(creme.isEmpty());
    // Eight characters starting at index 2 are a piece from inside the description. Matching
    // therefore cannot rely on the start of the text.
    const QString fragment = creme.mid(2, 8);

    // Each case: the rows it must give exactly, or a rule every row keeps
    // (with at least one row).
    struct Case {
        const char* name;
        const ChangeList& list;
        ListFilters filters;
        QStringList exactly;
        // Without a rule, the rows must be exactly the listed codigos (an empty list means no
        // rows). With a rule, at least one row must come back and each row must satisfy it.
        std::function<bool(const ChangeRow&)> every = {};
    };
    // The cases cover a typed apostrophe that must not break the statement and must still match, a
    // laboratory found through a presentation that is gone, and all three filters together
    // narrowing to one row. The "presentation, case aside" case flips the fragment's case: lower
    // if it is all upper, upper otherwise.
    const Case cases[] = {
        {"product, typed in lower case",
         excludedList(),
         typedFilters(QStringLiteral("dipirona d'oeste"), {}, {}),
         {"001.00012.0003"}},
        {"a mixed-case product, part of its name typed in lower case",
         excludedList(),
         typedFilters(QStringLiteral("amox"), {}, {}),
         {},
         [](const ChangeRow& r) { return r.productName.startsWith(QStringLiteral("Amoxicilina")); }},
        {"accents aside", excludedList(), typedFilters(QStringLiteral("acido folico"), {}, {}), {"002.00013.9999"}},
        {"laboratory with an apostrophe, in upper or mixed case",
         includedList(),
         typedFilters({}, QStringLiteral("d'ávila"), {}),
         {},
         [](const ChangeRow& r) { return foldCaseAndAccents(r.labName).contains(QStringLiteral("d'avila")); }},
        {"laboratory of a gone presentation",
         excludedList(),
         typedFilters({}, QStringLiteral("zeta"), {}),
         {"002.00013.9999"}},
        {"presentation as typed",
         excludedList(),
         typedFilters({}, {}, fragment),
         {},
         [&](const ChangeRow& r) { return r.presentation.contains(fragment); }},
        {"presentation, case aside",
         excludedList(),
         typedFilters({}, {}, fragment.toUpper() == fragment ? fragment.toLower() : fragment.toUpper()),
         {},
         [&](const ChangeRow& r) { return r.presentation.contains(fragment, Qt::CaseInsensitive); }},
        {"every filter",
         includedList(),
         typedFilters(QStringLiteral("amoxicilina d'"), QStringLiteral("laboratório d'"), creme),
         {"001.00015.0003"}},
        {"a text nobody has", includedList(), typedFilters(QStringLiteral("nenhum'"), {}, {}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads its own list with its filters from the same edition.
        const std::vector<ChangeRow> rows = readChangeList(*e, c.list, c.filters);
        if (!c.every) {
            EXPECT_EQ(codigos(rows), c.exactly);
            continue;
        }
        EXPECT_FALSE(rows.empty());
        for (const ChangeRow& r : rows)
            EXPECT_TRUE(c.every(r)) << qPrintable(r.codigo());
    }

    // The excluded presentation that no longer exists keeps its row, with an
    // empty description everywhere.
    const std::vector<ChangeRow> all = readChangeList(*e, excludedList(), {});
    // The statement's left outer join keeps an excluded row whose presentation has no
    // FARAPRESENTACOES row. Its description comes back empty.
    const ChangeRow* gone = findRow(all, QStringLiteral("002.00013.9999"));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->presentation.isEmpty());
    // Cell 2 is the presentation column, third in the grid's titles.
    EXPECT_EQ(gridCells(*gone)[2], QString());
    // The text file still writes the presentation code 9999, followed by an empty quoted
    // description field.
    EXPECT_TRUE(textFileBytes({*gone}).contains("\"9999\";\"\";\"002.00013.9999\""));
    // The console line joins laboratory, product, presentation, codigo and TISS code with " | ".
    // The empty presentation leaves two blanks between its bars.
    EXPECT_EQ(cliLine(*gone), QStringLiteral("ZETA FARMA S.A. | ÁCIDO FÓLICO |  | 002.00013.9999 | 90000013"));
}

TEST(ChangeLists, TextFileBytes)
{
    auto e = openEdition(withCases(test::clearEdition()));
    const std::vector<ChangeRow> rows = readChangeList(*e, excludedList(), {});
    const ChangeRow* known = findRow(rows, QStringLiteral("001.00012.0003"));
    ASSERT_TRUE(known);
    // Grid cells keep the values as read, trailing blanks included; the TISS code "90000012  "
    // keeps its two. The presentation cell is the whole stored description.
    EXPECT_EQ(gridCells(*known), (QStringList{QStringLiteral("LABORATÓRIO D'ÁVILA LTDA.               "),
                                              QStringLiteral("DIPIRONA D'OESTE GOTAS                  "),
                                              storedDescription(*e, QStringLiteral("0003")),
                                              QStringLiteral("001.00012.0003"), QStringLiteral("90000012  ")}));
    // Ten quoted fields, as read (blanks kept, the double quote not escaped),
    // Windows-1252, CR LF.
    const QByteArray line = "\"001\";\"LABORAT\xD3RIO D'\xC1VILA LTDA.               \";\"00012\";"
                            "\"DIPIRONA D'OESTE GOTAS                  \";\"0003\";\""
                            + toCp1252(storedDescription(*e, QStringLiteral("0003")))
                            + "\";\"001.00012.0003\";\"7891234567895\";\"90000012  \";\"TUSS\"12" + QByteArray(43, ' ')
                            + "\"\r\n";
    // The codigo field is the three codes joined with dots: "001", "00012" and "0003" give
    // "001.00012.0003". The description is converted to Windows-1252 like the rest of the line.
    EXPECT_EQ(textFileBytes({*known}), line);

    const QByteArray whole = textFileBytes(rows);
    // Exactly one CR LF per row and none doubled. Splitting on '\n' therefore leaves each line
    // ending in '\r', which is why the loop expects "\"\r".
    EXPECT_EQ(whole.count("\r\n"), qsizetype(rows.size()));
    EXPECT_TRUE(whole.endsWith("\r\n"));
    EXPECT_TRUE(whole.contains(line));
    EXPECT_FALSE(whole.contains("\n\n"));
    for (const QByteArray& l : whole.split('\n')) {
        if (!l.isEmpty()) {
            EXPECT_TRUE(l.startsWith('"') && l.endsWith("\"\r")) << l.constData();
        }
    }
    // No rows give no bytes at all, not even a lone line break.
    EXPECT_EQ(textFileBytes({}), QByteArray());
    // The text shown when the file is written is checked exactly as the user sees it.
    EXPECT_EQ(kTextFileDone, QStringLiteral("Geração efetuada com Sucesso !!!"));
}

TEST(ChangeLists, CodedEditionShowsDecodedPresentationsAndFiltersThem)
{
    auto e = openEdition(withCases(test::codedEdition()));
    ASSERT_TRUE(e->coded());
    const std::vector<ChangeRow> rows = readChangeList(*e, includedList(), {});
    ASSERT_FALSE(rows.empty());
    // Each presentation must be the independently decoded description cut to kPresentationWidth
    // characters.
    for (const ChangeRow& r : rows)
        EXPECT_EQ(r.presentation, storedDescription(*e, r.presentationCode).left(kPresentationWidth))
            << qPrintable(r.codigo());
    // One product's presentations follow their decoded descriptions.
    const auto a = std::find_if(rows.begin(), rows.end(), [](const ChangeRow& r) { return r.productCode == "00015"; });
    ASSERT_NE(a, rows.end());
    ASSERT_NE(a + 1, rows.end());
    EXPECT_EQ((a + 1)->productCode, QStringLiteral("00015"));
    EXPECT_LE(toCp1252(a->presentation), toCp1252((a + 1)->presentation));

    const QString creme = storedDescription(*e, QStringLiteral("0003"));
    const QString fragment = creme.mid(2, 8);
    // The fragment comes from the decoded text, so finding presentation 0003 shows that filtering
    // works on decoded descriptions.
    const std::vector<ChangeRow> found = readChangeList(*e, includedList(), typedFilters({}, {}, fragment));
    EXPECT_TRUE(findRow(found, QStringLiteral("001.00015.0003")));
    for (const ChangeRow& r : found)
        EXPECT_TRUE(r.presentation.contains(fragment)) << qPrintable(r.codigo());
    // A presentation that is gone matches no presentation filter.
    EXPECT_FALSE(findRow(readChangeList(*e, excludedList(), typedFilters({}, {}, QStringLiteral("%"))),
                         QStringLiteral("002.00013.9999")));
    // Without filters the gone presentation is listed. Its absence above is therefore the filter's
    // doing: even "%" needs a description to match.
    EXPECT_TRUE(findRow(readChangeList(*e, excludedList(), {}), QStringLiteral("002.00013.9999")));
}

TEST(ChangeLists, PrintedListOnItsLandscapeForm)
{
    auto e = openEdition(withCases(test::clearEdition()));
    // 811 is the edition number of the clear fixture. The same number is passed to each print job
    // below.
    EXPECT_EQ(listEditionNumber(*e), 811);
    for (const ChangeList* list : changeLists()) {
        SCOPED_TRACE(list->formClass);
        const std::vector<ChangeRow> rows = readChangeList(*e, *list, {});
        // A fixed print date keeps the job from depending on the day the test runs.
        const print::PrintJob job = listPrintJob(*list, rows, 811, QDate(2026, 11, 5));
        ASSERT_TRUE(job.form);
        EXPECT_EQ(QLatin1String(job.form->name), QLatin1String(list->printForm));
        EXPECT_EQ(job.form->layout.orientation, print::Orientation::Landscape);
        EXPECT_EQ(print::printTitle(*job.form, job.editionNumber),
                  QStringLiteral("Farmaquion - Revista Eletrônica Edição 811"));
        EXPECT_EQ(print::printSubtitle(*job.form, job.tag),
                  list == &excludedList() ? QStringLiteral("Excluídos") : QStringLiteral("Incluídos"));
        // The titles are one line. The columns start at 0, 42, 84 and 150, the same positions the
        // data lines below are checked against.
        ASSERT_EQ(job.columnTitles.size(), 1);
        const QString titles = job.columnTitles.first();
        EXPECT_EQ(titles.indexOf(QStringLiteral("Laboratório")), 0);
        EXPECT_EQ(titles.indexOf(QStringLiteral("Medicamentos")), 42);
        EXPECT_EQ(titles.indexOf(QStringLiteral("Apresentação")), 84);
        EXPECT_EQ(titles.indexOf(QStringLiteral("Código Farmáquion")), 150);

        // One line per row with its four columns; a long presentation goes
        // on under its own column.
        int row = -1;
        // A line that does not begin with a blank starts the next row. A line that begins with one
        // continues the previous row's presentation, and its first 84 characters, the laboratory
        // and product columns, must be blank.
        for (const QString& line : job.lines) {
            if (!line.startsWith(QLatin1Char(' '))) {
                ++row;
                ASSERT_LT(row, int(rows.size()));
                const ChangeRow& r = rows[std::size_t(row)];
                // Laboratory and product are compared trimmed, since the stored values carry
                // trailing blanks. The codigo runs from column 150 to the end of the line.
                EXPECT_TRUE(line.startsWith(r.labName.trimmed())) << qPrintable(line);
                EXPECT_EQ(line.mid(42, r.productName.trimmed().size()), r.productName.trimmed());
                EXPECT_EQ(line.mid(150), r.codigo());
            } else {
                EXPECT_EQ(line.left(84).trimmed(), QString()) << qPrintable(line);
            }
        }
        // Every row must have produced exactly one starting line.
        EXPECT_EQ(row + 1, int(rows.size()));
        // Every line fits the landscape page: nothing wraps.
        const QFont font = print::detailFont(job);
        // Widths are measured with the job's detail font against the landscape layout's printable
        // width. The column titles are included.
        const double width = print::printableWidthMm(job.form->layout);
        for (const QString& line : job.lines + job.columnTitles)
            EXPECT_LE(print::lineWidthMm(font, line), width) << qPrintable(line);
        EXPECT_GE(print::pageCount(job), 1);
    }
    // A presentation longer than its column continues under it, word by word.
    const QString text = QStringLiteral("Cápsula gelatinosa dura 55 mg, caixa com 1 unidades acondicionadas em "
                                        "embalagem hospitalar com identificação individual e lacre de segurança");
    // Designated initializers set only the fields the printed line uses; the rest keep their
    // defaults.
    const ChangeRow longOne{.labCode = "001",
                            .labName = "LAB",
                            .productCode = "00001",
                            .productName = "PROD",
                            .presentationCode = "0001",
                            .presentation = text};
    const print::PrintJob job = listPrintJob(excludedList(), {longOne}, 811, QDate(2026, 11, 5));
    // The presentation column runs from 84 for 64 characters, ending at 148, two blanks before the
    // code column at 150. The long text takes three lines, and only the first carries the codigo.
    ASSERT_EQ(job.lines.size(), 3);
    EXPECT_EQ(job.lines[0].mid(150), QStringLiteral("001.00001.0001"));
    QStringList pieces;
    for (const QString& line : job.lines) {
        const QString piece = line.mid(84, 64).trimmed();
        EXPECT_LE(piece.size(), 64);
        EXPECT_FALSE(piece.isEmpty());
        pieces << piece;
    }
    // Joining the pieces with single blanks gives back the text exactly. Lines may break only at
    // blanks, and no word may be lost or cut.
    EXPECT_EQ(pieces.join(QLatin1Char(' ')), text);
    // A continuation line leaves the 84 characters before the presentation column blank.
    EXPECT_EQ(job.lines[1].left(84), QString(84, QLatin1Char(' ')));
}

TEST(ChangeLists, FoundByPageAndCommandNames)
{
    // A list is found either by its form class name or by its short command name. An unknown name
    // gives nullptr.
    EXPECT_EQ(findChangeList(u"TFfarexcluidos"), &excludedList());
    EXPECT_EQ(findChangeList(u"excluidos"), &excludedList());
    EXPECT_EQ(findChangeList(u"TFfarincluidos"), &includedList());
    EXPECT_EQ(findChangeList(u"incluidos"), &includedList());
    EXPECT_EQ(findChangeList(u"outro"), nullptr);
    EXPECT_EQ(gridTitles(excludedList()),
              (QStringList{"Laboratório", "Medicamento", "Apresentação", "Código Farmáquion", "Código Tiss"}));
    // The two lists differ only in the case of the last title: "Código Tiss" against "Código
    // TISS".
    EXPECT_EQ(gridTitles(includedList()).last(), QStringLiteral("Código TISS"));
}
