#include "cli/cli.h"

#include "cli/commands/commands.h"
#include "cli/standard_output.h"
#include "maintenance/edition_install.h"
#include "maintenance/served_edition.h"
#include "shell/database.h"
#include "shell/edition_lookup.h"
#include "shell/interruption.h"

#include <QFile>

#include <exception>

#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

namespace farq::cli {

const std::vector<Command>& commands()
{
    // Every command of farmaquion-cli, in the order of the general help.
    // One command a line, so that a new command is a line of its own.
    // clang-format off
    static const std::vector<Command> table = {
        consultaCommand(),
        estadoCommand(),
        exportaCommand(),
        relatorioCommand(),
        novaEdicaoCommand(),
        incluidosCommand(),
        excluidosCommand(),
        variacaoCommand(),
        precoCommand(),
        permissoesCommand(),
    };
    // clang-format on
    return table;
}

const std::vector<GeneralOption>& generalOptions()
{
    static const std::vector<GeneralOption> options = {
        {QStringLiteral("--banco ARQUIVO"),
         QStringLiteral("banco da edição; sem ela, a configuração \"banco\" do usuário,\n"
                        "FARQDB.GDB ao lado do programa ou FARQDB.GDB na pasta de dados\n"
                        "do usuário, nessa ordem; uma edição num servidor Firebird:\n"
                        "SERVIDOR:CAMINHO ou SERVIDOR/PORTA:CAMINHO")},
        {QStringLiteral("--usuario NOME"),
         QStringLiteral("usuário do servidor (senão FARQ_USUARIO ou ISC_USER); a senha vem de\n"
                        "FARQ_SENHA ou ISC_PASSWORD, ou é pedida no terminal")},
        {QStringLiteral("--help"), QStringLiteral("mostra esta ajuda; COMANDO --help mostra a do comando")},
    };
    return options;
}

QString generalHelp(const std::vector<Command>& table)
{
    QString t = QStringLiteral("uso: farmaquion-cli [--banco ARQUIVO] [--usuario NOME] COMANDO [opções]\n\n");
    constexpr int kColumn = 20;
    for (const GeneralOption& o : generalOptions()) {
        const QStringList lines = o.help.split(QLatin1Char('\n'));
        t += QStringLiteral("  %1%2\n").arg(o.synopsis.leftJustified(kColumn - 2), lines.first());
        for (qsizetype i = 1; i < lines.size(); ++i)
            t += QString(kColumn, QLatin1Char(' ')) + lines.at(i) + QLatin1Char('\n');
    }
    t += QStringLiteral("\ncomandos:\n");
    for (const Command& c : table)
        t += QStringLiteral("  %1\n").arg(c.usage);
    return t;
}

namespace {

PasswordPrompt& passwordPrompt()
{
    static PasswordPrompt prompt = askPasswordOnTerminal;
    return prompt;
}

// The user and password of a served edition: the password from the
// environment, else asked.
ServerLogin loginFor(const EditionLocation& where, const QString& givenUser)
{
    ServerLogin login;
    login.user = serverUser(givenUser);
    if (login.user.isEmpty())
        throw UsageError(QStringLiteral("a edição está no servidor %1: informe o usuário com --usuario NOME (ou "
                                        "FARQ_USUARIO, ISC_USER)")
                             .arg(where.server));
    if (const std::optional<QString> password = serverPasswordFromEnvironment()) {
        login.password = *password;
        return login;
    }
    const std::optional<QString> asked =
        passwordPrompt()(QStringLiteral("Senha de %1 no servidor %2: ").arg(login.user, where.server));
    if (!asked)
        throw Failure(QStringLiteral("a senha de %1 no servidor %2 não foi dada: defina FARQ_SENHA (ou ISC_PASSWORD) "
                                     "ou rode o comando num terminal, que a pede")
                          .arg(login.user, where.server));
    login.password = *asked;
    return login;
}

// Everything but the error boundary: the general options, the command, its
// options, the edition.
int dispatch(QStringList args, QTextStream& out, QTextStream& err, const std::vector<Command>& table,
             qint64& undecodable)
{
    QString banco;
    bool bancoGiven = false;
    QString usuario;
    bool usuarioGiven = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--help")) {
            out << generalHelp(table);
            return 0;
        }
        if (a == QLatin1String("--usuario") || a.startsWith(QLatin1String("--usuario="))) {
            if (a.startsWith(QLatin1String("--usuario=")))
                usuario = a.mid(10);
            else
                usuario = args.isEmpty() ? QString() : args.takeFirst();
            if (usuario.isEmpty())
                throw UsageError(QStringLiteral("a opção --usuario exige um nome"));
            if (usuarioGiven)
                throw UsageError(QStringLiteral("a opção --usuario foi dada mais de uma vez"));
            usuarioGiven = true;
            continue;
        }
        // A password is never taken from the command line: other users of
        // the machine see it there.
        if (a == QLatin1String("--senha") || a.startsWith(QLatin1String("--senha=")))
            throw UsageError(QStringLiteral("a senha não é aceita na linha de comando (outros usuários da máquina a "
                                            "veriam): use FARQ_SENHA ou ISC_PASSWORD, ou digite-a quando pedida"));
        if (a == QLatin1String("--banco") || a.startsWith(QLatin1String("--banco="))) {
            if (a.startsWith(QLatin1String("--banco=")))
                banco = a.mid(8);
            else
                banco = args.isEmpty() ? QString() : args.takeFirst();
            if (banco.isEmpty())
                throw UsageError(QStringLiteral("a opção --banco exige um arquivo"));
            // Which of two editions was meant cannot be told: refused as
            // every repeated option is.
            if (bancoGiven)
                throw UsageError(QStringLiteral("a opção --banco foi dada mais de uma vez"));
            bancoGiven = true;
            continue;
        }
        throw UsageError(QStringLiteral("opção desconhecida: ") + a);
    }
    if (args.isEmpty()) {
        err << generalHelp(table);
        return 2;
    }
    const QString name = args.takeFirst();
    const Command* command = nullptr;
    for (const Command& c : table)
        if (c.name == name)
            command = &c;
    if (!command)
        throw UsageError(QStringLiteral("comando desconhecido: ") + name);
    if (args.contains(QStringLiteral("--help"))) {
        out << helpText(*command);
        return 0;
    }

    const Args parsed(name, args, command->options);
    Edition edition;
    const bool needsEdition = command->needsEditionFor ? command->needsEditionFor(parsed) : command->needsEdition;
    // --banco, the "banco" setting, beside the program, the data folder.
    const EditionChoice choice = needsEdition ? lookUpEdition(banco) : EditionChoice{};
    QString firstEdition;
    if (needsEdition && !choice.found()) {
        if (!command->makesEdition)
            throw Failure(QStringLiteral("nenhuma edição encontrada. Procurei em:\n  ")
                          + placesLooked().join(QStringLiteral("\n  "))
                          + QStringLiteral("\nInstale uma edição com: farmaquion-cli nova-edicao ARQUIVO"));
        // Nothing to open: the command puts the user's first edition there.
        firstEdition = firstEditionPath();
        EditionDatabase::prepareClientEnvironment(firstEdition);
    } else if (needsEdition) {
        QString path = choice.text;
        EditionLocation where = parseEditionLocation(path);
        if (where.remote() && command->embeddedOnly) {
            if (!maintenance::servedFromThisMachine(where))
                throw Failure(name + QStringLiteral(": ") + maintenance::servedEditionInstallMessage(where));
            // The server machine: the programs attached through the server
            // are named and the work refused; with none it runs on the file.
            const QStringList attached = maintenance::attachedThroughServer(where, loginFor(where, usuario));
            if (!attached.isEmpty())
                throw Failure(name + QStringLiteral(": ") + maintenance::attachedRefusal(where, attached));
            path = where.path;
            where = parseEditionLocation(path);
        }
        const ServerLogin login = where.remote() ? loginFor(where, usuario) : ServerLogin{};
        // The engine's lock folder follows the edition, before it is opened.
        EditionDatabase::prepareClientEnvironment(path);
        try {
            // A start never waits silently for an engine that does not answer.
            runWithinBound(
                [&] {
                    maintenance::removeInstallLeftovers(path);
                    edition.open(path, login);
                    // An installation killed half way left its mark behind;
                    // one running now is waited for.
                    maintenance::clearStaleMark(edition);
                    if (!edition.db().markAtOpen().isEmpty() && command->waitsForInstall)
                        maintenance::followNewEdition(edition, std::chrono::seconds(15));
                    edition.upgrade();
                },
                path);
        } catch (const EngineTimeout&) {
            throw;
        } catch (const ServerLoginRefused&) {
            throw;
        } catch (const ServerUnreachable&) {
            throw;
        } catch (const DatabaseError& e) {
            throw Failure(QStringLiteral("não foi possível abrir a edição ") + path + QStringLiteral(": ")
                          + e.message());
        }
    }
    Context ctx{edition, out, err, undecodable, firstEdition};
    try {
        return command->run(ctx, parsed);
    } catch (const EditionReplaced&) {
        // A new edition was installed while the command ran, and its write
        // was refused: the command runs again, once, on the new edition.
        maintenance::followNewEdition(edition);
        edition.upgrade();
        err << QStringLiteral("farmaquion-cli: uma nova edição foi instalada durante o comando; ele foi executado de "
                              "novo na nova edição\n");
        return command->run(ctx, parsed);
    }
}

// Why the command's output did not all reach its device (flushed and, for
// the process's standard output, closed), or an empty text.
QString standardOutputLost(QTextStream& out)
{
    out.flush();
    auto* standard = dynamic_cast<StandardOutput*>(out.device());
    if (standard && !standard->finish())
        return standard->failure();
    if (out.status() == QTextStream::WriteFailed) {
        const QString reason = out.device() ? out.device()->errorString() : QString();
        return reason.isEmpty() ? QStringLiteral("erro de gravação") : reason;
    }
    return {};
}

} // namespace

QString decodeArguments(int argc, const char* const* argv, QStringList& arguments)
{
    arguments.clear();
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString text = QFile::decodeName(raw);
        if (QFile::encodeName(text) != raw) {
            // The bytes as they are, those that are not plain ASCII in hex.
            QString shown;
            for (const char c : raw)
                shown += uchar(c) < 0x80 && uchar(c) >= 0x20
                             ? QString(QLatin1Char(c))
                             : QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
            return QStringLiteral("o argumento %1 (\"%2\") não é um texto válido na codificação do sistema (%3): um "
                                  "nome de arquivo com esses bytes seria gravado ou lido com outro nome; renomeie o "
                                  "arquivo ou use outro nome")
                .arg(i)
                .arg(shown, QString::fromLatin1(::nl_langinfo(CODESET)));
        }
        arguments << text;
    }
    return {};
}

std::optional<QString> askPasswordOnTerminal(const QString& prompt)
{
    // The terminal itself, not stdin: stdin may carry the command's input.
    if (::isatty(STDIN_FILENO) != 1)
        return std::nullopt;
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt;
    const QByteArray text = prompt.toLocal8Bit();
    (void)!::write(tty, text.constData(), size_t(text.size()));
    termios saved{};
    const bool canHide = ::tcgetattr(tty, &saved) == 0;
    if (canHide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    QByteArray typed;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(tty, &c, 1);
        if (n <= 0)
            break;
        if (c == '\n') {
            ended = true;
            break;
        }
        typed.append(c);
    }
    if (canHide)
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    if (!ended)
        return std::nullopt;
    if (typed.endsWith('\r'))
        typed.chop(1);
    return QString::fromLocal8Bit(typed);
}

void setPasswordPrompt(PasswordPrompt prompt)
{
    passwordPrompt() = prompt ? std::move(prompt) : PasswordPrompt(askPasswordOnTerminal);
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    return run(arguments, out, err, commands());
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err, const std::vector<Command>& table)
{
    struct Flush {
        QTextStream& out;
        QTextStream& err;
        ~Flush()
        {
            out.flush();
            err.flush();
        }
    } flush{out, err};
    const QString program = QStringLiteral("farmaquion-cli: ");
    int code = 1;
    QString failure;
    qint64 undecodable = 0;
    try {
        code = dispatch(arguments, out, err, table, undecodable);
    } catch (const UsageError& e) {
        failure = e.message();
        code = 2;
    } catch (const EngineTimeout& e) {
        failure = e.message();
    } catch (const ServerLoginRefused& e) {
        failure = e.message();
    } catch (const ServerUnreachable& e) {
        failure = e.message();
    } catch (const MissingRight& e) {
        failure = e.message();
    } catch (const DatabaseError& e) {
        failure = interruption::requested() && isCancelled(e)
                      ? QStringLiteral("a leitura da edição foi cancelada")
                      : QStringLiteral("erro do banco de dados: ") + e.message();
    } catch (const Error& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        // Not one of ours (out of memory, a fault of the toolkit): still a
        // failure with its reason, never a crash that looks like success.
        failure = QStringLiteral("erro inesperado: ") + QString::fromLocal8Bit(e.what());
    }
    // A signal that came before the command's write was committed ends it
    // with 1, whatever the command made of it (its own failure is then only
    // the cancelled work): the write refused to commit, so nothing was
    // written; what was stopped is said as the command said it (the query
    // cancelled, the PDF at its page). One that came after the commit leaves
    // the command its result.
    if (interruption::requested() && !interruption::signalCameAfterCommit()) {
        err << program
            << QStringLiteral("interrompido pelo sinal %1; nada foi gravado pela metade\n")
                   .arg(QLatin1String(interruption::signalName(interruption::signalNumber())));
        if (!failure.isEmpty())
            err << program << failure << "\n";
        return 1;
    }
    if (!failure.isEmpty())
        err << program << failure << "\n";
    // What went to stdout is the result: lost on the way, the command failed
    // whatever it returned.
    if (const QString lost = standardOutputLost(out); !lost.isEmpty()) {
        err << program << standardOutputFailure(lost) << "\n";
        code = 1;
    }
    // Descriptions that could not be decoded were written empty: said once,
    // with their number, so that an exit of 0 never hides them.
    if (undecodable)
        err << program << QStringLiteral("aviso: ") << decodeFailureMessage(undecodable) << "\n";
    return code;
}

} // namespace farq::cli
