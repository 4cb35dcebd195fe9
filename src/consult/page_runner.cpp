#include "consult/page_runner.h"

#include "catalogue/state_rules.h"
#include "shell/cipher.h"
#include "shell/edition.h"

#include <cmath>

namespace farq::consult {

// ---------------------------------------------------------------- facts

QString RowFacts::text(const char* column) const
{
    const QString name = QLatin1String(column);
    return row.has(name) ? row.text(name) : QString();
}

QString RowFacts::decoded(const char* column) const { return crypt.decode(text(column)); }

price::StateKind stateSource(const PageDescription& page)
{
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

// ---------------------------------------------------------------- request

FieldChoice PageRequest::main(const PageDescription& page) const
{
    if (page.mainField < 0 || std::size_t(page.mainField) >= fields.size())
        return {};
    return fields[std::size_t(page.mainField)];
}

PageData loadPageData(Edition& edition, const PageDescription& page)
{
    PageData data;
    for (const Lookup& lookup : page.lookups)
        data.lists.push_back(loadList(edition, lookup));
    if (stateSource(page) == price::StateKind::Chosen)
        data.states = price::loadStates(edition.db());
    data.saved = price::savedStateRecord(edition.db());
    data.savedCode = edition.savedState();
    return data;
}

PageRequest resolveRequest(const PageDescription& page, const PageData& data, const PageInputs& inputs)
{
    PageRequest r;
    r.fields = inputs.fields;
    r.fields.resize(page.lookups.size());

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

FieldChoice fieldByCode(const PageDescription& page, const PageData& data, int field, const QString& code)
{
    const QString wanted = code.trimmed();
    if (field >= 0 && std::size_t(field) < data.lists.size())
        for (const ListEntry& e : data.lists[std::size_t(field)])
            if (e.code.trimmed() == wanted)
                return {e.name, e.code};
    const Lookup& lookup = page.lookups.at(std::size_t(field));
    throw RequestError(QStringLiteral("%1 %2 não está na lista de %3 desta edição")
                           .arg(QLatin1String(lookup.cliOption), wanted, lookup.listName));
}

// ---------------------------------------------------------------- queries

QString listQuery(const Lookup& lookup, bool coded)
{
    return lookup.list.query + ordering::orderBy(lookup.list.order, coded);
}

std::vector<ListEntry> loadList(Edition& edition, const Lookup& lookup)
{
    const DataSet ds = edition.db().query(listQuery(lookup, edition.coded()));
    const QString code = QLatin1String(lookup.list.codeColumn);
    const QString name = QLatin1String(lookup.list.nameColumn);
    std::vector<ListEntry> out;
    out.reserve(ds.size());
    for (const Row row : ds) {
        const QString stored = row.text(name);
        out.push_back({row.text(code), lookup.list.codedNames ? edition.crypt().decode(stored) : stored});
    }
    return out;
}

bool stopsSilently(const PageDescription& page, const PageRequest& request)
{
    for (std::size_t i = 0; i < page.lookups.size(); ++i)
        if (page.lookups[i].whenEmpty == WhenEmpty::StopsSilently
            && (i >= request.fields.size() || request.fields[i].text.isEmpty()))
            return true;
    return false;
}

QString priceQuery(const PageDescription& page, const PageRequest& request, bool coded)
{
    QString sql = page.query.base;
    for (const QueryFilter& f : page.query.filters) {
        const FieldChoice field =
            std::size_t(f.field) < request.fields.size() ? request.fields[std::size_t(f.field)] : FieldChoice{};
        // A field that shows text filters by its lookup value, whatever it is.
        if (field.text.isEmpty() && page.lookups[std::size_t(f.field)].whenEmpty == WhenEmpty::NoFilter)
            continue;
        sql += f.before + sqlQuote(field.code);
    }
    sql += ordering::orderBy(page.query.order, coded);
    if (!coded)
        sql += page.query.clearOrderTail;
    return sql;
}

// ---------------------------------------------------------------- headings

namespace {

QString productIcmsHeading(const price::StateRecord& state, const Row* firstRow, bool oncological,
                           const QLocale& locale)
{
    if (oncological)
        return QStringLiteral("Laboratório ( ICMS 0 % ) Medicamento Oncológico");
    if (firstRow && price::genericRateApplies(state)
        && firstRow->text(QStringLiteral("FARPREGENERICO")).toUpper() == QLatin1String("S"))
        return QStringLiteral("Laboratório ( ICMS 12 % )");
    return QStringLiteral("Laboratório ( ICMS ") + formatRate(state.aliquota, locale) + QStringLiteral(" % ) ");
}

} // namespace

std::vector<PageLine> headingLines(const PageDescription& page, const price::StateRecord& state, const Row* firstRow,
                                   bool firstOncological, const QLocale& locale)
{
    const bool zf = hasZfForm(page, state);
    std::vector<PageLine> out;
    out.reserve(page.headings.size() + 1);
    if (page.firstHeading == FirstHeading::ProductIcms)
        out.push_back(headingLine(productIcmsHeading(state, firstRow, firstOncological, locale)));
    for (const HeadingLine& h : page.headings) {
        QString text = zf && !h.zf.isEmpty() ? h.zf : h.text;
        if (h.rate)
            text += formatRate(state.aliquota, locale) + h.after;
        out.push_back({text, h.colour, h.bold});
    }
    return out;
}

// ---------------------------------------------------------------- rows

namespace {

std::optional<double> numberOf(const Row& row, const QString& column)
{
    if (!row.has(column) || row.isNull(column))
        return std::nullopt;
    return row.number(column);
}

std::optional<qint64> editionOf(const Row& row)
{
    const QString column = QStringLiteral("FARPREEDICAO");
    if (!row.has(column) || row.isNull(column))
        return std::nullopt;
    return row.integer(column);
}

QString priceColumns(const PageDescription& page, const PageRequest& request, const RowFacts& facts)
{
    QString out;
    if (hasZfForm(page, request.state)) {
        const price::ZfColumns& columns =
            page.priceColumns.zf == ZfForm::ByPriceType ? price::zfColumns(request.type) : price::kZfFactory;
        for (std::size_t i = 0; i < columns.size(); ++i)
            out += priceField(numberOf(facts.row, QLatin1String(columns[i])), price::kZfWidths[i], facts.locale);
    } else {
        out += priceField(facts.price.price, kPriceWidth, facts.locale);
    }
    if (page.priceColumns.ipi)
        out += priceField(numberOf(facts.row, QStringLiteral("FARPREIPI")), kPriceWidth, facts.locale);
    return out;
}

} // namespace

Page writePage(const PageDescription& page, const PageRequest& request, const DataSet& rows, const Crypt& crypt,
               const price::OncologyContext& oncology, const QLocale& locale)
{
    // Each row's price and the page's oncological flag after it.
    std::vector<price::PriceResult> prices(rows.size());
    std::vector<char> flags(rows.size(), 0);
    if (page.prices) {
        price::PriceRequest pr;
        pr.type = request.type;
        bool flag = false; // FlagOncologico, cleared before the rows
        for (std::size_t i = 0; i < rows.size(); ++i) {
            prices[i] = price::CalculaPreco(rows.row(i), request.state, pr, *page.prices, oncology);
            price::keepOncologicalFlag(*page.prices, flag, prices[i]);
            flags[i] = flag;
        }
    }

    Page out;
    out.lines.reserve(rows.size() + rows.size() / 4 + page.headings.size());
    const Row first = rows.row(0);
    for (PageLine& h : headingLines(page, request.state, rows.empty() ? nullptr : &first,
                                    !rows.empty() && prices.front().oncological, locale))
        out.add(std::move(h));

    QString lastGroup; // UltimoGrupo, cleared before each page
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row row = rows.row(i);
        const RowFacts facts{row, crypt, request.state, prices[i], flags[i] != 0, locale};
        const QString group = page.group.key(facts);
        if (group != lastGroup) {
            for (PageLine& l : page.group.lines(facts))
                out.add(std::move(l));
            lastGroup = group;
        }
        const QString columns = page.row.columns ? page.row.columns(facts) : priceColumns(page, request, facts);
        for (const QString& l : rowLines(page.row.shape, page.row.description(facts), editionOf(row), columns))
            out.add(rowLine(l));
    }
    // A word never spans a line break, so the first line decides.
    out.caretToStart = !out.lines.empty() && beginsWithCaretWord(out.lines.front().text, page.caretWord);
    return out;
}

std::optional<Page> runPage(Edition& edition, const PageDescription& page, const PageRequest& request,
                            const QLocale& locale, const std::function<void()>& afterRows)
{
    if (stopsSilently(page, request))
        return std::nullopt;
    const DataSet rows = edition.db().query(priceQuery(page, request, edition.coded()));
    const price::OncologyContext oncology = usesOncology(page)
                                                ? price::OncologyContext::load(edition.db(), request.state.estado)
                                                : price::OncologyContext{};
    if (afterRows)
        afterRows();
    return writePage(page, request, rows, edition.crypt(), oncology, locale);
}

} // namespace farq::consult
