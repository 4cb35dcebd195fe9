/*
 * Turns a page description and the user's inputs into a consultation page. loadPageData reads the
 * lists and states a request is resolved against, resolveRequest fixes its fields, family, state
 * and price type, and priceQuery builds the SQL. PageWriter then turns rows, batch after batch,
 * into heading, group and row lines, handing them over as they are made, and finish() heads an
 * empty page and sets the caret and the count of undecodable names. runPage, runPageStreamed and
 * writeTextList chain these steps for a whole page, a streamed page and the text list file.
 */
#include "consult/page_runner.h"

#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "shell/cipher.h"
#include "shell/codec.h"
#include "shell/output_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace farq::consult {

// ---------------------------------------------------------------- facts

QString RowFacts::text(const char* column) const
{
    // With a RowColumns cache the column index is looked up once per name; without it the row is
    // asked by name, and a missing column gives an empty string.
    if (columns)
        return columns->text(row.index(), column);
    const QString name = QLatin1String(column);
    return row.has(name) ? row.text(name) : QString();
}

QString RowFacts::decoded(const char* column) const
{
    // The cached path decodes once per run of equal coded values in a column; the direct path
    // decodes on every call.
    return columns ? columns->decoded(row.index(), column) : crypt.decode(text(column));
}

RowColumns::Column& RowColumns::find(const char* name)
{
    // The first pass compares pointers, so a name passed as the same pointer is found without
    // comparing characters; the second pass finds equal names held elsewhere.
    for (Column& c : columns_)
        if (c.name == name)
            return c;
    for (Column& c : columns_)
        if (std::strcmp(c.name, name) == 0)
            return c;
    // An unknown name is added with its index, negative when the data set lacks the column, so
    // later lookups of it give null without searching the data set again.
    columns_.push_back({name, rows_.columnIndex(QLatin1String(name))});
    return columns_.back();
}

const Value* RowColumns::value(std::size_t row, const char* column)
{
    const int c = find(column).index;
    return c < 0 ? nullptr : &rows_.at(row, c);
}

QString RowColumns::text(std::size_t row, const char* column)
{
    const Value* v = value(row, column);
    return v ? v->toText() : QString();
}

QString RowColumns::decoded(std::size_t row, const char* column)
{
    Column& c = find(column);
    const QString coded = c.index < 0 ? QString() : rows_.at(row, c.index).toText();
    // Equal coded values on following rows reuse the last plain text: a name repeated over 50 rows
    // is decoded once. decodedOnce keeps a first empty value from matching the empty cache.
    if (!c.decodedOnce || coded != c.coded) {
        c.plain = crypt_.decode(coded);
        c.coded = coded;
        c.decodedOnce = true;
    }
    return c.plain;
}

price::StateKind stateSource(const PageDescription& page)
{
    // A page without prices uses the saved state.
    return page.prices ? price::stateKind(*page.prices) : price::StateKind::Saved;
}

bool offersPriceBoxes(const PageDescription& page)
{
    return page.prices && price::offeredTypes(*page.prices) == price::OfferedTypes::PmcPfabOrNeither;
}

bool usesOncology(const PageDescription& page)
{
    return page.prices && price::flagKeeping(*page.prices) != price::FlagKeeping::None;
}

bool hasZfForm(const PageDescription& page, const price::StateRecord& state)
{
    return page.priceColumns.zf != ZfForm::None && price::isFreeTradeZone(state);
}

// A text list needs both its query and its byte builder.
bool writesTextList(const PageDescription& page) { return page.textList.query && page.textList.bytes; }

// ---------------------------------------------------------------- request

FieldChoice PageRequest::main(const PageDescription& page) const
{
    // A negative or out-of-range main field gives an empty choice rather than throwing.
    if (page.mainField < 0 || std::size_t(page.mainField) >= fields.size())
        return {};
    return fields[std::size_t(page.mainField)];
}

namespace {

// Every entry of a lookup's list, in the list's order, read a batch at a time.
void forEachListEntry(Edition& edition, const Lookup& lookup, QChar family,
                      const std::function<void(ListEntry&&)>& take)
{
    // A cursor holds one batch of at most 1024 entries at a time, where loadList reads the whole
    // list in one query.
    auto cursor = edition.db().openCursor(listQuery(lookup, edition.coded(), family));
    const Crypt crypt = edition.crypt();
    DataSet batch;
    while (cursor->fetch(batch, 1024)) {
        // A missing column throws NoSuchColumn rather than reading another column.
        auto column = [&batch](const char* n) {
            const int c = batch.columnIndex(QLatin1String(n));
            if (c < 0)
                throw NoSuchColumn(QLatin1String(n));
            return c;
        };
        const int code = column(lookup.list.codeColumn);
        const int name = column(lookup.list.nameColumn);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const QString stored = batch.at(i, name).toText();
            QString shown = lookup.list.codedNames ? crypt.decode(stored) : stored;
            // A coded name that decodes to nothing is kept with an empty name and flagged, so it
            // is counted and can still be chosen by its code.
            const bool undecodable = shown.isEmpty() && !stored.isEmpty();
            take({batch.at(i, code).toText(), std::move(shown), undecodable});
        }
    }
}

PageData pageData(Edition& edition, const PageDescription& page, QChar family, const std::vector<QString>* keptCodes)
{
    const QChar f = family.isNull() ? page.family : family;
    PageData data;
    for (std::size_t i = 0; i < page.lookups.size(); ++i) {
        const Lookup& lookup = page.lookups[i];
        std::vector<ListEntry> list;
        // Without kept codes every list is loaded whole.
        if (lookup.kind == FieldKind::List && !keptCodes) {
            list = loadList(edition, lookup, f);
            for (const ListEntry& e : list)
                data.undecodable += e.undecodable;
        } else if (lookup.kind == FieldKind::List) {
            // With kept codes each list keeps only entries whose trimmed code equals the kept one,
            // none when that is blank or absent; every entry is still read so undecodable names
            // are counted as in a full load.
            const QString wanted = i < keptCodes->size() ? (*keptCodes)[i].trimmed() : QString();
            forEachListEntry(edition, lookup, f, [&](ListEntry&& e) {
                data.undecodable += e.undecodable;
                if (!wanted.isEmpty() && e.code.trimmed() == wanted)
                    list.push_back(std::move(e));
            });
        }
        // Every lookup gets a list, empty for other kinds, so lists stay indexed by field number.
        data.lists.push_back(std::move(list));
    }
    // States are loaded only when the page lets the user choose one; the saved record and code are
    // always read.
    if (stateSource(page) == price::StateKind::Chosen)
        data.states = price::loadStates(edition.db());
    data.saved = price::savedStateRecord(edition.db());
    data.savedCode = edition.savedState();
    return data;
}

} // namespace

PageData loadPageData(Edition& edition, const PageDescription& page, QChar family)
{
    return pageData(edition, page, family, nullptr);
}

PageData loadPageData(Edition& edition, const PageDescription& page, QChar family,
                      const std::vector<QString>& keptCodes)
{
    return pageData(edition, page, family, &keptCodes);
}

PageRequest resolveRequest(const PageDescription& page, const PageData& data, const PageInputs& inputs)
{
    PageRequest r;
    // Fields are resized to the lookups: missing ones become empty choices and extra ones are
    // dropped.
    r.fields = inputs.fields;
    r.fields.resize(page.lookups.size());
    r.family = inputs.family.isNull() ? page.family : inputs.family;
    for (std::size_t i = 0; i < page.lookups.size(); ++i)
        if (page.lookups[i].kind == FieldKind::TypedCode) {
            // A typed code is padded and becomes both the field's text and its code.
            const QString code = normalisedCode(page.lookups[i], r.fields[i].text);
            r.fields[i] = {code, code};
        }

    // Saved-state pages take the saved record; otherwise a blank code looks up the saved code
    // among the states, falling back to the saved record, and a code not found is a RequestError.
    if (stateSource(page) == price::StateKind::Saved) {
        r.state = data.saved;
    } else if (inputs.stateCode.trimmed().isEmpty()) {
        r.state = price::findState(data.states, data.savedCode).value_or(data.saved);
    } else if (const auto chosen = price::findState(data.states, inputs.stateCode)) {
        r.state = *chosen;
    } else {
        throw RequestError(
            QStringLiteral("o estado \"%1\" não existe nesta edição (FARESTADOS)").arg(inputs.stateCode));
    }

    // Pages without the boxes read factory prices.
    r.type = offersPriceBoxes(page) ? inputs.boxes : price::PriceType::PFAB;
    return r;
}

QString noProductMessage(const QString& text)
{
    return QStringLiteral("Nenhum produto encontrado para \"%1\".").arg(text);
}

FieldChoice fieldByCode(const PageDescription& page, const PageData& data, int field, const QString& code)
{
    const QString wanted = code.trimmed();
    // Codes compare trimmed, so " 12" matches "12".
    if (field >= 0 && std::size_t(field) < data.lists.size())
        for (const ListEntry& e : data.lists[std::size_t(field)])
            if (e.code.trimmed() == wanted)
                return {e.name, e.code, e.undecodable};
    // Reached when nothing matches; at() throws std::out_of_range when field is no lookup index.
    const Lookup& lookup = page.lookups.at(std::size_t(field));
    throw RequestError(QStringLiteral("%1 %2 não está na lista de %3 desta edição")
                           .arg(QLatin1String(lookup.cliOption), wanted, lookup.listName));
}

// ---------------------------------------------------------------- fields

QString fieldLabel(const Lookup& lookup, QChar family)
{
    // Per-family labels, when any are given, replace the single label.
    return lookup.labels.empty() ? lookup.label : lookup.labels.of(family);
}

QString normalisedCode(const Lookup& lookup, const QString& typed)
{
    // A code at or past padTo is returned as typed; a shorter one is left-padded, so padTo 6 with
    // pad '0' turns "123" into "000123".
    if (typed.size() >= lookup.typed.padTo)
        return typed;
    return QString(lookup.typed.padTo - typed.size(), lookup.typed.pad) + typed;
}

namespace {

// A code without its trailing blanks, which a comparison with a CHAR column
// does not see.
qsizetype significantLength(const QString& code)
{
    qsizetype n = code.size();
    while (n > 0 && code[n - 1] == QLatin1Char(' '))
        --n;
    return n;
}

// The literal a typed code is searched by: blanks beyond the column's width
// are left out (they change nothing in the comparison).
QString searchedCode(const Lookup& lookup, const QString& code)
{
    const int width = lookup.typed.columnWidth;
    // A code is cut only when it is a typed code, longer than a positive width, and blank past it:
    // width 4 turns "ABCD  " into "ABCD", while "ABCDE" stays whole.
    if (lookup.kind != FieldKind::TypedCode || width <= 0 || code.size() <= width || significantLength(code) > width)
        return code;
    return code.left(width);
}

} // namespace

bool canMatch(const Lookup& lookup, const QString& code)
{
    if (lookup.kind != FieldKind::TypedCode)
        return true;
    // A null character, or one cp1252Byte gives no byte for, makes the code unmatchable.
    for (const QChar c : code)
        if (c.isNull() || cp1252Byte(c) < 0)
            return false;
    // A code whose length without trailing blanks exceeds the column width cannot equal a stored
    // value; a width of zero or less sets no limit.
    return lookup.typed.columnWidth <= 0 || significantLength(code) <= lookup.typed.columnWidth;
}

bool canMatch(const PageDescription& page, const PageRequest& request)
{
    // Only indexes present in both lookups and fields are checked.
    for (std::size_t i = 0; i < page.lookups.size() && i < request.fields.size(); ++i)
        if (!canMatch(page.lookups[i], request.fields[i].code))
            return false;
    return true;
}

// ---------------------------------------------------------------- queries

QString listQuery(const Lookup& lookup, bool coded, QChar family)
{
    // Per-family queries, when given, replace the single query; the ordering depends on whether
    // the edition is coded.
    const QString& base = lookup.list.queries.empty() ? lookup.list.query : lookup.list.queries.of(family);
    return base + ordering::orderBy(lookup.list.order, coded);
}

std::vector<ListEntry> loadList(Edition& edition, const Lookup& lookup, QChar family)
{
    const DataSet ds = edition.db().query(listQuery(lookup, edition.coded(), family));
    const QString code = QLatin1String(lookup.list.codeColumn);
    const QString name = QLatin1String(lookup.list.nameColumn);
    std::vector<ListEntry> out;
    out.reserve(ds.size());
    const Crypt crypt = edition.crypt();
    for (const Row row : ds) {
        const QString stored = row.text(name);
        const QString shown = lookup.list.codedNames ? crypt.decode(stored) : stored;
        out.push_back({row.text(code), shown, shown.isEmpty() && !stored.isEmpty()});
    }
    return out;
}

namespace {

// Nothing chosen in a field: it shows no text and holds no entry whose coded
// name could not be decoded (such an entry is still chosen by its code).
bool nothingChosen(const FieldChoice& field) { return field.text.isEmpty() && !field.undecodable; }

} // namespace

bool stopsSilently(const PageDescription& page, const PageRequest& request)
{
    // Any StopsSilently lookup with nothing chosen, or with no field at all, stops the page before
    // any query and without a message.
    for (std::size_t i = 0; i < page.lookups.size(); ++i)
        if (page.lookups[i].whenEmpty == WhenEmpty::StopsSilently
            && (i >= request.fields.size() || nothingChosen(request.fields[i])))
            return true;
    return false;
}

QString priceQuery(const PageDescription& page, const PageRequest& request, bool coded)
{
    QString sql = page.query.base;
    // The family literal is appended straight after the base text.
    if (page.query.familyLiteral)
        sql += sqlQuote(QString(request.family.isNull() ? page.family : request.family));
    for (const QueryFilter& f : page.query.filters) {
        // A filter beyond the request's fields uses an empty choice; f.field must still index
        // page.lookups.
        const FieldChoice field =
            std::size_t(f.field) < request.fields.size() ? request.fields[std::size_t(f.field)] : FieldChoice{};
        const Lookup& lookup = page.lookups[std::size_t(f.field)];
        // A field that shows text filters by its lookup value, whatever it is.
        if (nothingChosen(field) && lookup.whenEmpty == WhenEmpty::NoFilter)
            continue;
        // Each kept filter appends its own text and the quoted code, cut by searchedCode for typed
        // codes.
        sql += f.before + sqlQuote(searchedCode(lookup, field.code));
    }
    if (!page.query.orderClause)
        return sql;
    sql += ordering::orderBy(page.query.order, coded);
    // Only uncoded editions get the page's tail after the ordering.
    if (!coded)
        sql += page.query.clearOrderTail;
    return sql;
}

// ---------------------------------------------------------------- headings

namespace {

QString productIcmsHeading(const price::StateRecord& state, const Row* firstRow, bool oncological,
                           const QLocale& locale)
{
    // Order matters: oncological first, then the 12% generic heading when the state applies that
    // rate and the first row's FARPREGENERICO is S, else the state's own rate.
    if (oncological)
        return QStringLiteral("Laboratório ( ICMS 0 % ) Medicamento Oncológico");
    if (firstRow && price::genericRateApplies(state)
        && firstRow->text(QStringLiteral("FARPREGENERICO")).toUpper() == QLatin1String("S"))
        return QStringLiteral("Laboratório ( ICMS 12 % )");
    return QStringLiteral("Laboratório ( ICMS ") + formatRate(state.aliquota, locale) + QStringLiteral(" % ) ");
}

} // namespace

std::vector<PageLine> headingLines(const PageDescription& page, const price::StateRecord& state, const Row* firstRow,
                                   bool firstOncological, const QLocale& locale, const QString& searchText)
{
    const bool zf = hasZfForm(page, state);
    std::vector<PageLine> out;
    // One slot more for the optional ICMS heading.
    out.reserve(page.headings.size() + 1);
    if (page.firstHeading == FirstHeading::ProductIcms)
        out.push_back(headingLine(productIcmsHeading(state, firstRow, firstOncological, locale)));
    for (const HeadingLine& h : page.headings) {
        // In the free-trade-zone form a heading with a zf text uses it in place of its text.
        QString text = zf && !h.zf.isEmpty() ? h.zf : h.text;
        if (h.rate)
            text += formatRate(state.aliquota, locale) + h.after;
        if (h.searchText)
            text += searchText;
        out.push_back({text, h.colour, h.bold});
    }
    return out;
}

// ---------------------------------------------------------------- rows

namespace {

std::optional<double> numberOf(const Row& row, const QString& column)
{
    // A missing or null column gives no value rather than zero.
    if (!row.has(column) || row.isNull(column))
        return std::nullopt;
    return row.number(column);
}

std::optional<qint64> editionOf(RowColumns& columns, std::size_t row)
{
    const Value* v = columns.value(row, "FARPREEDICAO");
    if (!v || v->isNull())
        return std::nullopt;
    return v->toInt();
}

QString priceColumns(const PageDescription& page, const PageRequest& request, const RowFacts& facts)
{
    QString out;
    if (hasZfForm(page, request.state)) {
        // ByPriceType takes the columns of the request's price type, any other form the factory
        // columns; each is written at its own width from kZfWidths.
        const price::ZfColumns& columns =
            page.priceColumns.zf == ZfForm::ByPriceType ? price::zfColumns(request.type) : price::kZfFactory;
        for (std::size_t i = 0; i < columns.size(); ++i)
            out += priceField(numberOf(facts.row, QLatin1String(columns[i])), price::kZfWidths[i], facts.locale);
    } else {
        out += priceField(facts.price.price, kPriceWidth, facts.locale);
    }
    // IPI, when the page has it, follows either form.
    if (page.priceColumns.ipi)
        out += priceField(numberOf(facts.row, QStringLiteral("FARPREIPI")), kPriceWidth, facts.locale);
    return out;
}

} // namespace

// failuresBefore_ records the crypt's failure count at the start, so finish() reports only
// failures made while writing this page.
PageWriter::PageWriter(const PageDescription& page, const PageRequest& request, const Crypt& crypt,
                       const price::OncologyContext& oncology, const QLocale& locale)
    : page_(page), request_(request), crypt_(crypt), failuresBefore_(crypt.failures()), oncology_(oncology),
      locale_(locale)
{}

void PageWriter::add(const DataSet& rows, const Lines& handOver)
{
    // Each row's price and the page's oncological flag after it.
    std::vector<price::PriceResult> prices(rows.size());
    // The flag after each row is kept per row, since flag_ carries over rows and batches and each
    // row's facts need the value reached at that row.
    std::vector<char> flags(rows.size(), 0);
    if (page_.prices) {
        price::PriceRequest pr;
        pr.type = request_.type;
        price::RowPricer priceOf(rows, request_.state, pr, *page_.prices, oncology_);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            prices[i] = priceOf(i);
            price::keepOncologicalFlag(*page_.prices, flag_, prices[i]);
            flags[i] = flag_;
        }
    }

    out_.lines.reserve(out_.lines.size() + rows.size() + rows.size() / 4 + page_.headings.size());
    // Headings go out once, before the first row of the first batch with rows, because the ICMS
    // heading depends on that row's data and oncological flag.
    if (!headed_ && !rows.empty()) {
        const Row first = rows.row(0);
        addHeadings(&first, prices.front().oncological);
    }

    // Lines of a group, in bold where the group says so.
    const auto addGroup = [this](const GroupRule& rule, const RowFacts& facts) {
        for (PageLine& l : rule.lines(facts)) {
            // The rule's bold only adds: a line already bold stays bold.
            l.bold = l.bold || rule.bold;
            out_.add(std::move(l));
        }
    };
    // One column cache per batch, shared by all its rows.
    RowColumns columns(rows, crypt_);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row row = rows.row(i);
        const RowFacts facts{row, crypt_, request_.state, prices[i], flags[i] != 0, locale_, &columns};
        const QString group = page_.group.key(facts);
        // lastGroup_ survives across batches, so a group split between two batches is headed once.
        const bool newGroup = group != lastGroup_;
        if (newGroup) {
            addGroup(page_.group, facts);
            lastGroup_ = group;
        }
        if (page_.subgroup.key) {
            const QString subgroup = page_.subgroup.key(facts);
            // A new group always repeats its subgroup lines, even when the subgroup key is
            // unchanged.
            if (newGroup || subgroup != lastSubgroup_) {
                addGroup(page_.subgroup, facts);
                lastSubgroup_ = subgroup;
            }
        }
        if (page_.row.lead)
            for (PageLine& l : page_.row.lead(facts))
                out_.add(std::move(l));
        // A page's own column writer replaces the price columns.
        const QString after = page_.row.columns ? page_.row.columns(facts) : priceColumns(page_, request_, facts);
        for (const QString& l : rowLines(page_.row.shape, page_.row.description(facts), editionOf(columns, i), after))
            out_.add(rowLine(l));
    }
    // With a handOver the batch's lines leave now; without one they stay in out_ for finish().
    give(handOver);
}

void PageWriter::give(const Lines& handOver)
{
    // The first line ever written is kept, because handed-over lines leave out_ and finish() still
    // needs it for the caret.
    if (!firstLine_ && !out_.lines.empty())
        firstLine_ = out_.lines.front().text;
    // std::exchange empties out_.lines, so each line is handed over once.
    if (handOver && !out_.lines.empty())
        handOver(std::exchange(out_.lines, {}));
}

void PageWriter::addHeadings(const Row* firstRow, bool firstOncological)
{
    headed_ = true;
    for (PageLine& h :
         headingLines(page_, request_.state, firstRow, firstOncological, locale_, request_.main(page_).text))
        out_.add(std::move(h));
}

Page PageWriter::finish(const Lines& handOver)
{
    if (!headed_) {
        addHeadings(nullptr, false); // a page without rows
        give(handOver);
    }
    // A word never spans a line break, so the first line decides.
    out_.caretToStart = firstLine_ && beginsWithCaretWord(*firstLine_, page_.caretWord);
    out_.undecodable = crypt_.failures() - failuresBefore_;
    return std::move(out_);
}

Page writePage(const PageDescription& page, const PageRequest& request, const DataSet& rows, const Crypt& crypt,
               const price::OncologyContext& oncology, const QLocale& locale)
{
    PageWriter writer(page, request, crypt, oncology, locale);
    // No handOver is given, so the returned page holds every line.
    writer.add(rows);
    return writer.finish();
}

std::optional<Page> runPage(Edition& edition, const PageDescription& page, const PageRequest& request,
                            const QLocale& locale, const std::function<void()>& afterRows)
{
    if (stopsSilently(page, request))
        return std::nullopt;
    // A typed code that cannot equal any stored one never reaches the engine.
    const DataSet rows =
        canMatch(page, request) ? edition.db().query(priceQuery(page, request, edition.coded())) : DataSet{};
    // Oncology is loaded for the request's state only when the page keeps the flag.
    const price::OncologyContext oncology = usesOncology(page)
                                                ? price::OncologyContext::load(edition.db(), request.state.estado)
                                                : price::OncologyContext{};
    // afterRows runs once the rows are read, before any line is written.
    if (afterRows)
        afterRows();
    return writePage(page, request, rows, edition.crypt(), oncology, locale);
}

PageSource openPageSource(Edition& edition, const PageDescription& page, const PageRequest& request)
{
    // When no code can match, the cursor stays null and callers read no rows.
    PageSource source;
    // A typed code that cannot equal any stored one never reaches the engine.
    if (canMatch(page, request))
        source.cursor = edition.db().openCursor(priceQuery(page, request, edition.coded()));
    if (usesOncology(page))
        source.oncology = price::OncologyContext::load(edition.db(), request.state.estado);
    return source;
}

std::optional<Page> runPageStreamed(Edition& edition, const PageDescription& page, const PageRequest& request,
                                    const PageWriter::Lines& handOver, const QLocale& locale, std::size_t batchRows)
{
    if (stopsSilently(page, request))
        return std::nullopt;
    PageSource source = openPageSource(edition, page, request);
    const Crypt crypt = edition.crypt();
    PageWriter writer(page, request, crypt, source.oncology, locale);
    DataSet batch;
    // A batch size of 0 is read as 1; each batch's lines are handed over before the next fetch,
    // and finish() hands over the rest.
    while (source.cursor && source.cursor->fetch(batch, std::max<std::size_t>(batchRows, 1)))
        writer.add(batch, handOver);
    return writer.finish(handOver);
}

// ---------------------------------------------------------------- text list

QString writeTextList(Edition& edition, const PageDescription& page, const PageRequest& request, const QString& path,
                      qint64* undecodable)
{
    // Nothing is queried for a page without a text list.
    if (!writesTextList(page))
        return writeFailure(path, QStringLiteral("esta página não gera arquivo texto"));
    const DataSet rows = edition.db().query(page.textList.query(request));
    const Crypt crypt = edition.crypt();
    const QByteArray bytes = page.textList.bytes(rows, crypt);
    // Unlike PageWriter, no starting count is subtracted from crypt.failures().
    if (undecodable)
        *undecodable = crypt.failures();
    // The file is written only once every byte is built.
    return writeFileAtomically(path, bytes);
}

} // namespace farq::consult
