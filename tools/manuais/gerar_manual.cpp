// gerar-manual: one manual's HTML page to its PDF file (run by the build).
#include "manual_pdf.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A build has no session runtime folder: the private one the toolkit
    // would pick, so that the build log stays quiet.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/runtime-%1").arg(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        err << "uso: gerar-manual PAGINA.html ESTILO.css SAIDA.pdf\n";
        return 2;
    }
    QFile css(args[1]);
    if (!css.open(QIODevice::ReadOnly)) {
        err << "gerar-manual: não foi possível ler " << args[1] << ": " << css.errorString() << "\n";
        return 1;
    }
    const farq::manual::ManualPdf pdf = farq::manual::renderManual(args[0], QString::fromUtf8(css.readAll()), args[2]);
    if (!pdf.error.isEmpty()) {
        err << "gerar-manual: " << pdf.error << "\n";
        return 1;
    }
    return 0;
}
