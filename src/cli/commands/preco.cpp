// preco: the price at the counter of the presentation(s) that a code names,
// as the main window's "Código" field shows it.
#include "cli/commands/commands.h"

#include "catalogue/state_rules.h"
#include "variation/counter_price.h"

namespace farq::cli {
namespace {

const QString kCmd = QStringLiteral("preco");

// Requires one non-blank code, settles the state, price type and format, then looks the code up
// with findByCode and prints what it finds.
int run(Context& ctx, const Args& args)
{
    // One check yields two messages. More than one positional argument gets "informe um só
    // código"; none, or a blank one such as "  ", gets the message asking for the code.
    if (args.positional().size() != 1 || args.positional().first().trimmed().isEmpty())
        throw UsageError(args.positional().size() > 1
                             ? QStringLiteral("%1: informe um só código").arg(kCmd)
                             : QStringLiteral("%1: informe o código (EAN, TISS ou LLL.PPPPP.AAAA)").arg(kCmd));
    const QString code = args.positional().first();

    QString state = ctx.edition.savedState();
    // An --estado value is trimmed and upper-cased ("sp " becomes "SP") and must exist in the
    // edition. A blank or unknown value is a usage error that quotes the value as given.
    if (args.has(QStringLiteral("--estado"))) {
        const QString uf = args.value(QStringLiteral("--estado")).trimmed().toUpper();
        if (uf.isEmpty() || !price::stateExists(ctx.edition.db(), uf))
            throw UsageError(QStringLiteral("%1: --estado: o estado \"%2\" não existe nesta edição (FARESTADOS)")
                                 .arg(kCmd, args.value(QStringLiteral("--estado"))));
        state = uf;
    } else if (!price::stateExists(ctx.edition.db(), state)) {
        throw Failure(QStringLiteral("%1: o estado salvo \"%2\" não existe nesta edição; escolha um com --estado UF")
                          .arg(kCmd, state));
    }
    // --pmc is the default; only "--pfab" maps to PFAB, and every other result maps to PMC.
    const QString type = args.oneOf({QStringLiteral("--pmc"), QStringLiteral("--pfab")}, QStringLiteral("--pmc"));
    const price::PriceType priceType = type == QLatin1String("--pfab") ? price::PriceType::PFAB : price::PriceType::PMC;
    // The format is compared trimmed and lower-cased, so "JSON" is accepted, while the error
    // message quotes the value as given.
    const QString format = args.value(QStringLiteral("--formato"), QStringLiteral("texto")).trimmed().toLower();
    if (format != QLatin1String("texto") && format != QLatin1String("json"))
        throw UsageError(QStringLiteral("%1: --formato %2 inválido; use texto ou json")
                             .arg(kCmd, args.value(QStringLiteral("--formato"))));

    const std::vector<variation::CounterPresentation> found = variation::findByCode(ctx.edition, code, state);
    // An empty result is a Failure carrying notFoundMessage for the code; the usage text gives
    // this case exit 1.
    if (found.empty())
        throw Failure(variation::notFoundMessage(code));
    if (format == QLatin1String("json")) {
        // json writes counterJson as one block with no added newline; texto writes each line
        // followed by "\n".
        ctx.out << variation::counterJson(found, priceType);
        return 0;
    }
    for (const QString& line : variation::counterTextLines(found, priceType))
        ctx.out << line << "\n";
    return 0;
}

} // namespace

Command precoCommand()
{
    return {kCmd,
            QStringLiteral("preco CODIGO [--estado UF] [--pmc|--pfab] [--formato texto|json]"),
            QStringLiteral("O preço no balcão: as apresentações que um código nomeia, como um leitor de código de "
                           "barras o digita (EAN de 13 dígitos), um código TISS ou um código LLL.PPPPP.AAAA, com o "
                           "preço que a página do produto da família mostra para o estado e o tipo de preço "
                           "(materiais e soluções: sempre o preço de fábrica).\n"
                           "texto: uma linha por apresentação: código | produto | laboratório | apresentação | EAN | "
                           "TISS | família | preço.\n\n"
                           "Saída: 0 encontrado; 1 nenhuma apresentação com o código; 2 uso incorreto."),
            {
                {QStringLiteral("--estado"), true, QStringLiteral("estado (UF) dos preços; padrão: o estado salvo")},
                {QStringLiteral("--pmc"), false, QStringLiteral("preço ao consumidor (padrão)")},
                {QStringLiteral("--pfab"), false, QStringLiteral("preço de fábrica")},
                {QStringLiteral("--formato"), true, QStringLiteral("texto (padrão) ou json")},
            },
            run};
}

} // namespace farq::cli
