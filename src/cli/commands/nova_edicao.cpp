// nova-edicao ARQUIVO [--forcar]: installs a new edition file as the
// "Leitura Nova Edição" window does; on any failure the edition in use is
// intact and nothing temporary is left beside it.
#include "cli/commands/commands.h"

#include "maintenance/edition_install.h"

#include <QDir>

#include <cstdio>
#include <unistd.h>

namespace farq::cli {
namespace {

using namespace farq::maintenance;

const QString kCmd = QStringLiteral("nova-edicao");

int run(Context& ctx, const Args& args)
{
    if (args.positional().size() != 1 || args.positional().first().isEmpty())
        throw UsageError(kCmd + QStringLiteral(": informe um arquivo, o da nova edição"));
    const bool terminal = ::isatty(::fileno(stderr)) == 1;
    InstallHooks hooks;
    hooks.step = [&](InstallStep s) {
        const char* text = stepView(s).text;
        if (terminal && *text) {
            ctx.err << QString::fromUtf8(text) << "\n";
            ctx.err.flush();
        }
    };
    // An older edition goes in only with --forcar.
    hooks.confirmOlder = [](int, int) { return false; };
    // Without an edition the new one becomes the user's first, in the user's
    // data folder, with its own state.
    const InstallRequest request{.source = args.positional().first(),
                                 .state = ctx.edition.params().state,
                                 .allowOlder = args.has(QStringLiteral("--forcar")),
                                 .target = ctx.firstEdition};
    const InstallResult result = installNewEdition(ctx.edition, request, hooks);
    if (result.outcome == InstallResult::Outcome::Declined)
        throw Failure(QStringLiteral("%1: o arquivo %2 traz a edição %3, anterior à edição %4 em uso; use --forcar "
                                     "para instalá-la. A edição em uso não foi alterada.")
                          .arg(kCmd, QDir::toNativeSeparators(request.source))
                          .arg(result.incomingNumber.value_or(0))
                          .arg(result.currentNumber.value_or(0)));
    if (!result.backupProblem.isEmpty())
        ctx.err << kCmd << ": aviso: a edição anterior não foi guardada: " << result.backupProblem << "\n";
    const std::optional<int> number = ctx.edition.params().number;
    ctx.out << "edição " << (number ? QString::number(*number) : QString()) << " instalada em "
            << QDir::toNativeSeparators(ctx.edition.db().path());
    if (!result.backup.isEmpty())
        ctx.out << " (a anterior ficou em " << QDir::toNativeSeparators(result.backup) << ")";
    ctx.out << "\n";
    return 0;
}

} // namespace

Command novaEdicaoCommand()
{
    return {
        kCmd,
        QStringLiteral("nova-edicao ARQUIVO [--forcar]"),
        QStringLiteral("Instala o ARQUIVO de uma nova edição no lugar da edição em uso, como a janela Leitura Nova "
                       "Edição: guarda o estado salvo e atualiza a estrutura do banco. O arquivo é copiado para junto "
                       "da edição e verificado antes de substituí-la; em qualquer falha a edição em uso fica como "
                       "estava e nada temporário fica na pasta. A edição anterior fica guardada ao lado "
                       "(FARQDB.anterior.GDB).\n\nSaída: 0 instalada; 1 o arquivo não pôde ser instalado (o motivo vai "
                       "para a saída de erros); 2 uso incorreto."),
        {{QStringLiteral("--forcar"), false,
          QStringLiteral("instala também um arquivo de edição anterior à edição em uso")}},
        run,
        /*needsEdition=*/true,
        /*waitsForInstall=*/false,
        /*needsEditionFor=*/{},
        /*embeddedOnly=*/true,
        /*makesEdition=*/true};
}

} // namespace farq::cli
