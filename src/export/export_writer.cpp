/*
 * Turns the export query's rows into the lines of one price file. ExportJob reads, when built, the
 * facts that the options depend on. write then applies the request, sets the run's own marks in a
 * snapshot transaction when it has any, and probes which lists restrict the run. It opens a cursor
 * on the main statement, or on the fallback one when that fails, and pulls rows kExportBatchRows
 * at a time. PriceRowReader turns each row into PriceRowValues, appendExportLine lays them out,
 * and each batch goes to the device as one chunk before progress is reported. writeFile wraps
 * write around an OutputFile that is committed only when write reports Written.
 */
#include "export/export_writer.h"

#include "catalogue/state_rules.h"

#include "catalogue/edition.h"
#include "shell/output_file.h"

#include <QIODevice>

#include <optional>

namespace farq::exporter {
namespace {

// The columns the writer reads, in the order of PriceRowReader's index.
enum Col {
    // Each enumerator is the position of its name in kColumnNames, and cColumnCount sizes both
    // that array and the reader's index, so a new column needs its name added at the same place.
    cLabor,
    cMedic,
    cApre,
    cLabDesc,
    cMedDesc,
    cAprDesc,
    cPmcZf17,
    cPmcZf175,
    cPmcZf18,
    cPfabZf17,
    cPfabZf175,
    cPfabZf18,
    cQtde,
    cEdicao,
    cIpi,
    cPortaria,
    cHierarquia,
    cEan,
    cTiss,
    cGenerico,
    cTuss,
    cColumnCount
};
const char* const kColumnNames[cColumnCount] = {
    "FARPRELABOR", "FARPREMEDIC",    "FARPREAPRE", "FARLABDESCRICAO", "FARMEDDESCRICAO",  "FARAPRDESCRICAO",
    "PMCZF17",     "PMCZF17_5",      "PMCZF18",    "PFABZF17",        "PFABZF17_5",       "PFABZF18",
    "FARAPRQTDE",  "FARPREEDICAO",   "FARPREIPI",  "FARPREPORTARIA",  "FARPREHIERARQUIA", "FARPREEAN",
    "FARPRESTISS", "FARPREGENERICO", "TUSS"};

// The value read for a column the result set lacks; it lives for the whole program, so the
// reference that value() returns stays valid.
const Value kNull;

QString writeErrorMessage(const QIODevice& out)
{
    // The file devices of ours give their reason in Portuguese; any other
    // (a toolkit file) by the kind of its failure.
    if (const auto* file = dynamic_cast<const QFileDevice*>(&out))
        return QStringLiteral("Erro ao gravar o arquivo: %1").arg(fileFailureReason(*file, 0));
    return QStringLiteral("Erro ao gravar o arquivo: %1").arg(out.errorString());
}

} // namespace

// Holds the state, the oncology context and the crypt by reference, so they must outlive the
// reader; write builds all three on its own stack before the reader.
PriceRowReader::PriceRowReader(const ExportRequest& request, const price::StateRecord& state,
                               const price::OncologyContext& oncology, const Crypt& crypt)
    : request_(request), state_(state), oncology_(oncology), crypt_(crypt)
{
    priceRequest_.type = request.priceType;
    priceRequest_.exportKind = request.kind;
}

// Reads row i into PriceRowValues: codes and numbers as stored, the three descriptions through the
// crypt, and the price from the RowPricer.
PriceRowValues PriceRowReader::read(const DataSet& rows, std::size_t i)
{
    // A batch of the same query always has the same columns: their positions
    // are looked up by name once.
    if (resolvedFor_ != &rows || index_.size() != size_t(cColumnCount)) {
        index_.assign(cColumnCount, -1);
        for (int c = 0; c < cColumnCount; ++c)
            index_[size_t(c)] = rows.columnIndex(QLatin1String(kColumnNames[c]));
        // The pricer is tied to the DataSet's address in the same way as the index. Because write
        // refills a single DataSet at every fetch, both are built at the first batch and reused
        // after it, and a different DataSet object rebuilds both.
        price_.reset();
        price_.emplace(rows, state_, priceRequest_, price::Variant::Export, oncology_);
        resolvedFor_ = &rows;
    }
    // A column the result lacks (index -1) reads as the null value, so its fields take whatever a
    // null Value converts to instead of failing.
    auto value = [&](int c) -> const Value& {
        const int at = index_[size_t(c)];
        return at < 0 ? kNull : rows.at(i, at);
    };
    PriceRowValues v;
    v.labCode = value(cLabor).toText();
    v.productCode = value(cMedic).toText();
    v.presentationCode = value(cApre).toText();
    v.labName = crypt_.decode(value(cLabDesc).toText());
    v.productName = crypt_.decode(value(cMedDesc).toText());
    v.presentationName = crypt_.decode(value(cAprDesc).toText());
    // The export price comes from the pricer; orZero makes a row without a price write 0.
    v.price = (*price_)(i).orZero();
    v.pmcZf17 = value(cPmcZf17).toDouble();
    v.pmcZf175 = value(cPmcZf175).toDouble();
    v.pmcZf18 = value(cPmcZf18).toDouble();
    v.pfabZf17 = value(cPfabZf17).toDouble();
    v.pfabZf175 = value(cPfabZf175).toDouble();
    v.pfabZf18 = value(cPfabZf18).toDouble();
    v.quantity = value(cQtde).toDouble();
    v.edition = value(cEdicao).toDouble();
    v.ipi = value(cIpi).toDouble();
    v.ordinance = value(cPortaria).toText();
    v.hierarchy = value(cHierarquia).toText();
    v.ean = value(cEan).toText();
    v.tiss = value(cTiss).toText();
    v.generic = value(cGenerico).toText();
    // Records whether the result has a TUSS column at all, which an empty tuss field alone cannot
    // tell.
    v.tussReadable = index_[cTuss] >= 0;
    v.tuss = value(cTuss).toText();
    return v;
}

ExportJob::ExportJob(Edition& edition, QChar kind, bool freeTradeZone)
    : edition_(edition), kind_(kind), freeTradeZone_(freeTradeZone)
{
    // An edition without a number records 0.
    facts_.editionNumber = edition.params().number.value_or(0);
    // The two probes below matter only to medicines; other kinds leave those facts as EditionFacts
    // initialises them.
    if (kind != QLatin1Char('M'))
        return;
    try {
        // The state is trimmed and quoted before it is appended to the statement. Only the first
        // row's ICMS_ONCOLOGICO is judged, and no row or a failing query reads as not oncological.
        const DataSet ds = edition.db().query(kOncologicalStateQuery + sqlQuote(edition.params().state.trimmed()));
        facts_.stateOncological =
            !ds.empty() && price::exemptsOncological(ds.row(0).text(QStringLiteral("ICMS_ONCOLOGICO")));
    } catch (const DatabaseError&) {
        facts_.stateOncological = false;
    }
    try {
        // One row is enough: the probe only asks whether any medicine has LIBERADO = 'S', and a
        // failing query leaves the option unavailable.
        auto cursor = edition.db().openCursor(kReleasedProbe);
        DataSet one;
        facts_.liberadoAvailable = cursor->fetch(one, 1);
    } catch (const DatabaseError&) {
        facts_.liberadoAvailable = false;
    }
}

// Forces the job's own kind and free-trade-zone flag over whatever the request carries, then
// passes it through normalised against the visibility of this edition's options.
ExportRequest ExportJob::effective(const ExportRequest& request) const
{
    ExportRequest r = request;
    r.kind = kind_;
    r.freeTradeZone = freeTradeZone_;
    return normalised(r, visibility());
}

const QString& ExportJob::joinPlan() const
{
    // The plan is read on first use and cached in the mutable member, so the const queryFor and
    // later runs read it once; an empty plan means none is used.
    if (!joinPlan_)
        joinPlan_ = readJoinPlan(edition_.db());
    return *joinPlan_;
}

QString ExportJob::queryFor(const ExportRequest& request, const Selection& selection) const
{
    return exportQuery(effective(request), selection, QueryForm::Main, joinPlan());
}

ExportOutcome ExportJob::write(const ExportRequest& asked, QIODevice& out, const ProgressFn& progress,
                               const RunMarks& marks)
{
    ExportOutcome outcome;
    const ExportRequest request = effective(asked);
    EditionDatabase& db = edition_.db();
    // A run with marks of its own reads everything that depends on marks
    // inside the transaction that holds them; it is rolled back at the end.
    std::optional<EditionDatabase::Transaction> run;
    // Statements that depend on marks go through these two lambdas, which use the transaction once
    // one exists and the plain connection otherwise. The state row and the oncology context below
    // always use the plain connection.
    auto query = [&](const QString& sql) { return run ? run->query(sql) : db.query(sql); };
    auto openCursor = [&](const QString& sql) { return run ? run->openCursor(sql) : db.openCursor(sql); };
    try {
        if (!marks.empty()) {
            run.emplace(db, EditionDatabase::Transaction::Kind::Snapshot);
            markForRun(*run, marks);
        }
        Selection selection = request.todos && marks.empty() ? Selection{}
                              : run                          ? probeSelection(*run)
                                                             : probeSelection(db);
        if (selection.products || selection.laboratories || selection.presentations) {
            // The marked codes go into the statement beside the marks.
            if (!run)
                run.emplace(db, EditionDatabase::Transaction::Kind::ReadOnly);
            readMarkedCodes(*run, selection);
        }

        // The user's state row; a state missing from FARESTADOS reads as rate 0.
        price::StateRecord state;
        const DataSet stateRows = db.query(kStateRowQuery);
        if (!stateRows.empty())
            state = price::stateFromRow(stateRows.row(0));
        price::OncologyContext oncology;
        if (request.kind == QLatin1Char('M'))
            oncology = price::OncologyContext::load(db, edition_.params().state.trimmed());

        // total stays 0 when the gauge is hidden or the count fails, and the progress callback
        // takes 0 as unknown.
        qint64 total = 0;
        try {
            if (gaugeShown_) {
                const DataSet count = query(exportCountQuery(request, selection));
                if (!count.empty())
                    total = count.row(0).integer(count.columns().value(0));
            }
        } catch (const DatabaseError&) {
            total = 0; // the gauge then only moves
        }

        // Opening fails when the statement fails or when the price table
        // lacks a column of the price row (an edition without TUSS among
        // them), read or not.
        QStringList tableColumns = query(kPriceTableColumnsQuery).columns();
        tableColumns << QStringLiteral("FARAPRQTDE"); // of the presentation: named by the statement
        // Builds the cursor for one form of the statement. The fallback form counts TUSS as
        // present, so an edition that lacks only TUSS passes the column check there while the main
        // form throws.
        auto openRows = [&](QueryForm form) {
            QStringList present = tableColumns;
            if (form == QueryForm::Fallback)
                present << QStringLiteral("TUSS");
            const QStringList missing = missingColumns(present);
            if (!missing.isEmpty())
                throw DatabaseError(QStringLiteral("A tabela de preços desta edição não tem a(s) coluna(s) %1")
                                        .arg(missing.join(QStringLiteral(", "))));
            // The cached join plan is tried only when no list restricts the run, and any refusal
            // falls through to the unplanned statement below.
            if (!selection.products && !selection.laboratories && !selection.presentations && !joinPlan().isEmpty()) {
                try {
                    return openCursor(exportQuery(request, selection, form, joinPlan()));
                } catch (const DatabaseError&) {
                    // A plan the engine refuses (an index gone since it was
                    // read): the statement as the engine plans it.
                }
            }
            return openCursor(exportQuery(request, selection, form));
        };
        std::unique_ptr<EditionDatabase::Cursor> cursor;
        // Any failure of the main form, the column check included, switches to the fallback form
        // and flags it in the outcome. A failure there too reaches the outer catch, and the run
        // fails with that message.
        try {
            cursor = openRows(QueryForm::Main);
        } catch (const DatabaseError&) {
            outcome.fallback = true;
            cursor = openRows(QueryForm::Fallback);
        }

        // Progress is asked once before the first fetch, so a cancel here returns before any byte
        // is written.
        if (progress && !progress(0, total)) {
            outcome.status = ExportOutcome::Status::Cancelled;
            return outcome;
        }
        const Crypt crypt = edition_.crypt();
        PriceRowReader reader(request, state, oncology, crypt);
        const LineLayout layout(request);
        DataSet batch;
        QByteArray chunk;
        // Each batch becomes one chunk and one write, so progress and cancel are checked once per
        // kExportBatchRows rows; 1200 rows give writes of 500, 500 and 200 rows.
        while (cursor->fetch(batch, kExportBatchRows)) {
            chunk.resize(0); // keeps the bytes reserved by the batches before
            for (std::size_t i = 0; i < batch.size(); ++i)
                appendExportLine(chunk, reader.read(batch, i), layout);
            // Taken before the write, so a run that fails or is cancelled part-way still carries
            // the crypt's failure count so far.
            outcome.undecodable = crypt.failures();
            // A short write stops the run with the status still Failed and the device's reason as
            // the message.
            if (out.write(chunk) != chunk.size()) {
                outcome.message = writeErrorMessage(out);
                return outcome;
            }
            outcome.rows += qint64(batch.size());
            if (progress && !progress(outcome.rows, total)) {
                outcome.status = ExportOutcome::Status::Cancelled;
                return outcome;
            }
        }
    } catch (const DatabaseError& e) {
        outcome.message = e.message();
        return outcome;
    }
    outcome.status = ExportOutcome::Status::Written;
    return outcome;
}

// The file is opened before any query, so an unusable path fails without touching the edition.
ExportOutcome ExportJob::writeFile(const ExportRequest& request, OutputFile& file, const ProgressFn& progress,
                                   const RunMarks& marks)
{
    if (!file.open(QIODevice::WriteOnly)) {
        ExportOutcome failed;
        failed.message = file.failure();
        return failed;
    }
    ExportOutcome outcome = write(request, file, progress, marks);
    if (!outcome.ok()) {
        // A failed write names the file and the reason ("disco cheio").
        if (!file.failure().isEmpty())
            outcome.message = file.failure();
        file.cancelWriting();
        return outcome;
    }
    // Only a Written run is committed. A failed commit turns the outcome into Failed with the
    // file's reason and keeps the row counts.
    if (!file.commit()) {
        outcome.status = ExportOutcome::Status::Failed;
        outcome.message = file.failure();
    }
    return outcome;
}

// Builds an OutputFile for the path on this stack frame and hands it to the overload above.
ExportOutcome ExportJob::writeFile(const ExportRequest& request, const QString& path, const ProgressFn& progress,
                                   const RunMarks& marks)
{
    OutputFile file(path);
    return writeFile(request, file, progress, marks);
}

} // namespace farq::exporter
