#include "cli/cli.h"

#include "cli/commands/commands.h"
#include "cli/standard_output.h"
#include "maintenance/edition_install.h"
#include "shell/database.h"
#include "shell/interruption.h"

#include <QFile>

#include <exception>

#include <langinfo.h>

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
    };
    // clang-format on
    return table;
}

QString generalHelp(const std::vector<Command>& table)
{
    QString t = QStringLiteral("uso: farmaquion-cli [--banco ARQUIVO] COMANDO [opções]\n\n"
                               "  --banco ARQUIVO   banco da edição (padrão: FARQDB.GDB ao lado do programa)\n"
                               "  --help            mostra esta ajuda; COMANDO --help mostra a do comando\n\n"
                               "comandos:\n");
    for (const Command& c : table)
        t += QStringLiteral("  %1\n").arg(c.usage);
    return t;
}

namespace {

// Everything but the error boundary: the general options, the command, its
// options, the edition.
int dispatch(QStringList args, QTextStream& out, QTextStream& err, const std::vector<Command>& table,
             qint64& undecodable)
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
    if (command->needsEdition) {
        const QString path = banco.isEmpty() ? EditionDatabase::defaultEditionPath() : banco;
        try {
            // A start never waits silently for an engine that does not answer.
            runWithinBound(
                [&] {
                    maintenance::removeInstallLeftovers(path);
                    edition.open(path);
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
        } catch (const DatabaseError& e) {
            throw Failure(QStringLiteral("não foi possível abrir a edição ") + path + QStringLiteral(": ")
                          + e.message());
        }
    }
    Context ctx{edition, out, err, undecodable};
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
