/*
 * Exercises EditionDatabase on copies of a clear edition: typed row values, statements committed
 * at once, engine errors, connecting to missing, invalid and accented paths, and sharing the file
 * with the command line. DatabaseTest connects db to a copy in SetUp; tests needing a second view
 * open another EditionDatabase on the same path. The transaction tests show that query and
 * openCursor on the connection run read-only and read committed, that work done through begin() is
 * seen by others only after commit and is rolled back however else it ends, and that cursors fail
 * once their transaction ends. The last tests count the engine's open transactions and statements
 * around repeated failures, and cancel writes from another thread.
 */
#include "shell/codec.h"
#include "shell/database.h"
#include "support/edition_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace farq;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, connecting db to the copy this test works on.
        path = test::editionCopy(test::clearEdition(80));
        db.connect(path);
    }
    QString path;
    EditionDatabase db;
};

} // namespace

TEST_F(DatabaseTest, ColumnsAreThereEvenWithoutRows)
{
    const DataSet ds = db.query(QStringLiteral("select * from FARPRECOS where 1 = 0"));
    EXPECT_TRUE(ds.empty());
    EXPECT_TRUE(ds.hasColumn(QStringLiteral("FARPRELABOR")));
    EXPECT_TRUE(ds.hasColumn(QStringLiteral("FARPPRE_ZERO")));
    EXPECT_TRUE(ds.hasColumn(QStringLiteral("farpremedic"))); // by name, any case
}

TEST_F(DatabaseTest, ValuesAreTypedAndCharIsNotTrimmed)
{
    db.execute(QStringLiteral("INSERT INTO FARSUBSTANCIAS (FARSUBCODIGO, FARSUBDESCRICAO, ONCOLOGICO) "
                              "VALUES (900, 'Ação d''água', NULL)"));
    // Each column checks one conversion: integer, padded CHAR text, NULL, double, date and a
    // NUMERIC with three decimals.
    const DataSet ds = db.query(QStringLiteral(
        "select FARSUBCODIGO, FARSUBDESCRICAO, ONCOLOGICO, CAST(1.25 AS DOUBLE PRECISION) D, "
        "CAST('2026-11-01' AS DATE) DT, CAST(12.345 AS NUMERIC(9,3)) N from FARSUBSTANCIAS where FARSUBCODIGO = 900"));
    ASSERT_EQ(ds.size(), 1u);
    const Row r = ds.row(0);
    EXPECT_TRUE(r.value(QStringLiteral("FARSUBCODIGO")).isInteger());
    EXPECT_EQ(r.integer(QStringLiteral("FARSUBCODIGO")), 900);
    const QString name = r.text(QStringLiteral("FARSUBDESCRICAO"));
    EXPECT_EQ(name.size(), 60); // CHAR(60), padding kept
    EXPECT_EQ(name.trimmed(), QStringLiteral("Ação d'água"));
    // A NULL reads as empty text and as 0.0, so only isNull tells it from a real empty or zero
    // value.
    EXPECT_TRUE(r.isNull(QStringLiteral("ONCOLOGICO")));
    EXPECT_EQ(r.text(QStringLiteral("ONCOLOGICO")), QString());
    EXPECT_EQ(r.number(QStringLiteral("ONCOLOGICO")), 0.0);
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("D")), 1.25);
    EXPECT_EQ(r.date(QStringLiteral("DT")), QDate(2026, 11, 1));
    EXPECT_DOUBLE_EQ(r.number(QStringLiteral("N")), 12.345);
}

TEST_F(DatabaseTest, EveryByteValueSurvivesTheDatabase)
{
    // Every byte value from 1 to 255 as its CP1252 character, byte 0 left out; passed as a
    // parameter and read back, the string must match exactly.
    QString all;
    for (int b = 1; b < 256; ++b)
        all += fromCp1252(QByteArray(1, char(b)));
    auto bulk =
        db.prepareBulk(QStringLiteral("INSERT INTO FARMEDICAMENTOS (FARMEDCODIGO, FARMEDDESCRICAO) VALUES (?, ?)"));
    bulk->run({QStringLiteral("99999"), all});
    bulk->commit();
    const DataSet ds =
        db.query(QStringLiteral("select FARMEDDESCRICAO from FARMEDICAMENTOS where FARMEDCODIGO = '99999'"));
    ASSERT_EQ(ds.size(), 1u);
    EXPECT_EQ(ds.row(0).text(QStringLiteral("FARMEDDESCRICAO")), all);
}

TEST_F(DatabaseTest, ExecutedStatementsAreCommittedAtOnce)
{
    db.execute(QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'RJ'"));
    // A connection opened afterwards sees RJ, so execute() committed without any call to commit.
    EditionDatabase other;
    other.connect(path);
    EXPECT_EQ(other.query(QStringLiteral("select * from FARPARAMETROS")).row(0).text(QStringLiteral("FARPARAESTADO")),
              QStringLiteral("RJ"));
}

TEST_F(DatabaseTest, ErrorsCarryTheEngineMessage)
{
    try {
        db.query(QStringLiteral("select NO_SUCH_COLUMN from FARESTADOS"));
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // The message carries both the engine's text and the column name.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Column unknown"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("NO_SUCH_COLUMN")));
    }
    // The connection is still usable after an error.
    EXPECT_FALSE(db.query(QStringLiteral("select * from FARESTADOS")).empty());
}

TEST(DatabaseConnect, MissingFileNamesTheFile)
{
    EditionDatabase db;
    try {
        // The path does not exist; the error must name it and leave the connection closed.
        db.connect(QStringLiteral("/nonexistent/pasta/FARQDB.GDB"));
        FAIL() << "connected";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent/pasta/FARQDB.GDB")));
    }
    EXPECT_FALSE(db.isConnected());
}

TEST(DatabaseConnect, UnreadableFileGivesTheEngineReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FARQDB.GDB"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Any text that is not a Firebird database will do; only a non-empty engine message is
    // required.
    f.write("isto não é um banco de dados Firebird");
    f.close();
    EditionDatabase db;
    try {
        db.connect(path);
        FAIL() << "connected";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(DatabaseConnect, FolderWithBlanksAndAccents)
{
    const QString source = test::editionCopy(test::clearEdition(80));
    QTemporaryDir dir;
    // Blanks, accents and a nested folder in the path; db.path() must give it back exactly as
    // given.
    const QString folder = dir.filePath(QStringLiteral("Edições de Preço/São Paulo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/FARQDB.GDB");
    ASSERT_TRUE(QFile::copy(source, path));
    EditionDatabase db;
    db.connect(path);
    EXPECT_EQ(db.path(), path);
    EXPECT_FALSE(db.query(QStringLiteral("select * from FARPARAMETROS")).empty());
}

TEST(DatabaseConnect, DefaultPathIsBesideTheExecutable)
{
    const QString p = EditionDatabase::defaultEditionPath();
    EXPECT_TRUE(p.endsWith(QStringLiteral("/FARQDB.GDB")));
    EXPECT_EQ(QFileInfo(p).absolutePath(), QCoreApplication::applicationDirPath());
    // settingsFor() without a path uses the default edition path; with a path it fills in a fixed
    // user, password, role and dialect 3.
    EXPECT_EQ(EditionDatabase::settingsFor().database, p);
    const ConnectionSettings s = EditionDatabase::settingsFor(QStringLiteral("/x/y.gdb"));
    EXPECT_EQ(s.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(s.password, QStringLiteral("plumvotex"));
    EXPECT_EQ(s.role, QStringLiteral("RoleName"));
    EXPECT_EQ(s.dialect, 3);
}

TEST(DatabaseConnect, AnotherProcessCanUseTheEditionWhileItIsOpen)
{
    // The command line comes from FARQ_CLI, or else farmaquion-cli beside the test executable.
    const QString cli = qEnvironmentVariable("FARQ_CLI", QCoreApplication::applicationDirPath() + "/farmaquion-cli");
    ASSERT_FALSE(cli.isEmpty());
    const QString path = test::editionCopy(test::clearEdition(80));
    EditionDatabase db;
    db.connect(path);
    QProcess p;
    p.start(cli, {QStringLiteral("--banco"), path, QStringLiteral("estado"), QStringLiteral("RJ")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // db stays connected while the command line writes; its queries read committed data, so this
    // one sees RJ.
    EXPECT_EQ(db.query(QStringLiteral("select FARPARAESTADO from FARPARAMETROS"))
                  .row(0)
                  .text(QStringLiteral("FARPARAESTADO")),
              QStringLiteral("RJ"));
}

// ---------------------------------------------------------------------------
// Transactions

namespace {

QString savedStateIn(EditionDatabase& db)
{
    // Reads the state from the first row of FARPARAMETROS; the clear edition starts at SP, which
    // the tests take as the unchanged value.
    return db.query(QStringLiteral("select FARPARAESTADO from FARPARAMETROS"))
        .row(0)
        .text(QStringLiteral("FARPARAESTADO"));
}

qint64 countIn(EditionDatabase& db, const QString& sql)
{
    const DataSet ds = db.query(sql);
    // The first column is read by whatever name the engine gave it, so count(*) needs no alias.
    return ds.row(0).integer(ds.columns().value(0));
}

// kSaveRJ and kAddSubstance are the two changes the transaction tests make; kCountSubstance gives
// 1 once the second is there and 0 otherwise.
const QString kSaveRJ = QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'RJ'");
const QString kAddSubstance =
    QStringLiteral("INSERT INTO FARSUBSTANCIAS (FARSUBCODIGO, FARSUBDESCRICAO, ONCOLOGICO) VALUES (901, 'Nova', 'N')");
const QString kCountSubstance = QStringLiteral("select count(*) from FARSUBSTANCIAS where FARSUBCODIGO = 901");

// The transaction a statement runs in, as the engine describes it.
const QString kOwnTransaction =
    QStringLiteral("select MON$READ_ONLY RO, MON$ISOLATION_MODE ISO, MON$LOCK_TIMEOUT LT, CURRENT_TRANSACTION ID "
                   "from MON$TRANSACTIONS where MON$TRANSACTION_ID = CURRENT_TRANSACTION");

} // namespace

TEST_F(DatabaseTest, CommitMakesSeveralChangesVisibleToAnotherConnectionTogether)
{
    EditionDatabase other;
    other.connect(path);
    auto tx = db.begin(Transaction::Kind::ReadWrite);
    EXPECT_EQ(tx.kind(), Transaction::Kind::ReadWrite);
    tx.execute(kSaveRJ);
    tx.execute(kAddSubstance);
    // The transaction reads its own work; another connection reads the
    // edition as it was, without waiting.
    EXPECT_EQ(tx.query(QStringLiteral("select FARPARAESTADO from FARPARAMETROS"))
                  .row(0)
                  .text(QStringLiteral("FARPARAESTADO")),
              QStringLiteral("RJ"));
    EXPECT_EQ(savedStateIn(other), QStringLiteral("SP"));
    EXPECT_EQ(countIn(other, kCountSubstance), 0);
    ASSERT_TRUE(tx.isActive());
    tx.commit();
    EXPECT_FALSE(tx.isActive());
    // Both changes appear to other together, only after commit.
    EXPECT_EQ(savedStateIn(other), QStringLiteral("RJ"));
    EXPECT_EQ(countIn(other, kCountSubstance), 1);
    // An ended transaction runs nothing more and cannot be committed twice.
    EXPECT_THROW(tx.execute(kSaveRJ), DatabaseError);
    EXPECT_THROW(tx.query(kCountSubstance), DatabaseError);
    EXPECT_THROW(tx.openCursor(kCountSubstance), DatabaseError);
    EXPECT_THROW(tx.commit(), DatabaseError);
}

TEST_F(DatabaseTest, WorkNotCommittedIsRolledBackHoweverTheTransactionEnds)
{
    struct Case {
        const char* ending;
        std::function<void(Transaction&)> end;
    };
    // Each case ends tx another way without commit; afterwards other must still read SP and no
    // substance 901.
    const Case cases[] = {
        {.ending = "the object goes", .end = [](Transaction&) {}},
        {.ending = "rollback()", .end = [](Transaction& tx) { tx.rollback(); }},
        {.ending = "moved into another that goes", .end = [](Transaction& tx) { Transaction gone = std::move(tx); }},
        {.ending = "replaced by another transaction",
         .end = [this](Transaction& tx) { tx = db.begin(Transaction::Kind::ReadOnly); }},
        {.ending = "an exception through its scope",
         .end = [](Transaction&) { throw DatabaseError(QStringLiteral("falha no meio")); }},
        {.ending = "a failed statement, then nothing",
         .end = [](Transaction& tx) { tx.execute(QStringLiteral("UPDATE NAO_EXISTE SET X = 1")); }},
        {.ending = "the connection is closed", .end = [this](Transaction&) { db.disconnect(); }},
    };
    EditionDatabase other;
    other.connect(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        // The closing case disconnects db, so the next case reconnects first.
        if (!db.isConnected())
            db.connect(path);
        // Cases that throw, on purpose or from the failed UPDATE, land in this catch after tx has
        // been destroyed, like the others.
        try {
            auto tx = db.begin(Transaction::Kind::ReadWrite);
            tx.execute(kSaveRJ);
            tx.execute(kAddSubstance);
            c.end(tx);
        } catch (const DatabaseError&) {
        }
        EXPECT_EQ(savedStateIn(other), QStringLiteral("SP"));
        EXPECT_EQ(countIn(other, kCountSubstance), 0);
    }
}

TEST_F(DatabaseTest, FailedStatementLeavesTheTransactionOpenForTheCaller)
{
    auto tx = db.begin(Transaction::Kind::ReadWrite);
    tx.execute(kSaveRJ);
    try {
        // The column does not exist; the error must not end tx, so the RJ update before it is
        // still committed below.
        tx.execute(QStringLiteral("UPDATE FARPARAMETROS SET NAO_EXISTE = 1"));
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NAO_EXISTE"))) << e.message().toStdString();
    }
    ASSERT_TRUE(tx.isActive());
    tx.execute(kAddSubstance);
    tx.commit();
    EXPECT_EQ(savedStateIn(db), QStringLiteral("RJ"));
    EXPECT_EQ(countIn(db, kCountSubstance), 1);
}

TEST_F(DatabaseTest, ReadOnlyTransactionRefusesEveryWrite)
{
    const char* const writes[] = {
        "UPDATE FARPARAMETROS SET FARPARAESTADO = 'RJ'",
        "INSERT INTO FARSUBSTANCIAS (FARSUBCODIGO, FARSUBDESCRICAO, ONCOLOGICO) VALUES (901, 'Nova', 'N')",
        "DELETE FROM FARESTADOS",
        "ALTER TABLE FARESTADOS ADD NOVA_COLUNA INTEGER",
    };
    const std::int64_t states = countIn(db, QStringLiteral("select count(*) from FARESTADOS"));
    for (const char* sql : writes) {
        SCOPED_TRACE(sql);
        auto tx = db.begin(Transaction::Kind::ReadOnly);
        // Each write gets a fresh read-only transaction, which can still be committed after the
        // refusal, writing nothing.
        try {
            tx.execute(QString::fromLatin1(sql));
            ADD_FAILURE() << "written";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("read-only"))) << e.message().toStdString();
        }
        tx.commit();
    }
    // Reads go through read-only transactions: a write sent as a query is
    // refused just the same.
    EXPECT_THROW(db.query(kSaveRJ), DatabaseError);
    EXPECT_EQ(savedStateIn(db), QStringLiteral("SP"));
    EXPECT_EQ(countIn(db, QStringLiteral("select count(*) from FARESTADOS")), states);
    // The ALTER TABLE was refused too, so no column was added.
    EXPECT_FALSE(db.query(QStringLiteral("select * from FARESTADOS")).hasColumn(QStringLiteral("NOVA_COLUNA")));
}

TEST_F(DatabaseTest, EachWayOfReadingRunsInTheTransactionItShould)
{
    struct Case {
        const char* way;
        std::function<DataSet()> read;
        bool readOnly;
    };
    // fetch returns false once no rows remain; all keeps the last batch that had rows, which for
    // these one-row queries holds the only row.
    auto cursorRows = [](std::unique_ptr<EditionDatabase::Cursor> c) {
        DataSet all;
        DataSet batch;
        while (c->fetch(batch, 10))
            all = batch;
        return all;
    };
    // The transactions from begin() are temporaries that last to the end of each full expression,
    // long enough for the query or the cursor to read its row.
    const Case cases[] = {
        {.way = "query()", .read = [&] { return db.query(kOwnTransaction); }, .readOnly = true},
        {.way = "openCursor()", .read = [&] { return cursorRows(db.openCursor(kOwnTransaction)); }, .readOnly = true},
        {.way = "read-only transaction",
         .read = [&] { return db.begin(Transaction::Kind::ReadOnly).query(kOwnTransaction); },
         .readOnly = true},
        {.way = "read-write transaction",
         .read = [&] { return db.begin(Transaction::Kind::ReadWrite).query(kOwnTransaction); },
         .readOnly = false},
        {.way = "cursor of a read-write transaction",
         .read = [&] { return cursorRows(db.begin(Transaction::Kind::ReadWrite).openCursor(kOwnTransaction)); },
         .readOnly = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const DataSet ds = c.read();
        ASSERT_EQ(ds.size(), 1u);
        EXPECT_EQ(ds.row(0).integer(QStringLiteral("RO")), c.readOnly ? 1 : 0);
        EXPECT_EQ(ds.row(0).integer(QStringLiteral("ISO")), 2); // read committed, record versions
        EXPECT_EQ(ds.row(0).integer(QStringLiteral("LT")), -1); // waits on locks
    }
}

TEST_F(DatabaseTest, QueriesStatementsAndCursorsShareOneTransaction)
{
    // The transaction's id, compared before the cursors, from a cursor and after them.
    const QString id = QStringLiteral("select CURRENT_TRANSACTION ID from RDB$DATABASE");
    const QString marked = QStringLiteral("select FARMEDCODIGO from FARMEDICAMENTOS where SELECAO = 'S' order by 1");
    auto tx = db.begin(Transaction::Kind::ReadWrite);
    const std::int64_t first = tx.query(id).row(0).integer(QStringLiteral("ID"));
    // All marks are cleared first, so within tx exactly 00001 and 00003 are marked.
    tx.execute(QStringLiteral("UPDATE FARMEDICAMENTOS SET SELECAO = 'N'"));
    tx.execute(QStringLiteral("UPDATE FARMEDICAMENTOS SET SELECAO = 'S' WHERE FARMEDCODIGO IN ('00001', '00003')"));
    // Two cursors at once, both seeing the marks not yet committed.
    auto cursor = tx.openCursor(marked);
    auto idCursor = tx.openCursor(id);
    DataSet batch;
    ASSERT_TRUE(idCursor->fetch(batch, 10));
    EXPECT_EQ(batch.row(0).integer(QStringLiteral("ID")), first);
    QStringList codes;
    // Batches of one row, read until fetch returns false.
    while (cursor->fetch(batch, 1))
        codes << batch.row(0).text(QStringLiteral("FARMEDCODIGO")).trimmed();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("00001"), QStringLiteral("00003")}));
    EXPECT_FALSE(cursor->fetch(batch, 1)); // read to the end, it stays so
    EXPECT_EQ(tx.query(id).row(0).integer(QStringLiteral("ID")), first);
    // The connection's own query runs outside tx and does not see its uncommitted marks.
    EXPECT_EQ(db.query(marked).size(), 0u); // not committed yet
    tx.commit();
    EXPECT_EQ(db.query(marked).size(), 2u);
}

TEST_F(DatabaseTest, CursorReadsOnlyTheColumnsNamed)
{
    const QString sql =
        QStringLiteral("select FARPRELABOR, FARPREMEDIC, FARPREAPRE, FARPREALIQ1 from FARPRECOS order by 1, 2, 3");
    const DataSet all = db.query(sql);
    auto cursor = db.openCursor(sql);
    // Names match whatever their case, and a name the query lacks is accepted without error.
    cursor->readOnly({QStringLiteral("farpremedic"), QStringLiteral("FARPREALIQ1"), QStringLiteral("NO_SUCH")});
    DataSet batch;
    std::size_t row = 0;
    // Batches of 7; row counts across batches to line each row up with all, which has the same
    // order.
    while (cursor->fetch(batch, 7)) {
        EXPECT_EQ(batch.columns(), all.columns()); // every column is still there
        for (std::size_t i = 0; i < batch.size(); ++i, ++row) {
            // Columns left out stay in the batch but read as NULL.
            EXPECT_TRUE(batch.row(i).isNull(QStringLiteral("FARPRELABOR")));
            EXPECT_TRUE(batch.row(i).isNull(QStringLiteral("FARPREAPRE")));
            EXPECT_EQ(batch.row(i).text(QStringLiteral("FARPREMEDIC")),
                      all.row(row).text(QStringLiteral("FARPREMEDIC")));
            EXPECT_EQ(batch.row(i).number(QStringLiteral("FARPREALIQ1")),
                      all.row(row).number(QStringLiteral("FARPREALIQ1")));
        }
    }
    // Every row came through, and there was at least one.
    EXPECT_EQ(row, all.size());
    EXPECT_GT(row, 0u);
}

TEST_F(DatabaseTest, CursorWhoseTransactionEndsEarlySaysSo)
{
    const QString prices = QStringLiteral("select FARPREMEDIC from FARPRECOS");
    DataSet batch;
    {
        auto tx = db.begin(Transaction::Kind::ReadOnly);
        auto cursor = tx.openCursor(prices);
        ASSERT_TRUE(cursor->fetch(batch, 5));
        // Committing ends tx; the cursor's next fetch throws and leaves batch empty.
        tx.commit();
        EXPECT_THROW(cursor->fetch(batch, 5), DatabaseError);
        EXPECT_TRUE(batch.empty());
    }
    {
        auto cursor = db.begin(Transaction::Kind::ReadOnly).openCursor(prices); // the transaction goes at once
        EXPECT_THROW(cursor->fetch(batch, 5), DatabaseError);
    }
    // Closing the connection ends transactions and cursors still open; it
    // still detaches, and the objects left behind are harmless.
    auto tx = db.begin(Transaction::Kind::ReadWrite);
    tx.execute(kSaveRJ);
    auto cursor = tx.openCursor(prices);
    auto own = db.openCursor(prices);
    ASSERT_TRUE(own->fetch(batch, 5));
    EXPECT_NO_THROW(db.disconnect());
    EXPECT_FALSE(db.isConnected());
    EXPECT_FALSE(tx.isActive());
    EXPECT_THROW(tx.execute(kSaveRJ), DatabaseError);
    EXPECT_THROW(cursor->fetch(batch, 5), DatabaseError);
    EXPECT_THROW(own->fetch(batch, 5), DatabaseError);
    EXPECT_THROW(db.begin(Transaction::Kind::ReadOnly), DatabaseError);
    db.connect(path);
    // The RJ write in tx was never committed, so the reconnected db reads SP.
    EXPECT_EQ(savedStateIn(db), QStringLiteral("SP"));
}

TEST_F(DatabaseTest, StatementObserverHearsTransactionsToo)
{
    QStringList sent;
    db.setStatementObserver([&](EditionDatabase::Sent kind, const QString& sql) {
        // Statements from execute() are reported as S, queries and cursors as Q; begin and commit
        // are not reported, so three entries are expected.
        sent << (kind == EditionDatabase::Sent::Query ? QStringLiteral("Q ") : QStringLiteral("S ")) + sql;
    });
    auto tx = db.begin(Transaction::Kind::ReadWrite);
    tx.execute(kSaveRJ);
    tx.query(kCountSubstance);
    tx.openCursor(kCountSubstance);
    tx.commit();
    EXPECT_EQ(sent, (QStringList{QStringLiteral("S ") + kSaveRJ, QStringLiteral("Q ") + kCountSubstance,
                                 QStringLiteral("Q ") + kCountSubstance}));
}

// ---------------------------------------------------------------------------
// Failures leave nothing open

namespace {

// What the connection holds in the engine: its transactions and statements.
struct Held {
    std::int64_t transactions;
    std::int64_t statements;
    // The defaulted equality compares both counts, so one EXPECT_EQ checks them together.
    bool operator==(const Held&) const = default;
};

Held held(EditionDatabase& db)
{
    // held's own query is counted the same way in both snapshots, so only transactions or
    // statements left behind by the failures change the result.
    const DataSet ds = db.query(QStringLiteral(
        "select (select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = CURRENT_CONNECTION) T, "
        "(select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = CURRENT_CONNECTION) S from RDB$DATABASE"));
    return {ds.row(0).integer(QStringLiteral("T")), ds.row(0).integer(QStringLiteral("S"))};
}

} // namespace

TEST_F(DatabaseTest, FailuresLeaveNothingOpenAndTheConnectionGoesOn)
{
    // Failing when prepared, while rows are read (the engine's conversion),
    // and in our decoding after a blob of the same row was read.
    const char* const failing[] = {
        "select NAO_EXISTE from FARESTADOS",
        "select ESTADO, cast(ESTADO as integer) N from FARESTADOS",
        "select cast(DESCRICAO as blob sub_type text) B, CURRENT_TIME T from FARESTADOS",
    };
    // Reads until fetch returns false, letting whatever the cursor throws pass to the caller.
    auto readAll = [](std::unique_ptr<EditionDatabase::Cursor> c) {
        DataSet batch;
        while (c->fetch(batch, 7)) {
        }
    };
    // Each way meets the failing SQL differently: directly, through a cursor, after a good query
    // in a read-only transaction, and in a read-write transaction holding a write and another open
    // cursor; the last two ignore the SQL and send a write where only reads are allowed.
    const std::function<void(const QString&)> ways[] = {
        [&](const QString& sql) { db.query(sql); },
        [&](const QString& sql) { readAll(db.openCursor(sql)); },
        [&](const QString& sql) {
            auto tx = db.begin(Transaction::Kind::ReadOnly);
            tx.query(QStringLiteral("select * from FARESTADOS"));
            tx.query(sql);
        },
        [&](const QString& sql) {
            auto tx = db.begin(Transaction::Kind::ReadWrite);
            tx.execute(kSaveRJ);
            auto open = tx.openCursor(QStringLiteral("select * from FARPRECOS"));
            // The throw skips commit, so the RJ write is rolled back and the state stays SP.
            readAll(tx.openCursor(sql));
            tx.commit();
        },
        // Writes refused by read-only transactions.
        [&](const QString&) { db.query(kSaveRJ); },
        [&](const QString&) { db.begin(Transaction::Kind::ReadOnly).execute(kSaveRJ); },
    };
    const std::int64_t states = countIn(db, QStringLiteral("select count(*) from FARESTADOS"));
    const Held before = held(db);
    // 50 rounds of 3 texts and 6 ways make 900 failures, so anything each one left open would pile
    // up in the counts.
    for (int round = 0; round < 50; ++round)
        for (const char* sql : failing)
            for (const auto& way : ways)
                EXPECT_THROW(way(QString::fromLatin1(sql)), DatabaseError) << sql;
    EXPECT_EQ(held(db), before);
    EXPECT_EQ(savedStateIn(db), QStringLiteral("SP"));
    // After all the failures the connection still closes and reopens on the same file.
    EXPECT_NO_THROW(db.disconnect());
    db.connect(path);
    EXPECT_EQ(countIn(db, QStringLiteral("select count(*) from FARESTADOS")), states);
}

// A signal cancels whatever the connections are doing, at any moment: every
// write it meets ends in our own error (the caller then says it was
// interrupted) or is committed, and never lets the engine's own exception
// escape the program (which would end it without a word).
TEST_F(DatabaseTest, WritesCancelledAtAnyMomentEndInOurError)
{
    std::atomic<bool> writing{true};
    // Calls cancelAll every 300 microseconds until the writes are done, so cancels land at
    // different points of begin, execute and commit.
    std::thread signal([&] {
        while (writing) {
            EditionDatabase::cancelAll();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    int cancelled = 0;
    int other = 0;
    for (int i = 0; i < 400; ++i) {
        try {
            auto tx = db.begin(Transaction::Kind::ReadWrite);
            // Odd rounds write RJ, even ones SP.
            tx.execute(i % 2 ? kSaveRJ : QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'SP'"));
            tx.commit();
        } catch (const DatabaseError& e) {
            // Other DatabaseErrors are caught but not counted.
            if (isCancelled(e))
                ++cancelled;
        } catch (...) {
            // Any other exception type means the engine's own exception got past EditionDatabase.
            ++other;
        }
    }
    writing = false;
    // The thread is stopped and joined before the counts are checked.
    signal.join();
    EXPECT_EQ(other, 0) << "the engine's exception escaped " << other << " times";
    EXPECT_GT(cancelled, 0) << "no write met the cancel";
}
