#pragma once
// The SQL texts of an export: the price rows of one kind with the selection
// marks and the filters, the fallback for editions without a TUSS column, and
// the probes that tell which selection lists hold marks.
#include "export/export_request.h"

#include "shell/database.h"

#include <QString>
#include <QStringList>

namespace farq::exporter {

// Which lists restrict the export: those with at least one mark.
struct Selection {
    bool products = false;
    bool laboratories = false;
    bool presentations = false;
    // The codes marked in a restricting list, when they were read: the
    // statement then names them beside the mark, so that the engine reaches
    // the few price rows of a few marked items through the price table's
    // indexes instead of walking every price row to test its marks. Empty:
    // the mark alone decides (too many marked codes to name, see
    // kMaxNamedCodes).
    QStringList productCodes;
    QStringList laboratoryCodes;
    QStringList presentationCodes;
    bool operator==(const Selection&) const = default;
};

// The most codes of one list a statement names; with more marked the mark
// alone restricts (the engine takes at most 1,500 values in one IN list).
inline constexpr int kMaxNamedCodes = 1000;

inline const QString kProbeProducts = QStringLiteral("select selecao from FarMedicamentos where selecao = 'S' ");
inline const QString kProbeLaboratories =
    QStringLiteral("select Flagselecao from Farlaboratorios where Flagselecao = 'S'");
inline const QString kProbePresentations =
    QStringLiteral(" select Flagselecao from FarApresentacoes where Flagselecao = 'S' ");

// Runs the three probes ("Todos" unchecked), each in its own transaction or
// all in the caller's.
Selection probeSelection(EditionDatabase& db);
Selection probeSelection(EditionDatabase::Transaction& tx);

// Reads the codes marked in every restricting list into the selection (at
// most kMaxNamedCodes of a list; with more, that list keeps no codes). Reads
// in the caller's transaction, so that the codes are those the export's
// statement sees.
void readMarkedCodes(EditionDatabase::Transaction& tx, Selection& selection);

enum class QueryForm {
    Main,     // the columns the run reads, TUSS among them when written
    Fallback, // the same with 'TESTE' AS TUSS, for editions without the column
};

// The columns of a price row the run reads, each once, upper case: those its
// lines write for the request (content, price group, optional columns) and
// those its price choice reads. Of the sixty columns of a price row a full
// medicines export reads about twenty; the statement names only these.
QStringList exportColumns(const ExportRequest& request);

// The price-row statement, selecting exportColumns(request). The fallback
// keeps every condition of the main form, so that a filter the user asked
// for is never dropped silently. A join plan (readJoinPlan) goes into the
// statement of a run that no list restricts; a run restricted by marks
// leaves the engine its own choice (the named codes' indexes).
QString exportQuery(const ExportRequest& request, const Selection& selection, QueryForm form = QueryForm::Main,
                    const QString& joinPlan = {});

// Left to itself the engine walks the price table in its key's order and
// looks up, for every row of every kind, the laboratory, the presentation
// and only then the product, which drops the rows of the other kinds. The
// plan walks the same key in the same order (so the rows and their order are
// those of the statement without it) and looks up the product first: the
// rows of another kind cost one lookup instead of three. Nothing is sorted
// and nothing is written to the engine's temporary files.
//
// The plan names the edition's own indexes, read from its catalogue: the
// price table's index led by FARPRELABOR, FARPREMEDIC, FARPREAPRE (the key)
// and the indexes on the codes of products, laboratories and presentations.
// An empty text when one of them is missing or cannot be read: the engine
// then chooses.
QString readJoinPlan(EditionDatabase& db);

// The columns a price row must have; an edition whose price table lacks one
// of them cannot be exported (an edition without TUSS then takes the
// fallback).
const QStringList& requiredColumns();
// The required columns absent from a row set's columns.
QStringList missingColumns(const QStringList& columns);
// The columns of the price table, read without reading a row: what
// missingColumns checks, since the statement names fewer.
inline const QString kPriceTableColumnsQuery = QStringLiteral("select first 0 * from FARPRECOS");

// The gauge's maximum. When marks or filters restrict, the number of rows the
// statement returns; otherwise the number of price rows of the kind, which in
// a consistent edition is the same number at a fraction of the cost of the
// joins.
QString exportCountQuery(const ExportRequest& request, const Selection& selection);

} // namespace farq::exporter
