// exporta: writes a price file as the export window does, with its defaults,
// its options for the kind and edition, and its selection marks.
#include "cli/commands/commands.h"

#include "catalogue/state_rules.h"

#include "export/export_selection.h"
#include "export/export_writer.h"

#include "shell/interruption.h"

#include <QElapsedTimer>
#include <QSet>

#include <array>
#include <cstdio>
#include <utility>

#include <unistd.h>

namespace farq::cli {
namespace {

using namespace farq::exporter;

// Command word, reused as the prefix of every message.
const QString kCmd = QStringLiteral("exporta");

// A flag option, what it sets and whether the window offers it.
struct FlagOption {
    const char* name;
    const char* help;
    // Pointer to the OptionVisibility member that says whether the window offers this flag for the
    // current kind, edition and state.
    bool OptionVisibility::*shown;
    // Pointer to the ExportRequest member that the flag writes.
    bool ExportRequest::*target;
    // Value written when the flag is given. The --sem-* flags clear a column (false), the others
    // turn a filter or column on (true).
    bool value;
};

// Table order is both the order of the help entries and the order in which run checks the flags.
// The first hidden flag that was given is the one refused.
const FlagOption kFlags[] = {
    {"--sem-ean", "sem a coluna do código EAN (não oferecida para materiais)", &OptionVisibility::ean,
     &ExportRequest::ean, false},
    {"--sem-tiss", "sem a coluna do código TISS", &OptionVisibility::tiss, &ExportRequest::tiss, false},
    {"--sem-tuss", "sem a coluna do código TUSS", &OptionVisibility::tuss, &ExportRequest::tuss, false},
    {"--hierarquia", "com a hierarquia (materiais)", &OptionVisibility::hierarquia, &ExportRequest::hierarquia, true},
    {"--generico", "com a marca de genérico S/N (medicamentos)", &OptionVisibility::generico, &ExportRequest::generico,
     true},
    {"--restrito", "só os restritos hospitalares (medicamentos, edições a partir de 726)", &OptionVisibility::restrito,
     &ExportRequest::restrito, true},
    {"--oncologico", "só os oncológicos (medicamentos, quando o estado salvo isenta os oncológicos)",
     &OptionVisibility::oncologico, &ExportRequest::oncologico, true},
    {"--parenteral", "só os de nutrição parenteral (materiais, edições a partir de 800)", &OptionVisibility::parenteral,
     &ExportRequest::parenteral, true},
    {"--liberado", "só os liberados (medicamentos, quando a edição tem liberados)", &OptionVisibility::liberado,
     &ExportRequest::liberado, true},
};

// The selection options and the list each one marks.
struct ListOption {
    const char* name;
    SelectionList list;
    // Noun used in the unknown-code error, e.g. "código(s) de laboratório".
    const char* what;
};
const ListOption kLists[] = {
    {"--produtos", SelectionList::Products, "produto"},
    {"--laboratorios", SelectionList::Laboratories, "laboratório"},
    {"--apresentacoes", SelectionList::Presentations, "apresentação"},
};

// Builds the help and parse specs: the five valued options, then one flag spec per kFlags entry,
// one valued spec per kLists entry sharing a single help text, and --marcados last.
std::vector<OptionSpec> optionSpecs()
{
    std::vector<OptionSpec> specs{
        {QStringLiteral("--tipo"), true, QStringLiteral("M medicamentos, I materiais, S soluções (obrigatório)")},
        {QStringLiteral("--saida"), true, QStringLiteral("o arquivo a gravar (obrigatório)")},
        {QStringLiteral("--conteudo"), true, QStringLiteral("codigo, descricao ou codigo-descricao (padrão)")},
        {QStringLiteral("--arquivo"), true, QStringLiteral("delimitado (padrão) ou fixo")},
        {QStringLiteral("--preco"), true, QStringLiteral("PMC (padrão) ou PFB (medicamentos)")},
    };
    for (const FlagOption& f : kFlags)
        specs.push_back({QLatin1String(f.name), false, QString::fromUtf8(f.help)});
    for (const ListOption& l : kLists)
        specs.push_back({QLatin1String(l.name), true,
                         QStringLiteral("exporta só estes códigos (separados por vírgula); as marcas gravadas "
                                        "na edição não mudam nem contam")});
    specs.push_back({QStringLiteral("--marcados"), false,
                     QStringLiteral("exporta os itens já marcados no banco e mantém as marcas")});
    return specs;
}

// Lower-cased list caption of the kind for messages. It is empty when the kind has no profile.
QString kindWords(QChar kind)
{
    const KindProfile* p = kindProfile(kind);
    return p ? QString::fromUtf8(p->listCaption).toLower() : QString();
}

QStringList codesOf(const Args& args, const QString& option)
{
    QStringList codes;
    // Splits on commas, skips empty and blank parts and trims each one. "a, ,b" gives a and b.
    for (const QString& c : args.value(option).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            codes << c.trimmed();
    // A value made only of commas or blanks, such as " , ", leaves no codes and is refused.
    if (codes.isEmpty())
        throw UsageError(QStringLiteral("%1: a opção %2 exige ao menos um código").arg(kCmd, option));
    return codes;
}

// The codes a list holds (products of the kind; every laboratory and presentation).
QSet<QString> listCodes(EditionDatabase& db, SelectionList list, QChar kind)
{
    // Table and key column come from listColumns, so each list is queried in the shape the
    // selection code uses.
    const ListColumns c = listColumns(list);
    QString sql = QStringLiteral("select %1 from %2").arg(QLatin1String(c.key), QLatin1String(c.table));
    // Only products are narrowed to the kind. Laboratories and presentations are checked against
    // the whole table.
    if (list == SelectionList::Products)
        sql += QStringLiteral(" where FARMEDTIPO = '%1'").arg(kind);
    QSet<QString> codes;
    // Keys are trimmed so they compare equal to the trimmed codes from codesOf.
    for (const Row r : db.query(sql))
        codes.insert(r.text(QLatin1String(c.key)).trimmed());
    return codes;
}

int run(Context& ctx, const Args& args)
{
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("%1: argumento inesperado: %2").arg(kCmd, args.positional().first()));
    const QString tipo = args.value(QStringLiteral("--tipo")).trimmed().toUpper();
    // Presence is tested with has. An empty --tipo passes this test and is caught by the size
    // check below.
    if (!args.has(QStringLiteral("--tipo")))
        throw UsageError(QStringLiteral("%1: informe o tipo com --tipo M|I|S").arg(kCmd));
    // A size other than 1 rejects "MI" and an empty value. kindProfile rejects any single letter
    // without a profile, e.g. "X".
    if (tipo.size() != 1 || !kindProfile(tipo.at(0)))
        throw UsageError(
            QStringLiteral("%1: --tipo %2 inválido; use M, I ou S").arg(kCmd, args.value(QStringLiteral("--tipo"))));
    const QChar kind = tipo.at(0);
    const QString output = args.value(QStringLiteral("--saida"));
    if (output.trimmed().isEmpty())
        throw UsageError(QStringLiteral("%1: informe o arquivo com --saida ARQUIVO").arg(kCmd));

    Edition& edition = ctx.edition;
    // The job is built for the kind and for whether the saved state is a free trade zone. Its
    // visibility and defaults therefore vary with kind, edition and state.
    ExportJob job(edition, kind, price::isFreeTradeZone(edition.savedState()));
    const OptionVisibility shown = job.visibility();
    ExportRequest request = job.defaults();
    // Edition number for messages only, or "?" when the edition parameters carry none.
    const QString edicao = edition.params().number ? QString::number(*edition.params().number) : QStringLiteral("?");
    // Always throws. Callers rely on it never returning.
    auto refuse = [&](const QString& option) {
        throw UsageError(QStringLiteral("%1: a opção %2 não é oferecida na exportação de %3 da edição %4 (estado %5)")
                             .arg(kCmd, option, kindWords(kind), edicao, edition.savedState()));
    };

    // An option whose value is one word of a list; anything else is refused
    // naming the words it takes.
    auto choice = [&](const char* option, auto& target, auto words, const char* wordsText) {
        const QString name = QLatin1String(option);
        if (!args.has(name))
            return;
        // Matching is case- and blank-insensitive, so " PFB " becomes "pfb" and selects
        // PriceType::PFAB. When the option is absent, the default from job.defaults() stays.
        const QString v = args.value(name).trimmed().toLower();
        for (const auto& [word, value] : words)
            if (v == QLatin1String(word)) {
                target = value;
                return;
            }
        // Reached only when no word matched. The message repeats the value as typed.
        throw UsageError(QStringLiteral("%1: %2 %3 inválido; use %4")
                             .arg(kCmd, name, args.value(name), QString::fromUtf8(wordsText)));
    };
    using ContentWord = std::pair<const char*, Content>;
    using FileWord = std::pair<const char*, FileType>;
    using PriceWord = std::pair<const char*, price::PriceType>;
    choice("--conteudo", request.content,
           std::array{ContentWord{"codigo", Content::Codigo}, ContentWord{"descricao", Content::Descricao},
                      ContentWord{"codigo-descricao", Content::CodigoDescricao}},
           "codigo, descricao ou codigo-descricao");
    choice("--arquivo", request.fileType,
           std::array{FileWord{"delimitado", FileType::Delimitado}, FileWord{"fixo", FileType::TamanhoFixo}},
           "delimitado ou fixo");
    // Visibility is checked before the value is parsed, so an unoffered --preco is refused even
    // with a valid word.
    if (args.has(QStringLiteral("--preco")) && !shown.priceType)
        refuse(QStringLiteral("--preco"));
    choice("--preco", request.priceType,
           std::array{PriceWord{"pmc", price::PriceType::PMC}, PriceWord{"pfb", price::PriceType::PFAB}}, "PMC ou PFB");
    // Flags not given keep the job's defaults. A given flag the window hides is refused.
    for (const FlagOption& f : kFlags) {
        if (!args.has(QLatin1String(f.name)))
            continue;
        if (!(shown.*f.shown))
            refuse(QLatin1String(f.name));
        // E.g. --sem-tiss sets request.tiss to false.
        request.*f.target = f.value;
    }

    // Selection: the codes given are checked against their lists before
    // anything is marked.
    bool anyList = false;
    for (const ListOption& l : kLists)
        anyList = anyList || args.has(QLatin1String(l.name));
    // Explicit code lists and the edition's stored marks are two different selections and cannot
    // be combined.
    if (anyList && args.has(QStringLiteral("--marcados")))
        throw UsageError(QStringLiteral("%1: --marcados não pode ser usada com --produtos, --laboratorios ou "
                                        "--apresentacoes")
                             .arg(kCmd));
    RunMarks marks;
    for (const ListOption& l : kLists) {
        if (!args.has(QLatin1String(l.name)))
            continue;
        const QStringList codes = codesOf(args, QLatin1String(l.name));
        // Every code of a list is checked against that list before the list is added to marks. All
        // unknown codes are gathered and reported in one message.
        const QSet<QString> known = listCodes(edition.db(), l.list, kind);
        QStringList unknown;
        for (const QString& c : codes)
            if (!known.contains(c))
                unknown << c;
        if (!unknown.isEmpty())
            throw UsageError(
                QStringLiteral("%1: %2: código(s) de %3 que a lista desta edição não tem: %4")
                    .arg(kCmd, QLatin1String(l.name), QString::fromUtf8(l.what), unknown.join(QStringLiteral(", "))));
        // Codes are kept trimmed and in the order given. Duplicates are kept too.
        marks.lists.push_back({l.list, codes});
    }
    request.todos = !anyList && !args.has(QStringLiteral("--marcados"));

    // Progress is drawn only when stderr is a terminal, so redirected error output gets no
    // carriage-return lines.
    const bool terminal = ::isatty(::fileno(stderr)) == 1;
    // The rows are counted only for the progress shown on a terminal.
    job.setGaugeShown(terminal);
    QElapsedTimer shownAt;
    shownAt.start();
    const ProgressFn progress = [&](qint64 done, qint64 total) {
        // Redraws at the first call, at the last call, or when at least 200 ms have passed since
        // the last draw. The leading \r overwrites the same line.
        if (terminal && (done == 0 || done == total || shownAt.elapsed() >= 200)) {
            shownAt.restart();
            // A total of zero means the rows were not counted, so only the running count is shown.
            if (total > 0)
                ctx.err << QStringLiteral("\rexportando: %1 de %2 linhas").arg(done).arg(total);
            else
                ctx.err << QStringLiteral("\rexportando: %1 linhas").arg(done);
            ctx.err.flush();
        }
        // Returning false asks the writer to stop. This happens after an interruption request,
        // whether or not a terminal is attached.
        return !interruption::requested();
    };
    // The items listed are marked for this run alone (RunMarks): other
    // exports and the window never see them, and the marks in the edition stay
    // as they were.
    const ExportOutcome outcome = job.writeFile(request, output, progress, marks);
    // Added before the outcome is examined, so failed and cancelled runs still report undecodable
    // rows.
    ctx.undecodable += outcome.undecodable;
    // Ends the \r progress line before any final message.
    if (terminal)
        ctx.err << "\n";

    // Only Written returns 0. Cancelled throws its own message, and Failed, like any status that
    // leaves the switch, throws with outcome.message.
    switch (outcome.status) {
    case ExportOutcome::Status::Written:
        // The success line goes to stderr, not out, with the row count and the output path.
        ctx.err << kSuccessMessage << QStringLiteral(" (%1 linhas em %2)\n").arg(outcome.rows).arg(output);
        return 0;
    case ExportOutcome::Status::Cancelled:
        throw Failure(QStringLiteral("%1: exportação interrompida; nenhum arquivo foi gravado").arg(kCmd));
    case ExportOutcome::Status::Failed: break;
    }
    throw Failure(QStringLiteral("%1: %2; nenhum arquivo foi gravado").arg(kCmd, outcome.message));
}

} // namespace

Command exportaCommand()
{
    return {kCmd, QStringLiteral("exporta --tipo M|I|S [opções] --saida ARQUIVO"),
            QStringLiteral("Grava o arquivo de preços como a janela de Exportação: uma linha por preço, "
                           "em Windows-1252 com CR LF. O arquivo aparece completo ou não aparece."),
            optionSpecs(), run};
}

} // namespace farq::cli
