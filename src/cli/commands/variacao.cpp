// variacao: the price changes between an earlier edition and the current one,
// as the "Variação de Preços" window shows them.
#include "cli/commands/commands.h"

#include "catalogue/state_rules.h"
#include "shell/codec.h"
#include "shell/output_file.h"
#include "variation/earlier_edition.h"
#include "variation/page_price.h"
#include "variation/price_variation.h"

#include <QDir>

namespace farq::cli {
namespace {

const QString kCmd = QStringLiteral("variacao");

// Validates every option before the earlier edition is opened, then compares the two editions and
// writes the rows either to a file or to stdout.
int run(Context& ctx, const Args& args)
{
    if (!args.positional().isEmpty())
        throw UsageError(QStringLiteral("%1: argumento inesperado: %2").arg(kCmd, args.positional().first()));

    variation::VariationRequest request;
    // --tipo defaults to "M" here. It is trimmed and upper-cased and must be one character that
    // findFamily knows.
    const QString tipo = args.value(QStringLiteral("--tipo"), QStringLiteral("M")).trimmed().toUpper();
    if (tipo.size() != 1 || !variation::findFamily(tipo.at(0)))
        throw UsageError(
            QStringLiteral("%1: --tipo %2 inválido; use M, I ou S").arg(kCmd, args.value(QStringLiteral("--tipo"))));
    request.family = tipo.at(0);

    // The saved state is the default. An --estado value must exist in the current edition, and a
    // blank or unknown value is a usage error.
    request.state = ctx.edition.savedState();
    if (args.has(QStringLiteral("--estado"))) {
        const QString uf = args.value(QStringLiteral("--estado")).trimmed().toUpper();
        if (uf.isEmpty() || !price::stateExists(ctx.edition.db(), uf))
            throw UsageError(QStringLiteral("%1: --estado: o estado \"%2\" não existe nesta edição (FARESTADOS)")
                                 .arg(kCmd, args.value(QStringLiteral("--estado"))));
        request.state = uf;
    }
    // --pmc is the default; only "--pfab" gives PFAB.
    const QString type = args.oneOf({QStringLiteral("--pmc"), QStringLiteral("--pfab")}, QStringLiteral("--pmc"));
    request.type = type == QLatin1String("--pfab") ? price::PriceType::PFAB : price::PriceType::PMC;

    // Only texto or csv is accepted, compared case-insensitively.
    const QString format = args.value(QStringLiteral("--formato"), QStringLiteral("texto")).trimmed().toLower();
    if (format != QLatin1String("texto") && format != QLatin1String("csv"))
        throw UsageError(QStringLiteral("%1: --formato %2 inválido; use texto ou csv")
                             .arg(kCmd, args.value(QStringLiteral("--formato"))));
    const QString output = args.value(QStringLiteral("--saida"));
    // A --saida given but blank is refused. When output is empty, the rows go to stdout further
    // down.
    if (args.has(QStringLiteral("--saida")) && output.trimmed().isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --saida exige um arquivo").arg(kCmd));
    // A blank --anterior is refused here, so the path used below is never blank when the option is
    // given.
    if (args.has(QStringLiteral("--anterior")) && args.value(QStringLiteral("--anterior")).trimmed().isEmpty())
        throw UsageError(QStringLiteral("%1: a opção --anterior exige um arquivo").arg(kCmd));

    const QString currentPath = ctx.edition.db().path();
    // Without --anterior, defaultEarlierPath derives the path from the current edition's file; the
    // help text names FARQDB.anterior.GDB beside it.
    const QString earlierPath = args.has(QStringLiteral("--anterior")) ? args.value(QStringLiteral("--anterior"))
                                                                       : variation::defaultEarlierPath(currentPath);
    std::optional<variation::VariationResult> result;
    try {
        // The earlier edition is opened with the current path as well. Its errors become a
        // Failure, exit 1 per the help text, and the try also covers the comparison.
        variation::EarlierEdition earlier(earlierPath, currentPath);
        result = variation::compareEditions(earlier.edition(), ctx.edition, request);
    } catch (const variation::EarlierEditionError& e) {
        throw Failure(QStringLiteral("%1: %2").arg(kCmd, e.message()));
    }
    // A comparison that produced no result is reported as interrupted.
    if (!result)
        throw Failure(QStringLiteral("%1: comparação interrompida").arg(kCmd));

    const bool csv = format == QLatin1String("csv");
    if (!output.isEmpty()) {
        // For a file, the whole content is built in memory first and then handed to
        // writeFileAtomically.
        QByteArray bytes;
        if (csv) {
            bytes = variation::csvFileBytes(result->rows);
        } else {
            const QStringList lines = variation::textLines(result->rows);
            // Text lines are joined with CR LF, a final CR LF is added, and the result is encoded
            // by toCp1252. Lines "a" and "b" give "a\r\nb\r\n"; no rows give zero bytes rather
            // than a lone "\r\n".
            bytes = toCp1252(lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        }
        if (const QString error = writeFileAtomically(output, bytes); !error.isEmpty())
            throw Failure(QStringLiteral("%1: %2").arg(kCmd, error));
        // The summary goes to stderr with the row count and the path in the platform's native
        // separators.
        ctx.err << QStringLiteral("%1: %2 linhas gravadas em %3\n")
                       .arg(kCmd)
                       .arg(result->rows.size())
                       .arg(QDir::toNativeSeparators(output));
        return 0;
    }
    if (csv) {
        // On stdout, CSV uses "\n" line ends and passes through ctx.out, unlike the byte form
        // written to a file.
        ctx.out << variation::csvText(result->rows, QStringLiteral("\n"));
    } else {
        for (const QString& line : variation::textLines(result->rows))
            ctx.out << line << "\n";
    }
    return 0;
}

} // namespace

Command variacaoCommand()
{
    return {kCmd,
            QStringLiteral("variacao [--anterior ARQUIVO] [--tipo M|I|S] [--estado UF] [--pmc|--pfab] "
                           "[--formato texto|csv] [--saida ARQUIVO]"),
            QStringLiteral("As mudanças de preço entre uma edição anterior e a edição atual, como na janela Variação "
                           "de Preços: uma linha por apresentação (laboratório, produto, apresentação) cujo preço "
                           "mudou, que é nova ou que foi excluída. O preço comparado é o que a página do produto da "
                           "família mostra para o estado e o tipo de preço (soluções e materiais: sempre o preço de "
                           "fábrica). As linhas vêm da maior variação para a menor; novas e excluídas no fim.\n"
                           "A edição anterior só é lida, nunca alterada nem atualizada.\n\n"
                           "Saída: 0 feito; 1 a edição anterior não existe, não é uma edição ou é a própria edição; "
                           "2 uso incorreto."),
            {
                {QStringLiteral("--anterior"), true,
                 QStringLiteral("a edição anterior; padrão: FARQDB.anterior.GDB ao lado da edição (a cópia que a "
                                "instalação de uma nova edição guarda)")},
                {QStringLiteral("--tipo"), true, QStringLiteral("M medicamentos (padrão), I materiais, S soluções")},
                {QStringLiteral("--estado"), true, QStringLiteral("estado (UF) dos preços; padrão: o estado salvo")},
                {QStringLiteral("--pmc"), false, QStringLiteral("preço ao consumidor (padrão)")},
                {QStringLiteral("--pfab"), false, QStringLiteral("preço de fábrica")},
                {QStringLiteral("--formato"), true,
                 QStringLiteral("texto (padrão: as linhas da janela) ou csv "
                                "(codigo;produto;laboratorio;apresentacao;preco_anterior;preco_atual;"
                                "variacao_percentual;situacao)")},
                {QStringLiteral("--saida"), true,
                 QStringLiteral("grava o resultado neste arquivo (Windows-1252, CR LF), completo ou nada")},
            },
            run};
}

} // namespace farq::cli
