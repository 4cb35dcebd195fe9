/*
 * Builds the statements behind the export window's selection lists and writes their marks. The
 * list queries fill the product, laboratory and presentation lists. markStatement and
 * clearMarksStatement write the SELECAO and FLAGSELECAO flags that the export's probes and
 * conditions read. markForRun clears every list's marks and then sets the run's own, all in one
 * transaction, and rewords a database error as a message about concurrent marking.
 */
#include "export/export_selection.h"

#include "catalogue/edition.h"
#include "shell/database.h"
#include "shell/ordering.h"

namespace farq::exporter {
namespace {

// The same oncological substance test as the export statement, but on the product table's own
// code.
const char* const kOncologicalProducts =
    "   AND FARMEDCODIGO IN (  "
    "   SELECT farmedicamentosubstancias.farmedsubcodigomed  "
    "   FROM farmedicamentosubstancias INNER JOIN farsubstancias   "
    "   ON farmedicamentosubstancias.farmedsubcodigosub = farsubstancias.farsubcodigo   "
    "   WHERE farsubstancias.oncologico =  'S')   ";

// Indexed by the SelectionList value in listColumns, so this order must follow that enum.
const ListColumns kLists[] = {
    {"FARMEDICAMENTOS", "FARMEDCODIGO", "SELECAO", "FARMEDDESCRICAO"},
    {"FARLABORATORIOS", "FARLABCODIGO", "FLAGSELECAO", "FARLABDESCRICAO"},
    {"FARAPRESENTACOES", "FARAPRCODIGO", "FLAGSELECAO", "FARAPRDESCRICAO"},
};

} // namespace

QString initialProductListQuery(QChar kind)
{
    return QStringLiteral(" select * from FARMEDICAMENTOS ") + QStringLiteral(" where FarMedTipo= '") + kind
           + QStringLiteral("' ") + QStringLiteral(" order by FARMEDDESCRICAO ");
}

// Kinds other than M ignore the filters and get the initial list. For M, oncologicalRequery orders
// by description instead of the ordering module's choice.
QString productListQuery(QChar kind, bool restrito, bool oncologico, bool coded, bool oncologicalRequery)
{
    if (kind != QLatin1Char('M'))
        return initialProductListQuery(kind);
    QString sql = QStringLiteral(" select * from FARMEDICAMENTOS  where FarMedTipo='M' ");
    if (restrito)
        sql += QStringLiteral(" AND RESTRITO = 'S' ");
    if (oncologico)
        sql += QLatin1String(kOncologicalProducts);
    sql += oncologicalRequery ? QStringLiteral("   order by FARMEDDESCRICAO ")
                              : ordering::orderBy(ordering::List::ExportProducts, coded);
    return sql;
}

QString laboratoryListQuery(bool coded)
{
    return QStringLiteral("select * from FARLABORATORIOS   ")
           + ordering::orderBy(ordering::List::ExportLaboratories, coded);
}

QString presentationListQuery(bool coded)
{
    return QStringLiteral("select * from FARAPRESENTACOES ")
           + ordering::orderBy(ordering::List::ExportPresentations, coded);
}

ListColumns listColumns(SelectionList list) { return kLists[int(list)]; }

QString markStatement(SelectionList list, const QString& code, bool marked)
{
    // For example, marking code 12 in the product list gives UPDATE FARMEDICAMENTOS SET SELECAO =
    // 'S' WHERE FARMEDCODIGO = '12'.
    const QString flag = sqlQuote(marked ? QStringLiteral("S") : QStringLiteral("N"));
    if (list == SelectionList::Presentations)
        return QStringLiteral("UPDATE FARAPRESENTACOES SET FLAGSELECAO = ") + flag
               + QStringLiteral(" WHERE FARAPRCODIGO = ") + sqlQuote(code);
    const ListColumns c = listColumns(list);
    return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5")
        .arg(QLatin1String(c.table), QLatin1String(c.mark), flag, QLatin1String(c.key), sqlQuote(code));
}

QStringList resetStatements()
{
    // Resets every row of the three lists, whereas clearMarksStatement touches only the rows
    // marked 'S'.
    return {QStringLiteral("update FarMedicamentos set Selecao = 'N'"),
            QStringLiteral("update FarLaboratorios set FlagSelecao = 'N'"),
            QStringLiteral("update FarApresentacoes set FlagSelecao = 'N'")};
}

void writeMark(EditionDatabase& db, SelectionList list, const QString& code, bool marked)
{
    db.execute(markStatement(list, code, marked));
}

void resetMarks(EditionDatabase& db)
{
    for (const QString& sql : resetStatements())
        db.execute(sql);
}

QString clearMarksStatement(SelectionList list)
{
    const ListColumns c = listColumns(list);
    // The mark column fills both %2 places.
    return QStringLiteral("UPDATE %1 SET %2 = 'N' WHERE %2 = 'S'").arg(QLatin1String(c.table), QLatin1String(c.mark));
}

void markForRun(EditionDatabase::Transaction& tx, const RunMarks& marks)
{
    try {
        // Clearing must come first; marking first would let the clear wipe the run's own marks.
        for (SelectionList list : {SelectionList::Products, SelectionList::Laboratories, SelectionList::Presentations})
            tx.execute(clearMarksStatement(list));
        for (const auto& [list, codes] : marks.lists)
            for (const QString& code : codes)
                tx.execute(markStatement(list, code, true));
    } catch (const MissingRight&) {
        throw;
    } catch (const DatabaseError& e) {
        throw DatabaseError(QStringLiteral("Não foi possível marcar os itens da exportação: outra conexão alterou as "
                                           "mesmas marcas ao mesmo tempo (%1)")
                                .arg(e.message()));
    }
}

} // namespace farq::exporter
