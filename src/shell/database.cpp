#include "shell/database.h"

#include "shell/codec.h"
#include "shell/output_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <firebird/Interface.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace Firebird;

namespace farq {
namespace {

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

QString statusText(const IStatus* st)
{
    char buf[4096];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, const_cast<IStatus*>(st));
    return fromCp1252(buf, static_cast<qsizetype>(std::strlen(buf))).trimmed();
}

// A status that throws FbException on error and frees itself.
struct Status {
    Status() : w(master()->getStatus()) {}
    ~Status() { w.dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ThrowStatusWrapper w;
    ThrowStatusWrapper* operator&() { return &w; }
};

// A status for ending objects on the way out: errors are looked at, never
// thrown.
struct QuietStatus {
    QuietStatus() : raw(master()->getStatus()), w(raw) {}
    ~QuietStatus() { raw->dispose(); }
    QuietStatus(const QuietStatus&) = delete;
    QuietStatus& operator=(const QuietStatus&) = delete;
    bool failed() const { return (w.getState() & IStatus::STATE_ERRORS) != 0; }
    IStatus* raw;
    CheckStatusWrapper w;
};

// How an object that is still open is ended when its owner goes without
// ending it (after an error, or a transaction nobody committed): the
// object's own ending call, which frees the interface when it succeeds, and
// a plain release of the reference when even that fails.
template <class T, class End>
void endOrRelease(T* p, End end) noexcept
{
    QuietStatus st;
    end(p, &st.w);
    if (st.failed())
        p->release();
}
void endQuietly(IResultSet* p) noexcept
{
    endOrRelease(p, [](IResultSet* r, CheckStatusWrapper* s) { r->close(s); });
}
void endQuietly(IStatement* p) noexcept
{
    endOrRelease(p, [](IStatement* x, CheckStatusWrapper* s) { x->free(s); });
}
void endQuietly(IBlob* p) noexcept
{
    endOrRelease(p, [](IBlob* b, CheckStatusWrapper* s) { b->cancel(s); });
}
void endQuietly(ITransaction* p) noexcept
{
    endOrRelease(p, [](ITransaction* t, CheckStatusWrapper* s) { t->rollback(s); });
}
void endQuietly(IAttachment* p) noexcept
{
    endOrRelease(p, [](IAttachment* a, CheckStatusWrapper* s) { a->detach(s); });
}
void endQuietly(IXpbBuilder* p) noexcept { p->dispose(); }
void endQuietly(IMessageMetadata* p) noexcept { p->release(); }
void endQuietly(IProvider* p) noexcept { p->release(); }

// Owns one Firebird interface and ends it, the quiet way above, when it goes
// unless an ending call of the normal path (commit, close, free, detach)
// succeeded first. No other code releases a Firebird interface.
template <class T>
class Handle {
public:
    Handle() = default;
    explicit Handle(T* p) noexcept : p_(p) {}
    ~Handle() { reset(); }
    Handle(Handle&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.p_, nullptr));
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    void reset(T* p = nullptr) noexcept
    {
        if (T* old = std::exchange(p_, p))
            endQuietly(old);
    }
    // Runs an ending call that frees the interface when it succeeds; when it
    // throws, the object is still owned here and ended quietly later.
    template <class End>
    void end(End&& call)
    {
        call(p_);
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// Runs engine calls, turning the engine's failures into ours.
template <class F>
decltype(auto) engine(F&& f)
{
    try {
        return f();
    } catch (const FbException& e) {
        throw DatabaseError(statusText(e.getStatus()));
    }
}

QByteArray encodePath(const QString& path) { return QFile::encodeName(QDir::toNativeSeparators(path)); }

std::vector<unsigned char> buildDpb(const ConnectionSettings& s, bool forCreate)
{
    Status st;
    Handle<IXpbBuilder> dpb(master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(&st, isc_dpb_user_name, s.user.toLatin1().constData());
    dpb->insertString(&st, isc_dpb_password, s.password.toLatin1().constData());
    if (!forCreate && !s.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, s.role.toLatin1().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, s.dialect);
    if (forCreate) {
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertInt(&st, isc_dpb_set_db_sql_dialect, s.dialect);
    }
    const unsigned char* b = dpb->getBuffer(&st);
    return std::vector<unsigned char>(b, b + dpb->getBufferLength(&st));
}

// Read committed with record versions, waiting on locks; read-only or
// read-write.
const unsigned char kReadOnlyTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_wait};
const unsigned char kReadWriteTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                       isc_tpb_wait};
// Read-write, seeing the edition as it was when the transaction began plus
// its own changes; a row another transaction changed since cannot be changed.
const unsigned char kSnapshotTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};

QString readBlob(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, ISC_QUAD* id)
{
    Handle<IBlob> blob(att->openBlob(st, tra, id, 0, nullptr));
    QByteArray bytes;
    char chunk[16384];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
            bytes.append(chunk, got);
        else
            break;
    }
    blob.end([&](IBlob* b) { b->close(st); });
    return fromCp1252(bytes);
}

struct Column {
    unsigned type;
    int scale;
    unsigned length;
    unsigned offset;
    unsigned nullOffset;
};

std::vector<Column> describe(ThrowStatusWrapper* st, IMessageMetadata* meta)
{
    std::vector<Column> cols;
    const unsigned n = meta->getCount(st);
    cols.reserve(n);
    for (unsigned i = 0; i < n; ++i)
        cols.push_back({meta->getType(st, i) & ~1u, meta->getScale(st, i), meta->getLength(st, i),
                        meta->getOffset(st, i), meta->getNullOffset(st, i)});
    return cols;
}

double scaled(std::int64_t v, int scale)
{
    double d = static_cast<double>(v);
    for (int i = 0; i < -scale; ++i)
        d /= 10.0;
    return d;
}

Value decodeValue(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const Column& c,
                  const unsigned char* buf)
{
    if (*reinterpret_cast<const short*>(buf + c.nullOffset))
        return {};
    const unsigned char* p = buf + c.offset;
    switch (c.type) {
    case SQL_TEXT: return fromCp1252(reinterpret_cast<const char*>(p), c.length);
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        return fromCp1252(reinterpret_cast<const char*>(p + 2), len);
    }
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, p, sizeof v);
        return c.scale < 0 ? Value(scaled(v, c.scale)) : Value(static_cast<std::int64_t>(v));
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, p, sizeof v);
        return c.scale < 0 ? Value(scaled(v, c.scale)) : Value(static_cast<std::int64_t>(v));
    }
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, p, sizeof v);
        return c.scale < 0 ? Value(scaled(v, c.scale)) : Value(static_cast<std::int64_t>(v));
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return Value(static_cast<double>(v));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return Value(v);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, p, sizeof v);
        unsigned y, m, d;
        master()->getUtilInterface()->decodeDate(v, &y, &m, &d);
        return Value(QDate(int(y), int(m), int(d)));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, p, sizeof v);
        unsigned y, m, d;
        master()->getUtilInterface()->decodeDate(v.timestamp_date, &y, &m, &d);
        return Value(QDate(int(y), int(m), int(d)));
    }
    case SQL_BOOLEAN: return Value(static_cast<std::int64_t>(*p ? 1 : 0));
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        return readBlob(st, att, tra, &id);
    }
    default: throw DatabaseError(QStringLiteral("Tipo de coluna não suportado (%1)").arg(c.type));
    }
}

void encodeValue(const Column& c, const Value& v, unsigned char* buf)
{
    short* nullFlag = reinterpret_cast<short*>(buf + c.nullOffset);
    if (v.isNull()) {
        *nullFlag = -1;
        return;
    }
    *nullFlag = 0;
    unsigned char* p = buf + c.offset;
    switch (c.type) {
    case SQL_TEXT: {
        const QByteArray b = toCp1252(v.toText());
        if (unsigned(b.size()) > c.length)
            throw DatabaseError(QStringLiteral("Texto longo demais para a coluna: %1").arg(v.toText()));
        std::memset(p, ' ', c.length);
        std::memcpy(p, b.constData(), size_t(b.size()));
        break;
    }
    case SQL_VARYING: {
        const QByteArray b = toCp1252(v.toText());
        if (unsigned(b.size()) > c.length)
            throw DatabaseError(QStringLiteral("Texto longo demais para a coluna: %1").arg(v.toText()));
        const unsigned short len = static_cast<unsigned short>(b.size());
        std::memcpy(p, &len, sizeof len);
        std::memcpy(p + 2, b.constData(), len);
        break;
    }
    case SQL_SHORT: {
        const short x = static_cast<short>(v.toInt());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_LONG: {
        const ISC_LONG x = static_cast<ISC_LONG>(v.toInt());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_INT64: {
        const ISC_INT64 x = v.toInt();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_FLOAT: {
        const float x = static_cast<float>(v.toDouble());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double x = v.toDouble();
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TYPE_DATE: {
        const QDate d = v.toDate();
        const ISC_DATE x =
            master()->getUtilInterface()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
        std::memcpy(p, &x, sizeof x);
        break;
    }
    default: throw DatabaseError(QStringLiteral("Tipo de parâmetro não suportado (%1)").arg(c.type));
    }
}

// A prepared statement with the layout of one of its messages (the output
// rows of a query, the parameters of a bulk statement).
struct Prepared {
    Handle<IStatement> stmt;
    Handle<IMessageMetadata> meta;
    std::vector<Column> cols;
    QStringList names; // output column names
    std::vector<unsigned char> buf;
};

enum class Message { Output, Input };

Prepared prepare(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const QString& sql, Message which)
{
    const QByteArray text = toCp1252(sql);
    Prepared p;
    p.stmt = Handle<IStatement>(att->prepare(st, tra, 0, text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
    p.meta = Handle<IMessageMetadata>(which == Message::Output ? p.stmt->getOutputMetadata(st)
                                                               : p.stmt->getInputMetadata(st));
    p.cols = describe(st, p.meta.get());
    if (which == Message::Output)
        for (unsigned i = 0; i < p.cols.size(); ++i)
            p.names << fromCp1252(QByteArray(p.meta->getAlias(st, i)));
    p.buf.assign(p.meta->getMessageLength(st), 0);
    return p;
}

std::vector<Value> decodeRow(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const Prepared& p)
{
    std::vector<Value> row;
    row.reserve(p.cols.size());
    for (const Column& c : p.cols)
        row.push_back(decodeValue(st, att, tra, c, p.buf.data()));
    return row;
}

const QString kNotConnected = QStringLiteral("Banco de dados não conectado");
const QString kTransactionEnded = QStringLiteral("A transação já foi encerrada");
const QString kCursorCutOff = QStringLiteral("A leitura foi interrompida: a transação terminou antes da última linha");

} // namespace

// The attachment and the transactions open on it, which a disconnect ends.
struct EditionDatabase::Impl {
    Handle<IAttachment> att;
    QString path;
    // No file the program writes may replace the edition while it is open.
    ProtectedFile edition;
    std::function<void(EditionDatabase::Sent, const QString&)> observer;
    std::vector<Transaction::State*> live;

    void requireConnection() const
    {
        if (!att)
            throw DatabaseError(kNotConnected);
    }
    void notify(EditionDatabase::Sent kind, const QString& sql) const
    {
        if (observer)
            observer(kind, sql);
    }
    void endTransactions() noexcept;
};

// One Firebird transaction, shared by the Transaction object that began it
// and the cursors opened in it.
struct EditionDatabase::Transaction::State {
    State(EditionDatabase::Impl& connection, Kind kind)
    {
        connection.requireConnection();
        const unsigned char* tpb = kind == Kind::ReadOnly   ? kReadOnlyTpb
                                   : kind == Kind::Snapshot ? kSnapshotTpb
                                                            : kReadWriteTpb;
        const unsigned length = kind == Kind::ReadOnly   ? sizeof kReadOnlyTpb
                                : kind == Kind::Snapshot ? sizeof kSnapshotTpb
                                                         : sizeof kReadWriteTpb;
        Status st;
        tra = Handle<ITransaction>(connection.att->startTransaction(&st, length, tpb));
        conn = &connection;
        conn->live.push_back(this);
    }
    ~State() { abandon(); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    bool active() const { return bool(tra); }
    IAttachment* attachment() const { return conn->att.get(); }
    void require() const
    {
        if (!active())
            throw DatabaseError(kTransactionEnded);
    }

    // The cursors still reading stop first: their result sets and statements
    // belong to the transaction.
    void closeCursors() noexcept;
    void ended() noexcept
    {
        if (conn)
            std::erase(conn->live, this);
        conn = nullptr;
    }
    void commit()
    {
        closeCursors();
        Status st;
        tra.end([&](ITransaction* t) { t->commit(&st); });
        ended();
    }
    void rollback()
    {
        closeCursors();
        Status st;
        tra.end([&](ITransaction* t) { t->rollback(&st); });
        ended();
    }
    // Rolled back without a word (an error on the way, nobody committed, or
    // the connection goes).
    void abandon() noexcept
    {
        closeCursors();
        tra.reset();
        ended();
    }

    EditionDatabase::Impl* conn = nullptr; // while active
    Handle<ITransaction> tra;
    std::vector<Cursor::Impl*> cursors; // opened and not read to the end
};

namespace {

// Every connection of the process, for cancelAll.
std::mutex& connectionsMutex()
{
    static std::mutex m;
    return m;
}
std::vector<EditionDatabase::Impl*>& connections()
{
    static std::vector<EditionDatabase::Impl*> all;
    return all;
}

} // namespace

void EditionDatabase::Impl::endTransactions() noexcept
{
    while (!live.empty())
        live.back()->abandon();
}

struct EditionDatabase::Cursor::Impl {
    explicit Impl(std::shared_ptr<Transaction::State> t) : tx(std::move(t)) {}
    ~Impl() { std::erase(tx->cursors, this); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Its transaction ends before the last row.
    void cut() noexcept
    {
        rs.reset();
        q.stmt.reset();
        cutOff = true;
    }

    std::shared_ptr<Transaction::State> tx; // first: it goes last
    Prepared q;
    Handle<IResultSet> rs;
    bool cutOff = false;
};

void EditionDatabase::Transaction::State::closeCursors() noexcept
{
    for (Cursor::Impl* c : std::exchange(cursors, {}))
        c->cut();
}

namespace {

using TxState = EditionDatabase::Transaction::State;

DataSet readAll(TxState& tx, const QString& sql)
{
    Status st;
    Prepared p = prepare(&st, tx.attachment(), tx.tra.get(), sql, Message::Output);
    DataSet ds(p.names);
    if (p.cols.empty()) {
        p.stmt->execute(&st, tx.tra.get(), nullptr, nullptr, nullptr, nullptr);
    } else {
        Handle<IResultSet> rs(p.stmt->openCursor(&st, tx.tra.get(), nullptr, nullptr, p.meta.get(), 0));
        while (rs->fetchNext(&st, p.buf.data()) == IStatus::RESULT_OK)
            ds.appendRow(decodeRow(&st, tx.attachment(), tx.tra.get(), p));
        rs.end([&](IResultSet* r) { r->close(&st); });
    }
    p.stmt.end([&](IStatement* s) { s->free(&st); });
    return ds;
}

std::unique_ptr<EditionDatabase::Cursor> openIn(const std::shared_ptr<TxState>& tx, const QString& sql)
{
    auto c = std::make_unique<EditionDatabase::Cursor::Impl>(tx);
    Status st;
    c->q = prepare(&st, tx->attachment(), tx->tra.get(), sql, Message::Output);
    if (!c->q.cols.empty())
        c->rs = Handle<IResultSet>(c->q.stmt->openCursor(&st, tx->tra.get(), nullptr, nullptr, c->q.meta.get(), 0));
    tx->cursors.push_back(c.get());
    return std::make_unique<EditionDatabase::Cursor>(std::move(c));
}

} // namespace

// ---------------------------------------------------------------------------
// The connection

EditionDatabase::EditionDatabase() : d(std::make_unique<Impl>()) {}

EditionDatabase::~EditionDatabase()
{
    try {
        disconnect();
    } catch (const DatabaseError&) {
        // The attachment is gone all the same.
    }
}

QString EditionDatabase::defaultEditionPath()
{
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("FARQDB.GDB");
}

ConnectionSettings EditionDatabase::settingsFor(const QString& path)
{
    ConnectionSettings s;
    s.database = path.isEmpty() ? defaultEditionPath() : path;
    return s;
}

void EditionDatabase::prepareClientEnvironment(const QString& editionPath)
{
    // Whether the user named the lock folder, as the program started.
    static const bool lockGiven = !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK");
    if (!lockGiven) {
        // Open to every user, as the engine's own folder is: another user
        // who opens this user's edition must share its lock table.
        const QByteArray folder = QFile::encodeName(defaultLockFolderFor(editionPath));
        if (::mkdir(folder.constData(), 0777) == 0)
            ::chmod(folder.constData(), 01777);
        qputenv("FIREBIRD_LOCK", folder);
    }
    if (!qEnvironmentVariableIsEmpty("FIREBIRD"))
        return;
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    const QString root = exeDir + QStringLiteral("/firebird");
    if (QFileInfo::exists(root + QStringLiteral("/firebird.conf")))
        qputenv("FIREBIRD", QFile::encodeName(root));
}

QString EditionDatabase::defaultLockFolderFor(const QString& editionPath)
{
    // Two engines with lock tables of their own on one file would each keep
    // pages the other changed: the folder follows the file, not the caller.
    const QFileInfo file(editionPath);
    const uint owner = !editionPath.isEmpty() && file.exists() ? file.ownerId() : uint(::getuid());
    return kLockFolderPrefix + QString::number(owner);
}

QString EditionDatabase::lockFolder()
{
    // The engine's own default when nothing is set.
    return qEnvironmentVariableIsEmpty("FIREBIRD_LOCK") ? QStringLiteral("/tmp/firebird")
                                                        : qEnvironmentVariable("FIREBIRD_LOCK");
}

void EditionDatabase::cancelAll()
{
    std::lock_guard lock(connectionsMutex());
    for (Impl* c : connections()) {
        if (!c->att)
            continue;
        QuietStatus st;
        c->att->cancelOperation(&st.w, fb_cancel_raise);
    }
}

namespace {

std::atomic<bool> abandoned{false};
// After the bound, how long a cancelled start has to give its thread back.
constexpr std::chrono::seconds kGrace{5};

QString notAnswering(const QString& path, std::chrono::milliseconds bound)
{
    return QStringLiteral("O banco de dados não respondeu em %1 segundos ao abrir a edição %2. Outro programa pode "
                          "estar parado com a edição aberta, ou um programa encerrado à força deixou presos os "
                          "arquivos de trava da pasta %3. Feche os programas que usam a edição e tente de novo.")
        .arg(bound.count() / 1000.0, 0, 'g', 3)
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(EditionDatabase::lockFolder()));
}

} // namespace

std::chrono::milliseconds startBound()
{
    bool ok = false;
    const qint64 ms = qEnvironmentVariableIntValue("FARQ_LIMITE_INICIO_MS", &ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : kStartBound;
}

void runWithinBound(const std::function<void()>& work, const QString& path, std::chrono::milliseconds bound)
{
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, work] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(shared->m);
            shared->error = error;
            shared->done = true;
        }
        shared->cv.notify_all();
    });
    std::unique_lock lock(shared->m);
    if (shared->cv.wait_for(lock, bound, [&] { return shared->done; })) {
        lock.unlock();
        worker.join();
        if (shared->error)
            std::rethrow_exception(shared->error);
        return;
    }
    lock.unlock();
    EditionDatabase::cancelAll();
    lock.lock();
    const bool ended = shared->cv.wait_for(lock, kGrace, [&] { return shared->done; });
    lock.unlock();
    if (ended) {
        worker.join();
    } else {
        worker.detach();
        abandoned = true;
    }
    throw EngineTimeout(notAnswering(path, bound), !ended);
}

bool engineAbandoned() { return abandoned; }

void quickExit(int code)
{
    removeUnfinishedFiles();
    std::fflush(nullptr);
    ::_exit(code);
}

void EditionDatabase::connect(const QString& path)
{
    const ConnectionSettings s = settingsFor(path);
    if (!QFileInfo::exists(s.database))
        throw DatabaseError(QStringLiteral("Arquivo não encontrado: %1").arg(s.database));
    open(s, false);
}

void EditionDatabase::create(const QString& path) { open(settingsFor(path), true); }

void EditionDatabase::open(const ConnectionSettings& s, bool create)
{
    disconnect();
    engine([&] {
        const std::vector<unsigned char> dpb = buildDpb(s, create);
        const QByteArray file = encodePath(s.database);
        Status st;
        Handle<IProvider> prov(master()->getDispatcher());
        const auto size = static_cast<unsigned>(dpb.size());
        d->att = Handle<IAttachment>(create ? prov->createDatabase(&st, file.constData(), size, dpb.data())
                                            : prov->attachDatabase(&st, file.constData(), size, dpb.data()));
        d->path = s.database;
    });
    d->edition.reset(s.database);
    std::lock_guard lock(connectionsMutex());
    connections().push_back(d.get());
}

void EditionDatabase::disconnect()
{
    if (!d->att)
        return;
    // A start left a thread inside the engine: any further call into it may
    // wait for that thread for ever. The connection is left as it is; the
    // process ends without the engine (quickExit).
    if (engineAbandoned()) {
        std::lock_guard lock(connectionsMutex());
        std::erase(connections(), d.get());
        (void)d.release();
        d = std::make_unique<Impl>();
        return;
    }
    {
        std::lock_guard lock(connectionsMutex());
        std::erase(connections(), d.get());
    }
    d->endTransactions();
    d->path.clear();
    d->edition.reset();
    Handle<IAttachment> att = std::move(d->att);
    engine([&] {
        Status st;
        att.end([&](IAttachment* a) { a->detach(&st); });
    });
}

bool EditionDatabase::isConnected() const { return bool(d->att); }
const QString& EditionDatabase::path() const { return d->path; }

void EditionDatabase::setStatementObserver(std::function<void(Sent, const QString&)> observer)
{
    d->observer = std::move(observer);
}

DataSet EditionDatabase::query(const QString& sql)
{
    Transaction tx(*this, Transaction::Kind::ReadOnly);
    DataSet ds = tx.query(sql);
    tx.commit();
    return ds;
}

void EditionDatabase::execute(const QString& sql)
{
    Transaction tx(*this, Transaction::Kind::ReadWrite);
    tx.execute(sql);
    tx.commit();
}

std::unique_ptr<EditionDatabase::Cursor> EditionDatabase::openCursor(const QString& sql)
{
    d->requireConnection();
    d->notify(Sent::Query, sql);
    return engine([&] { return openIn(std::make_shared<TxState>(*d, Transaction::Kind::ReadOnly), sql); });
}

// ---------------------------------------------------------------------------
// Transactions

EditionDatabase::Transaction::Transaction(EditionDatabase& db, Kind kind) : kind_(kind)
{
    engine([&] { d = std::make_shared<State>(*db.d, kind); });
}

EditionDatabase::Transaction::~Transaction()
{
    if (d)
        d->abandon();
}

EditionDatabase::Transaction::Transaction(Transaction&& o) noexcept : kind_(o.kind_), d(std::move(o.d)) {}

EditionDatabase::Transaction& EditionDatabase::Transaction::operator=(Transaction&& o) noexcept
{
    if (this != &o) {
        if (d)
            d->abandon();
        kind_ = o.kind_;
        d = std::move(o.d);
    }
    return *this;
}

bool EditionDatabase::Transaction::isActive() const { return d && d->active(); }

DataSet EditionDatabase::Transaction::query(const QString& sql)
{
    if (!isActive())
        throw DatabaseError(kTransactionEnded);
    d->conn->notify(Sent::Query, sql);
    return engine([&] { return readAll(*d, sql); });
}

void EditionDatabase::Transaction::execute(const QString& sql)
{
    if (!isActive())
        throw DatabaseError(kTransactionEnded);
    d->conn->notify(Sent::Statement, sql);
    const QByteArray text = toCp1252(sql);
    engine([&] {
        Status st;
        d->attachment()->execute(&st, d->tra.get(), 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

std::unique_ptr<EditionDatabase::Cursor> EditionDatabase::Transaction::openCursor(const QString& sql)
{
    if (!isActive())
        throw DatabaseError(kTransactionEnded);
    d->conn->notify(Sent::Query, sql);
    return engine([&] { return openIn(d, sql); });
}

void EditionDatabase::Transaction::commit()
{
    if (!isActive())
        throw DatabaseError(kTransactionEnded);
    engine([&] { d->commit(); });
}

void EditionDatabase::Transaction::rollback()
{
    if (isActive())
        engine([&] { d->rollback(); });
}

// ---------------------------------------------------------------------------
// Cursors

EditionDatabase::Cursor::Cursor(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

EditionDatabase::Cursor::~Cursor() = default;

const QStringList& EditionDatabase::Cursor::columns() const { return d->q.names; }

bool EditionDatabase::Cursor::fetch(DataSet& batch, std::size_t maxRows)
{
    batch = DataSet(d->q.names);
    if (d->cutOff)
        throw DatabaseError(kCursorCutOff);
    if (!d->rs)
        return false;
    engine([&] {
        Status st;
        while (batch.size() < maxRows) {
            if (d->rs->fetchNext(&st, d->q.buf.data()) != IStatus::RESULT_OK) {
                // Every row read: the statement goes now, the transaction
                // (its own, or the caller's) stays.
                d->rs.end([&](IResultSet* r) { r->close(&st); });
                d->q.stmt.end([&](IStatement* s) { s->free(&st); });
                std::erase(d->tx->cursors, d.get());
                break;
            }
            batch.appendRow(decodeRow(&st, d->tx->attachment(), d->tx->tra.get(), d->q));
        }
    });
    return !batch.empty();
}

// ---------------------------------------------------------------------------
// Bulk writing

struct EditionDatabase::Bulk::Impl {
    std::shared_ptr<TxState> tx; // first: it goes last
    Prepared q;
};

EditionDatabase::Bulk::Bulk(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

EditionDatabase::Bulk::~Bulk() = default;

void EditionDatabase::Bulk::run(const std::vector<Value>& params)
{
    if (!d->tx->active())
        throw DatabaseError(kTransactionEnded);
    if (params.size() != d->q.cols.size())
        throw DatabaseError(QStringLiteral("Número de parâmetros incorreto"));
    for (std::size_t i = 0; i < params.size(); ++i)
        encodeValue(d->q.cols[i], params[i], d->q.buf.data());
    engine([&] {
        Status st;
        d->q.stmt->execute(&st, d->tx->tra.get(), d->q.meta.get(), d->q.buf.data(), nullptr, nullptr);
    });
}

void EditionDatabase::Bulk::commit()
{
    d->tx->require();
    engine([&] {
        Status st;
        d->q.meta.reset();
        if (d->q.stmt)
            d->q.stmt.end([&](IStatement* s) { s->free(&st); });
        d->tx->commit();
    });
}

std::unique_ptr<EditionDatabase::Bulk> EditionDatabase::prepareBulk(const QString& sql)
{
    return engine([&] {
        auto impl = std::make_unique<Bulk::Impl>();
        impl->tx = std::make_shared<TxState>(*d, Transaction::Kind::ReadWrite);
        Status st;
        impl->q = prepare(&st, impl->tx->attachment(), impl->tx->tra.get(), sql, Message::Input);
        return std::make_unique<Bulk>(std::move(impl));
    });
}

} // namespace farq
