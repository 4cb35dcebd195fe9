// "Farmaquion - Manuais": each button asks the desktop to open its own manual
// from the program's folder (a folder with blanks and accents among them),
// every time; a missing manual or no viewer is said, not swallowed.
#include "app/UFarmaquiMenu.h"
#include "app/window_registry.h"
#include "maintenance/ui/ufrmManuais.h"
#include "support/edition_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace farq;

namespace {

struct ManualsWindow : ::testing::Test {
    void SetUp() override
    {
        // A failed assertion here ends SetUp, so no test body runs against an invalid temporary
        // root or a folder that could not be created.
        ASSERT_TRUE(root.isValid());
        // The folder name holds blanks and accented letters, so opening a manual must build its
        // path and URL without breaking on them.
        folder = root.filePath(QStringLiteral("Programas/Farmáquion Revista Eletrônica"));
        ASSERT_TRUE(QDir().mkpath(folder));
        form.programFolder = folder;
        // The stub records each URL it is asked to open and returns the current value of viewer.
        // That value is read at each call, so a test can change it between clicks.
        form.openDocument = [this](const QUrl& url) {
            asked << url;
            return viewer;
        };
        // Messages are collected instead of shown, so a test can check their count and their text.
        form.showMessage = [this](const QString& text) { messages << text; };
    }
    // Creates a manual in the program folder. Only its presence matters to the form; the content
    // is just a PDF header line.
    void place(const char* name)
    {
        // The name is decoded as UTF-8 because the manuals' names carry accented letters.
        QFile f(folder + QLatin1Char('/') + QString::fromUtf8(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

    QTemporaryDir root;
    QString folder;
    TfrmManuais form;
    QList<QUrl> asked;
    QStringList messages;
    // True by default: the desktop reports that it opened the document.
    bool viewer = true;
};

} // namespace

TEST_F(ManualsWindow, LooksAsDesigned)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Farmaquion - Manuais"));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("1) INSTALAÇÃO"));
    EXPECT_EQ(form.Button2->text(), QStringLiteral("2) UTILIZAÇÃO"));
    EXPECT_EQ(form.Button3->text(), QStringLiteral("3) EXPORTAÇÃO TXT"));
    // All three buttons share one width and are stacked top to bottom in menu order.
    for (QPushButton* b : {form.Button1, form.Button2, form.Button3})
        EXPECT_EQ(b->width(), 297);
    EXPECT_LT(form.Button1->y(), form.Button2->y());
    EXPECT_LT(form.Button2->y(), form.Button3->y());
}

TEST_F(ManualsWindow, EachButtonOpensItsOwnManualEveryTime)
{
    for (const char* name : {"Farmaquion_Instalação.pdf", "Farmaquion_Utilização.pdf", "ExportaTXT.pdf"})
        place(name);
    form.Button1->click();
    form.Button2->click();
    form.Button3->click();
    // A second click on the same button must ask again, so a manual opens every time it is asked
    // for.
    form.Button3->click();
    QStringList files;
    for (const QUrl& u : asked)
        files << u.toLocalFile();
    // Each URL must resolve back to a local file in the program folder, joined with a forward
    // slash, in click order.
    EXPECT_EQ(files, (QStringList{folder + "/Farmaquion_Instalação.pdf", folder + "/Farmaquion_Utilização.pdf",
                                  folder + "/ExportaTXT.pdf", folder + "/ExportaTXT.pdf"}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ManualsWindow, AMissingManualOrNoViewerIsSaid)
{
    place("Farmaquion_Instalação.pdf");
    // Only the first manual exists, so clicking the second button asks the desktop for nothing and
    // reports the missing file and the folder in native separators.
    form.Button2->click();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("O manual \"Farmaquion_Utilização.pdf\" não foi encontrado na pasta do "
                                               "programa (%1).")
                                    .arg(QDir::toNativeSeparators(folder)));

    // The manual exists now, but the viewer fails. The open is still asked once, because the
    // earlier click asked nothing, and the message names the file's native path.
    viewer = false;
    form.Button1->click();
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("não há neste computador um programa que abra arquivos PDF")))
        << qPrintable(messages.last());
    EXPECT_TRUE(messages.last().contains(QDir::toNativeSeparators(folder + "/Farmaquion_Instalação.pdf")));
}

TEST(ManualsMenu, TheMenuCommandOpensTheWindowModally)
{
    TFFarmaquiMenu main;
    main.showMessage = [](const QString&, const QString&) {};
    QString error;
    // If FormCreate fails, its error text is printed with the failure.
    ASSERT_TRUE(main.FormCreate(test::editionCopy(test::clearEdition(60)), &error)) << qPrintable(error);
    QString opened;
    // runModal is replaced, so no modal loop blocks the test. It only records the class name of
    // the dialog it is handed.
    main.runModal = [&](QDialog* d) { opened = QLatin1String(d->metaObject()->className()); };
    // The menu command is found by its object name and triggered like a user's click.
    auto* item = main.findChild<QAction*>(QStringLiteral("Manuais1Click"));
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(opened, QStringLiteral("TfrmManuais"));
}
