/*
 * Builds the SQL texts of a price export and reads from the edition the facts they depend on.
 * exportColumns filters kWrittenColumns through a LineLayout of the request and appends the price
 * module's columns. selectList qualifies those columns, and exportQuery joins that list with
 * kFrom, conditions, an optional join plan and kOrder. The Selection passed in comes from
 * probeSelection and then readMarkedCodes, which reads codes only for the lists the probe flagged.
 * exportCountQuery reuses kFrom and conditions, so a restricted count matches the statement's
 * rows. requiredColumns and missingColumns check a price table's column names.
 */
#include "export/export_query.h"

#include "export/export_layout.h"

#include "shell/database.h"
#include "shell/sql_literal.h"

#include <vector>

namespace farq::exporter {
namespace {

// The prefix of the restricted count in exportCountQuery, followed there by kFrom and conditions.
const char* const kCount = "select count(*) ";

// The columns a line may write, each with when the request writes it.
struct WrittenColumn {
    // The upper-case column name exportColumns emits and selectList qualifies.
    const char* name;
    // Decides from the request's layout whether a line writes this column.
    bool (*written)(const LineLayout& layout);
};

// Reads the layout's used array at the enum's numeric value.
bool uses(const LineLayout& l, Field f) { return l.used[size_t(f)]; }

// The order of this table is the order of the select list, ahead of any price columns
// exportColumns appends. Most entries follow the layout's used fields. FARPREHIERARQUIA is written
// only for kind I, FARPREGENERICO only with code and description, and TUSS with any content but
// description alone.
const WrittenColumn kWrittenColumns[] = {
    {"FARPRELABOR", [](const LineLayout& l) { return uses(l, Field::LabCode); }},
    {"FARPREMEDIC", [](const LineLayout& l) { return uses(l, Field::ProductCode); }},
    {"FARPREAPRE", [](const LineLayout& l) { return uses(l, Field::PresentationCode); }},
    {"FARLABDESCRICAO", [](const LineLayout& l) { return uses(l, Field::LabName); }},
    {"FARMEDDESCRICAO", [](const LineLayout& l) { return uses(l, Field::ProductName); }},
    {"FARAPRDESCRICAO", [](const LineLayout& l) { return uses(l, Field::PresentationName); }},
    {"PMCZF17", [](const LineLayout& l) { return uses(l, Field::PmcZf17); }},
    {"PMCZF17_5", [](const LineLayout& l) { return uses(l, Field::PmcZf175); }},
    {"PMCZF18", [](const LineLayout& l) { return uses(l, Field::PmcZf18); }},
    {"PFABZF17", [](const LineLayout& l) { return uses(l, Field::PfabZf17); }},
    {"PFABZF17_5", [](const LineLayout& l) { return uses(l, Field::PfabZf175); }},
    {"PFABZF18", [](const LineLayout& l) { return uses(l, Field::PfabZf18); }},
    // The unit price divides by the quantity: every line needs it.
    {"FARAPRQTDE", [](const LineLayout&) { return true; }},
    {"FARPREEDICAO", [](const LineLayout& l) { return uses(l, Field::Edition); }},
    {"FARPREIPI", [](const LineLayout& l) { return uses(l, Field::Ipi); }},
    {"FARPREPORTARIA", [](const LineLayout& l) { return uses(l, Field::OrdinanceFlag); }},
    {"FARPREHIERARQUIA", [](const LineLayout& l) { return l.request.kind == QLatin1Char('I'); }},
    {"FARPREEAN", [](const LineLayout& l) { return l.request.ean; }},
    {"FARPRESTISS", [](const LineLayout& l) { return l.request.tiss; }},
    {"FARPREGENERICO",
     [](const LineLayout& l) { return l.request.generico && l.request.content == Content::CodigoDescricao; }},
    {"TUSS", [](const LineLayout& l) { return l.request.tuss && l.request.content != Content::Descricao; }},
};

// The select list: the price row's columns from A, the quantity from D, and
// in the fallback the placeholder in place of TUSS.
QString selectList(const ExportRequest& request, QueryForm form)
{
    QString list = QStringLiteral(" select ");
    bool first = true;
    // For example, the columns FARPRELABOR, FARAPRQTDE and TUSS in the fallback form give " select
    // A.FARPRELABOR, D.FARAPRQTDE, 'TESTE' AS TUSS ".
    for (const QString& c : exportColumns(request)) {
        if (!first)
            list += QStringLiteral(", ");
        first = false;
        // The quantity is read from the presentations table D, and every other column from the
        // price table A.
        if (c == QLatin1String("FARAPRQTDE"))
            list += QStringLiteral("D.FARAPRQTDE");
        else if (c == QLatin1String("TUSS") && form == QueryForm::Fallback)
            list += QStringLiteral("'TESTE' AS TUSS");
        else
            list += QStringLiteral("A.") + c;
    }
    return list + QLatin1Char(' ');
}

// The aliases A (prices), B (laboratories), C (products) and D (presentations) are the ones that
// selectList, conditions and readJoinPlan's streams use. The inner joins drop any price row that
// lacks its laboratory, product or presentation.
const char* const kFrom = " from farprecos A inner JOIN farlaboratorios B "
                          " ON A.farprelabor = B.farlabcodigo INNER JOIN farmedicamentos C "
                          " ON A.farpremedic = C.farmedcodigo INNER JOIN farapresentacoes D  "
                          " ON A.farpreapre = D.faraprcodigo  ";

// Keeps only the price rows whose product has at least one substance flagged oncologico = 'S'.
const char* const kOncological = "   AND A.farpremedic IN (  "
                                 "   SELECT farmedicamentosubstancias.farmedsubcodigomed   "
                                 "   FROM farmedicamentosubstancias INNER JOIN farsubstancias   "
                                 "   ON farmedicamentosubstancias.farmedsubcodigosub = farsubstancias.farsubcodigo  "
                                 "   WHERE farsubstancias.oncologico = 'S') ";

// The price table's key order. readJoinPlan's ORDER stream walks an index led by these same three
// columns, so the plan needs no sort.
const char* const kOrder = " order by A.FarPreLabor, A.FarPreMedic, A.FarPreApre ";

// " AND A.column IN ('c1', 'c2')" naming the marked codes of a list; nothing
// when the codes were not read.
QString namedCodes(const char* column, const QStringList& codes)
{
    // With no codes, or with more than kMaxNamedCodes, nothing is added and the mark condition
    // alone restricts. For example, the codes 12 and 34 for FARPREMEDIC give " AND A.FARPREMEDIC
    // IN (" followed by the two codes as sqlQuote renders them.
    if (codes.isEmpty() || codes.size() > kMaxNamedCodes)
        return {};
    QString w = QStringLiteral(" AND A.") + QLatin1String(column) + QStringLiteral(" IN (");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i > 0)
            w += QLatin1Char(',');
        w += sqlQuote(codes[i]);
    }
    return w + QLatin1Char(')');
}

// Pieces 6 to 9: the kind, the marks and the filters.
QString conditions(const ExportRequest& r, const Selection& s)
{
    // The kind letter goes between single quotes as given: kind M gives " WHERE C.FARMEDTIPO =
    // 'M'".
    QString w = QStringLiteral(" WHERE C.FARMEDTIPO = ") + QLatin1Char('\'') + r.kind + QLatin1Char('\'');
    // The mark test stays even when codes are named; the named codes only add a condition on the
    // price table's own columns.
    if (s.products)
        w += QStringLiteral(" AND C.SELECAO = 'S'") + namedCodes("FARPREMEDIC", s.productCodes);
    if (s.laboratories)
        w += QStringLiteral(" AND B.FLAGSELECAO = 'S'") + namedCodes("FARPRELABOR", s.laboratoryCodes);
    if (s.presentations)
        w += QStringLiteral(" AND D.FLAGSELECAO = 'S'") + namedCodes("FARPREAPRE", s.presentationCodes);
    if (r.restrito)
        w += QStringLiteral(" AND C.RESTRITO = 'S' ");
    if (r.parenteral)
        w += QStringLiteral(" AND C.PARENTERAL = 'S' ");
    if (r.liberado)
        w += QStringLiteral(" AND C.LIBERADO = 'S' ");
    if (r.oncologico) {
        w += QLatin1String(kOncological);
        // The oncological filter also requires a positive FARPPRE_ZEROFAB for PFAB, and a positive
        // FARPPRE_ZERO for any other price type.
        w += r.priceType == price::PriceType::PFAB ? QStringLiteral(" and A.FARPPRE_ZEROFAB > 0.00  ")
                                                   : QStringLiteral(" and A.FARPPRE_ZERO > 0.00  ");
    }
    return w;
}

// A name of the catalogue as a quoted identifier.
QString quotedName(const QString& name)
{
    QString q = name;
    // Doubles each embedded double quote, then wraps the name in double quotes, keeping the name
    // exactly as the catalogue gave it.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Source is EditionDatabase or its Transaction; each needs openCursor returning a cursor with
// fetch(DataSet&, count).
template <class Source>
bool hasRows(Source& source, const QString& sql)
{
    auto cursor = source.openCursor(sql);
    DataSet one;
    // Fetches at most one row, and the fetch's result is the answer.
    return cursor->fetch(one, 1);
}

template <class Source>
Selection probe(Source& source)
{
    // The probe sets only the three flags; the code lists stay empty until readMarkedCodes.
    Selection s;
    s.products = hasRows(source, kProbeProducts);
    s.laboratories = hasRows(source, kProbeLaboratories);
    s.presentations = hasRows(source, kProbePresentations);
    return s;
}

} // namespace

Selection probeSelection(EditionDatabase& db) { return probe(db); }
// Same probes as above, run inside the caller's transaction.
Selection probeSelection(EditionDatabase::Transaction& tx) { return probe(tx); }

void readMarkedCodes(EditionDatabase::Transaction& tx, Selection& selection)
{
    struct List {
        // Member pointers let one loop serve all three lists: the flag that says a list restricts,
        // and the code list to fill.
        bool Selection::*restricts;
        QStringList Selection::*codes;
        const char* key;
        const char* table;
        const char* mark;
    };
    static const List kLists[] = {
        {&Selection::products, &Selection::productCodes, "FARMEDCODIGO", "FARMEDICAMENTOS", "SELECAO"},
        {&Selection::laboratories, &Selection::laboratoryCodes, "FARLABCODIGO", "FARLABORATORIOS", "FLAGSELECAO"},
        {&Selection::presentations, &Selection::presentationCodes, "FARAPRCODIGO", "FARAPRESENTACOES", "FLAGSELECAO"},
    };
    for (const List& l : kLists) {
        QStringList& codes = selection.*l.codes;
        // Cleared first, so a reused Selection keeps no old codes, and a list that does not
        // restrict ends with none.
        codes.clear();
        if (!(selection.*l.restricts))
            continue;
        const QString sql = QStringLiteral("select %1 from %2 where %3 = 'S'")
                                .arg(QLatin1String(l.key), QLatin1String(l.table), QLatin1String(l.mark));
        auto cursor = tx.openCursor(sql);
        DataSet batch;
        bool tooMany = false;
        // Batches of kMaxNamedCodes + 1 rows let the first batch reveal an excess. With 1,001
        // marked products, the first batch makes tooMany true and the loop stops. With exactly
        // 1,000, the codes are kept.
        while (!tooMany && cursor->fetch(batch, kMaxNamedCodes + 1)) {
            for (const Row row : batch)
                codes << row.text(QLatin1String(l.key));
            tooMany = codes.size() > kMaxNamedCodes;
        }
        // With too many codes the list keeps none, and namedCodes then adds nothing for it.
        if (tooMany)
            codes.clear();
    }
}

QStringList exportColumns(const ExportRequest& request)
{
    // The layout decides which fields a line of this request writes; kWrittenColumns is filtered
    // through it in table order.
    const LineLayout layout(request);
    QStringList columns;
    for (const WrittenColumn& c : kWrittenColumns)
        if (c.written(layout))
            columns << QLatin1String(c.name);
    // Only the price type and the kind are set; the price module adds the columns its choice
    // reads, and any already listed are skipped.
    price::PriceRequest priced;
    priced.type = request.priceType;
    priced.exportKind = request.kind;
    for (const QString& c : price::columnsRead(price::Variant::Export, priced))
        if (!columns.contains(c))
            columns << c;
    return columns;
}

// The fallback form differs only in the TUSS select item, so every condition is kept.
QString exportQuery(const ExportRequest& request, const Selection& selection, QueryForm form, const QString& joinPlan)
{
    QString sql = selectList(request, form) + QLatin1String(kFrom) + conditions(request, selection);
    // The plan sits between WHERE and ORDER BY, and only when no list restricts; the filters alone
    // do not keep it out.
    if (!joinPlan.isEmpty() && !selection.products && !selection.laboratories && !selection.presentations)
        sql += QLatin1Char(' ') + joinPlan;
    return sql + QLatin1String(kOrder);
}

QString readJoinPlan(EditionDatabase& db)
{
    // The streams of the statement in the order the plan joins them, each
    // with its table and the leading columns of the index it goes through.
    struct Stream {
        const char* alias;
        const char* how; // ORDER: walked in the index's order; INDEX: looked up
        const char* table;
        QStringList columns;
    };
    // The plan joins the streams in this order: product lookup (C) right after the price walk (A),
    // then laboratory (B) and presentation (D).
    static const Stream kStreams[] = {
        {"A",
         "ORDER",
         "FARPRECOS",
         {QStringLiteral("FARPRELABOR"), QStringLiteral("FARPREMEDIC"), QStringLiteral("FARPREAPRE")}},
        {"C", "INDEX", "FARMEDICAMENTOS", {QStringLiteral("FARMEDCODIGO")}},
        {"B", "INDEX", "FARLABORATORIOS", {QStringLiteral("FARLABCODIGO")}},
        {"D", "INDEX", "FARAPRESENTACOES", {QStringLiteral("FARAPRCODIGO")}},
    };
    // Every column of the active ascending indexes on columns (not
    // expressions) of the four tables; for each table a unique index first,
    // then the one of fewest columns.
    static const QString kSegments = QStringLiteral(
        "select trim(i.RDB$RELATION_NAME) as TABELA, trim(i.RDB$INDEX_NAME) as INDICE, "
        "trim(s.RDB$FIELD_NAME) as COLUNA from RDB$INDICES i join RDB$INDEX_SEGMENTS s "
        "on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "where coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 and coalesce(i.RDB$INDEX_TYPE, 0) = 0 "
        "and i.RDB$EXPRESSION_BLR is null "
        "and i.RDB$RELATION_NAME in ('FARPRECOS', 'FARMEDICAMENTOS', 'FARLABORATORIOS', 'FARAPRESENTACOES') "
        "order by coalesce(i.RDB$UNIQUE_FLAG, 0) desc, i.RDB$SEGMENT_COUNT, i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION");
    struct Index {
        QString table, name;
        QStringList columns;
    };
    // Each catalogue row is one column of one index; this rebuilds whole indexes in the query's
    // preference order.
    std::vector<Index> indexes;
    try {
        for (const Row r : db.query(kSegments)) {
            const QString name = r.text(QStringLiteral("INDICE"));
            // The query orders by index properties and then by name, so the rows of one index
            // arrive together and a change of name starts a new index.
            if (indexes.empty() || indexes.back().name != name)
                indexes.push_back({r.text(QStringLiteral("TABELA")), name, {}});
            indexes.back().columns << r.text(QStringLiteral("COLUNA"));
        }
    } catch (const DatabaseError&) {
        // Any DatabaseError while reading the catalogue yields an empty plan, and the statement
        // then goes without one.
        return {};
    }
    // Matches an index whose leading columns equal the stream's; longer indexes qualify. Because
    // of the query's order, the first match is a unique index if any qualifies, otherwise the one
    // with the fewest columns.
    auto indexFor = [&](const Stream& s) {
        for (const Index& i : indexes)
            if (i.table == QLatin1String(s.table) && i.columns.mid(0, s.columns.size()) == s.columns)
                return i.name;
        return QString();
    };
    QStringList streams;
    for (const Stream& s : kStreams) {
        const QString index = indexFor(s);
        // One stream without an index gives no plan at all; no partial plan is produced.
        if (index.isEmpty())
            return {};
        // The first arg fills the alias, the access type and a pattern, "%1" for ORDER or "(%1)"
        // for INDEX; the second arg puts the quoted index name into that pattern. The result looks
        // like PLAN JOIN (A ORDER "I1", C INDEX ("I2"), B INDEX ("I3"), D INDEX ("I4")).
        streams << QStringLiteral("%1 %2 %3")
                       .arg(QLatin1String(s.alias), QLatin1String(s.how),
                            QLatin1String(qstrcmp(s.how, "ORDER") == 0 ? "%1" : "(%1)"))
                       .arg(quotedName(index));
    }
    return QStringLiteral("PLAN JOIN (") + streams.join(QStringLiteral(", ")) + QLatin1Char(')');
}

const QStringList& requiredColumns()
{
    // Built once, on the first call, as a function-local static. The names are upper case because
    // missingColumns compares against upper-cased input.
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("FARPRELABOR"),    QStringLiteral("FARPREMEDIC"),
                      QStringLiteral("FARPREAPRE"),     QStringLiteral("FARPRETIPO"),
                      QStringLiteral("FARPREEDICAO"),   QStringLiteral("FARPREPORTARIA"),
                      QStringLiteral("FARPREGENERICO"), QStringLiteral("FARPREEXCECAO")};
        // FARPREALIQ1 to FARPREALIQ6.
        for (int i = 1; i <= 6; ++i)
            c << QStringLiteral("FARPREALIQ%1").arg(i);
        c << QStringLiteral("FARPREIPI") << QStringLiteral("FARPREHIERARQUIA") << QStringLiteral("FARPREEAN")
          << QStringLiteral("FARPRECGREM") << QStringLiteral("FARPREMEDSOLU") << QStringLiteral("FARMEDDESCRICAO")
          << QStringLiteral("FARAPRDESCRICAO") << QStringLiteral("FARLABDESCRICAO") << QStringLiteral("FARPREZF");
        // FARPREEX1 to FARPREEX6.
        for (int i = 1; i <= 6; ++i)
            c << QStringLiteral("FARPREEX%1").arg(i);
        c << QStringLiteral("FARPRESTISS") << QStringLiteral("FARAPRQTDE") << QStringLiteral("FARPPRE_ZERO")
          << QStringLiteral("FARPPRE_DOZE") << QStringLiteral("FARPPRE_ZEROFAB") << QStringLiteral("FARPPRE_DOZEFAB")
          << QStringLiteral("TUSS") << QStringLiteral("FARPPRE_ZFFAB") << QStringLiteral("NOVA_ORDEM")
          << QStringLiteral("PMC17_5") << QStringLiteral("PFAB17_5") << QStringLiteral("PMCZF17")
          << QStringLiteral("PMCZF17_5") << QStringLiteral("PMCZF18") << QStringLiteral("PFABZF17")
          << QStringLiteral("PFABZF17_5") << QStringLiteral("PFABZF18");
        return c;
    }();
    return columns;
}

QStringList missingColumns(const QStringList& columns)
{
    // Upper-casing makes the check case-insensitive: a column reported as "tuss" counts as TUSS.
    // The missing names come back in requiredColumns' order, and the result is empty when all are
    // present.
    QStringList present;
    for (const QString& c : columns)
        present << c.toUpper();
    QStringList missing;
    for (const QString& c : requiredColumns())
        if (!present.contains(c))
            missing << c;
    return missing;
}

QString exportCountQuery(const ExportRequest& request, const Selection& selection)
{
    // The kind condition alone does not count as a restriction; any list mark or filter does.
    const bool restricted = selection.products || selection.laboratories || selection.presentations || request.restrito
                            || request.parenteral || request.liberado || request.oncologico;
    if (!restricted)
        return QStringLiteral("select count(*) from FARPRECOS where FARPREMEDSOLU = '%1'").arg(request.kind);
    return QLatin1String(kCount) + QLatin1String(kFrom) + conditions(request, selection);
}

} // namespace farq::exporter
