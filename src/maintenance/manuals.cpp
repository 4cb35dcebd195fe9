/*
 * Lists the three manuals in a fixed table and turns a chosen one into a path in the program's
 * folder, which openManual checks and then hands to the caller's opener. openManual reports each
 * failure as a message for the user rather than throwing, so an empty return is its only success.
 */
#include "maintenance/manuals.h"

#include <QDir>
#include <QFileInfo>

namespace farq::maintenance {
namespace {

const Manual kManuals[] = {
    {.button = "Button1", .caption = "1) INSTALAÇÃO", .fileName = "Farmaquion_Instalação.pdf"},
    {.button = "Button2", .caption = "2) UTILIZAÇÃO", .fileName = "Farmaquion_Utilização.pdf"},
    {.button = "Button3", .caption = "3) EXPORTAÇÃO TXT", .fileName = "ExportaTXT.pdf"},
};

} // namespace

std::span<const Manual> manuals() { return kManuals; }

QString manualPath(const QString& programFolder, const Manual& manual)
{
    return QDir(programFolder).filePath(QString::fromUtf8(manual.fileName));
}

QString openManual(const QString& path, const DocumentOpener& open)
{
    const QFileInfo file(path);
    const QString shown = QDir::toNativeSeparators(path);
    // A missing file is reported before the opener is tried, so the opener only ever sees an
    // existing file; the message shows the folder with native separators.
    if (!file.isFile())
        return QStringLiteral("O manual \"%1\" não foi encontrado na pasta do programa (%2).")
            .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
    // An empty opener counts the same as one that returns false.
    if (!open || !open(QUrl::fromLocalFile(file.absoluteFilePath())))
        return QStringLiteral("Não foi possível abrir o manual \"%1\": não há neste computador um programa que "
                              "abra arquivos PDF.\n\nO manual está em %2.")
            .arg(file.fileName(), shown);
    return QString();
}

} // namespace farq::maintenance
