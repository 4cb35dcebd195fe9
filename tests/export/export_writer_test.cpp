// The export writer over generated editions: the rows, the prices, the edge
// cases of the price rows, the marks, the fallback query, and files that
// appear complete or not at all.
#include "catalogue/state_rules.h"
#include "export/export_selection.h"
#include "export/export_writer.h"

#include "catalogue/edition.h"
#include "shell/codec.h"
#include "shell/output_file.h"
#include "support/edition_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// Tests the export writer on copies of generated editions. Each test opens an edition through the
// ExportWriter fixture and may change its tables, saved state or marks. It then runs an ExportJob
// into a memory buffer or a file and compares the lines with values read straight from the price
// table. Rows are matched by a 12-character key of laboratory, product and presentation codes,
// which is also how a fixed-width line starts. Statement observers capture the SQL sent, to check
// plans, named codes and counts. The ExportFile fixture adds a temporary folder and checks what is
// left on disk after success, failure, write error and cancel.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace farq::exporter {
namespace {

using price::PriceType;

// Joins the three codes into the key that the fixed-width lines start with, e.g. "001" + "00001" +
// "0001" gives "001000010001"; the delimited test rebuilds the same key from its quoted fields.
QString key(const Row& r)
{
    return r.text(QStringLiteral("FARPRELABOR")) + r.text(QStringLiteral("FARPREMEDIC"))
           + r.text(QStringLiteral("FARPREAPRE"));
}

class ExportWriter : public ::testing::Test {
protected:
    // Every test calls this first: it copies a generated edition (the clear one by default), opens
    // the copy and upgrades it before any query or job uses it.
    void open(const gen::GeneratorOptions& options = test::clearEdition())
    {
        path_ = test::editionCopy(options);
        edition.open(path_);
        edition.upgrade();
    }

    // Starts from the default request for the kind and overrides only content and file type, so
    // every other option keeps its default.
    ExportRequest req(QChar kind, Content content, FileType type) const
    {
        ExportRequest r = defaultRequest(kind, false);
        r.content = content;
        r.fileType = type;
        return r;
    }

    // Takes the free-trade-zone flag from the edition's saved state, not from the request. A
    // failed outcome fails the test without stopping it, and the bytes written so far are still
    // returned.
    QByteArray run(const ExportRequest& r, ExportOutcome* outcome = nullptr)
    {
        ExportJob job(edition, r.kind, farq::price::isFreeTradeZone(edition.savedState()));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ExportOutcome o = job.write(r, buffer);
        if (outcome)
            *outcome = o;
        EXPECT_TRUE(o.ok()) << qPrintable(o.message);
        return buffer.data();
    }

    // The lines of a file, each checked to end with CR LF.
    static QStringList lines(const QByteArray& bytes)
    {
        // An empty file gives no lines and skips the CR LF check.
        QStringList out;
        if (bytes.isEmpty())
            return out;
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Splitting "a\r\nb\r\n" on LF gives "a\r", "b\r" and a trailing empty part. The empty
        // part is dropped, and each remaining part loses its CR and is decoded from Windows-1252.
        QList<QByteArray> parts = bytes.split('\n');
        parts.removeLast();
        for (const QByteArray& p : parts) {
            EXPECT_TRUE(p.endsWith('\r'));
            out << fromCp1252(p.left(p.size() - 1));
        }
        return out;
    }

    // A price column of every row of a kind, by catalogue code.
    QMap<QString, double> column(const QString& name, QChar kind)
    {
        // The column name and the kind are spliced into the SQL text. If two rows share a key, the
        // later one overwrites the earlier.
        QMap<QString, double> m;
        for (const Row r : edition.db().query(
                 QStringLiteral(
                     "select FARPRELABOR, FARPREMEDIC, FARPREAPRE, %1 from FARPRECOS where FARPREMEDSOLU = '%2'")
                     .arg(name)
                     .arg(kind)))
            m.insert(key(r), r.number(name));
        return m;
    }

    qint64 count(const QString& where)
    {
        // The aliases A for the price table and C for the medicines match those used in the
        // callers' conditions. The result is the first column of the single row.
        const DataSet ds = edition.db().query(
            QStringLiteral("select count(*) from FARPRECOS A inner join FARMEDICAMENTOS C on A.FARPREMEDIC = "
                           "C.FARMEDCODIGO where ")
            + where);
        return ds.row(0).integer(ds.columns().first());
    }

    Edition edition;
    QString path_;
};

// Takes 1-based, inclusive columns as a file layout states them, e.g. col(line, 13, 27) is mid(12,
// 15), a 15-character field.
QString col(const QString& line, int first, int last) { return line.mid(first - 1, last - first + 1); }

TEST_F(ExportWriter, OneCrLfLinePerPriceRowInCodeOrder)
{
    open();
    ExportRequest r = req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo);
    r.ean = false;
    ExportOutcome outcome;
    // With EAN off, each fixed line must be exactly the main part plus the TISS field.
    const QStringList out = lines(run(r, &outcome));
    // One line per price row whose product is of type M, and the outcome's row count agrees with
    // the lines written.
    EXPECT_EQ(out.size(), count(QStringLiteral("C.FARMEDTIPO = 'M'")));
    EXPECT_EQ(outcome.rows, out.size());
    EXPECT_FALSE(outcome.fallback);
    QString previous;
    for (const QString& line : out) {
        // 60 of main part, then the TISS code or 10 blanks.
        ASSERT_EQ(line.size(), 70) << qPrintable(line);
        // The comparison is strict, so a repeated key fails as well as one out of order; previous
        // starts empty, so the first line always passes.
        EXPECT_LT(previous, line.left(12));
        previous = line.left(12);
        // Columns 13 to 27 hold the price, right-aligned, with exactly one decimal point.
        EXPECT_EQ(col(line, 13, 27).trimmed().count(QLatin1Char('.')), 1);
        EXPECT_EQ(col(line, 32, 34), QStringLiteral("PMC"));
    }
}

TEST_F(ExportWriter, PriceAndUnitPriceFromTheStateAndTheQuantity)
{
    open();
    // The saved state SP (18 %, no generics rate): PMC is FARPREALIQ1.
    edition.db().execute(QStringLiteral("UPDATE FARAPRESENTACOES SET FARAPRQTDE = 0 WHERE FARAPRCODIGO = '0001'"));
    edition.db().execute(QStringLiteral("UPDATE FARAPRESENTACOES SET FARAPRQTDE = 20 WHERE FARAPRCODIGO = '0002'"));
    edition.db().execute(QStringLiteral("UPDATE FARAPRESENTACOES SET FARAPRQTDE = NULL WHERE FARAPRCODIGO = '0003'"));
    const QMap<QString, double> aliq1 = column(QStringLiteral("FARPREALIQ1"), QLatin1Char('M'));
    const QStringList out = lines(run(req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo)));
    int checked = 0;
    for (const QString& line : out) {
        const double price = aliq1.value(line.left(12));
        EXPECT_EQ(col(line, 13, 27), fitRight(formatNumber(price, 2), 15)) << qPrintable(line);
        // Characters 9 to 12 of the key are the presentation code.
        const QString pres = line.mid(8, 4);
        if (pres == QLatin1String("0001") || pres == QLatin1String("0003")) {
            // Zero and NULL quantities both print as 0, and the unit price then equals the price
            // instead of a division.
            EXPECT_EQ(col(line, 28, 31), QStringLiteral("   0"));
            EXPECT_EQ(col(line, 35, 49), col(line, 13, 27));
            ++checked;
        } else if (pres == QLatin1String("0002")) {
            EXPECT_EQ(col(line, 28, 31), QStringLiteral("  20"));
            // For quantity 20, a price of 31.40 gives a unit price of 1.57.
            EXPECT_EQ(col(line, 35, 49), fitRight(formatNumber(price / 20, 2), 15));
            ++checked;
        }
    }
    // At least three lines must have fallen into the checked cases, so the branches were not
    // skipped.
    EXPECT_GE(checked, 3);
}

TEST_F(ExportWriter, StateRateMatchingNothingGivesZero)
{
    open();
    edition.saveState(QStringLiteral("XV")); // 25 %, no generics rate
    for (const QString& line : lines(run(req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo)))) {
        // A 25 % rate matches no price column, so both the price and the unit price are zero.
        EXPECT_EQ(col(line, 13, 27), QStringLiteral("           0.00"));
        EXPECT_EQ(col(line, 35, 49), QStringLiteral("           0.00"));
    }
}

TEST_F(ExportWriter, MissingStateRowCountsAsRateZero)
{
    open();
    // A state code with no row in the states table; reloadParams makes the edition read the
    // changed parameter before the job is built.
    edition.db().execute(QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'QQ'"));
    edition.reloadParams();
    const QMap<QString, double> zero = column(QStringLiteral("FARPPRE_ZERO"), QLatin1Char('M'));
    const QStringList out = lines(run(req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo)));
    // Guards against a loop that checks nothing.
    ASSERT_FALSE(out.isEmpty());
    for (const QString& line : out)
        EXPECT_EQ(col(line, 13, 27), fitRight(formatNumber(zero.value(line.left(12)), 2), 15));
}

TEST_F(ExportWriter, RateOf17Point4RoundsForMaterialsOnly)
{
    open();
    // Only SP's rate changes, and SP is the saved state the job reads.
    edition.db().execute(QStringLiteral("UPDATE FARESTADOS SET ALIQUOTA = 17.4 WHERE ESTADO = 'SP'"));
    const QMap<QString, double> aliq5 = column(QStringLiteral("FARPREALIQ5"), QLatin1Char('I'));
    const QStringList materials = lines(run(req(QLatin1Char('I'), Content::Codigo, FileType::TamanhoFixo)));
    ASSERT_FALSE(materials.isEmpty());
    for (const QString& line : materials) {
        // Materials at 17.4 % take the FARPREALIQ5 price and print PFB as the price type.
        EXPECT_EQ(col(line, 13, 27), fitRight(formatNumber(aliq5.value(line.left(12)), 2), 15));
        EXPECT_EQ(col(line, 32, 34), QStringLiteral("PFB"));
    }
    for (const QString& line : lines(run(req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo))))
        EXPECT_EQ(col(line, 13, 27), QStringLiteral("           0.00"));
}

TEST_F(ExportWriter, GenericAndOncologicalOverridesReachTheFile)
{
    open();
    // MG has a generics rate: generic medicines ("S" or "s") take the 12 % price.
    edition.saveState(QStringLiteral("MG"));
    QMap<QString, QString> generic;
    for (const Row r : edition.db().query(QStringLiteral(
             "select FARPRELABOR, FARPREMEDIC, FARPREAPRE, FARPREGENERICO from FARPRECOS where FARPREMEDSOLU = 'M'")))
        generic.insert(key(r), r.text(QStringLiteral("FARPREGENERICO")).trimmed());
    // A lower-case "s" must exist in the data so that the case-insensitive match below is really
    // exercised.
    ASSERT_TRUE(generic.values().contains(QStringLiteral("s")));
    const QMap<QString, double> doze = column(QStringLiteral("FARPPRE_DOZE"), QLatin1Char('M'));
    const QMap<QString, double> aliq1 = column(QStringLiteral("FARPREALIQ1"), QLatin1Char('M'));
    for (const QString& line : lines(run(req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo)))) {
        const QString k = line.left(12);
        // "S" and "s" both mark a generic, which takes the 12 % column; any other value takes
        // FARPREALIQ1.
        const bool isGeneric = generic.value(k).toUpper() == QLatin1String("S");
        EXPECT_EQ(col(line, 13, 27), fitRight(formatNumber((isGeneric ? doze : aliq1).value(k), 2), 15))
            << qPrintable(k);
    }

    // GO (17 %) exempts oncological medicines: their 0 % price when it is above 0.
    edition.saveState(QStringLiteral("GO"));
    const QMap<QString, double> zero = column(QStringLiteral("FARPPRE_ZERO"), QLatin1Char('M'));
    const QMap<QString, double> aliq2 = column(QStringLiteral("FARPREALIQ2"), QLatin1Char('M'));
    int oncological = 0;
    for (const QString& line : lines(run(req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo)))) {
        const QString k = line.left(12);
        // Characters 4 to 8 of the key are the product code; only the known oncological product is
        // checked.
        if (k.mid(3, 5) != QLatin1String(gen::known::kProductOnco))
            continue;
        ++oncological;
        // The 0 % price wins only when it is above zero; a 0 % price of 0 falls back to the 17 %
        // price in FARPREALIQ2.
        const double expected = zero.value(k) > 0 ? zero.value(k) : aliq2.value(k);
        EXPECT_EQ(col(line, 13, 27), fitRight(formatNumber(expected, 2), 15)) << qPrintable(k);
    }
    // The edition must contain oncological lines, or the override would go untested.
    EXPECT_GT(oncological, 0);
}

TEST_F(ExportWriter, FreeTradeZoneFixedCodigoPmcHasTheShortMainPart)
{
    open();
    edition.saveState(QStringLiteral("ZF"));
    // In the free-trade zone the PMC price comes from PMCZF17.
    const QMap<QString, double> zf17 = column(QStringLiteral("PMCZF17"), QLatin1Char('M'));
    ExportRequest fixed = req(QLatin1Char('M'), Content::Codigo, FileType::TamanhoFixo);
    fixed.freeTradeZone = true;
    // The unit price is the export price, FARPREZF in the free-trade zone.
    const QMap<QString, double> zfPrice = column(QStringLiteral("FARPREZF"), QLatin1Char('M'));
    QMap<QString, double> quantity;
    for (const Row r : edition.db().query(
             QStringLiteral("select A.FARPRELABOR, A.FARPREMEDIC, A.FARPREAPRE, D.FARAPRQTDE from FARPRECOS A "
                            "inner join FARAPRESENTACOES D on A.FARPREAPRE = D.FARAPRCODIGO")))
        quantity.insert(key(r), r.number(QStringLiteral("FARAPRQTDE")));
    for (const QString& line : lines(run(fixed))) {
        // A 56-character main part, followed by 13 and then 10 more characters.
        ASSERT_EQ(line.size(), 56 + 13 + 10) << qPrintable(line);
        const QString k = line.left(12);
        EXPECT_EQ(col(line, 13, 27), fitRight(formatNumber(zf17.value(k), 2), 15));
        // This layout has no quantity field: the price type follows the price directly, and the
        // unit price follows the type.
        EXPECT_EQ(col(line, 28, 30), QStringLiteral("PMC"));
        const double q = quantity.value(k);
        // Quantity 10 and a FARPREZF price of 50.00 give a unit price of 5.00; a quantity of 0 or
        // a missing one keeps the whole price.
        EXPECT_EQ(col(line, 31, 45), fitRight(formatNumber(q > 0 ? zfPrice.value(k) / q : zfPrice.value(k), 2), 15));
    }
    ExportRequest delimited = fixed;
    delimited.fileType = FileType::Delimitado;
    for (const QString& line : lines(run(delimited)))
        EXPECT_EQ(line.count(QStringLiteral("\",\"")) + 1, 12 + 3) << qPrintable(line); // twelve, EAN, TISS, TUSS
}

TEST_F(ExportWriter, MaterialsWithoutOrdinanceFlagAreOneColumnShorter)
{
    open();
    QSet<QString> empty;
    for (const Row r : edition.db().query(
             QStringLiteral("select FARPRELABOR, FARPREMEDIC, FARPREAPRE from FARPRECOS where FARPREMEDSOLU = 'I' and "
                            "(FARPREPORTARIA is null or FARPREPORTARIA = '')")))
        empty.insert(key(r));
    // The edition must contain materials with an empty ordinance flag for the shorter layout to be
    // checked.
    ASSERT_FALSE(empty.isEmpty());
    int seen = 0;
    for (const QString& line : lines(run(req(QLatin1Char('I'), Content::Codigo, FileType::TamanhoFixo)))) {
        const bool blank = empty.contains(line.left(12));
        seen += blank;
        // An empty ordinance flag drops one character from the main part, 59 instead of 60, before
        // the 10-character TISS field.
        EXPECT_EQ(line.size(), (blank ? 59 : 60) + 10) << qPrintable(line);
    }
    // Each material with an empty flag appeared once in the file.
    EXPECT_EQ(seen, empty.size());
    for (const QString& line : lines(run(req(QLatin1Char('I'), Content::Codigo, FileType::Delimitado)))) {
        const QStringList fields = line.split(QLatin1Char(','));
        // The first three quoted fields rebuild the 12-character key, skipping each opening quote.
        const QString key = fields[0].mid(1, 3) + fields[1].mid(1, 5) + fields[2].mid(1, 4);
        if (empty.contains(key))
            EXPECT_EQ(fields[9], QStringLiteral("\"\"")) << qPrintable(line);
        else
            EXPECT_EQ(fields[9].size(), 3) << qPrintable(line);
    }
}

TEST_F(ExportWriter, HierarchyOnlyForMaterialsWithANode)
{
    open();
    QMap<QString, qint64> nodes;
    for (const Row r : edition.db().query(QStringLiteral(
             "select FARPRELABOR, FARPREMEDIC, FARPREAPRE, FARPREHIERARQUIA from FARPRECOS where FARPREMEDSOLU = 'I'")))
        nodes.insert(key(r), r.integer(QStringLiteral("FARPREHIERARQUIA")));
    // At least one material has node 0, so the case without a hierarchy field is covered.
    ASSERT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](qint64 n) { return n == 0; }));
    ExportRequest r = req(QLatin1Char('I'), Content::Codigo, FileType::TamanhoFixo);
    r.hierarquia = true;
    for (const QString& line : lines(run(r))) {
        const qint64 node = nodes.value(line.left(12));
        // An 80-character line with node 7 leaves a main part of 60 once the TISS field and the
        // hierarchy field are taken off.
        const int main = line.size() - 10 - (node > 0 ? 10 : 0);
        EXPECT_TRUE(main == 59 || main == 60) << qPrintable(line);
        if (node > 0) {
            // A node above 0 is written left-aligned in the last 10 characters.
            EXPECT_EQ(line.right(10), fitLeft(QString::number(node), 10));
        }
    }
}

TEST_F(ExportWriter, CodedEditionWritesDecodedNamesInWindows1252)
{
    open(test::codedEdition());
    const QByteArray bytes = run(req(QLatin1Char('M'), Content::Descricao, FileType::Delimitado));
    // The check is on the raw bytes, so the first name must be written in Windows-1252, not in
    // another encoding.
    EXPECT_TRUE(bytes.startsWith("\"Laborat\xf3rio D'\xc1vila Ltda.\",\"")) << bytes.left(80).constData();
    for (const QString& line : lines(bytes))
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("\"[0-9A-F]{20,}\"")))) << qPrintable(line);
}

TEST_F(ExportWriter, EditionWithoutTussUsesTheFallback)
{
    open();
    // Without the TUSS column the main statement cannot run, and the job must use its fallback
    // query and report it in the outcome.
    edition.db().execute(QStringLiteral("ALTER TABLE FARPRECOS DROP TUSS"));
    ExportOutcome outcome;
    const QStringList cd = lines(run(req(QLatin1Char('M'), Content::CodigoDescricao, FileType::Delimitado), &outcome));
    EXPECT_TRUE(outcome.fallback);
    ASSERT_FALSE(cd.isEmpty());
    for (const QString& line : cd) {
        // The last column is the TISS code: no TUSS, no placeholder.
        EXPECT_EQ(line.mid(line.lastIndexOf(QStringLiteral(",\""))).size(), 13) << qPrintable(line);
        EXPECT_FALSE(line.contains(QStringLiteral("TESTE"))) << qPrintable(line);
    }
    for (const QString& line : lines(run(req(QLatin1Char('M'), Content::Codigo, FileType::Delimitado))))
        EXPECT_TRUE(line.endsWith(QStringLiteral(",\"TESTE\""))) << qPrintable(line);
    for (const QString& line : lines(run(req(QLatin1Char('M'), Content::CodigoDescricao, FileType::TamanhoFixo))))
        EXPECT_TRUE(line.endsWith(QStringLiteral("TESTE   "))) << qPrintable(line);
}

TEST_F(ExportWriter, OnlyMarkedLaboratoriesRestrict)
{
    open();
    writeMark(edition.db(), SelectionList::Laboratories, QStringLiteral("001"), true);
    writeMark(edition.db(), SelectionList::Laboratories, QStringLiteral("003"), true);
    ExportRequest r = req(QLatin1Char('M'), Content::Codigo, FileType::Delimitado);
    r.todos = false;
    const QStringList out = lines(run(r));
    // Only medicine rows of the two marked laboratories are written.
    EXPECT_EQ(out.size(), count(QStringLiteral("C.FARMEDTIPO = 'M' and A.FARPRELABOR in ('001', '003')")));
    for (const QString& line : out)
        EXPECT_TRUE(line.startsWith(QStringLiteral("\"001\"")) || line.startsWith(QStringLiteral("\"003\"")));

    // With "Todos" the marks play no part.
    r.todos = true;
    EXPECT_EQ(lines(run(r)).size(), count(QStringLiteral("C.FARMEDTIPO = 'M'")));

    // A product mark as well: both lists restrict.
    writeMark(edition.db(), SelectionList::Products, QStringLiteral("00001"), true);
    r.todos = false;
    const QStringList both = lines(run(r));
    EXPECT_EQ(both.size(), count(QStringLiteral(
                               "C.FARMEDTIPO = 'M' and A.FARPRELABOR in ('001', '003') and A.FARPREMEDIC = '00001'")));
    // The intersection must be non-empty, or the count comparison would prove nothing.
    EXPECT_FALSE(both.isEmpty());
}

// The marked codes go into the statement beside the marks (the engine then
// reaches their rows through the price table's index); the lines are those
// the marks alone select, and a gauge that is not shown costs no count.
TEST_F(ExportWriter, MarkedCodesAreNamedInTheStatementAndTheCountFollowsTheGauge)
{
    open();
    writeMark(edition.db(), SelectionList::Laboratories, QStringLiteral("002"), true);
    ExportRequest r = req(QLatin1Char('M'), Content::Codigo, FileType::Delimitado);
    r.todos = false;
    QStringList sent;
    // Every statement the database sends is recorded, so the test can find the rows statement and
    // count the count statements.
    edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sent << sql; });
    qint64 total = -1;
    ExportJob job(edition, QLatin1Char('M'), false);
    QBuffer windowBuffer;
    windowBuffer.open(QIODevice::WriteOnly);
    // The callback records the total it receives and returns true, so the run continues.
    ASSERT_TRUE(job.write(r, windowBuffer, [&](qint64, qint64 t) { return total = t, true; }).ok());
    const QStringList window = lines(windowBuffer.data());
    // The rows statement is the one carrying the writer's order by clause.
    const QString rowsStatement = sent.filter(QStringLiteral("order by A.FarPreLabor")).value(0);
    EXPECT_TRUE(rowsStatement.contains(QStringLiteral(" AND B.FLAGSELECAO = 'S' AND A.FARPRELABOR IN ('002')")))
        << qPrintable(rowsStatement);
    // The total for the gauge costs exactly one count statement.
    EXPECT_EQ(sent.filter(QStringLiteral("count(*)")).size(), 1);
    const qint64 expected = count(QStringLiteral("C.FARMEDTIPO = 'M' and A.FARPRELABOR = '002'"));
    EXPECT_EQ(total, expected);
    EXPECT_EQ(window.size(), expected);
    for (const QString& line : window)
        EXPECT_TRUE(line.startsWith(QStringLiteral("\"002\""))) << qPrintable(line);

    // The command line's run marks, without a gauge: the same lines, no count.
    sent.clear();
    // With the gauge hidden the job sends no count statement.
    job.setGaugeShown(false);
    RunMarks marks;
    marks.lists.push_back({SelectionList::Laboratories, {QStringLiteral("002")}});
    QBuffer runBuffer;
    runBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(job.write(
                       r, runBuffer, [&](qint64, qint64 t) { return total = t, true; }, marks)
                    .ok());
    edition.db().setStatementObserver({});
    EXPECT_EQ(runBuffer.data(), windowBuffer.data());
    EXPECT_TRUE(sent.filter(QStringLiteral("count(*)")).isEmpty());
    // The callback still runs, but with a total of 0 when no count is made.
    EXPECT_EQ(total, 0);
}

// A run no list restricts sends a join plan that starts from the products
// of the kind; the lines are those of the engine's own plan, which runs
// restricted by marks, in an edition without the product index, or where
// the index went away after the plan was read.
TEST_F(ExportWriter, WholeKindLooksUpTheProductFirstWithTheSameLines)
{
    open();
    // A second index on the laboratories' code, named so that the plan takes
    // it: dropped later, while a job still names it.
    edition.db().execute(QStringLiteral("CREATE UNIQUE INDEX AA_LABORATORIOS ON FARLABORATORIOS (FARLABCODIGO)"));
    QStringList sent;
    edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sent << sql; });
    // The last rows statement sent.
    auto rowsStatement = [&] {
        const QStringList rows = sent.filter(QStringLiteral("order by A.FarPreLabor"));
        return rows.isEmpty() ? QString() : rows.last();
    };
    const ExportRequest r = req(QLatin1Char('M'), Content::CodigoDescricao, FileType::Delimitado);
    ExportJob job(edition, QLatin1Char('M'), false);
    QBuffer planned;
    planned.open(QIODevice::WriteOnly);
    ASSERT_TRUE(job.write(r, planned).ok());
    // With no restricting list, the statement carries an explicit join plan that starts at A in
    // index order, so the engine never sorts.
    EXPECT_TRUE(rowsStatement().contains(QStringLiteral(" PLAN JOIN (A ORDER \""))) << qPrintable(rowsStatement());
    EXPECT_TRUE(rowsStatement().contains(QStringLiteral(", C INDEX (\"")));
    // The plan names the second laboratory index created above.
    EXPECT_TRUE(rowsStatement().contains(QStringLiteral(", B INDEX (\"AA_LABORATORIOS\"), D INDEX (\"")));
    EXPECT_FALSE(rowsStatement().contains(QStringLiteral("SORT")));
    // queryFor with no marks builds exactly the text that was sent.
    EXPECT_EQ(job.queryFor(r, {}), rowsStatement());
    EXPECT_EQ(lines(planned.data()).size(), count(QStringLiteral("C.FARMEDTIPO = 'M'")));

    // Restricted by marks: the engine's choice.
    sent.clear();
    ExportRequest marked = r;
    marked.todos = false;
    RunMarks marks;
    marks.lists.push_back({SelectionList::Laboratories, {QStringLiteral("002")}});
    QBuffer restricted;
    restricted.open(QIODevice::WriteOnly);
    ASSERT_TRUE(job.write(marked, restricted, {}, marks).ok());
    // With marks the plan is left out and the engine chooses its own.
    EXPECT_FALSE(rowsStatement().contains(QStringLiteral("PLAN"))) << qPrintable(rowsStatement());
    EXPECT_GT(lines(restricted.data()).size(), 0);

    // The index dropped after the job read the plan: the engine refuses the
    // plan and the run sends the statement without it, with the same lines.
    edition.db().execute(QStringLiteral("DROP INDEX AA_LABORATORIOS"));
    sent.clear();
    QBuffer refused;
    refused.open(QIODevice::WriteOnly);
    ASSERT_TRUE(job.write(r, refused).ok());
    edition.db().setStatementObserver({});
    // Plan or not, the bytes are identical.
    EXPECT_EQ(refused.data(), planned.data());
    EXPECT_FALSE(rowsStatement().contains(QStringLiteral("PLAN"))) << qPrintable(rowsStatement());
}

// The plan names the edition's own key and code indexes (their names differ
// from edition to edition).
TEST(ExportStatement, JoinPlanNamesTheEditionsOwnIndexes)
{
    Edition edition;
    edition.open(test::editionCopy(test::clearEdition()));
    // Index names are read from the edition, so the plan starts at A's primary-key index and names
    // the primary-key indexes of C, B and D.
    const QString plan = readJoinPlan(edition.db());
    EXPECT_TRUE(plan.startsWith(QStringLiteral("PLAN JOIN (A ORDER \"RDB$PRIMARY"))) << qPrintable(plan);
    for (const char* s : {", C INDEX (\"RDB$PRIMARY", ", B INDEX (\"RDB$PRIMARY", ", D INDEX (\"RDB$PRIMARY"})
        EXPECT_TRUE(plan.contains(QLatin1String(s))) << s << " " << qPrintable(plan);
}

TEST(ExportStatement, NamesAtMostSoManyMarkedCodes)
{
    const ExportRequest r = defaultRequest(QLatin1Char('M'), false);
    // With its three boolean fields set, the statement gets a flag test plus an IN list for
    // products, laboratories and presentations.
    Selection s{true, true, true};
    s.productCodes = {QStringLiteral("00001")};
    // The quote in O'K must be doubled in the SQL literal.
    s.laboratoryCodes = {QStringLiteral("001"), QStringLiteral("O'K")};
    s.presentationCodes = {QStringLiteral("0001")};
    EXPECT_TRUE(exportQuery(r, s).contains(QStringLiteral(
        " AND C.SELECAO = 'S' AND A.FARPREMEDIC IN ('00001') AND B.FLAGSELECAO = 'S' AND A.FARPRELABOR IN "
        "('001','O''K') AND D.FLAGSELECAO = 'S' AND A.FARPREAPRE IN ('0001') order by")))
        << qPrintable(exportQuery(r, s));
    // This pushes the product list past kMaxNamedCodes entries.
    for (int i = 0; i < kMaxNamedCodes; ++i)
        s.productCodes << QString::number(i);
    // Too many codes drop the product IN list but keep its flag test, so the laboratory flag test
    // comes right after it.
    EXPECT_TRUE(exportQuery(r, s).contains(QStringLiteral(" AND C.SELECAO = 'S' AND B.FLAGSELECAO")));
    // The count statement must filter exactly as the rows statement does, everything from its
    // WHERE up to the order by.
    EXPECT_EQ(exportCountQuery(r, s).section(QStringLiteral(" WHERE "), 1),
              exportQuery(r, s).section(QStringLiteral(" WHERE "), 1).section(QStringLiteral(" order by"), 0, 0));
}

TEST_F(ExportWriter, HiddenOptionsDoNotChangeTheFile)
{
    open();
    for (QChar kind : {QLatin1Char('S'), QLatin1Char('I')}) {
        ExportRequest plain = req(kind, Content::CodigoDescricao, FileType::TamanhoFixo);
        ExportRequest noisy = plain;
        // These options should not reach the output for these kinds.
        noisy.generico = noisy.restrito = noisy.oncologico = noisy.liberado = true;
        noisy.priceType = kind == QLatin1Char('S') ? PriceType::PMC : PriceType::PFAB;
        if (kind == QLatin1Char('S'))
            noisy.hierarquia = noisy.parenteral = true;
        else
            noisy.ean = true;
        // Each kind is checked on its own; the noisy request must write the same bytes as the
        // plain one.
        EXPECT_EQ(run(noisy), run(plain)) << kind.toLatin1();
    }
}

TEST_F(ExportWriter, StatementsDoNotGrowWithTheRows)
{
    open();
    int statements = 0;
    edition.db().setStatementObserver([&](EditionDatabase::Sent, const QString&) { ++statements; });
    ExportRequest r = req(QLatin1Char('M'), Content::Codigo, FileType::Delimitado);
    r.todos = false;
    const QStringList out = lines(run(r));
    edition.db().setStatementObserver({});
    // More than 100 rows, so a per-row statement would exceed the limit.
    ASSERT_GT(out.size(), 100);
    // Three probes, the state row, the oncological context, the count, the
    // join indexes, the rows.
    EXPECT_LE(statements, 11);
}

// ---------------------------------------------------------------- files

// An output file whose device refuses to write past a limit, as a full disk does.
class FailingOutputFile : public OutputFile {
public:
    FailingOutputFile(const QString& path, qint64 limit) : OutputFile(path), limit_(limit) {}

protected:
    // written_ counts only bytes that were accepted. A write that would take the total past the
    // limit is refused whole, with -1 and an error string that the write-error test looks for.
    qint64 writeData(const char* data, qint64 len) override
    {
        if (written_ + len > limit_) {
            setErrorString(QStringLiteral("Não há espaço disponível no dispositivo"));
            return -1;
        }
        written_ += len;
        return OutputFile::writeData(data, len);
    }

private:
    qint64 limit_;
    qint64 written_ = 0;
};

class ExportFile : public ExportWriter {
protected:
    void SetUp() override
    {
        // A folder that could not be created fails the test here, before any test body runs.
        ASSERT_TRUE(out.isValid());
        target = out.filePath(QStringLiteral("precos.txt"));
    }
    // Writes a known earlier file whose bytes the failure tests compare against.
    void writeEarlier()
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo anterior\r\n");
    }
    QByteArray contents() const
    {
        QFile f(target);
        // Returns empty bytes when the file does not exist.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden files are listed too, so a leftover temporary file would show up.
    QStringList files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir out;
    QString target;
};

TEST_F(ExportFile, CompleteFileReplacesTheEarlierOne)
{
    open();
    writeEarlier();
    ExportJob job(edition, QLatin1Char('M'), false);
    const ExportOutcome outcome = job.writeFile(job.defaults(), target);
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.message);
    // The file on disk must match an in-memory run of the same default request byte for byte.
    EXPECT_EQ(contents(), run(job.defaults()));
    // Only the target remains, with no temporary file left beside it.
    EXPECT_EQ(files(), QStringList{QStringLiteral("precos.txt")});
}

TEST_F(ExportFile, FailingQueryLeavesNoFileOrTheEarlierOne)
{
    open();
    // Neither the main statement nor its fallback can be opened.
    edition.db().execute(QStringLiteral("ALTER TABLE FARAPRESENTACOES DROP FARAPRQTDE"));
    ExportJob job(edition, QLatin1Char('M'), false);
    ExportOutcome outcome = job.writeFile(job.defaults(), target);
    EXPECT_EQ(outcome.status, ExportOutcome::Status::Failed);
    EXPECT_FALSE(outcome.message.isEmpty());
    // Without an earlier file, a failure leaves the folder empty.
    EXPECT_TRUE(files().isEmpty());

    writeEarlier();
    outcome = job.writeFile(job.defaults(), target);
    EXPECT_EQ(outcome.status, ExportOutcome::Status::Failed);
    // With an earlier file, a failure leaves it byte-for-byte as it was.
    EXPECT_EQ(contents(), QByteArray("arquivo anterior\r\n"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("precos.txt")});
}

TEST_F(ExportFile, EditionLackingAPriceColumnFailsEvenWithTheFallback)
{
    // A column the run reads, and one of the price row it never reads: the
    // statement names only the first, the edition is refused for either.
    for (const char* column : {"PMC17_5", "FARPRECGREM"}) {
        // The fixture's edition is reused for each column, so the previous copy is disconnected
        // before the next one is opened; on the first pass nothing is connected yet.
        if (edition.db().isConnected())
            edition.db().disconnect();
        open();
        edition.db().execute(QStringLiteral("ALTER TABLE FARPRECOS DROP %1").arg(QLatin1String(column)));
        ExportJob job(edition, QLatin1Char('M'), false);
        const ExportOutcome outcome = job.writeFile(job.defaults(), target);
        EXPECT_EQ(outcome.status, ExportOutcome::Status::Failed) << column;
        EXPECT_EQ(
            outcome.message,
            QStringLiteral("A tabela de preços desta edição não tem a(s) coluna(s) %1").arg(QLatin1String(column)));
        EXPECT_TRUE(files().isEmpty()) << column;
    }
}

TEST_F(ExportFile, WriteErrorKeepsTheEarlierFile)
{
    open();
    writeEarlier();
    ExportJob job(edition, QLatin1Char('M'), false);
    // The output device refuses any write that would pass 4000 bytes, so the run fails partway
    // through the file.
    FailingOutputFile file(target, 4000);
    const ExportOutcome outcome = job.writeFile(job.defaults(), file);
    EXPECT_EQ(outcome.status, ExportOutcome::Status::Failed);
    // The device's error string reaches the outcome's message.
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("espaço"))) << qPrintable(outcome.message);
    EXPECT_EQ(contents(), QByteArray("arquivo anterior\r\n"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("precos.txt")});
}

TEST_F(ExportFile, CancelStopsAndKeepsTheEarlierFile)
{
    // A larger generated edition, so the file takes more than one batch.
    open(test::clearEdition(1500));
    writeEarlier();
    ExportJob job(edition, QLatin1Char('M'), false);
    qint64 seenTotal = 0;
    int calls = 0;
    const ExportOutcome outcome = job.writeFile(job.defaults(), target, [&](qint64 done, qint64 total) {
        ++calls;
        seenTotal = total;
        // The first call reports done as 0 and continues; the second call stops the run.
        return done == 0;
    });
    EXPECT_EQ(outcome.status, ExportOutcome::Status::Cancelled);
    EXPECT_EQ(calls, 2);
    // Cancelled after exactly one batch was written.
    EXPECT_EQ(outcome.rows, qint64(kExportBatchRows));
    EXPECT_GT(seenTotal, outcome.rows);
    // The total seen by the callback is the full row count, not the rows done so far.
    EXPECT_EQ(seenTotal, count(QStringLiteral("C.FARMEDTIPO = 'M'")));
    EXPECT_EQ(contents(), QByteArray("arquivo anterior\r\n"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("precos.txt")});
}

TEST_F(ExportFile, UnwritableFolderIsAFailure)
{
    open();
    ExportJob job(edition, QLatin1Char('M'), false);
    // The target's parent folders do not exist, so the file cannot be created.
    const ExportOutcome outcome = job.writeFile(job.defaults(), out.filePath(QStringLiteral("nao/existe/precos.txt")));
    EXPECT_EQ(outcome.status, ExportOutcome::Status::Failed);
    EXPECT_FALSE(outcome.message.isEmpty());
}

} // namespace
} // namespace farq::exporter
