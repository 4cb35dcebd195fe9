// farmaquion-cli: the reader's pages, exports and settings from a terminal.
// Everything but the process set-up is farq::cli::run (cli.h).
#include "cli/cli.h"
#include "cli/standard_output.h"
#include "shell/database.h"
#include "shell/interruption.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Before anything opens a file: a standard descriptor the process was
    // started without must not be taken by the edition.
    const int closedAtStart = farq::cli::guardStandardDescriptors();
    // Ctrl-C and SIGTERM end every command with 1, from the first moment, unless
    // its write was already in place: then it reports it and ends with 0.
    farq::interruption::install({}, {}, true);
    // Printed pages (PDF) need fonts, hence a GUI application; without a
    // display it runs on the offscreen platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A run from cron or a service has no session runtime folder; give it the
    // private one the toolkit would pick, so that nothing but the command's
    // own messages reaches stderr.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("farmaquion-cli"));
    // Numbers on pages follow the user's regional settings.
    QLocale::setDefault(QLocale::system());
    farq::EditionDatabase::prepareClientEnvironment();

    // Every write to stdout checked, its flush and its close too (run()).
    farq::cli::StandardOutput standardOutput(STDOUT_FILENO, closedAtStart & (1 << STDOUT_FILENO));
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList arguments;
    if (const QString problem = farq::cli::decodeArguments(argc, argv, arguments); !problem.isEmpty()) {
        err << "farmaquion-cli: " << problem << "\n";
        return 2;
    }
    const int code = farq::cli::run(arguments, out, err);
    // An engine that never gave back a start's thread would hold the
    // process's end forever.
    if (farq::engineAbandoned())
        farq::quickExit(code);
    return code;
}
