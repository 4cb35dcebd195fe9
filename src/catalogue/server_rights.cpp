/*
 * Turns the program's table rights into GRANT statements and carries users' rights from one
 * edition to another. programRights is built once: SELECT on every table from schema::tableNames,
 * then four column-level UPDATE rights. grantStatements formats these and applyGrants runs them
 * together. grantedRights reads the rights that users hold from the system tables and writes them
 * as quoted GRANT statements, which grantAgain later replays on a new edition, returning the ones
 * that fail.
 */
#include "catalogue/server_rights.h"

#include "catalogue/schema.h"

namespace farq::rights {

const std::vector<Right>& programRights()
{
    // The lambda builds the list on the first call; the static keeps the same vector for every
    // later call.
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
        // A column right puts the column in brackets: for user leitor, the FARMEDICAMENTOS right
        // gives GRANT UPDATE (SELECAO) ON FARMEDICAMENTOS TO USER LEITOR.
        const QString what = r.column.isEmpty() ? r.privilege : QStringLiteral("%1 (%2)").arg(r.privilege, r.column);
        out << QStringLiteral("GRANT %1 ON %2 TO USER %3").arg(what, r.table, who);
    }
    return out;
}

void applyGrants(EditionDatabase& db, const QString& user)
{
    // An exception from any GRANT leaves the commit unreached.
    auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
    for (const QString& g : grantStatements(user))
        tx.execute(g);
    tx.commit();
}

QStringList grantedRights(EditionDatabase& db)
{
    const DataSet rows = db.query(QStringLiteral(
        "select trim(P.RDB$USER) U, P.RDB$PRIVILEGE R, trim(P.RDB$RELATION_NAME) T, trim(P.RDB$FIELD_NAME) C "
        "from RDB$USER_PRIVILEGES P join RDB$RELATIONS T on T.RDB$RELATION_NAME = P.RDB$RELATION_NAME "
        "where P.RDB$USER_TYPE = 8 and P.RDB$OBJECT_TYPE = 0 and P.RDB$PRIVILEGE in ('S', 'U') "
        "and coalesce(T.RDB$SYSTEM_FLAG, 0) = 0 and P.RDB$USER <> 'SYSDBA' and P.RDB$USER <> T.RDB$OWNER_NAME "
        "order by 1, 3, 2, 4"));
    QStringList statements;
    for (const Row row : rows) {
        const QString privilege = row.text(QStringLiteral("R")).trimmed() == QLatin1String("S")
                                      ? QStringLiteral("SELECT")
                                      : QStringLiteral("UPDATE");
        // A null field name means a right on the whole table. Names are quoted so that they are
        // sent back exactly as the system tables hold them.
        const QString column = row.isNull(QStringLiteral("C")) ? QString() : row.text(QStringLiteral("C"));
        const QString quotedColumn = column.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(column);
        statements << QStringLiteral("GRANT %1%2 ON \"%3\" TO USER \"%4\"")
                          .arg(privilege, quotedColumn, row.text(QStringLiteral("T")), row.text(QStringLiteral("U")));
    }
    return statements;
}

QStringList grantAgain(EditionDatabase& db, const QStringList& statements)
{
    QStringList failed;
    // With no statements, no transaction is opened.
    if (statements.isEmpty())
        return failed;
    auto tx = db.begin(EditionDatabase::Transaction::Kind::ReadWrite);
    for (const QString& sql : statements) {
        // Each failure is caught on its own, so one missing table does not stop the others, which
        // are committed together.
        try {
            tx.execute(sql);
        } catch (const DatabaseError&) {
            failed << sql;
        }
    }
    tx.commit();
    return failed;
}

} // namespace farq::rights
