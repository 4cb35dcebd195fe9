// relatorio: the price report of the "Relatório de Preços" window, as text or
// as its printed PDF.
#include "cli/commands/commands.h"

#include "catalogue/state_rules.h"
#include "print/pdf_writer.h"
#include "reports/price_report.h"

#include <QDate>

namespace farq::cli {
namespace {

using reports::ReportOptions;

const QString kCmd = QStringLiteral("relatorio");

// The range options and the bound each one sets.
struct RangeOption {
    const char* name;
    // A pointer to a QString member of ReportOptions; optionsFrom assigns through it with
    // o.*r.bound.
    QString ReportOptions::*bound;
    const char* help;
};
// Four entries: product from and to, then laboratory from and to. An entry added here gets both
// its help line and its parsing.
const RangeOption kRanges[] = {
    {"--produto-de", &ReportOptions::productFrom, "primeiro produto (o nome, como na lista da janela)"},
    {"--produto-ate", &ReportOptions::productTo, "último produto"},
    {"--laboratorio-de", &ReportOptions::laboratoryFrom, "primeiro laboratório (o nome)"},
    {"--laboratorio-ate", &ReportOptions::laboratoryTo, "último laboratório"},
};

// The order of specs is the order in which the help lists them: type, state, the two price types,
// order, the four ranges, edition, then the two outputs.
std::vector<OptionSpec> optionSpecs()
{
    std::vector<OptionSpec> specs{
        {QStringLiteral("--tipo"), true, QStringLiteral("M medicamentos, I materiais, S soluções (obrigatório)")},
        {QStringLiteral("--estado"), true, QStringLiteral("estado (UF) dos preços; padrão: o estado salvo")},
        {QStringLiteral("--pmc"), false, QStringLiteral("preço ao consumidor (não para soluções)")},
        {QStringLiteral("--pfab"), false, QStringLiteral("preço de fábrica (padrão)")},
        {QStringLiteral("--ordem"), true, QStringLiteral("produto (padrão) ou laboratorio")},
    };
    for (const RangeOption& r : kRanges)
        specs.push_back({QLatin1String(r.name), true, QString::fromUtf8(r.help)});
    specs.push_back({QStringLiteral("--edicao"), true, QStringLiteral("só os preços desta edição (um número)")});
    specs.push_back({QStringLiteral("--texto"), false, QStringLiteral("escreve o título e as linhas do relatório")});
    specs.push_back({QStringLiteral("--pdf"), true, QStringLiteral("grava o relatório impresso neste arquivo PDF")});
    return specs;
}

// Builds ReportOptions from the arguments and throws UsageError at the first problem. The edition
// supplies the saved state and the check that a state exists.
ReportOptions optionsFrom(Edition& edition, const Args& args)
{
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("%1: argumento inesperado: %2").arg(kCmd, args.positional().first()));
    ReportOptions o;
    // --tipo has no default in this command and must always be given.
    if (!args.has(QStringLiteral("--tipo")))
        throw UsageError(QStringLiteral("%1: informe o tipo com --tipo M|I|S").arg(kCmd));
    const QString tipo = args.value(QStringLiteral("--tipo")).trimmed().toUpper();
    // tipo must be exactly one character that findReportKind knows. "m" is upper-cased to "M"
    // before the check; "MI" fails on its size.
    if (tipo.size() != 1 || !reports::findReportKind(tipo.at(0)))
        throw UsageError(
            QStringLiteral("%1: --tipo %2 inválido; use M, I ou S").arg(kCmd, args.value(QStringLiteral("--tipo"))));
    o.kind = tipo.at(0);

    // The window starts its "UF" list on the saved state.
    o.state = edition.savedState();
    if (args.has(QStringLiteral("--estado"))) {
        const QString uf = args.value(QStringLiteral("--estado")).trimmed().toUpper();
        if (uf.isEmpty() || !price::stateExists(edition.db(), uf))
            throw UsageError(QStringLiteral("%1: --estado: o estado \"%2\" não existe nesta edição (FARESTADOS)")
                                 .arg(kCmd, args.value(QStringLiteral("--estado"))));
        o.state = uf;
    }

    // The window hides the price-type boxes for solutions.
    const QString type = args.oneOf({QStringLiteral("--pmc"), QStringLiteral("--pfab")}, QStringLiteral("--pfab"));
    if (o.kind == QLatin1Char('S') && (args.has(QStringLiteral("--pmc")) || args.has(QStringLiteral("--pfab"))))
        throw UsageError(QStringLiteral("%1: a opção %2 não existe no relatório de soluções: ele mostra sempre o "
                                        "preço de fábrica")
                             .arg(kCmd, type));
    // Only an explicit --pmc yields PMC; the default and solutions get PFAB.
    o.type = type == QLatin1String("--pmc") ? price::PriceType::PMC : price::PriceType::PFAB;

    const QString order = args.value(QStringLiteral("--ordem"), QStringLiteral("produto")).trimmed().toLower();
    // Both the plain "laboratorio" and the accented spelling choose laboratory order. "produto"
    // leaves o.order as ReportOptions starts it; anything else is refused.
    if (order == QLatin1String("laboratorio") || order == QStringLiteral("laboratório"))
        o.order = reports::ReportOrder::Laboratory;
    else if (order != QLatin1String("produto"))
        throw UsageError(QStringLiteral("%1: --ordem %2 inválida; use produto ou laboratorio")
                             .arg(kCmd, args.value(QStringLiteral("--ordem"))));

    // Each range bound is copied as given; this function does not compare bounds with each other.
    for (const RangeOption& r : kRanges)
        o.*r.bound = args.value(QLatin1String(r.name));
    o.edition = args.value(QStringLiteral("--edicao"));
    // --edicao given but blank is refused here, before optionsProblem looks at the value.
    if (args.has(QStringLiteral("--edicao")) && o.edition.trimmed().isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --edicao exige o número da edição").arg(kCmd));
    // Any problem optionsProblem returns is reported as a problem with --edicao.
    if (const QString problem = reports::optionsProblem(o); !problem.isEmpty())
        throw UsageError(QStringLiteral("%1: --edicao: %2").arg(kCmd, problem));
    return o;
}

int run(Context& ctx, const Args& args)
{
    const bool text = args.has(QStringLiteral("--texto"));
    const bool pdf = args.has(QStringLiteral("--pdf"));
    // text == pdf catches both cases at once: neither flag given, or both given.
    if (text == pdf)
        throw UsageError(QStringLiteral("%1: informe --texto ou --pdf ARQUIVO (um dos dois)").arg(kCmd));
    const QString file = args.value(QStringLiteral("--pdf"));
    if (pdf && file.trimmed().isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --pdf exige um arquivo").arg(kCmd));

    const ReportOptions options = optionsFrom(ctx.edition, args);
    if (text) {
        // The lines go out as their rows come, in report order: a report of
        // the whole edition never sits in memory. A failure half-way still
        // fails the command.
        reports::ReportLineMaker maker(options.kind, reports::freeTradeZoneReport(options));
        QStringList lines;
        const auto writeLines = [&] {
            for (const QString& line : std::as_const(lines))
                ctx.out << line << '\n';
            lines.clear();
        };
        // streamReport calls the first callback once with the report head, then the second for
        // each row. Each callback flushes the buffer straight away, so no lines pile up.
        const reports::PriceReport streamed = *reports::streamReport(
            ctx.edition, options,
            [&](const reports::PriceReport& head) {
                ctx.out << head.title << '\n';
                lines = maker.headings();
                writeLines();
            },
            [&](reports::ReportRow&& row) {
                maker.add(row, lines);
                writeLines();
            });
        // The count of undecodable values is added to the context's running total.
        ctx.undecodable += streamed.undecodable;
        return 0;
    }
    // The printed lines alone: the text's are not written.
    const reports::PriceReport report =
        *reports::runReport(ctx.edition, options, QLocale(), {}, reports::ReportParts::Print);
    ctx.undecodable += report.undecodable;
    // The printed pages carry today's date.
    const print::PrintJob job = reports::reportPrintJob(report, QDate::currentDate());
    const QString error = print::writePdf(file, job);
    // writePdf returns an error text; a non-empty one becomes a Failure whose message states that
    // no file was written.
    if (!error.isEmpty())
        throw Failure(QStringLiteral("%1: %2; nenhum arquivo foi gravado").arg(kCmd, error));
    // Success is reported on ctx.err with the row count and the file name, leaving stdout empty.
    ctx.err
        << QStringLiteral("%1: relatório com %2 linhas de preço gravado em %3\n").arg(kCmd).arg(report.rows).arg(file);
    return 0;
}

} // namespace

Command relatorioCommand()
{
    return {kCmd, QStringLiteral("relatorio --tipo M|I|S [opções] (--texto | --pdf ARQUIVO)"),
            QStringLiteral("O relatório de preços da janela Relatório de Preços: por faixa de produtos e de "
                           "laboratórios, edição, estado e tipo de preço. --texto escreve o título e as linhas; "
                           "--pdf grava o relatório impresso (cabeçalho em todas as páginas), completo ou nada."),
            optionSpecs(), run};
}

} // namespace farq::cli
