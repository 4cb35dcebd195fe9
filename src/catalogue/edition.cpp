#include "catalogue/edition.h"

#include "catalogue/state_rules.h"

#include "catalogue/schema_upgrade.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <thread>

namespace farq {

EditionParams readParams(EditionDatabase& db)
{
    const DataSet ds = db.query(kParamsQuery);
    EditionParams p;
    if (ds.empty())
        return p;
    const Row r = ds.row(0);
    p.id = static_cast<int>(r.integer(QStringLiteral("ID")));
    p.state = r.text(QStringLiteral("FARPARAESTADO"));
    if (!r.isNull(QStringLiteral("FARNUMEROEDICAO")))
        p.number = static_cast<int>(r.integer(QStringLiteral("FARNUMEROEDICAO")));
    if (!r.isNull(QStringLiteral("FARDATAEDICAO")))
        p.date = r.date(QStringLiteral("FARDATAEDICAO"));
    if (r.has(QStringLiteral("FARMOSTRAEAN")))
        p.showEan = r.text(QStringLiteral("FARMOSTRAEAN"));
    return p;
}

QString editionTitle(const EditionParams& p, const QLocale& locale)
{
    QString t = QStringLiteral("Revista Eletrônica Versão ");
    t += kVersionLabel;
    t += QStringLiteral(" - Edição ");
    if (p.number)
        t += QString::number(*p.number);
    t += QStringLiteral(" - Atualizada em ");
    if (p.date && p.date->isValid())
        t += locale.toString(*p.date, QLocale::ShortFormat);
    t += QStringLiteral(" - Estado  ");
    t += p.state;
    return t;
}

bool isCodedEdition(const EditionParams& p) { return p.number && kLastClearEdition < *p.number; }

QString saveStateStatement(int id, const QString& state)
{
    return QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = %1 WHERE ID = %2").arg(sqlQuote(state)).arg(id);
}

void Edition::open(const QString& path, const ServerLogin& login)
{
    db_.connect(path, login);
    reloadParams();
    coded_ = isCodedEdition(params_);
}

// The start's schema check, then the lookup indices of the price rows.
void Edition::upgrade()
{
    upgradeAtStart(db_);
    addLookupIndices(db_);
}

void Edition::reloadParams() { params_ = readParams(db_); }

void Edition::saveState(const QString& state)
{
    const QString code = state.trimmed().toUpper();
    if (const QString readOnly = db_.readOnlyReason(); !readOnly.isEmpty())
        throw Error(QStringLiteral("O estado não foi salvo: a edição %1 só pode ser lida (%2). As consultas "
                                   "funcionam; para salvar o estado, dê permissão de gravação ao arquivo.")
                        .arg(QDir::toNativeSeparators(db_.path()), readOnly));
    if (!price::stateExists(db_, code))
        throw DatabaseError(QStringLiteral("O estado \"%1\" não existe nesta edição.").arg(state));
    // Two programs saving at once: the later one waits for the earlier one's
    // change and then meets the engine's update conflict. It tries again,
    // so both succeed and the last one wins. A program that holds the row
    // longer than the bound makes it give up, saying why.
    const auto deadline = std::chrono::steady_clock::now() + kStateWriteBound;
    for (int attempt = 1;; ++attempt) {
        const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        try {
            auto tx = db_.begin(EditionDatabase::Transaction::Kind::ReadWrite, std::max(left, std::chrono::seconds(1)));
            // The state lives in the parameters row: an edition without it
            // has nowhere to keep the choice, and saying it was saved would
            // be a lie.
            const DataSet row =
                tx.query(QStringLiteral("select count(*) N from FARPARAMETROS where ID = %1").arg(params_.id));
            if (row.empty() || row.row(0).integer(QStringLiteral("N")) == 0)
                throw Error(QStringLiteral("O estado não foi salvo: esta edição não tem a linha de parâmetros "
                                           "(FARPARAMETROS)."));
            tx.execute(saveStateStatement(params_.id, code));
            tx.commit();
            break;
        } catch (const DatabaseError& e) {
            if (!isWriteConflict(e))
                throw;
            const bool timedOut = isLockTimeout(e) || std::chrono::steady_clock::now() >= deadline;
            if (timedOut)
                throw DatabaseError(QStringLiteral("O estado não foi salvo: outro programa está alterando os "
                                                   "parâmetros da edição e não terminou em %1 segundos. Tente de "
                                                   "novo. (%2)")
                                        .arg(kStateWriteBound.count())
                                        .arg(e.message()),
                                    e.engineCodes(), e.systemError());
            // A short pause, different in each program, so that two of them
            // do not meet again at once.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(QRandomGenerator::global()->bounded(20, 40 + std::min(attempt, 10) * 40)));
        }
    }
    reloadParams();
}

} // namespace farq
