#include "cli/cli.h"

#include "cli/commands/commands.h"
#include "shell/database.h"
#include "shell/edition_lookup.h"
#include "shell/interruption.h"

#include <exception>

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
                        "do usuário, nessa ordem")},
        {QStringLiteral("--help"), QStringLiteral("mostra esta ajuda; COMANDO --help mostra a do comando")},
    };
    return options;
}

QString generalHelp(const std::vector<Command>& table)
{
    QString t = QStringLiteral("uso: farmaquion-cli [--banco ARQUIVO] COMANDO [opções]\n\n");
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

// Everything but the error boundary: the general options, the command, its
// options, the edition.
int dispatch(QStringList args, QTextStream& out, QTextStream& err, const std::vector<Command>& table)
{
    QString banco;
    bool bancoGiven = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--help")) {
            out << generalHelp(table);
            return 0;
        }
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
    QString firstEdition;
    const EditionChoice choice = command->needsEdition ? lookUpEdition(banco) : EditionChoice{};
    if (command->needsEdition && !choice.found()) {
        if (!command->makesEdition)
            throw Failure(QStringLiteral("nenhuma edição encontrada. Procurei em:\n  ")
                          + placesLooked().join(QStringLiteral("\n  "))
                          + QStringLiteral("\nInstale uma edição com: farmaquion-cli nova-edicao ARQUIVO"));
        firstEdition = firstEditionPath();
        EditionDatabase::prepareClientEnvironment(firstEdition);
    } else if (command->needsEdition) {
        const QString path = choice.text;
        // The engine's lock folder follows the edition, before it is opened.
        EditionDatabase::prepareClientEnvironment(path);
        try {
            // A start never waits silently for an engine that does not answer.
            runWithinBound(
                [&] {
                    edition.open(path);
                    edition.upgrade();
                },
                path);
        } catch (const EngineTimeout&) {
            throw;
        } catch (const DatabaseError& e) {
            throw Failure(QStringLiteral("não foi possível abrir a edição ") + path + QStringLiteral(": ")
                          + e.message());
        }
    }
    Context ctx{edition, out, err, firstEdition};
    return command->run(ctx, parsed);
}

} // namespace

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
    takeDecodeFailures();
    try {
        code = dispatch(arguments, out, err, table);
    } catch (const UsageError& e) {
        failure = e.message();
        code = 2;
    } catch (const EngineTimeout& e) {
        failure = e.message();
    } catch (const DatabaseError& e) {
        failure = QStringLiteral("erro do banco de dados: ") + e.message();
    } catch (const Error& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        // Not one of ours (out of memory, a fault of the toolkit): still a
        // failure with its reason, never a crash that looks like success.
        failure = QStringLiteral("erro inesperado: ") + QString::fromLocal8Bit(e.what());
    }
    // A signal ends any command with 1, whatever the command made of it (its
    // own failure is then only the cancelled work); nothing it was writing is
    // left half-written: the output files refuse to commit once a signal came.
    if (interruption::requested()) {
        err << program
            << QStringLiteral("interrompido pelo sinal %1; nada foi gravado pela metade\n")
                   .arg(QLatin1String(interruption::signalName(interruption::signalNumber())));
        return 1;
    }
    if (!failure.isEmpty())
        err << program << failure << "\n";
    // Descriptions that could not be decoded were written empty: said once,
    // with their number, so that an exit of 0 never hides them.
    if (const qint64 undecodable = takeDecodeFailures())
        err << program << QStringLiteral("aviso: ") << decodeFailureMessage(undecodable) << "\n";
    return code;
}

} // namespace farq::cli
