// incluidos | excluidos: the lists of the "Incluídos" and "Excluídos" pages,
// printed one row per line or written as the pages' "Gerar .txt" file.
#include "cli/commands/commands.h"

#include "maintenance/change_lists.h"
#include "shell/output_file.h"

namespace farq::cli {
namespace {

using namespace farq::maintenance;

// Shared by both commands. The ChangeList decides which page's rows are read.
int runList(const ChangeList& list, Context& ctx, const Args& args)
{
    const QString name = QLatin1String(list.cliName);
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("%1: argumento inesperado: %2").arg(name, args.positional().first()));
    // has and value are told apart, so a --txt given without a file name is refused rather than
    // writing to an empty path.
    if (args.has(QStringLiteral("--txt")) && args.value(QStringLiteral("--txt")).isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --txt exige um arquivo").arg(name));
    // Absent filter options contribute whatever value returns for them. The filters are typed once
    // and applied inside readChangeList.
    const ListFilters filters =
        typedFilters(args.value(QStringLiteral("--medicamento")), args.value(QStringLiteral("--laboratorio")),
                     args.value(QStringLiteral("--apresentacao")));
    qint64 undecodable = 0;
    // The undecodable count comes back through the pointer and is added to the context's tally
    // before any output.
    const std::vector<ChangeRow> rows = readChangeList(ctx.edition, list, filters, &undecodable);
    ctx.undecodable += undecodable;
    // With --txt nothing goes to out. The file is written whole or not at all, and a non-empty
    // error string becomes a Failure.
    if (args.has(QStringLiteral("--txt"))) {
        const QString error = writeFileAtomically(args.value(QStringLiteral("--txt")), textFileBytes(rows));
        if (!error.isEmpty())
            throw Failure(name + QStringLiteral(": ") + error);
        return 0;
    }
    // Without --txt, one cliLine per row, in the order readChangeList returns.
    for (const ChangeRow& r : rows)
        ctx.out << cliLine(r) << "\n";
    return 0;
}

// The run lambda keeps a reference to list, so the ChangeList passed in must outlive the returned
// Command. page and what only fill the help text.
Command listCommand(const ChangeList& list, const QString& page, const QString& what)
{
    const QString name = QLatin1String(list.cliName);
    return {name,
            name
                + QStringLiteral(" [--medicamento TEXTO] [--laboratorio TEXTO] [--apresentacao TEXTO] "
                                 "[--txt ARQUIVO]"),
            QStringLiteral(
                "Lista %1, como a página %2 (Manutenção): uma linha por item, na ordem da página, com o "
                "laboratório, o medicamento, a apresentação, o código Farmáquion e o código TISS separados por "
                "\" | \" (sem os brancos à direita). Com --txt grava o arquivo do botão \"Gerar .txt\" (dez campos "
                "entre aspas separados por \";\", CR LF, Windows-1252) em vez da lista.\n\n"
                "Os filtros procuram o texto em qualquer parte do nome, como os campos da página, sem diferenciar "
                "maiúsculas de minúsculas nem letras acentuadas (\"amox\" encontra \"Amoxicilina\").")
                .arg(what, page),
            {{QStringLiteral("--medicamento"), true, QStringLiteral("parte do nome do medicamento")},
             {QStringLiteral("--laboratorio"), true, QStringLiteral("parte do nome do laboratório")},
             {QStringLiteral("--apresentacao"), true, QStringLiteral("parte da descrição da apresentação")},
             {QStringLiteral("--txt"), true, QStringLiteral("grava o arquivo .txt em vez de listar")}},
            [&list](Context& ctx, const Args& args) { return runList(list, ctx, args); }};
}

} // namespace

// Same options and behaviour as excluidos. Only the list and the help wording differ.
Command incluidosCommand()
{
    return listCommand(includedList(), QStringLiteral("Incluídos"),
                       QStringLiteral("os itens incluídos na revista por esta edição"));
}

// Mirror of incluidosCommand over the excluded list.
Command excluidosCommand()
{
    return listCommand(excludedList(), QStringLiteral("Excluídos"),
                       QStringLiteral("os itens excluídos da revista por esta edição"));
}

} // namespace farq::cli
