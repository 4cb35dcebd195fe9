/*
 * Checks how the program picks the edition it opens. lookUpEdition tries four places in order: a
 * command-line option, a setting in an INI file, a file beside the program and a file in the
 * user's data folder. The first place that holds something decides the origin and text it reports.
 * Places builds those spots inside a temporary folder so each case fills only what it needs. Later
 * tests cover the message and first-install path used when nothing is found, the XDG-based default
 * places, and the lock folder chosen from the owner of the edition file.
 */
#include "shell/database.h"
#include "shell/edition_lookup.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace farq;

namespace {

// A user's places in a folder of the test's own: the settings file, the
// program's folder and the data folder, each filled or not.
struct Places {
    // Removed with the Places value, so every case of a loop starts from an empty tree.
    QTemporaryDir dir;
    EditionPlaces places;
    Places()
    {
        // Only paths are set here; no file exists until file() or setting() writes one.
        places.settingsFile = dir.filePath(QStringLiteral("config/Farmaquion/farmaquion.ini"));
        places.besideProgram = dir.filePath(QStringLiteral("programa/FARQDB.GDB"));
        places.userData = dir.filePath(QStringLiteral("dados/farmaquion/FARQDB.GDB"));
        // QFile does not create missing parent folders, so the three folders are made up front for
        // file() and QSettings to write into.
        for (const char* sub : {"config/Farmaquion", "programa", "dados/farmaquion"})
            QDir(dir.path()).mkpath(QLatin1String(sub));
    }
    // Leaves an empty regular file, since being a file is what the lookup checks, not its
    // contents. A failing ASSERT_TRUE ends only this helper, not the test.
    void file(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void setting(const QString& value)
    {
        // QSettings writes the value out when s goes out of scope, so a lookup made afterwards
        // reads it from the file.
        QSettings s(places.settingsFile, QSettings::IniFormat);
        s.setValue(kEditionSetting, value);
    }
};

TEST(EditionLookup, TheFirstPlaceThatHoldsAnEditionWinsInItsOrder)
{
    // Each row marks which places hold something. The expected origin is the first filled place in
    // the order option, setting, beside the program, data folder.
    struct Case {
        const char* name;
        bool option, setting, beside, userData;
        EditionOrigin expected;
    } const cases[] = {
        {"everything: the option", true, true, true, true, EditionOrigin::Option},
        {"the setting before the files", false, true, true, true, EditionOrigin::Setting},
        {"the program's folder before the data folder", false, false, true, true, EditionOrigin::BesideProgram},
        {"the data folder", false, false, false, true, EditionOrigin::UserData},
        {"the option alone", true, false, false, false, EditionOrigin::Option},
        {"nothing anywhere", false, false, false, false, EditionOrigin::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Places p;
        // The option names a file that is never created, yet the option-alone row still expects
        // Option: the option is not checked for existence.
        const QString option = c.option ? p.dir.filePath(QStringLiteral("dada.gdb")) : QString();
        const QString configured = QStringLiteral("servidor:/dados/FARQDB.GDB");
        if (c.setting)
            p.setting(configured);
        if (c.beside)
            p.file(p.places.besideProgram);
        if (c.userData)
            p.file(p.places.userData);
        const EditionChoice choice = lookUpEdition(option, p.places);
        EXPECT_EQ(choice.origin, c.expected);
        // found() must agree with origin: true exactly when something other than None was chosen.
        EXPECT_EQ(choice.found(), c.expected != EditionOrigin::None);
        // None leaves a null QString, so a failed lookup carries no text.
        const QString expectedText = c.expected == EditionOrigin::Option          ? option
                                     : c.expected == EditionOrigin::Setting       ? configured
                                     : c.expected == EditionOrigin::BesideProgram ? p.places.besideProgram
                                     : c.expected == EditionOrigin::UserData      ? p.places.userData
                                                                                  : QString();
        // The option and the setting are taken as written: a server's
        // notation is not a local file.
        EXPECT_EQ(choice.text, expectedText);
    }
}

// A setting of three blanks and a folder at the program-side path are both passed over. Neither
// blocks a lower place: once the data-folder file exists, it is chosen.
TEST(EditionLookup, ABlankSettingAndAFolderNamedLikeTheEditionAreNotEditions)
{
    Places p;
    p.setting(QStringLiteral("   "));
    QDir().mkpath(p.places.besideProgram); // a folder, not a file
    EXPECT_FALSE(lookUpEdition(QString(), p.places).found());
    p.file(p.places.userData);
    EXPECT_EQ(lookUpEdition(QString(), p.places).origin, EditionOrigin::UserData);
}

TEST(EditionLookup, NothingFoundNamesEveryPlaceAndTheFirstEditionGoesToTheDataFolder)
{
    Places p;
    // placesLooked lists every spot tried, the option's name --banco included, for the message
    // shown when nothing is found.
    const QString looked = placesLooked(p.places).join(QLatin1Char('\n'));
    EXPECT_TRUE(looked.contains(QStringLiteral("--banco"))) << qPrintable(looked);
    EXPECT_TRUE(looked.contains(p.places.settingsFile)) << qPrintable(looked);
    EXPECT_TRUE(looked.contains(p.places.besideProgram)) << qPrintable(looked);
    EXPECT_TRUE(looked.contains(p.places.userData)) << qPrintable(looked);
    // The first edition goes to the data-folder path; with that path emptied, firstEditionPath
    // throws Error.
    EXPECT_EQ(firstEditionPath(p.places), p.places.userData);
    p.places.userData.clear();
    EXPECT_THROW(firstEditionPath(p.places), Error);
}

TEST(EditionLookup, ThisProgramsPlacesFollowTheUsersFolders)
{
    QTemporaryDir home;
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("c"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("d"))));
    const EditionPlaces places = EditionPlaces::ofThisProgram();
    // Both variables are put back before any check runs, so a failing EXPECT cannot leave them
    // changed for later tests.
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    EXPECT_EQ(places.settingsFile, home.filePath(QStringLiteral("c/Farmaquion/farmaquion.ini")));
    EXPECT_EQ(places.userData, home.filePath(QStringLiteral("d/farmaquion/FARQDB.GDB")));
    // The program-side place is the database's own default path, not one derived from XDG.
    EXPECT_EQ(places.besideProgram, EditionDatabase::defaultEditionPath());
}

// Every process that opens one file must share one lock table, whoever runs
// it: the folder is the file owner's, not the caller's.
TEST(LockFolder, FollowsTheOwnerOfTheEdition)
{
    QTemporaryDir dir;
    const QString mine = dir.filePath(QStringLiteral("minha.gdb"));
    {
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Lock folders are named kLockFolderPrefix plus a numeric user id; for a file of our own that
    // is the caller's uid.
    const QString me = QString::number(::getuid());
    EXPECT_EQ(EditionDatabase::defaultLockFolderFor(mine), kLockFolderPrefix + me);
    // A file not yet made, a server notation and an empty path have no owner to read, and all fall
    // back to the caller's uid.
    EXPECT_EQ(EditionDatabase::defaultLockFolderFor(dir.filePath(QStringLiteral("ainda-nao.gdb"))),
              kLockFolderPrefix + me);
    EXPECT_EQ(EditionDatabase::defaultLockFolderFor(QStringLiteral("servidor:/dados/FARQDB.GDB")),
              kLockFolderPrefix + me);
    EXPECT_EQ(EditionDatabase::defaultLockFolderFor(QString()), kLockFolderPrefix + me);
    // Only root may hand a file to another user, so the rest runs only as root.
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const QString theirs = dir.filePath(QStringLiteral("de-outro.gdb"));
    {
        QFile f(theirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Gives the file to uid and gid 4321; the folder must follow that owner rather than the
    // caller, who is root here.
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 4321, 4321), 0);
    EXPECT_EQ(EditionDatabase::defaultLockFolderFor(theirs), kLockFolderPrefix + QStringLiteral("4321"));
}

} // namespace
