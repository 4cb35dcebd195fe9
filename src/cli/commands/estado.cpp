// estado [UF]: shows or saves the user's state, as the Parameters window does.
#include "cli/commands/commands.h"

#include "catalogue/state_rules.h"

namespace farq::cli {
namespace {

int run(Context& ctx, const Args& args)
{
    if (args.positional().size() > 1)
        throw UsageError(QStringLiteral("estado: informe no máximo um estado (UF)"));
    // With no argument nothing is written. Only the currently saved state is printed.
    if (args.positional().isEmpty()) {
        ctx.out << ctx.edition.savedState() << "\n";
        return 0;
    }
    // Trimmed and upper-cased before lookup and save, so " sp " is checked and stored as "SP". The
    // error below still echoes the argument as typed.
    const QString uf = args.positional().first().trimmed().toUpper();
    if (!price::stateExists(ctx.edition.db(), uf))
        throw UsageError(
            QStringLiteral("estado: \"%1\" não é um estado desta edição (FARESTADOS)").arg(args.positional().first()));
    ctx.edition.saveState(uf);
    // Prints what savedState reports after saving, not uf itself.
    ctx.out << ctx.edition.savedState() << "\n";
    return 0;
}

} // namespace

Command estadoCommand()
{
    return {QStringLiteral("estado"),
            QStringLiteral("estado [UF]"),
            QStringLiteral("Sem UF: mostra o estado salvo. Com UF: salva o estado, como a janela "
                           "Paramêtros."),
            {},
            run};
}

} // namespace farq::cli
