#pragma once
// The selection lists of the export window (products of the kind,
// laboratories, presentations) and the marks written for them.
#include "shell/database.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace farq::exporter {

enum class SelectionList { Products, Laboratories, Presentations };

// The product list of the kind. For medicines the list follows "Restrito
// Hospitalar" and "Oncológico"; `oncologicalRequery` is the re-query of the
// oncological click, always ordered by name. Materials and solutions keep the
// list of the window's creation.
QString productListQuery(QChar kind, bool restrito, bool oncologico, bool coded, bool oncologicalRequery = false);
// The product list as the window's creation sets it.
QString initialProductListQuery(QChar kind);
QString laboratoryListQuery(bool coded);
QString presentationListQuery(bool coded);

// The list's key, mark and description columns.
struct ListColumns {
    const char* table;
    const char* key;
    const char* mark;
    const char* description;
};
ListColumns listColumns(SelectionList list);

// The statement that writes one mark ("S" or "N"), keyed by the code alone.
QString markStatement(SelectionList list, const QString& code, bool marked);

// The statements that reset every mark when the window closes, in order.
QStringList resetStatements();

void writeMark(EditionDatabase& db, SelectionList list, const QString& code, bool marked);
void resetMarks(EditionDatabase& db);

// Items marked for one run of the writer only (the command line's
// --produtos, --laboratorios, --apresentacoes). The run marks them inside a
// transaction of its own that sees one state of the edition and is never
// committed: no other connection (another export, the window) ever sees
// these marks, the marks others hold play no part in the run, and a process
// killed half-way leaves nothing behind.
struct RunMarks {
    std::vector<std::pair<SelectionList, QStringList>> lists;
    bool empty() const { return lists.empty(); }
};

// Clears the marks of a list, touching only the rows marked "S".
QString clearMarksStatement(SelectionList list);
// The run's marks, in its own transaction: every mark cleared, then these set.
void markForRun(EditionDatabase::Transaction& tx, const RunMarks& marks);

} // namespace farq::exporter
