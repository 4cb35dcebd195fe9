#include "catalogue/edition.h"

#include "catalogue/state_rules.h"

#include "catalogue/schema_upgrade.h"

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

void Edition::open(const QString& path)
{
    db_.connect(path);
    reloadParams();
    crypt_.setCoded(isCodedEdition(params_));
}

void Edition::upgrade() { upgradeAtStart(db_); }

void Edition::reloadParams() { params_ = readParams(db_); }

void Edition::saveState(const QString& state)
{
    const QString code = state.trimmed().toUpper();
    if (!price::stateExists(db_, code))
        throw DatabaseError(QStringLiteral("O estado \"%1\" não existe nesta edição.").arg(state));
    // The state lives in the parameters row: an edition without it has
    // nowhere to keep the choice, and saying it was saved would be a lie.
    auto tx = db_.begin(EditionDatabase::Transaction::Kind::ReadWrite);
    const DataSet row = tx.query(QStringLiteral("select count(*) N from FARPARAMETROS where ID = %1").arg(params_.id));
    if (row.empty() || row.row(0).integer(QStringLiteral("N")) == 0)
        throw Error(QStringLiteral("O estado não foi salvo: esta edição não tem a linha de parâmetros "
                                   "(FARPARAMETROS)."));
    tx.execute(saveStateStatement(params_.id, code));
    tx.commit();
    reloadParams();
}

} // namespace farq
