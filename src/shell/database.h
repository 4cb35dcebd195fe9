#pragma once
// The program's one connection to the edition database: Firebird embedded,
// opened by path through the engine's own client interface, or a Firebird
// server's edition (SERVIDOR[/PORTA]:CAMINHO) reached over the network.
#include "shell/dataset.h"
#include "shell/edition_location.h"
#include "shell/errors.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace farq {

struct ConnectionSettings {
    QString database; // path of the edition file, or SERVIDOR[/PORTA]:CAMINHO
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("plumvotex");
    QString role = QStringLiteral("RoleName");
    int dialect = 3;
    EditionLocation location;
};

// How long a connection to a server waits for it to answer: half the start's
// bound, at most kServerConnectTimeoutSeconds (the programs' own bound gives
// exactly that).
inline constexpr int kServerConnectTimeoutSeconds = 10;
int serverConnectTimeoutSeconds();

// How long a call to a served edition may go without an answer (no row, no
// reply) before the connection is given up: a server frozen in the middle
// of a page, or a network that swallows packets, would otherwise be waited
// for as long as the system's TCP keeps the connection. Generous, so that a
// busy server sorting a large result is not mistaken for a frozen one; the
// environment's FARQ_ESPERA_SERVIDOR (seconds) sets another.
inline constexpr int kServerSilenceSeconds = 60;

// A served edition's failures, each with its Portuguese message (the
// password never in it).
class ServerLoginRefused : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
// Out of reach, stopped, the connection lost, or the wire encryption refused.
class ServerUnreachable : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
// The connected user lacks a right a statement needs; the statement changed
// nothing.
class MissingRight : public DatabaseError {
public:
    MissingRight(const QString& message, const QString& right, const QString& object)
        : DatabaseError(message), right_(right), object_(object)
    {}
    const QString& right() const { return right_; }
    const QString& object() const { return object_; }

private:
    QString right_;
    QString object_;
};

struct FailureContext;

class EditionDatabase {
public:
    EditionDatabase();
    ~EditionDatabase();
    EditionDatabase(const EditionDatabase&) = delete;
    EditionDatabase& operator=(const EditionDatabase&) = delete;

    // The edition file beside the running executable.
    static QString defaultEditionPath();
    // Settings rebuilt before every connect: the path always follows the
    // executable unless an explicit path is given. A served edition
    // (SERVIDOR[/PORTA]:CAMINHO) connects with the login given.
    static ConnectionSettings settingsFor(const QString& path = QString(), const ServerLogin& login = {});

    void connect(const QString& path = QString(), const ServerLogin& login = {});
    // The edition is served by a Firebird server (not opened embedded).
    bool isRemote() const;
    // The connected user (SYSDBA embedded).
    QString user() const;
    // Ends every transaction still open on the connection (rolled back; their
    // cursors read no more) and detaches. Throws DatabaseError when the
    // engine refuses to detach; the object is disconnected all the same.
    void disconnect();
    bool isConnected() const;
    const QString& path() const;
    // Why the open edition may only be read (read-only media, no right to
    // write the file), in Portuguese, or an empty text. Such an edition is
    // consulted through a private copy that goes with the connection:
    // nothing written through this connection reaches the edition, so
    // whatever must write to it refuses first, naming this reason.
    QString readOnlyReason() const;

    // A new edition replaces the edition file while other programs have it
    // open, here or through a server. Before the swap the installation
    // writes a mark into the file it replaces (the database's description,
    // kReplacedMark...): every program attached to it finds the mark with
    // one small query, reopens the path, and finds the new edition there.
    //
    // True when the file this connection has open carries the mark, or when
    // its path (a local file) now names another file.
    bool replaced();
    // Writes the mark into this connection's file (note says by whom), or
    // takes it away (an empty note). Only the installation calls it.
    void markReplaced(const QString& note);
    // The mark as the file held it when the connection opened (empty: none).
    const QString& markAtOpen() const;

    class Cursor;
    class Transaction;

    // Runs a query in its own read-only transaction and returns every row.
    // The column list is there even when no row is returned.
    DataSet query(const QString& sql);
    // Sends a statement without parameters or result rows in its own
    // read-write transaction, committed at once.
    void execute(const QString& sql);
    // Opens a query whose rows are read a batch at a time (the export of a
    // whole edition), in its own read-only transaction that lasts as long as
    // the cursor. Throws DatabaseError when it cannot be opened (a missing
    // column among them).
    std::unique_ptr<Cursor> openCursor(const QString& sql);

    // Rows of a query read a batch at a time, for results too large to hold
    // in memory at once.
    class Cursor {
    public:
        ~Cursor();
        const QStringList& columns() const;
        // Only these columns (named as columns() names them, in any case)
        // are read from the rows fetched from now on; the others come as
        // nulls. For a statement that returns more columns than its reader
        // uses (a "select A.*").
        void readOnly(const QStringList& columns);
        // Replaces the rows of `batch` with the next rows, at most maxRows;
        // false (and an empty batch) once every row has been read. Throws
        // DatabaseError when the rows cannot be read, among them when the
        // cursor's transaction has ended before the last row.
        bool fetch(DataSet& batch, std::size_t maxRows);

        struct Impl; // made by openCursor
        explicit Cursor(std::unique_ptr<Impl> impl);

    private:
        std::unique_ptr<Impl> d;
    };

    // One transaction of the connection, for work that must be seen whole or
    // not at all, or reads that must see one state of the edition:
    //
    //     auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
    //     tx.execute("UPDATE ...");
    //     const DataSet rows = tx.query("select ...");
    //     tx.commit();   // without it, everything is rolled back
    //
    // Read committed, record versions, waiting on locks. A read-only
    // transaction refuses every write with a DatabaseError. A snapshot
    // transaction writes too, but sees the edition as it was when it began
    // (plus its own changes): work that must not see what other connections
    // commit meanwhile; changing a row another connection changed since it
    // began fails with the engine's update conflict. The object ends
    // the transaction when it goes: rolled back unless commit() succeeded.
    // Cursors opened in it read until it ends. Every failure is a
    // DatabaseError with the engine's message; after a failed statement the
    // transaction is still open, and it is the caller's to commit what went
    // before or to let it roll back.
    class Transaction {
    public:
        enum class Kind { ReadOnly, ReadWrite, Snapshot };

        // lockTimeout: how long a statement waits for a row another
        // connection is changing before it fails with the engine's lock
        // time-out; zero waits as long as it takes.
        Transaction(EditionDatabase& db, Kind kind, std::chrono::seconds lockTimeout = {});
        ~Transaction();
        Transaction(Transaction&&) noexcept;
        Transaction& operator=(Transaction&&) noexcept;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        Kind kind() const { return kind_; }
        // Started and neither committed nor rolled back (nor ended by a
        // disconnect).
        bool isActive() const;

        // As EditionDatabase::query / execute / openCursor, inside this
        // transaction.
        DataSet query(const QString& sql);
        void execute(const QString& sql);
        std::unique_ptr<Cursor> openCursor(const QString& sql);

        // Makes the work permanent. Throws DatabaseError when the engine
        // refuses; the transaction is then still open (and rolled back when
        // the object goes). Open cursors of the transaction are closed first.
        void commit();
        // Undoes the work now; nothing happens when it has already ended.
        void rollback();

        struct State;

    private:
        Kind kind_;
        std::shared_ptr<State> d;
    };
    Transaction begin(Transaction::Kind kind, std::chrono::seconds lockTimeout = {})
    {
        return Transaction(*this, kind, lockTimeout);
    }

    // Every statement text sent, with whether it was a query (query(),
    // openCursor()) or a directly executed statement (execute()), for those
    // who need to know; transactions report theirs the same way.
    enum class Sent { Query, Statement };
    void setStatementObserver(std::function<void(Sent, const QString&)> observer);

    // Bulk writing with a prepared statement inside one transaction of its
    // own, used by the edition generator. Rolled back unless committed.
    class Bulk {
    public:
        ~Bulk();
        void run(const std::vector<Value>& params);
        void commit();

        struct Impl; // made by prepareBulk
        explicit Bulk(std::unique_ptr<Impl> impl);

    private:
        std::unique_ptr<Impl> d;
    };
    std::unique_ptr<Bulk> prepareBulk(const QString& sql);

    // Creates an empty database file (page size 8192, no default character
    // set) and leaves this object connected to it.
    void create(const QString& path);

    // Points the client at the Firebird root beside the executable (its
    // firebird.conf lets several processes share one edition file), unless
    // FIREBIRD is already set, and gives the engine's shared lock files a
    // folder of the programs' own (defaultLockFolderFor the edition), unless
    // FIREBIRD_LOCK was set when the program started: a user's window and
    // command line share it, so they share an edition, and a process killed
    // at a bad moment never blocks other users or other programs of the
    // machine that use the engine. Must run before the first connection; the
    // programs run it again with the edition they chose before opening it.
    static void prepareClientEnvironment(const QString& editionPath = QString());
    // The lock folder of an edition: one per user, the user who owns the
    // edition file (the one running the program when the file is not there
    // yet or is on a server), so that every process that opens one file,
    // whoever runs it, shares one lock table with the others.
    static QString defaultLockFolderFor(const QString& editionPath);
    // The folder of the engine's lock files for this process.
    static QString lockFolder();

    // Runs the engine's own validation of the database file at path (every
    // page of every table and index read and checked, as the engine's
    // maintenance tool does while the file stays online) and returns the
    // lines it reported. Throws DatabaseError when the file cannot be
    // validated at all.
    static QStringList validateFile(const QString& path);

    // Cancels what every open connection of the process is running (a
    // statement, a wait on a lock): it fails with the engine's "operation was
    // cancelled". Safe from any thread; the ending of the programs by a
    // signal and the bound of a start use it.
    static void cancelAll();

    struct Impl; // the attachment and the transactions open on it

private:
    void open(const ConnectionSettings& settings, bool create);

    std::unique_ptr<Impl> d;
};

using Transaction = EditionDatabase::Transaction;

// The engine refused a change because another connection changed the same
// row at the same moment (an update conflict), or held it past the
// transaction's lock timeout (isLockTimeout too).
bool isWriteConflict(const DatabaseError& e);
bool isLockTimeout(const DatabaseError& e);
// The statement was cancelled (cancelAll: a signal, a start's bound).
bool isCancelled(const DatabaseError& e);
// The start of the mark of a replaced edition, in the database's
// description (plain ASCII: the description's character set is the
// engine's own, whatever the connection's).
inline const QString kReplacedMark = QStringLiteral("FARQ: edicao substituida");

// A write refused because the edition it was meant for has been replaced by
// a new edition: nothing was written (never into the previous edition).
class EditionReplaced : public DatabaseError {
public:
    EditionReplaced()
        : DatabaseError(QStringLiteral("Uma nova edição foi instalada no lugar da edição aberta; nada foi gravado na "
                                       "edição anterior."))
    {}
};

// The lock folders the programs use unless FIREBIRD_LOCK names another: this
// prefix and the number of the user who owns the edition.
inline const QString kLockFolderPrefix = QStringLiteral("/tmp/farmaquion-firebird-");

// The room the engine's lock files may take in their folder: the lock table
// and the monitoring table of an edition take 1 MB each, the trace and
// event tables a little more.
inline constexpr qint64 kLockFolderRoom = 3 * 1024 * 1024;

// Why the engine could not keep its lock files in folder (not a folder, no
// right to write there, a full disk), in Portuguese, or an empty text. Every
// connection asks first: the engine itself would end the process (SIGBUS)
// on a full disk.
QString lockFolderProblem(const QString& folder);

// How long a start (connecting, reading the parameters, upgrading the
// schema) waits for the engine before it gives up and says why.
inline constexpr std::chrono::milliseconds kStartBound{20000};
// The bound a start uses: kStartBound, unless FARQ_LIMITE_INICIO_MS names
// another (tests shorten it so that a start that must time out does so in
// seconds).
std::chrono::milliseconds startBound();

// The engine did not answer within a start's bound. stuck(): it did not even
// give its thread back, so the process can only end without the engine's own
// shutdown (quickExit).
class EngineTimeout : public DatabaseError {
public:
    EngineTimeout(const QString& message, bool stuck) : DatabaseError(message), stuck_(stuck) {}
    bool stuck() const { return stuck_; }

private:
    bool stuck_;
};

// Runs a start's work on the edition at path on a thread of its own and
// waits at most `bound`: then cancels what the engine runs, and throws
// EngineTimeout with a message that names the file and the lock folder. The
// work's own failures are thrown as they are.
void runWithinBound(const std::function<void()>& work, const QString& path,
                    std::chrono::milliseconds bound = startBound());
// True once a start's work stayed inside the engine after its bound.
bool engineAbandoned();
// Ends the process now with code, without the engine's shutdown (which would
// wait for a thread the engine never gives back). Streams of the C library
// are flushed first.
[[noreturn]] void quickExit(int code);

} // namespace farq
