#include "shell/database.h"

#include "shell/codec.h"
#include "shell/interruption.h"
#include "shell/leftovers.h"
#include "shell/output_file.h"
#include "shell/sql_literal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <firebird/Interface.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
void endQuietly(IService* p) noexcept
{
    endOrRelease(p, [](IService* x, CheckStatusWrapper* s) { x->detach(s); });
}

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

// What the engine's failures mean to the user, by the engine's code: the
// first row whose code the status holds names the failure. The engine's own
// text follows it in the message.
struct EngineReason {
    long code;
    const char* text;
};
// clang-format off
const EngineReason kEngineReasons[] = {
    {.code = isc_already_opened,   .text = "a edição está aberta pelo servidor Firebird desta máquina (para as estações conectadas a ele): enquanto ele a tiver aberta, os programas a abrem pelo servidor (--banco SERVIDOR/PORTA:CAMINHO)"},
    {.code = isc_update_conflict,  .text = "outro programa alterou o mesmo registro ao mesmo tempo (conflito de atualização)"},
    {.code = isc_lock_timeout,     .text = "esgotou-se a espera por um registro que outro programa está alterando"},
    {.code = isc_deadlock,         .text = "outro programa está alterando o mesmo registro (conflito de atualização)"},
    {.code = isc_lock_conflict,    .text = "outro programa está alterando o mesmo registro"},
    {.code = isc_cancelled,        .text = "a operação foi cancelada"},
    {.code = isc_wrong_ods,        .text = "o arquivo é de uma versão do banco de dados que este programa não lê (estrutura em disco não suportada)"},
    {.code = isc_bad_db_format,    .text = "o arquivo não é um banco de dados de edição (formato inválido)"},
    {.code = isc_read_only_database, .text = "o banco de dados está marcado como somente leitura"},
    {.code = isc_lock_dir_access,  .text = "não foi possível usar a pasta dos arquivos de trava do banco de dados"},
    {.code = isc_bug_check,        .text = "a edição está danificada (falhou uma verificação interna do banco de dados)"},
    {.code = isc_db_corrupt,       .text = "a edição está danificada"},
    {.code = isc_login,            .text = "usuário ou senha recusados pelo banco de dados"},
    {.code = isc_shutdown,         .text = "o banco de dados está desligado para manutenção"},
    {.code = isc_att_shutdown,     .text = "a conexão com o banco de dados foi encerrada"},
    {.code = isc_conn_lost,        .text = "a conexão com o banco de dados foi perdida"},
    {.code = isc_network_error,    .text = "não foi possível conectar ao servidor do banco de dados"},
    {.code = isc_unavailable,      .text = "o banco de dados não está disponível"},
    {.code = isc_dsql_string_byte_length, .text = "um texto da consulta é longo demais para o banco de dados"},
    {.code = isc_no_priv,          .text = "o banco de dados negou a permissão"},
};
// clang-format on

// The engine's codes and the system error of a status.
void readStatus(const IStatus* st, std::vector<long>& codes, int& systemError)
{
    const ISC_STATUS* v = const_cast<IStatus*>(st)->getErrors();
    while (v && *v != isc_arg_end) {
        const ISC_STATUS kind = *v++;
        switch (kind) {
        case isc_arg_gds: codes.push_back(long(*v++)); break;
        case isc_arg_unix:
            if (!systemError)
                systemError = int(*v);
            ++v;
            break;
        case isc_arg_cstring: v += 2; break;
        default: ++v; break; // one value: a text, a number, a system code of another kind
        }
    }
}

DatabaseError engineFailure(const IStatus* st)
{
    std::vector<long> codes;
    int systemError = 0;
    readStatus(st, codes, systemError);
    const QString original = statusText(st);
    QString reason;
    for (const EngineReason& r : kEngineReasons)
        if (std::find(codes.begin(), codes.end(), r.code) != codes.end()) {
            reason = QString::fromUtf8(r.text);
            break;
        }
    // The file could not be read or written: the system's reason says why.
    const bool io = std::find(codes.begin(), codes.end(), isc_io_error) != codes.end();
    const bool served = std::find(codes.begin(), codes.end(), isc_already_opened) != codes.end();
    if (systemError && (reason.isEmpty() || (io && !served)))
        reason = QStringLiteral("erro ao acessar o arquivo: ") + systemReason(systemError);
    if (reason.isEmpty())
        reason = QStringLiteral("erro do banco de dados");
    return DatabaseError(QStringLiteral("%1 (Firebird: %2)").arg(reason, original), std::move(codes), systemError);
}

} // namespace

// The watch over a served edition's connection: a call that waits longer
// than the bound for its server's answer ends the connection (the engine's
// own abort, which closes its socket), so the call fails instead of waiting
// for ever.
struct ServerWatch {
    IAttachment* att = nullptr;       // an own reference; guarded by watchMutex()
    std::atomic<int> calls{0};        // engine calls under way
    std::atomic<quint64> progress{0}; // calls begun and ended, rows received
    std::atomic<bool> silenced{false};
    // The watcher's own (under watchMutex()).
    quint64 seen = 0;
    std::chrono::steady_clock::time_point since{};
};

// What a failure is told with: where the edition is and who is connected.
struct FailureContext {
    EditionLocation where;
    QString user;
    std::shared_ptr<ServerWatch> watch; // served editions only
};

namespace {

// The error codes of a status, in order.
std::vector<ISC_STATUS> errorCodes(const IStatus* st)
{
    std::vector<ISC_STATUS> codes;
    const ISC_STATUS* v = const_cast<IStatus*>(st)->getErrors();
    while (v && *v != isc_arg_end) {
        const ISC_STATUS kind = v[0];
        if (kind == isc_arg_gds)
            codes.push_back(v[1]);
        v += kind == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

// The arguments of the status's error `code`.
QStringList errorArguments(const IStatus* st, ISC_STATUS code)
{
    QStringList args;
    const ISC_STATUS* v = const_cast<IStatus*>(st)->getErrors();
    while (v && *v != isc_arg_end && !(v[0] == isc_arg_gds && v[1] == code))
        v += v[0] == isc_arg_cstring ? 3 : 2;
    if (!v || *v == isc_arg_end)
        return args;
    v += 2;
    while (*v != isc_arg_end && *v != isc_arg_gds) {
        if (v[0] == isc_arg_string || v[0] == isc_arg_interpreted)
            args << fromCp1252(reinterpret_cast<const char*>(v[1]));
        else if (v[0] == isc_arg_number)
            args << QString::number(v[1]);
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    return args;
}

bool hasAny(const std::vector<ISC_STATUS>& codes, std::initializer_list<ISC_STATUS> wanted)
{
    return std::any_of(codes.begin(), codes.end(),
                       [&](ISC_STATUS c) { return std::find(wanted.begin(), wanted.end(), c) != wanted.end(); });
}

QString objectKind(const QString& kind)
{
    if (kind == QLatin1String("TABLE"))
        return QStringLiteral("na tabela");
    if (kind == QLatin1String("COLUMN"))
        return QStringLiteral("na coluna");
    if (kind == QLatin1String("VIEW"))
        return QStringLiteral("na visão");
    if (kind == QLatin1String("PROCEDURE"))
        return QStringLiteral("no procedimento");
    return QStringLiteral("em ") + kind;
}

std::chrono::milliseconds serverSilenceBound()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("FARQ_ESPERA_SERVIDOR").toDouble(&ok);
    return std::chrono::milliseconds(ok && seconds > 0 ? qint64(seconds * 1000) : qint64(kServerSilenceSeconds) * 1000);
}

QString silencedMessage(const FailureContext& ctx)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(serverSilenceBound()).count();
    return QStringLiteral("o servidor %1 (porta %2) não respondeu em %3 s: ele parou de atender ou a rede não chega "
                          "mais até ele; a conexão foi encerrada")
        .arg(ctx.where.server, ctx.where.effectivePort())
        .arg(seconds);
}

// The engine's failure as ours: a refused login, a server out of reach, a
// lost connection, a refused wire encryption and a missing right each with a
// message of its own; anything else with the engine's text.
[[noreturn]] void throwFailure(const IStatus* st, const FailureContext* ctx, bool attaching)
{
    const QString text = statusText(st);
    const std::vector<ISC_STATUS> codes = errorCodes(st);
    if (hasAny(codes, {isc_no_priv})) {
        const QStringList a = errorArguments(st, isc_no_priv);
        const QString user = ctx && !ctx->user.isEmpty() ? ctx->user : QStringLiteral("SYSDBA");
        const QString right = a.value(0);
        const QString object = a.size() >= 3 ? objectKind(a.value(1)) + QLatin1Char(' ') + a.value(2) : text;
        // The schema upgrade of an older edition: only its owner may.
        if (right == QLatin1String("ALTER") || right == QLatin1String("CREATE"))
            throw MissingRight(
                QStringLiteral("o usuário %1 não pode atualizar a estrutura desta edição (falta o direito "
                               "de %2 %3): ela é atualizada uma vez pelo dono da edição ou pelo SYSDBA, "
                               "por exemplo com farmaquion-cli estado na máquina do servidor; nada foi "
                               "alterado")
                    .arg(user, right, object),
                right, object);
        throw MissingRight(QStringLiteral("o usuário %1 não tem o direito de %2 %3; nada foi alterado "
                                          "(farmaquion-cli permissoes %1 mostra os direitos que os programas usam)")
                               .arg(user, right, object),
                           right, object);
    }
    if (!ctx || !ctx->where.remote())
        throw engineFailure(st);
    const EditionLocation& w = ctx->where;
    if (hasAny(codes, {isc_login}))
        throw ServerLoginRefused(QStringLiteral("usuário ou senha recusados pelo servidor %1").arg(w.server));
    if (hasAny(codes, {isc_wirecrypt_incompatible, isc_miss_wirecrypt, isc_wirecrypt_key, isc_wirecrypt_plugin,
                       isc_no_crypt_plugin}))
        throw ServerUnreachable(QStringLiteral("o servidor %1 (porta %2) recusou a criptografia da conexão: os "
                                               "programas só conectam com a comunicação criptografada (no "
                                               "firebird.conf do servidor, WireCrypt = Enabled ou Required). "
                                               "Resposta do servidor: %3")
                                    .arg(w.server, w.effectivePort(), text));
    if (hasAny(codes, {isc_network_error, isc_net_connect_err, isc_net_connect_listen_err, isc_net_lookup_err,
                       isc_net_init_error, isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection,
                       isc_att_shutdown, isc_shutdown, isc_net_server_shutdown, isc_net_event_connect_timeout})) {
        if (attaching)
            throw ServerUnreachable(QStringLiteral("não foi possível conectar ao servidor %1 na porta %2 (o servidor "
                                                   "não responde, está parado ou a rede não chega até ele). "
                                                   "Resposta: %3")
                                        .arg(w.server, w.effectivePort(), text));
        throw ServerUnreachable(QStringLiteral("a conexão com o servidor %1 (porta %2) foi interrompida: o "
                                               "servidor parou ou a rede caiu. Resposta: %3")
                                    .arg(w.server, w.effectivePort(), text));
    }
    throw engineFailure(st);
}

std::mutex& watchMutex()
{
    static auto* m = new std::mutex; // never destroyed: the watcher may outlive main
    return *m;
}
std::vector<std::shared_ptr<ServerWatch>>& watches()
{
    static auto* all = new std::vector<std::shared_ptr<ServerWatch>>;
    return *all;
}

// The one watcher thread of the process, started with the first served
// connection.
void startWatcher()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::thread([] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const auto bound = serverSilenceBound();
                std::lock_guard lock(watchMutex());
                const auto now = std::chrono::steady_clock::now();
                for (const std::shared_ptr<ServerWatch>& w : watches()) {
                    const quint64 progress = w->progress.load();
                    if (w->calls.load() == 0 || progress != w->seen || w->silenced) {
                        w->seen = progress;
                        w->since = now;
                        continue;
                    }
                    if (now - w->since < bound || !w->att)
                        continue;
                    w->silenced = true;
                    QuietStatus st;
                    w->att->cancelOperation(&st.w, fb_cancel_abort);
                }
            }
        }).detach();
    });
}

void watchServer(const std::shared_ptr<ServerWatch>& w, IAttachment* att)
{
    att->addRef();
    std::lock_guard lock(watchMutex());
    w->att = att;
    watches().push_back(w);
    startWatcher();
}

void unwatchServer(const std::shared_ptr<ServerWatch>& w)
{
    IAttachment* att = nullptr;
    {
        std::lock_guard lock(watchMutex());
        std::erase(watches(), w);
        att = std::exchange(w->att, nullptr);
    }
    if (att)
        att->release();
}

// The watch of the call under way on this thread, for the rows it receives.
thread_local ServerWatch* tWatched = nullptr;

void rowReceived()
{
    if (tWatched)
        tWatched->progress.fetch_add(1, std::memory_order_relaxed);
}

struct WatchedCall {
    explicit WatchedCall(ServerWatch* w) : w_(w), outer_(tWatched)
    {
        if (!w_)
            return;
        w_->progress.fetch_add(1);
        w_->calls.fetch_add(1);
        tWatched = w_;
    }
    ~WatchedCall()
    {
        if (!w_)
            return;
        w_->progress.fetch_add(1);
        w_->calls.fetch_sub(1);
        tWatched = outer_;
    }
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

private:
    ServerWatch* w_;
    ServerWatch* outer_;
};

// Runs engine calls, turning the engine's failures into ours.
template <class F>
decltype(auto) engine(const FailureContext* ctx, F&& f, bool attaching = false)
{
    ServerWatch* w = ctx ? ctx->watch.get() : nullptr;
    if (w && w->silenced)
        throw ServerUnreachable(silencedMessage(*ctx));
    WatchedCall call(w);
    try {
        return f();
    } catch (const FbException& e) {
        if (w && w->silenced)
            throw ServerUnreachable(silencedMessage(*ctx));
        throwFailure(e.getStatus(), ctx, attaching);
    }
}

// The engine's failure without a connection's context (an embedded edition).
template <typename F>
decltype(auto) engine(F&& f)
{
    return engine(nullptr, std::forward<F>(f));
}

QByteArray encodePath(const QString& path) { return QFile::encodeName(QDir::toNativeSeparators(path)); }

std::vector<unsigned char> buildDpb(const ConnectionSettings& s, bool forCreate)
{
    Status st;
    Handle<IXpbBuilder> dpb(master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    dpb->insertString(&st, isc_dpb_user_name, s.user.toLatin1().constData());
    dpb->insertString(&st, isc_dpb_password, s.password.toLatin1().constData());
    if (!forCreate && !s.role.isEmpty() && !s.location.remote())
        dpb->insertString(&st, isc_dpb_sql_role_name, s.role.toLatin1().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, s.dialect);
    if (s.location.remote()) {
        // A server that does not answer is given up within the bound; the
        // login goes by SRP (the password never crosses the network) and the
        // traffic is encrypted with the cipher the server offers. Rows come
        // in packets as large as the protocol allows, so a page or an export
        // needs few round trips.
        dpb->insertInt(&st, isc_dpb_connect_timeout, serverConnectTimeoutSeconds());
        dpb->insertString(&st, isc_dpb_config,
                          "AuthClient = Srp256, Srp\n"
                          "WireCrypt = Required\n"
                          "TcpRemoteBufferSize = 32767\n");
    }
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

std::vector<Value> decodeRow(ThrowStatusWrapper* st, IAttachment* att, ITransaction* tra, const Prepared& p,
                             const std::vector<bool>& read = {})
{
    std::vector<Value> row;
    row.reserve(p.cols.size());
    for (std::size_t i = 0; i < p.cols.size(); ++i)
        row.push_back(read.empty() || read[i] ? decodeValue(st, att, tra, p.cols[i], p.buf.data()) : Value());
    return row;
}

const QString kNotConnected = QStringLiteral("Banco de dados não conectado");
const QString kMarkQuery =
    QStringLiteral("select cast(substring(RDB$DESCRIPTION from 1 for 400) as varchar(400)) MARCA "
                   "from RDB$DATABASE");
const QString kTransactionEnded = QStringLiteral("A transação já foi encerrada");
const QString kCursorCutOff = QStringLiteral("A leitura foi interrompida: a transação terminou antes da última linha");

} // namespace

// The attachment and the transactions open on it, which a disconnect ends.
namespace {

// A copy of a read-only edition in a folder of this process's own under the
// temporary folder, for the engine, which opens every file for writing. It
// goes with the connection; a folder left by a process that ended without
// removing it goes at the next copy.
class PrivateCopy {
public:
    static constexpr const char* kPrefix = "farmaquion-leitura-";

    // Throws DatabaseError when the copy cannot be made.
    PrivateCopy(const QString& original, const QString& readOnlyReason)
    {
        removeAbandoned();
        const QByteArray pattern = QFile::encodeName(QDir::tempPath()) + '/' + kPrefix
                                   + QByteArray::number(QCoreApplication::applicationPid()) + "-XXXXXX";
        QByteArray folder = pattern;
        auto refuse = [&](const QString& why) {
            return DatabaseError(QStringLiteral("a edição %1 é somente leitura (%2) e não foi possível copiá-la para "
                                                "a pasta temporária %3 para consultá-la: %4")
                                     .arg(QDir::toNativeSeparators(original), readOnlyReason,
                                          QDir::toNativeSeparators(QDir::tempPath()), why));
        };
        if (!::mkdtemp(folder.data()))
            throw refuse(systemReason(errno));
        folder_ = QFile::decodeName(folder);
        file_ = folder_ + QStringLiteral("/FARQDB.GDB");
        if (const int e = copyFile(original, file_)) {
            const QString why = systemReason(e);
            removeFolder();
            throw refuse(why);
        }
    }
    ~PrivateCopy() { removeFolder(); }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    const QString& file() const { return file_; }

private:
    // The bytes of from in a new file to (owner only), flushed; 0 or errno.
    static int copyFile(const QString& from, const QString& to)
    {
        const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return errno;
        const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            const int e = errno;
            ::close(in);
            return e;
        }
        int error = 0;
        // The kernel copies without the bytes passing through here where it
        // can; read and write otherwise.
        for (;;) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0) {
                ::close(in);
                return ::close(out) != 0 ? errno : 0;
            }
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
                error = errno;
                ::close(in);
                ::close(out);
                return error;
            }
            break;
        }
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = n < 0 ? errno : 0;
                break;
            }
            for (ssize_t done = 0; done < n && !error;) {
                const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
                if (w < 0 && errno != EINTR)
                    error = errno;
                else if (w > 0)
                    done += w;
            }
            if (error)
                break;
        }
        ::close(in);
        if (::close(out) != 0 && !error)
            error = errno;
        return error;
    }
    void removeFolder()
    {
        if (!folder_.isEmpty())
            QDir(folder_).removeRecursively();
        folder_.clear();
    }
    // Folders of processes that are gone.
    static void removeAbandoned()
    {
        const QDir temp(QDir::tempPath());
        const QString prefix = QLatin1String(kPrefix);
        for (const QString& name : temp.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool ok = false;
            const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
            if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
                QDir(temp.filePath(name)).removeRecursively();
        }
    }

    QString folder_;
    QString file_;
};

} // namespace

struct EditionDatabase::Impl {
    Handle<IAttachment> att;
    QString path;
    // A read-only edition is opened through a copy of its own; why it is
    // read-only, for whatever would write.
    std::unique_ptr<PrivateCopy> copy;
    QString readOnly;
    std::shared_ptr<const FailureContext> ctx = std::make_shared<FailureContext>();
    // No file the program writes may replace the edition while it is open.
    ProtectedFile edition;
    // What tells that a new edition replaced this one: the mark the file held
    // when it was opened, and the file's identity on the disk (when local).
    QString mark;
    bool local = false;
    dev_t device = 0;
    ino_t inode = 0;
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
    State(EditionDatabase::Impl& connection, Kind kind, std::chrono::seconds lockTimeout = {})
    {
        connection.requireConnection();
        const unsigned char* tpb = kind == Kind::ReadOnly   ? kReadOnlyTpb
                                   : kind == Kind::Snapshot ? kSnapshotTpb
                                                            : kReadWriteTpb;
        const unsigned length = kind == Kind::ReadOnly   ? sizeof kReadOnlyTpb
                                : kind == Kind::Snapshot ? sizeof kSnapshotTpb
                                                         : sizeof kReadWriteTpb;
        Status st;
        if (lockTimeout.count() > 0) {
            Handle<IXpbBuilder> b(master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, tpb, length));
            b->insertInt(&st, isc_tpb_lock_timeout, int(lockTimeout.count()));
            tra =
                Handle<ITransaction>(connection.att->startTransaction(&st, b->getBufferLength(&st), b->getBuffer(&st)));
        } else {
            tra = Handle<ITransaction>(connection.att->startTransaction(&st, length, tpb));
        }
        conn = &connection;
        ctx = connection.ctx;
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
    std::shared_ptr<const FailureContext> ctx = std::make_shared<FailureContext>();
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
    std::vector<bool> read; // the columns read (empty: every one)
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
        while (rs->fetchNext(&st, p.buf.data()) == IStatus::RESULT_OK) {
            rowReceived();
            ds.appendRow(decodeRow(&st, tx.attachment(), tx.tra.get(), p));
        }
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

// The mark of a replaced edition as the transaction sees it (empty: none).
QString markIn(TxState& tx)
{
    const DataSet r = readAll(tx, kMarkQuery);
    const QString description = r.empty() ? QString() : r.row(0).text(QStringLiteral("MARCA"));
    return description.startsWith(kReplacedMark) ? description : QString();
}

QString markNow(EditionDatabase::Impl& connection)
{
    return engine([&] {
        TxState tx(connection, EditionDatabase::Transaction::Kind::ReadOnly);
        const QString mark = markIn(tx);
        tx.commit();
        return mark;
    });
}

// The path of a local edition names another file than the one open.
bool fileMoved(const EditionDatabase::Impl& connection)
{
    if (!connection.local)
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(connection.path).constData(), &st) == 0
           && (st.st_dev != connection.device || st.st_ino != connection.inode);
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

ConnectionSettings EditionDatabase::settingsFor(const QString& path, const ServerLogin& login)
{
    ConnectionSettings s;
    s.database = path.isEmpty() ? defaultEditionPath() : path;
    s.location = parseEditionLocation(s.database);
    if (s.location.remote()) {
        s.user = login.user;
        s.password = login.password;
    }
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
    // What runs killed before their end left behind (an export's partial
    // file, an installation's copy) goes now, unless its process still lives.
    removeLeftoversOfEndedRuns();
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

QStringList EditionDatabase::validateFile(const QString& path)
{
    const ConnectionSettings s = settingsFor(path);
    QStringList lines;
    engine([&] {
        Status st;
        IUtil* util = master()->getUtilInterface();
        Handle<IXpbBuilder> attach(util->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0));
        attach->insertString(&st, isc_spb_user_name, s.user.toLatin1().constData());
        attach->insertString(&st, isc_spb_password, s.password.toLatin1().constData());
        Handle<IProvider> prov(master()->getDispatcher());
        Handle<IService> service(
            prov->attachServiceManager(&st, "service_mgr", attach->getBufferLength(&st), attach->getBuffer(&st)));
        Handle<IXpbBuilder> start(util->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0));
        start->insertTag(&st, isc_action_svc_validate);
        start->insertString(&st, isc_spb_dbname, encodePath(s.database).constData());
        service->start(&st, start->getBufferLength(&st), start->getBuffer(&st));
        const unsigned char receive[] = {isc_info_svc_line};
        std::vector<unsigned char> out(32768);
        for (;;) {
            service->query(&st, 0, nullptr, sizeof receive, receive, unsigned(out.size()), out.data());
            const unsigned char* p = out.data();
            if (*p != isc_info_svc_line)
                break;
            const unsigned length = unsigned(p[1]) | unsigned(p[2]) << 8;
            if (length == 0)
                break;
            lines << fromCp1252(reinterpret_cast<const char*>(p + 3), qsizetype(length)).trimmed();
        }
        service.end([&](IService* x) { x->detach(&st); });
    });
    return lines;
}

namespace {

std::atomic<bool> abandoned{false};
// After the bound, how long a cancelled start has to give its thread back:
// a quarter of the bound, from one to five seconds (five for the programs'
// own bound).
std::chrono::milliseconds graceAfter(std::chrono::milliseconds bound)
{
    return std::clamp<std::chrono::milliseconds>(bound / 4, std::chrono::seconds(1), std::chrono::seconds(5));
}

QString notAnswering(const QString& path, std::chrono::milliseconds bound)
{
    const EditionLocation where = parseEditionLocation(path);
    if (where.remote())
        return QStringLiteral("o servidor %1 (porta %2) não respondeu em %3 segundos ao abrir a edição %4.")
            .arg(where.server, where.effectivePort())
            .arg(bound.count() / 1000.0, 0, 'g', 3)
            .arg(where.path);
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

int serverConnectTimeoutSeconds()
{
    return int(std::clamp<qint64>(startBound().count() / 2000, 1, kServerConnectTimeoutSeconds));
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
    const bool ended = shared->cv.wait_for(lock, graceAfter(bound), [&] { return shared->done; });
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

QString lockFolderProblem(const QString& folder)
{
    const QByteArray f = QFile::encodeName(folder);
    struct stat st;
    if (::stat(f.constData(), &st) != 0) {
        if (errno != ENOENT)
            return systemReason(errno);
        // The engine makes a missing folder itself; made here, its failure
        // has its reason.
        if (!QDir().mkpath(folder))
            return ::stat(f.constData(), &st) == 0 || errno == ENOENT ? QStringLiteral("não foi possível criá-la")
                                                                      : systemReason(errno);
        if (::stat(f.constData(), &st) != 0)
            return systemReason(errno);
    }
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("não é uma pasta, é um arquivo");
    // The engine maps its files into memory: a write that finds no room
    // there is not an error it can report but the end of the process
    // (SIGBUS). So the room, and the right to write, are looked at first.
    QByteArray probe = f + "/.farq-prova-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return systemReason(errno);
    const int written = ::write(fd, "x", 1) == 1 ? 0 : errno;
    ::close(fd);
    ::unlink(probe.constData());
    if (written)
        return systemReason(written);
    struct statvfs disk;
    if (::statvfs(f.constData(), &disk) == 0) {
        const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
        if (free < kLockFolderRoom)
            return QStringLiteral("disco cheio (%1 KB livres; os arquivos de trava precisam de %2 KB)")
                .arg(free / 1024)
                .arg(kLockFolderRoom / 1024);
    }
    return {};
}

void EditionDatabase::connect(const QString& path, const ServerLogin& login)
{
    ConnectionSettings s = settingsFor(path, login);
    if (s.location.remote()) {
        if (s.user.isEmpty())
            throw ServerLoginRefused(QStringLiteral("falta o usuário do servidor %1 (--usuario, FARQ_USUARIO ou "
                                                    "ISC_USER)")
                                         .arg(s.location.server));
    } else if (!QFileInfo::exists(s.database)) {
        throw DatabaseError(QStringLiteral("Arquivo não encontrado: %1").arg(s.database));
    }
    // The engine opens every edition for writing. One the user may only read
    // (read-only media, a file without the right to write) is consulted
    // through a private copy; whatever would write says it cannot.
    const QByteArray file = QFile::encodeName(s.database);
    if (!s.location.remote() && ::access(file.constData(), W_OK) != 0
        && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        const QString reason = systemReason(errno);
        if (::access(file.constData(), R_OK) != 0)
            throw DatabaseError(QStringLiteral("não foi possível ler a edição %1: %2")
                                    .arg(QDir::toNativeSeparators(s.database), systemReason(errno)));
        disconnect();
        auto copy = std::make_unique<PrivateCopy>(s.database, reason);
        const QString original = s.database;
        s.database = copy->file();
        open(s, false);
        d->copy = std::move(copy);
        d->readOnly = reason;
        d->path = original;
        d->edition.reset(original);
        return;
    }
    open(s, false);
}

QString EditionDatabase::readOnlyReason() const { return d->readOnly; }

void EditionDatabase::create(const QString& path) { open(settingsFor(path), true); }

bool EditionDatabase::isRemote() const { return d->ctx->where.remote(); }

QString EditionDatabase::user() const { return d->ctx->user; }

void EditionDatabase::open(const ConnectionSettings& s, bool create)
{
    disconnect();
    if (!s.location.remote()) {
        if (const QString problem = lockFolderProblem(lockFolder()); !problem.isEmpty())
            throw DatabaseError(QStringLiteral("a pasta dos arquivos de trava do banco de dados (%1) não pode ser "
                                               "usada: %2 (a variável FIREBIRD_LOCK indica outra pasta)")
                                    .arg(QDir::toNativeSeparators(lockFolder()), problem));
    }
    d->ctx = std::make_shared<const FailureContext>(
        FailureContext{s.location, s.user.toUpper(), s.location.remote() ? std::make_shared<ServerWatch>() : nullptr});
    engine(
        d->ctx.get(),
        [&] {
            const std::vector<unsigned char> dpb = buildDpb(s, create);
            const QByteArray file = encodePath(s.database);
            Status st;
            Handle<IProvider> prov(master()->getDispatcher());
            const auto size = static_cast<unsigned>(dpb.size());
            d->att = Handle<IAttachment>(create ? prov->createDatabase(&st, file.constData(), size, dpb.data())
                                                : prov->attachDatabase(&st, file.constData(), size, dpb.data()));
            d->path = s.database;
        },
        true);
    if (d->ctx->watch)
        watchServer(d->ctx->watch, d->att.get());
    // A served file is the server's to guard.
    if (!s.location.remote())
        d->edition.reset(s.database);
    struct stat st;
    d->local = !s.location.remote() && ::stat(QFile::encodeName(s.database).constData(), &st) == 0;
    if (d->local) {
        d->device = st.st_dev;
        d->inode = st.st_ino;
    }
    d->mark = create ? QString() : markNow(*d);
    std::lock_guard lock(connectionsMutex());
    connections().push_back(d.get());
}

const QString& EditionDatabase::markAtOpen() const { return d->mark; }

bool EditionDatabase::replaced()
{
    d->requireConnection();
    return fileMoved(*d) || !markNow(*d).isEmpty();
}

void EditionDatabase::markReplaced(const QString& note)
{
    d->requireConnection();
    QString ascii;
    for (const QChar c : note)
        ascii += c.unicode() >= 0x20 && c.unicode() < 0x7f ? c : QLatin1Char('?');
    const QString text =
        note.isEmpty() ? QStringLiteral("NULL") : sqlQuote(kReplacedMark + QStringLiteral(": ") + ascii);
    const QByteArray sql = toCp1252(QStringLiteral("COMMENT ON DATABASE IS ") + text);
    // Its own mark is no refusal of its own commit: committed as it is.
    engine([&] {
        TxState tx(*d, Transaction::Kind::ReadWrite);
        Status st;
        tx.attachment()->execute(&st, tx.tra.get(), 0, sql.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        tx.commit();
    });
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
    d->readOnly.clear();
    // The private copy of a read-only edition goes once the engine let it go.
    struct DropCopy {
        std::unique_ptr<PrivateCopy> copy;
    } dropCopy{std::move(d->copy)};
    Handle<IAttachment> att = std::move(d->att);
    // The watch goes once the detach has answered (or has been given up).
    struct Unwatch {
        std::shared_ptr<ServerWatch> watch;
        ~Unwatch()
        {
            if (watch)
                unwatchServer(watch);
        }
    } unwatch{d->ctx->watch};
    engine(d->ctx.get(), [&] {
        Status st;
        att.end([&](IAttachment* a) { a->detach(&st); });
    });
}

bool isWriteConflict(const DatabaseError& e)
{
    return e.hasCode(isc_update_conflict) || e.hasCode(isc_deadlock) || e.hasCode(isc_lock_conflict)
           || e.hasCode(isc_lock_timeout);
}

bool isLockTimeout(const DatabaseError& e) { return e.hasCode(isc_lock_timeout); }

bool isCancelled(const DatabaseError& e) { return e.hasCode(isc_cancelled); }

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
    return engine(d->ctx.get(),
                  [&] { return openIn(std::make_shared<TxState>(*d, Transaction::Kind::ReadOnly), sql); });
}

// ---------------------------------------------------------------------------
// Transactions

EditionDatabase::Transaction::Transaction(EditionDatabase& db, Kind kind, std::chrono::seconds lockTimeout)
    : kind_(kind)
{
    engine(db.d->ctx.get(), [&] { d = std::make_shared<State>(*db.d, kind, lockTimeout); });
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
    return engine(d->ctx.get(), [&] { return readAll(*d, sql); });
}

void EditionDatabase::Transaction::execute(const QString& sql)
{
    if (!isActive())
        throw DatabaseError(kTransactionEnded);
    d->conn->notify(Sent::Statement, sql);
    const QByteArray text = toCp1252(sql);
    engine(d->ctx.get(), [&] {
        Status st;
        d->attachment()->execute(&st, d->tra.get(), 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
    });
}

std::unique_ptr<EditionDatabase::Cursor> EditionDatabase::Transaction::openCursor(const QString& sql)
{
    if (!isActive())
        throw DatabaseError(kTransactionEnded);
    d->conn->notify(Sent::Query, sql);
    return engine(d->ctx.get(), [&] { return openIn(d, sql); });
}

void EditionDatabase::Transaction::commit()
{
    if (!isActive())
        throw DatabaseError(kTransactionEnded);
    if (kind_ == Kind::ReadOnly) {
        engine(d->ctx.get(), [&] { d->commit(); });
        return;
    }
    // A write meant for an edition that a new edition has replaced never
    // lands in the replaced file: the mark is read inside the transaction,
    // so it sees every mark committed before this commit (the installation
    // waits for the writes that began before its mark).
    if (kind_ != Kind::ReadOnly && d->conn) {
        interruption::pauseForTest("gravacao-no-banco");
        if (fileMoved(*d->conn) || !engine(d->ctx.get(), [&] { return markIn(*d); }).isEmpty()) {
            rollback();
            throw EditionReplaced();
        }
    }
    // A write: a signal that came before this point stops it, one that comes
    // after leaves it committed.
    if (!interruption::beginCommit())
        throw DatabaseError(QStringLiteral("A gravação foi interrompida por um sinal; nada foi gravado"));
    try {
        engine(d->ctx.get(), [&] { d->commit(); });
    } catch (...) {
        interruption::endCommit(false);
        throw;
    }
    interruption::endCommit(true);
}

void EditionDatabase::Transaction::rollback()
{
    if (isActive())
        engine(d->ctx.get(), [&] { d->rollback(); });
}

// ---------------------------------------------------------------------------
// Cursors

EditionDatabase::Cursor::Cursor(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

EditionDatabase::Cursor::~Cursor() = default;

const QStringList& EditionDatabase::Cursor::columns() const { return d->q.names; }

void EditionDatabase::Cursor::readOnly(const QStringList& columns)
{
    d->read.assign(d->q.names.size(), false);
    for (qsizetype i = 0; i < d->q.names.size(); ++i)
        d->read[size_t(i)] = columns.contains(d->q.names[i], Qt::CaseInsensitive);
}

bool EditionDatabase::Cursor::fetch(DataSet& batch, std::size_t maxRows)
{
    batch = DataSet(d->q.names);
    if (d->cutOff)
        throw DatabaseError(kCursorCutOff);
    if (!d->rs)
        return false;
    engine(d->tx->ctx.get(), [&] {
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
            rowReceived();
            batch.appendRow(decodeRow(&st, d->tx->attachment(), d->tx->tra.get(), d->q, d->read));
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
    engine(d->tx->ctx.get(), [&] {
        Status st;
        d->q.stmt->execute(&st, d->tx->tra.get(), d->q.meta.get(), d->q.buf.data(), nullptr, nullptr);
    });
}

void EditionDatabase::Bulk::commit()
{
    d->tx->require();
    engine(d->tx->ctx.get(), [&] {
        Status st;
        d->q.meta.reset();
        if (d->q.stmt)
            d->q.stmt.end([&](IStatement* s) { s->free(&st); });
        d->tx->commit();
    });
}

std::unique_ptr<EditionDatabase::Bulk> EditionDatabase::prepareBulk(const QString& sql)
{
    return engine(d->ctx.get(), [&] {
        auto impl = std::make_unique<Bulk::Impl>();
        impl->tx = std::make_shared<TxState>(*d, Transaction::Kind::ReadWrite);
        Status st;
        impl->q = prepare(&st, impl->tx->attachment(), impl->tx->tra.get(), sql, Message::Input);
        return std::make_unique<Bulk>(std::move(impl));
    });
}

} // namespace farq
