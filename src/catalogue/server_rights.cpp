#include "catalogue/server_rights.h"

#include "catalogue/schema.h"

namespace farq::rights {

const std::vector<Right>& programRights()
{
    static const std::vector<Right> rights = [] {
        std::vector<Right> r;
        for (const QString& t : schema::tableNames())
            r.push_back({.table = t, .privilege = QStringLiteral("SELECT")});
        // The saved state (estado, the Parameters window) and the export
        // marks (the export window, exporta --produtos and the others).
        const QString update = QStringLiteral("UPDATE");
        r.push_back(
            {.table = QStringLiteral("FARPARAMETROS"), .privilege = update, .column = QStringLiteral("FARPARAESTADO")});
        r.push_back(
            {.table = QStringLiteral("FARMEDICAMENTOS"), .privilege = update, .column = QStringLiteral("SELECAO")});
        r.push_back(
            {.table = QStringLiteral("FARLABORATORIOS"), .privilege = update, .column = QStringLiteral("FLAGSELECAO")});
        r.push_back({.table = QStringLiteral("FARAPRESENTACOES"),
                     .privilege = update,
                     .column = QStringLiteral("FLAGSELECAO")});
        return r;
    }();
    return rights;
}

QStringList grantStatements(const QString& user)
{
    QStringList out;
    const QString who = user.toUpper();
    for (const Right& r : programRights()) {
        const QString what = r.column.isEmpty() ? r.privilege : QStringLiteral("%1 (%2)").arg(r.privilege, r.column);
        out << QStringLiteral("GRANT %1 ON %2 TO USER %3").arg(what, r.table, who);
    }
    return out;
}

void applyGrants(EditionDatabase& db, const QString& user)
{
    auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
    for (const QString& g : grantStatements(user))
        tx.execute(g);
    tx.commit();
}

} // namespace farq::rights
