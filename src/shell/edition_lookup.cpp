/*
 * Finds the edition to open by trying, in order, the --banco option, the INI setting, the file
 * beside the program and the file in the user's data folder, and stopping at the first that gives
 * a path. EditionPlaces::ofThisProgram supplies the places, lookUpEdition checks them through
 * readUserSetting and isFile, and placesLooked and describeOrigin word the outcome for messages;
 * firstEditionPath says where a new edition goes when nothing was found.
 */
#include "shell/edition_lookup.h"

#include "shell/database.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace farq {

namespace {

const QString kEditionFile = QStringLiteral("FARQDB.GDB");

bool isFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

} // namespace

EditionPlaces EditionPlaces::ofThisProgram()
{
    EditionPlaces p;
    // The temporary QSettings only yields the INI path for this scope and these names; nothing is
    // read here, and the file need not exist yet.
    p.settingsFile = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Farmaquion"),
                               QStringLiteral("farmaquion"))
                         .fileName();
    p.besideProgram = EditionDatabase::defaultEditionPath();
    // The generic data folder (XDG_DATA_HOME, ~/.local/share): the same for
    // both programs, whatever name each gives itself.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a writable data location userData stays empty: isFile rejects it, placesLooked
    // leaves its line out and firstEditionPath throws.
    if (!data.isEmpty())
        p.userData = QDir(data).filePath(QStringLiteral("farmaquion/") + kEditionFile);
    return p;
}

QString readUserSetting(const QString& key, const QString& settingsFile)
{
    // A missing file gives an empty value, and trimming makes a setting of only blanks count as
    // unset, so lookUpEdition goes on to the next place.
    if (settingsFile.isEmpty() || !QFileInfo::exists(settingsFile))
        return QString();
    const QSettings settings(settingsFile, QSettings::IniFormat);
    return settings.value(key).toString().trimmed();
}

EditionChoice lookUpEdition(const QString& option, const EditionPlaces& places)
{
    if (!option.isEmpty())
        return {option, EditionOrigin::Option};
    const QString configured = readUserSetting(kEditionSetting, places.settingsFile);
    if (!configured.isEmpty())
        return {configured, EditionOrigin::Setting};
    // Only these two places are checked on disk; when both files are missing the result is empty
    // text with origin None.
    if (isFile(places.besideProgram))
        return {places.besideProgram, EditionOrigin::BesideProgram};
    if (isFile(places.userData))
        return {places.userData, EditionOrigin::UserData};
    return {};
}

QStringList placesLooked(const EditionPlaces& places)
{
    QStringList lines;
    lines << QStringLiteral("a opção --banco (não foi dada)");
    lines << QStringLiteral("a configuração \"%1\" em %2 (vazia)")
                 .arg(kEditionSetting, QDir::toNativeSeparators(places.settingsFile));
    lines << QDir::toNativeSeparators(places.besideProgram) + QStringLiteral(" (ao lado do programa)");
    if (!places.userData.isEmpty())
        lines << QDir::toNativeSeparators(places.userData) + QStringLiteral(" (pasta de dados do usuário)");
    return lines;
}

QString firstEditionPath(const EditionPlaces& places)
{
    if (places.userData.isEmpty())
        throw Error(QStringLiteral("Não foi possível saber a pasta de dados do usuário (HOME não está definida)."));
    return places.userData;
}

QString describeOrigin(EditionOrigin origin)
{
    switch (origin) {
    case EditionOrigin::Option: return QStringLiteral("a opção --banco");
    case EditionOrigin::Setting: return QStringLiteral("a configuração \"%1\"").arg(kEditionSetting);
    case EditionOrigin::BesideProgram: return QStringLiteral("o arquivo ao lado do programa");
    case EditionOrigin::UserData: return QStringLiteral("a pasta de dados do usuário");
    case EditionOrigin::None: break;
    }
    return QStringLiteral("nenhum lugar");
}

} // namespace farq
