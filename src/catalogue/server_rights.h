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

} // namespace farq::rights
