/*
 * Tests the edition generator behind the test fixtures. The same seed must give the same rows and
 * another seed must change them. The coded edition must hold the clear edition's names encoded,
 * the generated data must cover what the pages and tax states need, and the old layout must lack
 * the upgrade's columns. Extra laboratory and substance rows must appear only when asked for.
 * Results are compared as text, one pipe-joined string per row, so two results match only when
 * order, columns and values all agree.
 */
#include "catalogue/schema_upgrade.h"
#include "shell/cipher.h"
#include "shell/database.h"
#include "support/edition_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace farq;

namespace {

// Cells follow the result set's column order, so the same select on two databases gives lists that
// compare directly.
QStringList dump(EditionDatabase& db, const QString& sql)
{
    QStringList out;
    const DataSet ds = db.query(sql);
    for (const Row r : ds) {
        QStringList cells;
        for (const QString& c : ds.columns())
            cells << r.text(c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST(EditionGenerator, SameSeedGivesTheSameContents)
{
    EditionDatabase a, b, c;
    a.connect(test::editionCopy(test::codedEdition(150)));
    gen::GeneratorOptions same = test::codedEdition(150);
    b.connect(test::editionCopy(same)); // a fresh copy of the same generated template
    gen::GeneratorOptions other = test::codedEdition(150);
    // Only the seed differs from a and b, so any difference in the dump comes from the seed.
    other.seed = 2;
    c.connect(test::editionCopy(other));
    // Ordering by the three key columns makes the dump independent of storage order.
    const QString q = QStringLiteral("select * from FARPRECOS order by FARPRELABOR, FARPREMEDIC, FARPREAPRE");
    EXPECT_EQ(dump(a, q), dump(b, q));
    // The other seed must change at least one row; equal dumps would show the seed has no effect.
    EXPECT_NE(dump(a, q), dump(c, q));
}

TEST(EditionGenerator, GeneratingTwiceWithOneSeedGivesTheSameRows)
{
    QTemporaryDir dir;
    gen::GeneratorOptions o = test::codedEdition(120);
    o.seed = 99;
    // Both files are generated directly from the same options rather than copied, so
    // reproducibility is checked at generation itself.
    gen::generateEdition(dir.filePath(QStringLiteral("a.gdb")), o);
    gen::generateEdition(dir.filePath(QStringLiteral("b.gdb")), o);
    EditionDatabase a, b;
    a.connect(dir.filePath(QStringLiteral("a.gdb")));
    b.connect(dir.filePath(QStringLiteral("b.gdb")));
    for (const char* table : {"FARPRECOS", "FARMEDICAMENTOS", "FARLABORATORIOS", "FARPRECOSSUBSTANCIAS"}) {
        // Ordering by the first three columns by position lets one query text serve all four
        // tables without naming their keys.
        const QString q = QStringLiteral("select * from %1 order by 1, 2, 3").arg(QLatin1String(table));
        // The table name in the failure message tells which table diverged.
        EXPECT_EQ(dump(a, q), dump(b, q)) << table;
    }
}

TEST(EditionGenerator, CodedEditionStoresTheClearEditionsNamesCoded)
{
    EditionDatabase clear, coded;
    clear.connect(test::editionCopy(test::clearEdition(150)));
    coded.connect(test::editionCopy(test::codedEdition(150)));
    const QString q =
        QStringLiteral("select FARMEDCODIGO, FARMEDDESCRICAO, NOVA_ORDEM from FARMEDICAMENTOS order by 1");
    const DataSet a = clear.query(q);
    const DataSet b = coded.query(q);
    // Both editions are generated with the same size, so rows paired by product code are the same
    // product.
    ASSERT_EQ(a.size(), b.size());
    Crypt crypt(true);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const QString plain = a.row(i).text(QStringLiteral("FARMEDDESCRICAO"));
        const QString stored = b.row(i).text(QStringLiteral("FARMEDDESCRICAO"));
        // A coded name has two characters per clear character plus two more: a 10-letter name is
        // stored as 22 characters. A blank-padded value would be longer and fail here.
        EXPECT_EQ(stored.size(), 2 * plain.size() + 2); // never blank-padded
        EXPECT_EQ(crypt.decode(stored), plain);
        // NOVA_ORDEM is null in the clear edition but a positive number in the coded one.
        EXPECT_TRUE(a.row(i).isNull(QStringLiteral("NOVA_ORDEM")));
        EXPECT_GT(b.row(i).integer(QStringLiteral("NOVA_ORDEM")), 0);
    }
}

TEST(EditionGenerator, HoldsWhatThePagesNeed)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::clearEdition(300)));
    // count reads column N of the first row, so each query below names its count N.
    auto count = [&](const QString& sql) { return db.query(sql).row(0).integer(QStringLiteral("N")); };
    for (const char* family : {"M", "I", "S"})
        EXPECT_GT(count(QStringLiteral("select count(*) N from FARPRECOS where FARPREMEDSOLU = '%1'")
                            .arg(QLatin1String(family))),
                  0)
            << family;
    struct StateCase {
        const char* uf;
        double rate;
        double generic;
    } states[] = {{"MG", 18, 12}, {"ZF", 18, 0}, {"RO", 17.5, 0}, {"PR", 19, 0}, {"SP", 18, 0}, {"RJ", 20, 0}};
    for (const StateCase& s : states) {
        const DataSet ds =
            db.query(QStringLiteral("select * from FARESTADOS where ESTADO = '%1'").arg(QLatin1String(s.uf)));
        ASSERT_EQ(ds.size(), 1u) << s.uf;
        EXPECT_EQ(ds.row(0).number(QStringLiteral("ALIQUOTA")), s.rate) << s.uf;
        EXPECT_EQ(ds.row(0).number(QStringLiteral("ALIQUOTAGENERICO")), s.generic) << s.uf;
    }
    EXPECT_GT(count(QStringLiteral("select count(*) N from FARESTADOS where ICMS_ONCOLOGICO = 'S'")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) N from FARSUBSTANCIAS where ONCOLOGICO = 'S'")), 0);
    // Product 00001 must be sold by more than one laboratory.
    EXPECT_GT(count(QStringLiteral("select count(distinct FARPRELABOR) N from FARPRECOS where FARPREMEDIC = '00001'")),
              1);
    EXPECT_GT(count(QStringLiteral("select count(*) N from FARHIERARQUIA where NIVEL = 8")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) N from FARAUXILIAR where TEM_MED = 'S'")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) N from FAREXCLUIDOS")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) N from FARNOVOS")), 0);
    EXPECT_GT(count(QStringLiteral("select count(*) N from FARPRECOS where char_length(FARAPRDESCRICAO) > 100")), 0);
    // The doubled quote inside the SQL literal is one apostrophe, so this counts laboratory names
    // containing an apostrophe.
    EXPECT_GT(count(QStringLiteral("select count(*) N from FARLABORATORIOS where FARLABDESCRICAO containing ''''")), 0);
}

TEST(EditionGenerator, OldLayoutLacksWhatTheUpgradeAdds)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::oldLayoutEdition()));
    EXPECT_FALSE(VerificaNovosCampos(db));
    // The condition 1 = 0 returns no rows but still the column list, which is all hasColumn needs.
    EXPECT_FALSE(db.query(QStringLiteral("select * from FARPRECOSSUBSTANCIAS where 1 = 0"))
                     .hasColumn(QStringLiteral("FARPRE_ZERO")));
    EXPECT_FALSE(db.query(QStringLiteral("select * from FARESTADOS")).hasColumn(QStringLiteral("ALIQUOTAGENERICO")));
    // PMC17_5 must exist even in the old layout.
    EXPECT_TRUE(db.query(QStringLiteral("select * from FARPRECOS where 1 = 0")).hasColumn(QStringLiteral("PMC17_5")));
}

TEST(EditionGenerator, LaboratoryAndSubstanceRowsComeOnlyWhenAskedAndChangeNothingElse)
{
    gen::GeneratorOptions with = test::clearEdition();
    // with differs from the plain edition only by this flag, so any other difference comes from
    // the flag.
    with.laboratorySubstanceRows = true;
    EditionDatabase plain, rows;
    plain.connect(test::editionCopy(test::clearEdition()));
    rows.connect(test::editionCopy(with));
    auto count = [](EditionDatabase& db, const QString& sql) { return db.query(sql).row(0).integer("N"); };

    // Every other row is the same as without the option.
    const QString others = QStringLiteral("select * from FARPRECOS where FARPREMEDIC not in ('A0004', 'A0005') "
                                          "order by FARPRELABOR, FARPREMEDIC, FARPREAPRE");
    EXPECT_EQ(dump(plain, others), dump(rows, others));
    // Without the option neither added product nor laboratory X01 exists.
    EXPECT_EQ(count(plain, "select count(*) N from FARPRECOS where FARPREMEDIC in ('A0004', 'A0005')"), 0);
    EXPECT_EQ(count(plain, "select count(*) N from FARLABORATORIOS where FARLABCODIGO = 'X01'"), 0);

    // The medicine of two substances: four presentations, each under both substances.
    EXPECT_EQ(count(rows, "select count(*) N from FARPRECOS where FARPREMEDIC = 'A0004' and FARPRELABOR = '001'"), 4);
    // The query is distinct, so four presentations under two substances still list just the two
    // codes.
    EXPECT_EQ(dump(rows, "select distinct FARMEDSUBCODIGOSUB from FARPRECOSSUBSTANCIAS where FARPREMEDIC = 'A0004'"),
              (QStringList{"21", "22"}));
    // The four presentation names trim to 68, 69, 99 and 100 characters, listed in ascending
    // order.
    EXPECT_EQ(dump(rows, "select char_length(trim(FARAPRDESCRICAO)) from FARPRECOS where FARPREMEDIC = 'A0004' "
                         "order by 1"),
              (QStringList{"68", "69", "99", "100"}));
    // The generic oncological medicine: "S" on every row, 0 % prices above 0, two laboratories.
    EXPECT_EQ(dump(rows, "select distinct FARPRELABOR from FARPRECOS where FARPREMEDIC = 'A0005'"),
              (QStringList{"001", "002"}));
    // Counting the rows that break a rule makes the check hold for every row, however many there
    // are.
    EXPECT_EQ(count(rows, "select count(*) N from FARPRECOS where FARPREMEDIC = 'A0005' and "
                          "(FARPREGENERICO <> 'S' or FARPPRE_ZERO <= 0 or FARPPRE_ZEROFAB <= 0)"),
              0);
    // The substance rows must also be generic, have a positive 0 % price and point at substance
    // 13, which the next check requires to be oncological.
    EXPECT_EQ(count(rows, "select count(*) N from FARPRECOSSUBSTANCIAS where FARPREMEDIC = 'A0005' and "
                          "(FARPREGENERICO <> 'S' or FARPRE_ZERO <= 0 or FARMEDSUBCODIGOSUB <> 13)"),
              0);
    EXPECT_EQ(count(rows, "select count(*) N from FARSUBSTANCIAS where FARSUBCODIGO = 13 and ONCOLOGICO = 'S'"), 1);
    // A laboratory of every kind without a price row.
    EXPECT_EQ(dump(rows, "select FARLABMED, FARLABMAT, FARLABSOL from FARLABORATORIOS where FARLABCODIGO = 'X01'"),
              QStringList{"S|S|S"});
    // X01 carries all three kind flags yet has no price row.
    EXPECT_EQ(count(rows, "select count(*) N from FARPRECOS where FARPRELABOR = 'X01'"), 0);
}
