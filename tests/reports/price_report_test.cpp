// The price report without a database: its statements, title, headings and
// lines from small sets of rows.
#include "reports/price_report.h"

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::reports;

namespace {

const QLocale kBr(QLocale::Portuguese, QLocale::Brazil);
const QLocale kC = QLocale::c();

// The fixed head of every row statement, ending right after the kind test so that each case
// appends the quoted kind letter, its filters and then one of the two orderings; the leading and
// trailing blanks are part of the expected text, since the statements are compared whole.
const QString kBase = QStringLiteral(" select *  from FarPrecos,FarMedicamentos,FarApresentacoes,FarLaboratorios  "
                                     "Where FarAprCodigo = FarPreApre  and FarPreLabor = FarLabCodigo and  "
                                     "FarPreMedic = FarMedCodigo and FarMedTipo=");
// Product order sorts by product, then laboratory, then presentation.
const QString kByProduct =
    QStringLiteral(" order by FarPrecos.FarMedDescricao,FarPrecos.FarLabDescricao, farprecos.FarAprDescricao");
// Laboratory order swaps the first two keys; this text ends in a blank, and the comparison needs
// that blank too.
const QString kByLaboratory =
    QStringLiteral(" order by FarPrecos.FarLabDescricao,FarPrecos.FarMedDescricao, farprecos.FarAprDescricao ");

// Builds a row in the field order of ReportRow: product, laboratory, presentation, price, then the
// three free-trade-zone prices, which default to zero like the price.
ReportRow row(const QString& product, const QString& laboratory, const QString& presentation, double price = 0,
              std::array<double, 3> zf = {})
{
    return {product, laboratory, presentation, price, zf};
}

// A description of exactly n characters.
QString ofLength(int n, QChar fill = QLatin1Char('d')) { return QStringLiteral("Desc") + QString(n - 4, fill); }

} // namespace

TEST(ReportStatement, EachFilterOnlyWhenItsControlHasTextInTheOrderOfTheStatement)
{
    struct Case {
        ReportOptions options;
        QString expected;
    };
    // Default options mean kind 'M', product order and no filter, so the first case is only the
    // head, 'M' and the product ordering; the last case shows the edition read as a number, " 0811
    // " giving 811 with no quotes and no leading zero.
    const Case cases[] = {
        {{}, kBase + "'M'" + kByProduct},
        {{.kind = QLatin1Char('S'), .order = ReportOrder::Laboratory}, kBase + "'S'" + kByLaboratory},
        {{.kind = QLatin1Char('I'), .productTo = QStringLiteral("Seringa")},
         kBase + "'I' and farmedicamentos.FarMedDescricao <= 'Seringa'" + kByProduct},
        // Every control filled: the laboratory bounds come first, then the
        // products, then the edition; apostrophes doubled inside the quotes.
        {{.order = ReportOrder::Laboratory,
          .productFrom = QStringLiteral("Pomada D'Ouro"),
          .productTo = QStringLiteral("Zinco"),
          .laboratoryFrom = QStringLiteral("Laboratório D'Ávila Ltda."),
          .laboratoryTo = QStringLiteral("O'Neil's"),
          .edition = QStringLiteral("812")},
         kBase
             + "'M' and farlaboratorios.FarLabDescricao >= 'Laboratório D''Ávila Ltda.'"
               " and farlaboratorios.FarLabDescricao <= 'O''Neil''s'"
               " and farmedicamentos.FarMedDescricao >= 'Pomada D''Ouro'"
               " and farmedicamentos.FarMedDescricao <= 'Zinco' and FarPreEdicao = 812"
             + kByLaboratory},
        // Blanks are text: the bound is the text as shown.
        {{.laboratoryFrom = QStringLiteral(" ")},
         kBase + "'M' and farlaboratorios.FarLabDescricao >= ' '" + kByProduct},
        // A blank edition field asks for no edition.
        {{.edition = QStringLiteral("   ")}, kBase + "'M'" + kByProduct},
        {{.edition = QStringLiteral(" 0811 ")}, kBase + "'M' and FarPreEdicao = 811" + kByProduct},
    };
    // The false argument is the clear edition, where every filter and the ordering go into the
    // statement.
    for (const Case& c : cases)
        EXPECT_EQ(rowQuery(c.options, false), c.expected);
}

TEST(ReportStatement, CodedEditionsKeepOnlyTheEditionFilterInTheDatabase)
{
    // The stored names are coded: bounds and ordering are applied to the
    // decoded names after reading.
    const ReportOptions all{.order = ReportOrder::Laboratory,
                            .productFrom = QStringLiteral("A"),
                            .productTo = QStringLiteral("B"),
                            .laboratoryFrom = QStringLiteral("C"),
                            .laboratoryTo = QStringLiteral("D"),
                            .edition = QStringLiteral("812")};
    // With a coded edition the ordering clause is gone as well as the four bounds, so the
    // statement ends right after the edition filter, or after the kind when there is no edition.
    EXPECT_EQ(rowQuery(all, true), kBase + "'M' and FarPreEdicao = 812");
    EXPECT_EQ(rowQuery({.kind = QLatin1Char('I')}, true), kBase + "'I'");
}

TEST(ReportStatement, AnEditionThatIsNotANumberIsRefusedWithAClearMessage)
{
    // Each text is refused for its own reason: a letter, a decimal point, a sign, a trailing
    // semicolon, an exponent, two numbers, or a digit run too long to take.
    for (const char* bad : {"81a", "8.1", "-1", "812;", "1e3", "812 813", "x", "1234567890123456789"}) {
        const ReportOptions o{.edition = QString::fromUtf8(bad)};
        // The message names both the rule and the offending text, and rowQuery throws ReportError
        // on the coded path as well as the clear one, so the edition is checked before the coded
        // edition drops the other filters.
        const QString problem = optionsProblem(o);
        EXPECT_TRUE(problem.contains(QStringLiteral("não é um número"))) << bad;
        EXPECT_TRUE(problem.contains(QString::fromUtf8(bad))) << bad;
        EXPECT_THROW(rowQuery(o, false), ReportError) << bad;
        EXPECT_THROW(rowQuery(o, true), ReportError) << bad;
    }
    // An empty QString means the options are acceptable, both with a plain edition and with no
    // options at all.
    EXPECT_EQ(optionsProblem({.edition = QStringLiteral("812")}), QString());
    EXPECT_EQ(optionsProblem({}), QString());
    // editionFilter trims before reading, and an empty edition yields no value rather than zero.
    EXPECT_EQ(editionFilter(QStringLiteral(" 812 ")), 812);
    EXPECT_EQ(editionFilter(QString()), std::nullopt);
}

TEST(ReportStatement, StateRow)
{
    EXPECT_EQ(reportStateQuery(QStringLiteral("SP")),
              QStringLiteral("select * FROM farEstados, FARPARAMETROS WHERE ESTADO = 'SP'"));
    // The state is quoted with its apostrophes doubled: "S'" becomes 'S''' , that is an opening
    // quote, S, the doubled apostrophe and the closing quote.
    EXPECT_EQ(reportStateQuery(QStringLiteral("S'")),
              QStringLiteral("select * FROM farEstados, FARPARAMETROS WHERE ESTADO = 'S'''"));
}

TEST(ReportTitle, KindStateAndRateOrTheSolutionsTitle)
{
    using price::PriceType;
    struct Case {
        ReportOptions options;
        std::optional<double> aliquota;
        const QLocale* locale;
        const char* expected;
    };
    // For kinds 'M' and 'I' the title is the kind word in parentheses, the state, and the rate in
    // the locale's decimal pattern, so 17.5 gives 17,5 with kBr and 17.5 with kC, and a zero rate
    // prints as 0. double(12.3f) is 12.30000019..., yet the title still shows 12,3. Kind 'S'
    // ignores state and rate and names the price type, with None shown as PFAB.
    const Case cases[] = {
        {{.state = QStringLiteral("SP")}, 18.0, &kBr, "Relatório de Preços ( Medicamentos ) SP 18%"},
        {{.kind = QLatin1Char('I'), .state = QStringLiteral("RO")},
         17.5,
         &kBr,
         "Relatório de Preços ( Materiais ) RO 17,5%"},
        {{.kind = QLatin1Char('I'), .state = QStringLiteral("RO")},
         17.5,
         &kC,
         "Relatório de Preços ( Materiais ) RO 17.5%"},
        {{.state = QStringLiteral("XD")}, 0.0, &kBr, "Relatório de Preços ( Medicamentos ) XD 0%"},
        // A single-precision rate prints as written.
        {{.state = QStringLiteral("PR")}, double(12.3f), &kBr, "Relatório de Preços ( Medicamentos ) PR 12,3%"},
        // A state without a row: no rate.
        {{.state = QStringLiteral("QQ")}, std::nullopt, &kBr, "Relatório de Preços ( Medicamentos ) QQ %"},
        {{.kind = QLatin1Char('S'), .state = QStringLiteral("SP")}, 18.0, &kBr, "Soluções - Preços PFAB"},
        {{.kind = QLatin1Char('S'), .state = QStringLiteral("SP"), .type = PriceType::None},
         18.0,
         &kBr,
         "Soluções - Preços PFAB"},
        {{.kind = QLatin1Char('S'), .state = QStringLiteral("SP"), .type = PriceType::PMC},
         18.0,
         &kBr,
         "Soluções - Preços PMC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportTitle(c.options, c.aliquota, *c.locale), QString::fromUtf8(c.expected));
}

TEST(ReportHeadings, ColumnsOfTheFamilyAndPriceHeadings)
{
    // For all three kinds the portrait headings are two lines: the first starts with the kind's
    // family word and two blanks and puts Laboratório at index 67, the column where group lines
    // start the laboratory; the second is 99 characters with Preço at index 94.
    for (QChar kind : {QLatin1Char('M'), QLatin1Char('I'), QLatin1Char('S')}) {
        const QStringList portrait = headingLines(kind, false);
        ASSERT_EQ(portrait.size(), 2);
        EXPECT_EQ(portrait[0].indexOf(QStringLiteral("Laboratório")), 67) << portrait[0].toStdString();
        EXPECT_TRUE(portrait[0].startsWith(QString::fromUtf8(reportKind(kind).familyWord) + QStringLiteral("  ")));
        EXPECT_EQ(portrait[1].indexOf(QStringLiteral("Preço")), 94);
        EXPECT_EQ(portrait[1].size(), 99);
        // The free-trade-zone variant keeps the first line and widens the second to 125
        // characters, with three rate columns 12, 13 and 13 characters wide starting at column 87.
        const QStringList zf = headingLines(kind, true);
        EXPECT_EQ(zf[0], portrait[0]);
        EXPECT_TRUE(zf[1].startsWith(QStringLiteral("   Apresentação ")));
        // The labels end in columns 99, 112 and 125.
        EXPECT_EQ(zf[1].indexOf(QStringLiteral(" 17%")) + 4, 99);
        EXPECT_EQ(zf[1].indexOf(QStringLiteral(" 17.5%")) + 6, 112);
        EXPECT_EQ(zf[1].indexOf(QStringLiteral(" 18%")) + 4, 125);
        EXPECT_EQ(zf[1].size(), 125);
    }
    // For 'S' the family word is Solução, seven characters long.
    EXPECT_EQ(headingLines(QLatin1Char('S'), false)[0].left(7), QStringLiteral("Solução"));
}

TEST(ReportLines, GroupLineWheneverTheProductOrTheLaboratoryChanges)
{
    // As the ordering by laboratory gives them: the same product comes back
    // under another laboratory and a product under the same laboratory.
    const std::vector<ReportRow> rows = {
        row("Dipirona", "Alfa", "Gotas", 1),      row("Dipirona", "Alfa", "Comprimido", 2),
        row("Amoxicilina", "Alfa", "Cápsula", 3), row("Dipirona", "Beta", "Gotas", 4),
        row("Dipirona  ", "Beta", "Xarope", 5), // another stored text of the name: a new group
    };
    const QStringList lines = reportLines(QLatin1Char('M'), false, rows, kC);
    QStringList groups;
    // mid(2) skips the two heading lines; presentation lines begin with three blanks and group
    // lines with the product, so only the group lines are kept.
    for (const QString& l : lines.mid(2))
        if (!l.startsWith(QStringLiteral("   ")))
            groups << l.trimmed().simplified();
    // Five rows give four groups: Amoxicilina under Alfa breaks the Dipirona run, Dipirona under
    // Beta is a new group, and "Dipirona  " differs from "Dipirona" because the names are compared
    // as stored, even though simplified() makes both group texts equal here.
    EXPECT_EQ(groups, (QStringList{"Dipirona Alfa", "Amoxicilina Alfa", "Dipirona Beta", "Dipirona Beta"}));
    // Two headings, four group lines and one line per row, since none of these presentations
    // wraps.
    EXPECT_EQ(lines.size(), 2 + 4 + 5);
    // A group line is the product left-justified to 67 columns followed by the laboratory, with
    // nothing after it.
    EXPECT_EQ(lines[2], QStringLiteral("Dipirona").leftJustified(67) + QStringLiteral("Alfa"));
}

TEST(ReportLines, ARowWithoutNamesBeforeAnyOtherHasNoGroupLine)
{
    // Both names are empty before the first row.
    const QStringList lines =
        reportLines(QLatin1Char('M'), false, {row("", "", "Avulsa", 1), row("A", "", "B", 2)}, kC);
    // The running product and laboratory start empty, so a first row with both names empty matches
    // them and gets no group line; the five lines are the two headings, Avulsa, the group line of
    // A, and its B line.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("   Avulsa....")));
    // With an empty laboratory the group line still pads the product to 67 columns: A followed by
    // 66 blanks.
    EXPECT_EQ(lines[3], QString(67, QLatin1Char(' ')).replace(0, 1, QStringLiteral("A")));
}

TEST(ReportLines, LongProductNamesAreNotCut)
{
    const QString name70 = ofLength(70, QLatin1Char('n'));
    // Product and laboratory are trimmed, and padding to 67 never cuts, so a 70-character name is
    // followed by the laboratory with no blank between them.
    const QStringList lines = reportLines(QLatin1Char('M'), false, {row("  " + name70 + " ", " Lab X ", "P")}, kC);
    EXPECT_EQ(lines[2], name70 + QStringLiteral("Lab X"));
    // A 67-character name fills the column exactly and likewise touches the laboratory.
    const QStringList exact = reportLines(QLatin1Char('M'), false, {row(ofLength(67), "Lab", "P")}, kC);
    EXPECT_EQ(exact[2], ofLength(67) + QStringLiteral("Lab"));
}

TEST(ReportLines, PresentationLinesWrapOnceAndLeadToThePrice)
{
    struct Case {
        int length; // of the description
        QStringList expected;
    };
    // The price field is 12 characters, right-aligned, in the C locale's pattern.
    const QString price = QStringLiteral("    1,234.50");
    // Fills with dots up to column 87, where the price field begins; the cases use it only on
    // texts shorter than that.
    auto dotsTo87 = [](const QString& s) { return s + QString(87 - s.size(), QLatin1Char('.')); };
    // A presentation line is three blanks and the description. Up to 87 characters (90 on the
    // line) it takes the dot leader and the price on the same line. From 88 on, the line is cut at
    // 101 characters (3 + 98), and the rest goes on a second line after three blanks; that line
    // gets a leader if it is shorter than 87, and the price in any case. 120 leaves 22, which is
    // 25 with the blanks and then 62 dots; 200 leaves 102, so that line is 105 characters and the
    // price follows directly.
    const Case cases[] = {
        {10, {dotsTo87("   " + ofLength(10)) + price}},
        {84, {"   " + ofLength(84) + price}}, // 87: no full stop
        // 87 characters: 90 + 12 = 102, still one line.
        {87, {"   " + ofLength(87) + price}},
        // 88: the line of 91 goes whole, then three blanks and the leader.
        {88, {"   " + ofLength(88), dotsTo87("   ") + price}},
        {95, {"   " + ofLength(95), dotsTo87("   ") + price}},
        // 98: the line is exactly 101 characters.
        {98, {"   " + ofLength(98), dotsTo87("   ") + price}},
        // 120: 101 characters, then three blanks and the other 22.
        {120, {("   " + ofLength(120)).left(101), dotsTo87("   " + ofLength(120).right(22)) + price}},
        // The rest is not wrapped again nor cut.
        {200, {("   " + ofLength(200)).left(101), "   " + ofLength(200).right(102) + price}},
    };
    for (const Case& c : cases) {
        // The headings and the group line for P and L come first, so mid(3) holds only the
        // presentation lines.
        const QStringList lines = reportLines(QLatin1Char('M'), false, {row("P", "L", ofLength(c.length), 1234.5)}, kC);
        EXPECT_EQ(lines.mid(3), c.expected) << c.length;
    }
    // The presentation is trimmed before it is measured.
    const QStringList trimmed =
        reportLines(QLatin1Char('M'), false, {row("P", "L", "  " + ofLength(87) + "   ", 1234.5)}, kC);
    EXPECT_EQ(trimmed.mid(3), QStringList{"   " + ofLength(87) + price});
}

// For print a long name keeps apart from its laboratory (its words wrap over
// lines of their own) and a long presentation breaks at a blank; the text
// lines above stay as they are.
TEST(ReportLines, PrintKeepsLongNamesApartAndBreaksAtBlanks)
{
    // ReportLayout::Print gives the lines for paper; mid(2) drops the headings, leaving the group
    // lines and then the presentation line.
    const auto print = [](const std::vector<ReportRow>& rows) {
        return reportLines(QLatin1Char('M'), false, rows, kC, ReportLayout::Print).mid(2);
    };
    const QString longName =
        QStringLiteral("Losartana Potássica de liberação prolongada para uso hospitalar "
                       "exclusivo em ambiente controlado, conforme orientação médica especializada");
    // Here a 67-character name without blanks is cut at 65, and the long name's first two pieces,
    // 63 and 60 characters, each stop before a word that would carry them past 65; the last piece
    // is padded to 67 and followed by the laboratory, and a 66-character name fits whole, its
    // padding leaving the one blank.
    struct Case {
        const char* what;
        QString product;
        QStringList groupLines; // the group line(s) for print
    } cases[] = {
        {"a short name", QStringLiteral("Dipirona"), {QStringLiteral("Dipirona").leftJustified(67) + "União Química"}},
        {"66 characters: one blank before the laboratory",
         ofLength(66),
         {ofLength(66) + QStringLiteral(" União Química")}},
        {"67 characters without a blank: cut at 65",
         ofLength(67),
         {ofLength(65), ofLength(67).mid(65).leftJustified(67) + "União Química"}},
        {"a long name breaks at its blanks",
         longName,
         {QStringLiteral("Losartana Potássica de liberação prolongada para uso hospitalar"),
          QStringLiteral("exclusivo em ambiente controlado, conforme orientação médica"),
          QStringLiteral("especializada").leftJustified(67) + "União Química"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines = print({row(c.product, "União Química", "Gotas", 1)});
        // The last line is the presentation line; every line before it is a group line.
        EXPECT_EQ(lines.mid(0, lines.size() - 1), c.groupLines);
        // Each group line, less the laboratory's length, fits in 67 characters; for pieces without
        // the laboratory the subtraction only makes the check looser.
        for (const QString& l : lines.mid(0, lines.size() - 1))
            EXPECT_LE(l.trimmed().size() - QStringLiteral("União Química").size(), 67) << qPrintable(l);
    }
    // The text keeps its layout: the name glued to its laboratory.
    EXPECT_EQ(reportLines(QLatin1Char('M'), false, {row(longName, "União Química", "Gotas", 1)}, kC)[2],
              longName + QStringLiteral("União Química"));

    // A long presentation breaks after its last blank within 101 columns.
    const QString words =
        QStringLiteral("Creme dermatológico 360 mg, caixa com 60 unidades acondicionadas em embalagem "
                       "hospitalar com identificação individual");
    // The three lines are the group line and the presentation in two pieces, the second carrying
    // the dot leader and the price.
    const QStringList lines = print({row("P", "L", words, 1234.5)});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1],
              QStringLiteral("   Creme dermatológico 360 mg, caixa com 60 unidades acondicionadas em embalagem "
                             "hospitalar com"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("   identificação individual....")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("    1,234.50")));
    const QStringList text = reportLines(QLatin1Char('M'), false, {row("P", "L", words, 1234.5)}, kC);
    EXPECT_EQ(text[3], ("   " + words).left(101)); // the text cuts inside a word, as it always has
}

TEST(ReportPrint, HeaderNamesThePriceTypeAndThePrintItsOwnLayout)
{
    const struct {
        QChar kind;
        price::PriceType type;
        const char* text;
    } cases[] = {
        {QLatin1Char('M'), price::PriceType::PMC, "PMC"},   {QLatin1Char('M'), price::PriceType::PFAB, "PFAB"},
        {QLatin1Char('M'), price::PriceType::None, "PFAB"}, {QLatin1Char('I'), price::PriceType::PMC, "PFAB"},
        {QLatin1Char('S'), price::PriceType::PFAB, "PFAB"},
    };
    // PMC is reported only for kind 'M' with PMC chosen; None, PFAB and any other kind give PFAB.
    for (const auto& c : cases) {
        ReportOptions o;
        o.kind = c.kind;
        o.type = c.type;
        EXPECT_EQ(reportPriceType(o), QString::fromLatin1(c.text)) << c.kind.toLatin1();
    }
    // The report keeps text lines and print lines apart: the print job takes printLines,
    // reportText takes lines, and the price basis is "Preço " followed by the price type.
    PriceReport report;
    report.title = QStringLiteral("Relatório");
    report.lines = {QStringLiteral("text")};
    report.printLines = {QStringLiteral("print")};
    report.priceType = QStringLiteral("PMC");
    const print::PrintJob job = reportPrintJob(report, QDate(2026, 11, 5));
    EXPECT_EQ(job.lines, QStringList{QStringLiteral("print")});
    EXPECT_EQ(job.priceBasis, QStringLiteral("Preço PMC"));
    EXPECT_EQ(reportText(report), QStringLiteral("Relatório\ntext\n"));
}

TEST(ReportLines, PricesInTheRegionalPatternAndTheThreeFreeTradeZonePrices)
{
    // Prices are rounded to two decimals: 1234567.891 shows as 1.234.567,89 and 2345.678 as
    // 2.345,68, while 0.005 shows as 0,01.
    const std::vector<ReportRow> rows = {row("P", "L", "Caixa", 1234567.891, {10, 2345.678, 0}),
                                         row("P", "L", "Frasco", 0, {0.005, 99999.99, 1})};
    const QStringList plain = reportLines(QLatin1Char('M'), false, rows, kBr);
    // Without the zone prices the line ends at column 99 with the price, and a zero price still
    // prints 0,00 after its leader.
    EXPECT_TRUE(plain[3].endsWith(QStringLiteral("....1.234.567,89")));
    EXPECT_EQ(plain[3].size(), 99);
    // From index 80 come seven dots up to 87, then 0,00 right-aligned in the 12-character field.
    EXPECT_EQ(plain[4].mid(80), QStringLiteral(".......        0,00"));

    // For kind 'I' with the zone prices, the three prices replace the single price in columns 12,
    // 13 and 13 characters wide from column 87, so the line is 125 long, matching the zone
    // heading.
    const QStringList zf = reportLines(QLatin1Char('I'), true, rows, kBr);
    EXPECT_EQ(zf[1], headingLines(QLatin1Char('I'), true)[1]);
    EXPECT_EQ(zf[3].mid(87), QStringLiteral("       10,00     2.345,68         0,00"));
    EXPECT_EQ(zf[4].mid(87), QStringLiteral("        0,01    99.999,99         1,00"));
    EXPECT_EQ(zf[3].size(), 125);
}

TEST(ReportOrdering, StoredTextsCompareByteByByteWithBlankPadding)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Texts compare as single bytes, the shorter one padded with blanks: "ab" is taken as "ab ",
    // which is greater than "ab" followed by 0x01; upper-case letters come before lower case, and
    // accented letters after plain ones.
    const Case cases[] = {
        {"abc", "abc", 0},         {"abc", "abc   ", 0},             // trailing blanks do not count
        {"abc", "abd", -1},        {"ab", "abc", -1},                // the shorter one padded with blanks
        {"ab\x01", "ab", -1},                                        // a character below the blank
        {"Zebra", "Ácido", -1},                                      // Á is byte 0xC1
        {"apple", "Zebra", 1},                                       // lower case after upper case
        {"D'Ávila", "D'Avila", 1}, {"\xe2\x82\xac", "\xc3\xbf", -1}, // the euro sign is byte 0x80, ÿ is 0xFF
    };
    for (const Case& c : cases) {
        const int d = compareStored(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign is checked, folded to -1, 0 or 1, and the reversed comparison must give
        // the opposite sign.
        EXPECT_EQ((d > 0) - (d < 0), c.sign) << c.a << " / " << c.b;
        const int r = compareStored(QString::fromUtf8(c.b), QString::fromUtf8(c.a));
        EXPECT_EQ((r > 0) - (r < 0), -c.sign) << c.b << " / " << c.a;
    }
}

TEST(ReportText, TitleLineThenEveryLine)
{
    PriceReport r;
    r.title = QStringLiteral("Soluções - Preços PFAB");
    r.lines = headingLines(QLatin1Char('S'), false);
    // reportText is the title and then every line, each followed by a newline.
    EXPECT_EQ(reportText(r), r.title + "\n" + r.lines[0] + "\n" + r.lines[1] + "\n");

    r.editionNumber = 812;
    // The print job takes the title as subtitle and carries the edition number; the form is QRP,
    // and qrpZF once freeTradeZone is set.
    const print::PrintJob portrait = reportPrintJob(r, QDate(2026, 11, 2));
    ASSERT_NE(portrait.form, nullptr);
    EXPECT_STREQ(portrait.form->name, "QRP");
    EXPECT_EQ(portrait.subtitle, r.title);
    EXPECT_EQ(portrait.lines, r.lines);
    EXPECT_EQ(portrait.editionNumber, 812);
    r.freeTradeZone = true;
    EXPECT_STREQ(reportPrintJob(r, QDate(2026, 11, 2)).form->name, "qrpZF");
}
