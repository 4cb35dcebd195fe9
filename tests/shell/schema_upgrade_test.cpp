/*
 * Drives the start-up schema upgrade on copies of fixture editions and checks both what it sends
 * and what it leaves. Recorder hooks the connection's statement observer and files each sent text
 * as a statement or a query. The tests then compare the exact statement list with the upgrade
 * constants in their fixed order: substance prices, prices, the generic-rate column, then the zero
 * and MG fills. Editions start old, up to date, half upgraded or stopped partway, and upgradeState
 * or direct counts confirm the result. The last test bounds a start whose row another connection
 * holds.
 */
#include "catalogue/schema_upgrade.h"
#include "catalogue/state_rules.h"
#include "shell/database.h"
#include "support/edition_fixture.h"
#include "support/held_change.h"
#include "support/upgrade_state.h"

#include <gtest/gtest.h>

using namespace farq;

namespace {

// The observer lambda captures this, so the recorder must outlive every statement the connection
// sends while it is attached.
struct Recorder {
    QStringList statements;
    QStringList queries;
    void attach(EditionDatabase& db)
    {
        db.setStatementObserver([this](EditionDatabase::Sent kind, const QString& sql) {
            (kind == EditionDatabase::Sent::Statement ? statements : queries) << sql;
        });
    }
};

// The four columns each ALTER adds, used to check that no existing row got a value.
const char* const kNewPriceColumns[] = {"FARPPRE_ZERO", "FARPPRE_DOZE", "FARPPRE_ZEROFAB", "FARPPRE_DOZEFAB"};
const char* const kNewSubstanceColumns[] = {"FARPRE_ZERO", "FARPRE_DOZE", "FARPRE_ZEROFAB", "FARPRE_DOZEFAB"};

} // namespace

TEST(SchemaUpgrade, OldEditionGetsEveryColumnNullInExistingRows)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::oldLayoutEdition()));
    // The probe reports false before the upgrade and true after it.
    EXPECT_FALSE(VerificaNovosCampos(db));
    const auto before =
        db.query(QStringLiteral("select count(*) N from FARPRECOS")).row(0).integer(QStringLiteral("N"));
    ASSERT_GT(before, 0);

    Recorder rec;
    rec.attach(db);
    upgradeAtStart(db);
    // All five statements, in this order and nothing else.
    EXPECT_EQ(rec.statements, (QStringList{upgrade::kAddSubstancePrices, upgrade::kAddPrices, upgrade::kAddGenericRate,
                                           upgrade::kGenericRateZero, upgrade::kGenericRateMG}));
    EXPECT_TRUE(VerificaNovosCampos(db));

    for (const char* c : kNewPriceColumns) {
        const DataSet ds =
            db.query(QStringLiteral("select count(*) N from FARPRECOS where %1 is not null").arg(QLatin1String(c)));
        EXPECT_EQ(ds.row(0).integer(QStringLiteral("N")), 0) << c;
    }
    for (const char* c : kNewSubstanceColumns) {
        // count(*) counts every row but count(column) skips nulls, so N > 0 with F == 0 means that
        // rows exist and all of them are null.
        const DataSet ds =
            db.query(QStringLiteral("select count(*) N, count(%1) F from FARPRECOSSUBSTANCIAS").arg(QLatin1String(c)));
        EXPECT_GT(ds.row(0).integer(QStringLiteral("N")), 0) << c;
        EXPECT_EQ(ds.row(0).integer(QStringLiteral("F")), 0) << c;
    }
    const DataSet states = openStates(db);
    ASSERT_GT(states.size(), 20u);
    for (const Row r : states) {
        // After the fills MG reads 12 and every other state reads 0, with none left null.
        const double expected = r.text(QStringLiteral("ESTADO")) == QLatin1String("MG") ? 12.0 : 0.0;
        EXPECT_FALSE(r.isNull(QStringLiteral("ALIQUOTAGENERICO")));
        EXPECT_EQ(r.number(QStringLiteral("ALIQUOTAGENERICO")), expected)
            << r.text(QStringLiteral("ESTADO")).toStdString();
    }
}

TEST(SchemaUpgrade, StatementTextsAreTheEditionsOwn)
{
    // Compared character for character, including the spacing, the quoting and the CR LF of the
    // states query.
    EXPECT_EQ(upgrade::kAddSubstancePrices,
              QStringLiteral(
                  " ALTER TABLE FARPRECOSSUBSTANCIAS  ADD FARPRE_ZERO DOUBLE PRECISION,   ADD \"FARPRE_DOZE \" "
                  "DOUBLE PRECISION,  ADD FARPRE_ZEROFAB DOUBLE PRECISION,  ADD FARPRE_DOZEFAB DOUBLE PRECISION "));
    EXPECT_EQ(
        upgrade::kAddPrices,
        QStringLiteral(" ALTER TABLE FARPRECOS  ADD FARPPRE_ZERO DOUBLE PRECISION,  ADD FARPPRE_DOZE DOUBLE "
                       "PRECISION,  ADD FARPPRE_ZEROFAB DOUBLE PRECISION,  ADD FARPPRE_DOZEFAB DOUBLE PRECISION "));
    EXPECT_EQ(price::kStatesQuery, QStringLiteral("select * from FARESTADOS\r\nORDER BY Estado"));
}

TEST(SchemaUpgrade, UpToDateEditionReceivesNoStatement)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::clearEdition(80)));
    Recorder rec;
    rec.attach(db);
    upgradeAtStart(db);
    EXPECT_TRUE(rec.statements.isEmpty()) << rec.statements.join(QLatin1Char('\n')).toStdString();
    // The price probe is the first query sent, and finding the columns, nothing is altered.
    EXPECT_EQ(rec.queries.first(), upgrade::kProbePrices);
}

TEST(SchemaUpgrade, EmptyPriceTableWithTheColumnCountsAsUpgraded)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::clearEdition(80)));
    // An empty table still counts as upgraded, so the probe cannot depend on reading a price row.
    db.execute(QStringLiteral("DELETE FROM FARPRECOS"));
    EXPECT_TRUE(VerificaNovosCampos(db));
    Recorder rec;
    rec.attach(db);
    upgradeAtStart(db);
    EXPECT_TRUE(rec.statements.isEmpty());
}

TEST(SchemaUpgrade, MissingGenericRateAloneIsAddedByTheProbe)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::clearEdition(80)));
    db.execute(QStringLiteral("ALTER TABLE FARESTADOS DROP ALIQUOTAGENERICO"));
    Recorder rec;
    rec.attach(db);
    upgradeAtStart(db);
    // Only the states table lacks its column, so only the three generic-rate statements are sent.
    EXPECT_EQ(rec.statements,
              (QStringList{upgrade::kAddGenericRate, upgrade::kGenericRateZero, upgrade::kGenericRateMG}));
    // openStates then returns every row of FARESTADOS.
    EXPECT_EQ(openStates(db).size(), db.query(QStringLiteral("select * from FARESTADOS")).size());
}

using test::kColumnsOnly;
using test::kOld;
using test::kUpgraded;
using test::UpgradeState;
using test::upgradeState;

TEST(SchemaUpgrade, HalfUpgradedEditionIsFinished)
{
    // The substance table already has its columns while FARPRECOS lacks its
    // own, as an upgrade stopped after its first statement left it.
    EditionDatabase db;
    db.connect(test::editionCopy(test::oldLayoutEdition()));
    // Runs the first statement by hand, leaving the substance columns without the price ones.
    db.execute(upgrade::kAddSubstancePrices);
    Recorder rec;
    rec.attach(db);
    upgradeAtStart(db);
    EXPECT_EQ(rec.statements, (QStringList{upgrade::kAddPrices, upgrade::kAddGenericRate, upgrade::kGenericRateZero,
                                           upgrade::kGenericRateMG}));
    EXPECT_EQ(upgradeState(db), kUpgraded);
}

TEST(SchemaUpgrade, GenericRateAddedButNeverFilledIsFilledAtTheNextStart)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::clearEdition(80)));
    db.execute(QStringLiteral("ALTER TABLE FARESTADOS DROP ALIQUOTAGENERICO"));
    db.execute(upgrade::kAddGenericRate);
    Recorder rec;
    rec.attach(db);
    upgradeAtStart(db);
    // The column already exists, so only the two fills run.
    EXPECT_EQ(rec.statements, (QStringList{upgrade::kGenericRateZero, upgrade::kGenericRateMG}));
    EXPECT_EQ(upgradeState(db), kUpgraded);
}

// An upgrade that stops before any of its statements is as good as a start
// killed there: the edition is either as it was or has every column, and the
// next start finishes it.
TEST(SchemaUpgrade, StoppedAtAnyStatementTheNextStartFinishes)
{
    const QStringList statements{upgrade::kAddSubstancePrices, upgrade::kAddPrices, upgrade::kAddGenericRate,
                                 upgrade::kGenericRateZero, upgrade::kGenericRateMG};
    for (const QString& stopAt : statements) {
        SCOPED_TRACE(stopAt.toStdString());
        const QString path = test::editionCopy(test::oldLayoutEdition());
        {
            EditionDatabase db;
            db.connect(path);
            // Throwing from the observer when the chosen text is sent stops the upgrade at that
            // statement.
            db.setStatementObserver([&](EditionDatabase::Sent, const QString& sql) {
                if (sql == stopAt)
                    throw DatabaseError(QStringLiteral("parado"));
            });
            EXPECT_THROW(upgradeAtStart(db), DatabaseError);
            // Cleared so the state check below runs unobserved.
            db.setStatementObserver({});
            const UpgradeState left = upgradeState(db);
            // Stopped at index 3 or 4, the three ALTERs have run and only the fills are missing,
            // so the state is kColumnsOnly; stopped at index 0 to 2, the edition must read as
            // kOld.
            const bool ddlDone = statements.indexOf(stopAt) >= 3;
            const UpgradeState expected = ddlDone ? kColumnsOnly : kOld;
            EXPECT_EQ(left, expected);
        }
        // A fresh connection on the same file stands for the next start and must finish the
        // upgrade.
        EditionDatabase db;
        db.connect(path);
        upgradeAtStart(db);
        EXPECT_EQ(upgradeState(db), kUpgraded);
    }
}

TEST(SchemaUpgrade, AfterANewEditionTheProbeWaitsForTheNextStart)
{
    EditionDatabase db;
    db.connect(test::editionCopy(test::oldLayoutEdition()));
    Recorder rec;
    rec.attach(db);
    upgradeAfterNewEdition(db);
    // The states probe ran inside CriaNovosCampos, so the generics rate is there too.
    EXPECT_TRUE(VerificaNovosCampos(db));
    EXPECT_NO_THROW(openStates(db));
    // All five statements ran in this one call, the generic-rate ones included.
    EXPECT_EQ(rec.statements.size(), 5);
}

// A start cancelled at its bound (another program holds the row its upgrade
// changes) stops at once: a retry of the cancelled statement waited again,
// the start's thread stayed inside the engine after the bound, and the
// program could only be ended by force, leaving its locks behind.
TEST(SchemaUpgrade, AStartCancelledAtItsBoundGivesItsThreadBack)
{
    const QString path = test::editionCopy(test::clearEdition(60));
    // Another connection holds the row that the start's upgrade changes, keeping the upgrade
    // waiting.
    test::HeldStartUpgrade held(path);

    bool timedOut = false;
    try {
        // runWithinBound gives the start 2000 ms; past that it throws EngineTimeout.
        runWithinBound(
            [&] {
                EditionDatabase db;
                db.connect(path);
                upgradeAtStart(db);
            },
            path, std::chrono::milliseconds(2000));
    } catch (const EngineTimeout& e) {
        timedOut = true;
        // stuck() is false when the start's thread came back from the engine rather than staying
        // inside it.
        EXPECT_FALSE(e.stuck()) << qPrintable(e.message());
    }
    EXPECT_TRUE(timedOut);
    // Releasing the held row lets the same connection finish the upgrade, so no state keeps a null
    // rate.
    held.rollback();
    // The edition is left for the next start to finish.
    upgradeAtStart(held.db());
    EXPECT_EQ(held.db()
                  .query(QStringLiteral("select count(*) N from FARESTADOS where ALIQUOTAGENERICO is null"))
                  .row(0)
                  .integer(QStringLiteral("N")),
              0);
}
