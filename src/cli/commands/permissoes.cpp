// permissoes USUARIO [--aplicar]: the rights a Firebird user needs to use a
// served edition with the programs, as GRANT statements (or granted at once).
#include "cli/commands/commands.h"

#include "catalogue/server_rights.h"

#include <QRegularExpression>

namespace farq::cli {
namespace {

const QString kCmd = QStringLiteral("permissoes");

// Takes exactly one positional argument, the user name, and checks it before any GRANT text is
// built.
int run(Context& ctx, const Args& args)
{
    if (args.positional().size() != 1)
        throw UsageError(kCmd + QStringLiteral(": informe um usuário do servidor"));
    const QString user = args.positional().first();
    // Accepts a letter followed by up to 62 letters, digits, _ or $, so 1 to 63 characters in all.
    // "app_user" passes; "9user" and "a-b" are refused with a usage error that quotes the name as
    // typed.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!name.match(user).hasMatch())
        throw UsageError(kCmd
                         + QStringLiteral(": \"%1\" não é um nome de usuário do Firebird (letras, algarismos, _ "
                                          "e $, começando por uma letra)")
                               .arg(user));
    const QStringList grants = rights::grantStatements(user);
    // Without --aplicar the statements are only printed, each one followed by ";" and a newline.
    if (!args.has(QStringLiteral("--aplicar"))) {
        for (const QString& g : grants)
            ctx.out << g << ";\n";
        return 0;
    }
    rights::applyGrants(ctx.edition.db(), user);
    // The summary goes to ctx.err, so stdout stays empty when granting. The count is the number of
    // statements listed, and the user is shown upper-cased.
    ctx.err << kCmd
            << QStringLiteral(": %1 direitos dados a %2 em %3\n")
                   .arg(grants.size())
                   .arg(user.toUpper(), ctx.edition.db().path());
    return 0;
}

} // namespace

Command permissoesCommand()
{
    Command c{kCmd,
              QStringLiteral("permissoes USUARIO [--aplicar]"),
              QStringLiteral("Mostra os comandos GRANT que dão ao USUARIO de um servidor Firebird exatamente os "
                             "direitos que os programas usam: ler todas as tabelas da edição, salvar o estado e marcar "
                             "os itens da exportação. Com --aplicar, executa-os na edição (conectado como o dono da "
                             "edição ou SYSDBA)."),
              {{QStringLiteral("--aplicar"), false, QStringLiteral("executa os comandos na edição")}},
              run};
    // Only --aplicar makes the command ask for the edition, so printing the statements works
    // without it.
    c.needsEditionFor = [](const Args& a) { return a.has(QStringLiteral("--aplicar")); };
    return c;
}

} // namespace farq::cli
