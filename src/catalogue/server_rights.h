#pragma once
// The rights a Firebird user needs to use a served edition with the
// programs: reading every table of the edition, and writing the two things
// the programs write (the saved state and the export marks).
#include "shell/database.h"

#include <QString>
#include <QStringList>

namespace farq::rights {

struct Right {
    QString table;
    QString privilege; // SELECT or UPDATE
    QString column;    // for a column's UPDATE; empty for the whole table
};

// Every right, in the order the GRANT statements are written.
const std::vector<Right>& programRights();

// "GRANT SELECT ON FARPRECOS TO USER LEITOR", one per right, without the
// closing semicolon.
QStringList grantStatements(const QString& user);

// Runs those statements in one transaction: every right or none.
void applyGrants(EditionDatabase& db, const QString& user);

// The rights on the edition's tables that its users were granted (the
// workstations of a served edition), other than its owner's and SYSDBA's,
// as GRANT statements: a new edition installed in its place gets them
// again, so that the workstations go on reading.
QStringList grantedRights(EditionDatabase& db);
// Runs them in one transaction; a right on a table the edition lacks is
// left out. The statements that could not be run.
QStringList grantAgain(EditionDatabase& db, const QStringList& statements);

} // namespace farq::rights
