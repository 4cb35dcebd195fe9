// consulta PAGINA: writes a consultation page's lines (or its print as PDF),
// exactly what the window's page shows for the same choices.
#include "cli/commands/commands.h"
#include "cli/commands/consulta_hierarquia.h"

#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_lines.h"
#include "consult/page_print.h"
#include "consult/page_runner.h"
#include "print/pdf_writer.h"
#include "shell/codec.h"

#include <QDate>

namespace farq::cli {
namespace {

using consult::PageDescription;

// pageOptions, refusal, requestFor and run compare options against these same strings, so their
// spelling must match the entries of kOptions.
const QString kEstado = QStringLiteral("--estado");
// Rows read at a time for a page written as it is read: small batches keep
// the memory of a page of the whole edition small, at no cost in speed.
constexpr std::size_t kStreamBatchRows = 256;
const QString kFamilia = QStringLiteral("--familia");
const QString kTxt = QStringLiteral("--txt");
// One exclusive group for Args::oneOf; its first entry, --pmc, is the default when none is given.
const QStringList kPriceTypes = {QStringLiteral("--pmc"), QStringLiteral("--pfab"), QStringLiteral("--sem-tipo")};

// Every option some page takes; a page refuses the ones it does not have.
const std::vector<OptionSpec> kOptions = {
    {QStringLiteral("--produto"), true, QStringLiteral("código do produto (FARMEDCODIGO)")},
    {QStringLiteral("--laboratorio"), true, QStringLiteral("código do laboratório (FARLABCODIGO)")},
    {QStringLiteral("--familia"), true,
     QStringLiteral("M, I ou S: medicamentos, materiais ou soluções, como o item de menu que abre a página")},
    {QStringLiteral("--tiss"), true,
     QStringLiteral("código TISS, como digitado (zeros à esquerda até 10 caracteres); vazio: dez zeros")},
    {QStringLiteral("--tuss"), true, QStringLiteral("código TUSS, exatamente como digitado; vazio: o código vazio")},
    {QStringLiteral("--substancia"), true, QStringLiteral("código da substância (FARSUBCODIGO)")},
    {QStringLiteral("--txt"), true,
     QStringLiteral("grava o arquivo texto da página (\"Gerar .txt\") em vez da página")},
    {QStringLiteral("--estado"), true,
     QStringLiteral("estado (UF) da lista de estados da página; padrão: o estado salvo")},
    {QStringLiteral("--pmc"), false, QStringLiteral("preço ao consumidor (padrão)")},
    {QStringLiteral("--pfab"), false, QStringLiteral("preço de fábrica")},
    {QStringLiteral("--sem-tipo"), false, QStringLiteral("nenhum tipo de preço marcado (preços 0,00)")},
    {QStringLiteral("--formato"), true, QStringLiteral("texto (padrão) ou json")},
    {QStringLiteral("--pdf"), true, QStringLiteral("grava o relatório impresso da página neste arquivo PDF")},
    {QStringLiteral("--no"), true, QStringLiteral("nó da hierarquia de materiais (ID da coluna do nível)")},
    {QStringLiteral("--nivel"), true, QStringLiteral("nível do nó na hierarquia, de 1 a 8")},
};

// The options of one page, from its description.
QStringList pageOptions(const PageDescription& page)
{
    // Gives one option per lookup, in lookup order, then --familia, --estado, the three price
    // flags and --txt, each only when the page description calls for it. run refuses any option of
    // kOptions that is missing here, except --formato and --pdf, and help prints this same list.
    QStringList o;
    for (const consult::Lookup& l : page.lookups)
        o << QLatin1String(l.cliOption);
    if (page.familySource != consult::FamilySource::Page)
        o << kFamilia;
    if (consult::stateSource(page) == price::StateKind::Chosen)
        o << kEstado;
    if (consult::offersPriceBoxes(page))
        o << kPriceTypes;
    if (consult::writesTextList(page))
        o << kTxt;
    return o;
}

QString refusal(const QString& cmd, const QString& option)
{
    // Gives the reason for a refused option: --estado and the price flags each get their own
    // explanation, and any other option gets the generic one.
    if (option == kEstado)
        return QStringLiteral("%1: a opção --estado não existe nesta página: ela usa o estado salvo "
                              "(farmaquion-cli estado UF)")
            .arg(cmd);
    if (kPriceTypes.contains(option))
        return QStringLiteral("%1: a opção %2 não existe nesta página: ela mostra sempre o preço de fábrica")
            .arg(cmd, option);
    return QStringLiteral("%1: a opção %2 não existe nesta página").arg(cmd, option);
}

// The product family of a page that the menu item chooses (--familia); the
// page's own for the others.
QChar familyFor(const PageDescription& page, const Args& args, const QString& cmd)
{
    // When the page fixes its own family, --familia never reaches this point, because run has
    // already refused it as an option the page lacks.
    if (page.familySource == consult::FamilySource::Page)
        return page.family;
    if (!args.has(kFamilia))
        throw UsageError(
            QStringLiteral("%1: informe --familia M, I ou S (medicamentos, materiais ou soluções)").arg(cmd));
    // The value is trimmed and case-folded, so " i " is accepted as "I"; the error message quotes
    // the value as it was typed.
    const QString f = args.value(kFamilia).trimmed().toUpper();
    if (f != QLatin1String("M") && f != QLatin1String("I") && f != QLatin1String("S"))
        throw UsageError(QStringLiteral("%1: --familia deve ser M, I ou S, não \"%2\"").arg(cmd, args.value(kFamilia)));
    return f.front();
}

// A typed code, exactly as given. One with characters the edition's text
// cannot hold could only be searched as another code: refused.
QString typedCode(const consult::Lookup& lookup, const Args& args, const QString& cmd)
{
    // Unlike the other lookups, the value is not trimmed, so spaces stay part of the code.
    const QString option = QLatin1String(lookup.cliOption);
    const QString code = args.value(option);
    // A null character, or one that cp1252Byte maps to a negative value, is refused. For a
    // surrogate pair the message shows both code units, so the whole character appears.
    for (qsizetype i = 0; i < code.size(); ++i)
        if (code[i].isNull() || cp1252Byte(code[i]) < 0)
            throw UsageError(QStringLiteral("%1: %2: o código tem o caractere \"%3\", que não existe no "
                                            "Windows-1252 das edições; nenhum código da edição pode tê-lo")
                                 .arg(cmd, option, code.mid(i, code[i].isHighSurrogate() ? 2 : 1)));
    return code;
}

// The page's inputs from the options, resolved as the window resolves its
// search strip.
consult::PageRequest requestFor(const PageDescription& page, const consult::PageData& data, const Args& args,
                                const QString& cmd, QChar family)
{
    consult::PageInputs inputs;
    inputs.family = family;
    // Each lookup pushes exactly one field, whether typed, empty or resolved, so inputs.fields
    // stays index-aligned with page.lookups; fieldByCode is given that same index i.
    for (std::size_t i = 0; i < page.lookups.size(); ++i) {
        const consult::Lookup& lookup = page.lookups[i];
        if (lookup.kind == consult::FieldKind::TypedCode) {
            const QString code = typedCode(lookup, args, cmd);
            // A typed code fills both members of the field with the text exactly as given, without
            // looking it up in the data.
            inputs.fields.push_back({code, code});
            continue;
        }
        const QString option = QLatin1String(lookup.cliOption);
        const QString code = args.value(option).trimmed();
        if (code.isEmpty()) {
            // An empty code is a usage error only for a StopsSilently lookup; any other lookup
            // gets an empty field and is left for resolveRequest to handle.
            if (lookup.whenEmpty == consult::WhenEmpty::StopsSilently)
                throw UsageError(QStringLiteral("%1: informe %2 CODIGO").arg(cmd, option));
            inputs.fields.push_back({});
            continue;
        }
        try {
            inputs.fields.push_back(consult::fieldByCode(page, data, int(i), code));
        } catch (const consult::RequestError& e) {
            // A code the page data cannot resolve becomes a usage error (exit 2), prefixed with
            // the command and page name.
            throw UsageError(cmd + QStringLiteral(": ") + e.message());
        }
    }
    // If --estado is absent, stateCode is empty; if it is given but blank, it is refused here
    // before resolving.
    inputs.stateCode = args.value(kEstado);
    if (args.has(kEstado) && inputs.stateCode.trimmed().isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --estado exige um estado (UF)").arg(cmd));
    // oneOf throws when two price flags are given. With none, --pmc is chosen and gives PMC;
    // --sem-tipo gives None.
    const QString type = args.oneOf(kPriceTypes, kPriceTypes.first());
    inputs.boxes = type == kPriceTypes[0]   ? price::PriceType::PMC
                   : type == kPriceTypes[1] ? price::PriceType::PFAB
                                            : price::PriceType::None;
    try {
        return consult::resolveRequest(page, data, inputs);
    } catch (const consult::RequestError& e) {
        // Any RequestError from resolving is reported under --estado.
        throw UsageError(cmd + QStringLiteral(": --estado: ") + e.message());
    }
}

// Checks that exactly one page name was given and hands the hierarchy page to its own runner. It
// then finds the page description, checks the options and loads only the named entries. After
// resolving the request it ends in exactly one output: the --txt file, the --pdf file, or lines
// streamed to out.
int run(Context& ctx, const Args& args)
{
    if (args.positional().isEmpty())
        throw UsageError(QStringLiteral("consulta: informe a página (por exemplo medicamentos-produto)"));
    if (args.positional().size() > 1)
        throw UsageError(QStringLiteral("consulta: informe uma só página"));
    const QString name = args.positional().first();
    if (name == hierarchyPageName())
        return runHierarchyPage(ctx, args, kOptions);
    const PageDescription* page = nullptr;
    for (const PageDescription* p : consult::allPages())
        if (name == QLatin1String(p->cliName))
            page = p;
    if (!page) {
        QStringList names;
        for (const PageDescription* p : consult::allPages())
            names << QLatin1String(p->cliName);
        names << hierarchyPageName();
        // The unknown-name message lists every page name, the hierarchy page included.
        throw UsageError(QStringLiteral("consulta: página desconhecida: %1 (páginas: %2)").arg(name, names.join(", ")));
    }
    const QString cmd = QStringLiteral("consulta ") + name;
    const QStringList own = pageOptions(*page);
    // --formato and --pdf are excepted here because every page accepts them.
    for (const OptionSpec& o : kOptions)
        if (args.has(o.name) && o.name != QLatin1String("--formato") && o.name != QLatin1String("--pdf")
            && !own.contains(o.name))
            throw UsageError(refusal(cmd, o.name));
    const QString format = args.value(QStringLiteral("--formato"), QStringLiteral("texto"));
    if (format != QLatin1String("texto") && format != QLatin1String("json"))
        throw UsageError(QStringLiteral("%1: --formato deve ser texto ou json, não \"%2\"").arg(cmd, format));
    if (args.has(QStringLiteral("--pdf")) && args.value(QStringLiteral("--pdf")).isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --pdf exige um arquivo").arg(cmd));
    if (args.has(kTxt) && args.value(kTxt).isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --txt exige um arquivo").arg(cmd));
    // --txt writes a file of its own, so it is refused with --pdf or --formato. Those two are not
    // checked against each other here.
    for (const QString& other : {QStringLiteral("--pdf"), QStringLiteral("--formato")})
        if (args.has(kTxt) && args.has(other))
            throw UsageError(QStringLiteral("%1: a opção --txt grava o arquivo texto e não aceita %2").arg(cmd, other));

    Edition& edition = ctx.edition;
    const QChar family = familyFor(*page, args, cmd);
    // Only the entries the options name are kept of each list: a list of the
    // whole edition never sits in memory.
    std::vector<QString> named;
    // Holds each lookup's raw option value in lookup order, empty when the option is not given,
    // for loadPageData to keep only those entries.
    for (const consult::Lookup& lookup : page->lookups)
        named.push_back(args.value(QLatin1String(lookup.cliOption)));
    const consult::PageData data = consult::loadPageData(edition, *page, family, named);
    // Counts are added to ctx.undecodable from every step that reads the edition; run reports the
    // total once, on stderr, after the command ends.
    ctx.undecodable += data.undecodable;
    const consult::PageRequest request = requestFor(*page, data, args, cmd, family);
    if (args.has(kTxt)) {
        qint64 undecodable = 0;
        const QString error = consult::writeTextList(edition, *page, request, args.value(kTxt), &undecodable);
        ctx.undecodable += undecodable;
        // A write error is a Failure (exit 1). On success, only the page's completion message goes
        // to err, and out stays empty.
        if (!error.isEmpty())
            throw Failure(cmd + QStringLiteral(": ") + error);
        ctx.err << page->textList.done << "\n";
        return 0;
    }
    if (args.has(QStringLiteral("--pdf"))) {
        // When runPage yields nothing, an empty Page is used, so the PDF is still written, with no
        // lines.
        const consult::Page written = consult::runPage(edition, *page, request).value_or(consult::Page{});
        ctx.undecodable += written.undecodable;
        // The parameters are reloaded just before params().number is read, so the print job uses
        // the values the edition holds at that moment.
        edition.reloadParams();
        const print::PrintJob job =
            consult::pagePrintJob(*page, request, written.plainText(), edition.params().number, QDate::currentDate());
        const QString error = print::writePdf(args.value(QStringLiteral("--pdf")), job);
        if (!error.isEmpty())
            throw Failure(cmd + QStringLiteral(": ") + error);
        return 0;
    }
    // The lines go out as their rows are read: a page of the whole edition
    // never sits in memory. A failure half-way still fails the command.
    consult::PageTextStream text(format == QLatin1String("json") ? consult::PageTextStream::Form::Json
                                                                 : consult::PageTextStream::Form::Text);
    const auto write = [&](const QString& piece) { ctx.out << piece; };
    // Each batch of rows, at most kStreamBatchRows, is turned into text by text.add and written to
    // out at once.
    const std::optional<consult::Page> streamed = consult::runPageStreamed(
        edition, *page, request, [&](std::vector<consult::PageLine>&& lines) { write(text.add(lines)); }, QLocale(),
        kStreamBatchRows);
    if (streamed)
        ctx.undecodable += streamed->undecodable;
    // text.end() is written even when runPageStreamed returns nothing, so the output's closing
    // part always follows the lines already sent.
    write(text.end());
    return 0;
}

// Lists each page with the options pageOptions gives it, the same list run uses to refuse options,
// so the help cannot offer an option the page refuses.
QString help()
{
    QString t =
        QStringLiteral("Escreve as linhas da página de consulta, exatamente como a janela as mostra.\nPáginas:");
    for (const PageDescription* p : consult::allPages())
        t += QStringLiteral("\n  %1 (%2)").arg(QLatin1String(p->cliName), pageOptions(*p).join(QStringLiteral(", ")));
    t += QStringLiteral("\n  %1 (%2)").arg(hierarchyPageName(), hierarchyPageOptions().join(QStringLiteral(", ")));
    return t;
}

} // namespace

Command consultaCommand()
{
    // Only name, usage, help, options and run are set; every other Command field keeps its
    // default, so this command needs an edition and waits for an installation in progress.
    return {QStringLiteral("consulta"),
            QStringLiteral("consulta PAGINA [opções] [--formato texto|json] [--pdf ARQUIVO] [--txt ARQUIVO]"), help(),
            kOptions, run};
}

} // namespace farq::cli
