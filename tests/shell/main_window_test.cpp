/*
 * Drives the main menu window over fixture editions. It checks the menu tree, captions and
 * accelerator letters, and how tabs open and close. It checks the shared values menu items set for
 * pages and modal windows, and the title for clear and coded editions. It also checks keyboard
 * access, screen filling, the toolkit's Portuguese text, and starting without an edition or with
 * one that cannot be opened. MainWindowTest::open copies a fixture, builds a new window and calls
 * FormCreate before FormShow. Tests replace the window's showMessage and runModal hooks so
 * messages are collected and modal windows are inspected rather than blocking.
 */
#include "app/UFarmaquiMenu.h"
#include "app/language.h"
#include "app/window_registry.h"
#include "consult/ui/consult_page.h"
#include "export/ui/UFarmaquiExporta.h"
#include "maintenance/edition_install.h"
#include "maintenance/ui/UfrmLeitura.h"
#include "maintenance/ui/UfrmParametros.h"
#include "reports/ui/UFarmaquiRelatorioPreco.h"
#include "shell/mnemonics.h"
#include "support/boundary_messages.h"
#include "support/edition_fixture.h"
#include "variation/ui/counter_panel.h"
#include "widgets/desktop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include "print/ui/print_preview.h"

using namespace farq;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    // Each call makes a new copy and a new window, and a second call replaces the first window. An
    // ASSERT failing here ends only this helper, so the calling test goes on.
    void open(const gen::GeneratorOptions& o = test::clearEdition(80))
    {
        path = test::editionCopy(o);
        window = std::make_unique<TFFarmaquiMenu>();
        // Collects each message as "title|text" instead of showing a box, so a test can check that
        // none was shown.
        window->showMessage = [this](const QString& title, const QString& text) { messages << title + "|" + text; };
        QString error;
        // FormShow is reached only after FormCreate opened the edition; each fills error on
        // failure.
        ASSERT_TRUE(window->FormCreate(path, &error)) << error.toStdString();
        ASSERT_TRUE(window->FormShow(&error)) << error.toStdString();
    }
    void trigger(const char* handler)
    {
        // QAction object names are handler names such as Sair1Click, so any item is reached
        // without opening its menu.
        auto* a = window->findChild<QAction*>(QLatin1String(handler));
        ASSERT_NE(a, nullptr) << handler;
        a->trigger();
    }
    QStringList tabCaptions() const
    {
        QStringList out;
        for (int i = 0; i < window->RzPageControl1->count(); ++i)
            out << window->RzPageControl1->tabText(i);
        return out;
    }
    QString path;
    std::unique_ptr<TFFarmaquiMenu> window;
    // Every message the window sent through showMessage since open or the last clear.
    QStringList messages;
};

// Captions as the user sees them: a visible separator is "-", a hidden one "(-)", and other texts
// go through shownCaption to drop the accelerator mark.
QStringList captionsOf(QMenu* m)
{
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? (a->isVisible() ? QStringLiteral("-") : QStringLiteral("(-)"))
                                 : shownCaption(a->text()));
    return out;
}

} // namespace

TEST_F(MainWindowTest, MenuTreeAndCaptions)
{
    open();
    QStringList tops;
    for (QAction* a : window->menuBar()->actions())
        tops << shownCaption(a->text()); // as shown: the accelerator's mark is not text
    // Six entries on the bar; the checks below show four of them are menus.
    EXPECT_EQ(tops, (QStringList{"Medicamentos", "Materiais", "Soluções", "Manutenção", "Manuais", "Sair"}));
    auto menu = [&](int i) { return window->menuBar()->actions().at(i)->menu(); };
    EXPECT_EQ(captionsOf(menu(0)),
              (QStringList{"Laboratório", "Medicamento", "Substância", "Código Farmaquion", "Código EAN/TISS",
                           "Consulta por Código TISS", "Consulta código TUSS", "Consulta por Código TUSS", "-",
                           "Relatório de Preços", "Variação de Preços"}));
    EXPECT_EQ(captionsOf(menu(1)),
              (QStringList{"Laboratório", "Material", "Hierarquia", "Código Farmaquion", "Código TISS",
                           "Consulta por Código TISS", "Consulta código TUSS", "Consulta por Código TUSS", "-",
                           "Relatório de Preços", "Variação de Preços"}));
    EXPECT_EQ(captionsOf(menu(2)),
              (QStringList{"Laboratório", "Solução", "Código Farmaquion", "Código TISS", "Consulta por Código TISS",
                           "Consulta código TUSS", "Consulta por Código TUSS", "-", "Relatório de Preços",
                           "Variação de Preços"}));
    // The hidden separator is the "(-)" between the export items and Excluídos.
    EXPECT_EQ(captionsOf(menu(3)),
              (QStringList{"Leitura Nova Edição", "Paramêtros", "-", "Exportação Medicamentos", "Exportação Solução",
                           "Exportação Material", "(-)", "Excluídos", "Incluídos"}));
    EXPECT_EQ(menu(4), nullptr); // "Manuais" and "Sair" are commands
    EXPECT_EQ(menu(5), nullptr);
    // Handler names stay as object names for code that looks items up by them.
    for (const char* handler : {"PorLaboratrio1Click", "Medicamento1Click", "medicamento2Click",
                                "lbTissBuscaCaptionM1Click", "ConsultaporCdigoTUSS3Click", "Paramtros1Click",
                                "ExportaoMaterial1Click", "Excludos1Click", "Manuais1Click", "Sair1Click"})
        EXPECT_NE(window->findChild<QAction*>(QLatin1String(handler)), nullptr) << handler;
}

TEST_F(MainWindowTest, TabsOpenAndCloseByTheRules)
{
    open();
    EXPECT_EQ(tabCaptions(), QStringList{"Principal"});
    // Laboratório from the medicines menu, then from the materials menu twice.
    trigger("PorLaboratrio1Click");
    trigger("Laboratrio1Click");
    trigger("Laboratrio1Click"); // the same item twice: two tabs
    EXPECT_EQ(tabCaptions(),
              (QStringList{"Principal", "Medicamentos-Laboratório", "Materiais-Laboratório", "Materiais-Laboratório"}));
    // The newest tab is made current: index 3 of four.
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 3);

    window->RzPageControl1Close(); // closing tab i activates i - 1
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 2);
    EXPECT_EQ(window->RzPageControl1->count(), 3);
    // Two more closes take the count from 3 to 1, each moving current one tab back.
    window->RzPageControl1Close();
    window->RzPageControl1Close();
    EXPECT_EQ(tabCaptions(), QStringList{"Principal"});
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 0);
    window->RzPageControl1Close(); // "Principal" never closes
    EXPECT_EQ(tabCaptions(), QStringList{"Principal"});

    // The close button of a tab closes that tab.
    trigger("Cdigo1Click");
    trigger("Cdigo2Click");
    // Closing tab 1 leaves the other two in order and makes Principal current.
    emit window->RzPageControl1->tabCloseRequested(1);
    EXPECT_EQ(tabCaptions(), (QStringList{"Principal", "Materiais-Código Farmaquion"}));
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 0);
    // A close request for Principal is ignored: the count stays 2.
    emit window->RzPageControl1->tabCloseRequested(0);
    EXPECT_EQ(window->RzPageControl1->count(), 2);
}

TEST_F(MainWindowTest, FamilyItemsSetTheSharedFamilies)
{
    open();
    // What the TISS and TUSS pages read when they run: the context's families.
    const ui::SharedValues& shared = window->context().shared;
    // Before any item runs, the TISS family is 'M'.
    EXPECT_EQ(shared.tissFamily, QLatin1Char('M'));
    trigger("ConsultaporCdigoTISS2Click");
    // Each TISS or TUSS item sets its family letter and opens its page; the last tab shows which
    // item ran.
    EXPECT_EQ(shared.tissFamily, QLatin1Char('I'));
    trigger("lbTissBuscaCaptionM1Click");
    EXPECT_EQ(shared.tissFamily, QLatin1Char('S'));
    trigger("ConsultacdigoTUSS2Click");
    EXPECT_EQ(shared.tussFamily, QLatin1Char('I'));
    trigger("ConsultaporCdigoTUSS3Click");
    EXPECT_EQ(shared.tussFamily, QLatin1Char('S'));
    EXPECT_EQ(tabCaptions().last(), QStringLiteral("Soluções-Consulta por Código TUSS"));
}

TEST_F(MainWindowTest, TitleAndCodingOfClearAndCodedEditions)
{
    open(test::clearEdition(80));
    // context().coded() follows the edition: clear here, coded once the window is remade with the
    // coded fixture.
    EXPECT_FALSE(window->context().coded());
    // The window title is the edition's own title.
    EXPECT_EQ(window->windowTitle(), window->edition().title());
    EXPECT_TRUE(window->windowTitle().startsWith(
        QStringLiteral("Revista Eletrônica Versão 8.1 - Edição 811 - Atualizada em ")));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Estado  SP")));
    EXPECT_EQ(window->edition().savedState(), QStringLiteral("SP"));

    open(test::codedEdition(80));
    EXPECT_TRUE(window->context().coded());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral(" - Edição 812 - ")));
}

TEST_F(MainWindowTest, ExportItemsReadTheStateAfreshForTheFreeTradeZoneFlag)
{
    open();
    QStringList opened;
    // Records the class of each modal window instead of running it.
    window->runModal = [&](QDialog* form) { opened << form->metaObject()->className(); };
    // The state is written straight to the database, not through the window. Each export item
    // reads it again when triggered, so ZF sets the flag to 'Z' and RJ leaves it null.
    window->edition().saveState(QStringLiteral("ZF"));
    trigger("ExportaoSoluo1Click");
    // Solutions export sets kind 'S', and medicines export sets 'M'.
    EXPECT_EQ(window->shared().exportKind, QLatin1Char('S'));
    EXPECT_EQ(window->shared().freeTradeZoneFlag, QLatin1Char('Z'));
    window->edition().saveState(QStringLiteral("RJ"));
    trigger("ExportaoMedicamentos1Click");
    EXPECT_EQ(window->shared().exportKind, QLatin1Char('M'));
    EXPECT_TRUE(window->shared().freeTradeZoneFlag.isNull());
    EXPECT_EQ(opened, (QStringList{"TFFarExporta", "TFFarExporta"}));
}

TEST_F(MainWindowTest, MaterialExportShowsHierarchyAndHidesEan)
{
    open();
    bool checked = false;
    // Runs while the form is set up for materials: hierarchy shown, EAN hidden. An ASSERT failing
    // here ends only this lambda.
    window->runModal = [&](QDialog* dialog) {
        auto* form = qobject_cast<TFFarExporta*>(dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->chkHierarquia->isHidden());
        EXPECT_TRUE(form->chk_ean->isHidden());
        checked = true;
    };
    trigger("ExportaoMaterial1Click");
    EXPECT_TRUE(checked);
    // Materials export sets kind 'I'.
    EXPECT_EQ(window->shared().exportKind, QLatin1Char('I'));
}

TEST_F(MainWindowTest, ProductConsultationsOpenTheirPages)
{
    open();
    trigger("Medicamento1Click");
    trigger("medicamento2Click");
    trigger("Soluo1Click");
    EXPECT_EQ(tabCaptions(),
              (QStringList{"Principal", "Medicamentos-Medicamento", "Materiais-Material", "Soluções-Solução"}));
    // lbIndisponivel marks a page with nothing behind it; none of the three has it.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(window->RzPageControl1->widget(i)->findChild<QLabel*>(QStringLiteral("lbIndisponivel")), nullptr);
    // The medicines page holds a widget named TFFarConsMedi.
    EXPECT_NE(window->RzPageControl1->widget(1)->findChild<QWidget*>(QStringLiteral("TFFarConsMedi")), nullptr);
}

TEST_F(MainWindowTest, EveryMenuItemOpensItsWindow)
{
    // An item whose window is missing from the registry would say that it is
    // not available yet: every item opens a tab or a modal window instead.
    open();
    QStringList modal;
    // Each modal window is recorded, not run, so the loop never blocks.
    window->runModal = [&](QDialog* dialog) { modal << QLatin1String(dialog->metaObject()->className()); };
    for (QAction* top : window->menuBar()->actions()) {
        // A bar entry with no menu, Manuais or Sair, counts as its own single item.
        const QList<QAction*> items = top->menu() ? top->menu()->actions() : QList<QAction*>{top};
        for (QAction* item : items) {
            // Separators do nothing, and Sair is left out of the run.
            if (item->isSeparator() || item->objectName() == QLatin1String("Sair1Click"))
                continue;
            messages.clear();
            modal.clear();
            // Tab count before the item, to tell a page from a modal window.
            const int tabs = window->RzPageControl1->count();
            item->trigger();
            const std::string name = item->objectName().toStdString();
            EXPECT_TRUE(messages.isEmpty()) << name << ": " << messages.join(QLatin1Char('\n')).toStdString();
            // One more tab means a page: no modal window may open with it, and it must not be the
            // unavailable placeholder.
            if (window->RzPageControl1->count() == tabs + 1) {
                EXPECT_TRUE(modal.isEmpty()) << name;
                EXPECT_EQ(window->RzPageControl1->widget(tabs)->findChild<QLabel*>(QStringLiteral("lbIndisponivel")),
                          nullptr)
                    << name;
                // The new tab is current, so closing it brings the count back for the next item.
                window->RzPageControl1Close();
            } else {
                // Otherwise the item opened exactly one modal window and no tab.
                EXPECT_EQ(window->RzPageControl1->count(), tabs) << name;
                EXPECT_EQ(modal.size(), 1) << name;
            }
        }
    }
}

TEST_F(MainWindowTest, PriceReportItemsSetTheKindAndHideThePriceTypeForSolutions)
{
    open();
    // boxes tells whether the price-type check boxes and their labels are shown; Soluções hides
    // them. Each caption ends with a blank.
    struct Case {
        const char* handler;
        QChar kind;
        const char* caption;
        bool boxes;
    } const cases[] = {
        {"RelatriodePreos1Click", QLatin1Char('M'), "Relatório de Preços ( Medicamentos ) ", true},
        {"RelatriodePreos2Click", QLatin1Char('I'), "Relatório de Preços ( Materiais ) ", true},
        {"RelatriodePreos3Click", QLatin1Char('S'), "Relatório de Preços ( Soluções ) ", false},
    };
    for (const Case& c : cases) {
        bool shown = false;
        window->runModal = [&](QDialog* dialog) {
            auto* form = qobject_cast<TFFarRelatorioPreco*>(dialog);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
            // Cast to QWidget* so the braced list has one element type.
            for (QWidget* w : {static_cast<QWidget*>(form->CheckBox1), static_cast<QWidget*>(form->CheckBox2),
                               static_cast<QWidget*>(form->Label6), static_cast<QWidget*>(form->Label7)})
                EXPECT_EQ(w->isHidden(), !c.boxes) << c.handler << " " << w->objectName().toStdString();
            shown = true;
        };
        trigger(c.handler);
        EXPECT_TRUE(shown) << c.handler;
        // The item also sets the report kind in the shared values: 'M', 'I' or 'S'.
        EXPECT_EQ(window->shared().reportKind, c.kind);
    }
}

TEST_F(MainWindowTest, LogoPanelIsCentredAbove)
{
    open();
    window->resize(1000, 700);
    // FormResize is called by hand to place the panel for the new size.
    window->FormResize();
    const QRect outer = window->frameGeometry();
    // Panel1 is 357 by 80 and centred on the frame, then raised 100. For a 1000 by 700 frame, x =
    // 500 - 178 = 322 and y = 350 - 40 - 100 = 210.
    EXPECT_EQ(window->Panel1->x(), outer.width() / 2 - 357 / 2);
    EXPECT_EQ(window->Panel1->y(), outer.height() / 2 - 80 / 2 - 100);
}

TEST(MainWindowStart, MissingEditionGivesAClearMessage)
{
    TFFarmaquiMenu window;
    QString error;
    // The path does not exist: FormCreate returns false and the error names the path.
    EXPECT_FALSE(window.FormCreate(QStringLiteral("/nao/existe/FARQDB.GDB"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nao/existe/FARQDB.GDB"))) << error.toStdString();
}

TEST_F(MainWindowTest, ParametersSaveUpdatesTheTitle)
{
    open();
    // Made as the menu makes it: from the shared context, which tells the main window of a save.
    const ui::WindowEntry* entry = ui::findWindow(QStringLiteral("TfrmParametros"));
    ASSERT_TRUE(entry);
    std::unique_ptr<TfrmParametros> made(
        qobject_cast<TfrmParametros*>(ui::createWindow(*entry, window->context(), window.get())));
    ASSERT_TRUE(made);
    TfrmParametros& form = *made;
    // The combo starts on the saved state and shows all four columns of the state list.
    EXPECT_EQ(form.wwDBLookupCombo1->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(form.wwDBLookupCombo1->model()->columnCount(), 4);
    // OK with nothing changed writes nothing and leaves the dialog open, so result stays 0.
    form.RzBitBtn1Click(); // no change: nothing written, window stays
    EXPECT_EQ(form.result(), 0);
    const int mg = form.wwDBLookupCombo1->findText(QStringLiteral("MG"));
    ASSERT_GE(mg, 0);
    form.wwDBLookupCombo1->setCurrentIndex(mg);
    // setCurrentIndex does not emit activated, which Qt raises only for a user's choice. It is
    // emitted by hand so the form sees the pick.
    emit form.wwDBLookupCombo1->activated(mg);
    // The click accepts the dialog and saves MG, and through the context the main window's title
    // follows.
    form.RzBitBtn1->click();
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Estado  MG")));
    EXPECT_EQ(window->edition().savedState(), QStringLiteral("MG"));
}

TEST_F(MainWindowTest, DatabaseErrorWhileAWindowOpensIsShownNotFatal)
{
    open();
    // Without the states table, both the parameters window and the medicines page fail while
    // opening.
    window->edition().db().execute(QStringLiteral("DROP TABLE FARESTADOS"));
    test::BoundaryMessages shown;
    window->runModal = [](QDialog*) {};
    for (const char* handler : {"Paramtros1Click", "Medicamento1Click"}) {
        auto* a = window->findChild<QAction*>(QLatin1String(handler));
        ASSERT_NE(a, nullptr) << handler;
        // From the event loop, as a click on the menu runs it.
        QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
        // processEvents runs the queued trigger, so each failure leaves through the event loop.
        QCoreApplication::processEvents();
    }
    // One message per failed item, each naming the missing table, both under the error title.
    ASSERT_EQ(shown.texts.size(), 2) << shown.texts.join(QLatin1Char('\n')).toStdString();
    for (const QString& text : shown.texts)
        EXPECT_TRUE(text.contains(QStringLiteral("FARESTADOS"))) << text.toStdString();
    EXPECT_EQ(shown.titles, (QStringList{ui::kErrorTitle, ui::kErrorTitle}));
    // No half-built tab, and the menu still answers.
    EXPECT_EQ(tabCaptions(), QStringList{QStringLiteral("Principal")});
    int opened = 0;
    window->runModal = [&opened](QDialog*) { ++opened; };
    // Manuais opens one modal window, showing the menu still works after the failures.
    trigger("Manuais1Click");
    EXPECT_EQ(opened, 1);
}

TEST(MainWindowStart, EditionLockedByAnotherEngineGivesItsReason)
{
    // Another program holds the edition with an engine that does not share it.
    const QString path = test::editionCopy(test::clearEdition(80));
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed system path for the Firebird root; the test is skipped where it or isql-fb is
    // missing.
    const QString systemRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    if (!QFileInfo::exists(systemRoot + QStringLiteral("/plugins"))
        || QStandardPaths::findExecutable("isql-fb").isEmpty())
        GTEST_SKIP() << "isql-fb or the system Firebird root is missing";
    // FIREBIRD points isql-fb at that root, so it opens the file with its own engine.
    env.insert(QStringLiteral("FIREBIRD"), systemRoot);
    holder.setProcessEnvironment(env);
    holder.start(QStringLiteral("isql-fb"),
                 {QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-p"), QStringLiteral("x"), path});
    ASSERT_TRUE(holder.waitForStarted());
    // The answer 'aberto' shows the file is open; the loop waits for it up to 100 times 200 ms.
    holder.write("select 'aberto' from rdb$database;\n");
    QByteArray seen;
    for (int i = 0; i < 100 && !seen.contains("aberto"); ++i) {
        holder.waitForReadyRead(200);
        seen += holder.readAllStandardOutput();
    }
    ASSERT_TRUE(seen.contains("aberto")) << seen.toStdString() << holder.readAllStandardError().toStdString();

    TFFarmaquiMenu window;
    QString error;
    // While isql-fb holds the file, FormCreate fails, and its error names the path and carries the
    // engine's "already opened" reason.
    EXPECT_FALSE(window.FormCreate(path, &error));
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("already opened"))) << error.toStdString();

    // Ends the session, then waits up to 10 s for isql-fb to exit.
    holder.write("quit;\n");
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
}

TEST_F(MainWindowTest, EveryMenuAndItemHasAnAcceleratorOfItsOwn)
{
    open();
    // Joins the accelerator letter of each non-separator action, in menu order.
    auto letters = [](const QList<QAction*>& actions) {
        QString out;
        for (QAction* a : actions)
            if (!a->isSeparator())
                out += mnemonicOf(a->text());
        return out;
    };
    const QList<QAction*> tops = window->menuBar()->actions();
    // One letter per bar entry, six in all, none repeated.
    EXPECT_EQ(letters(tops), QStringLiteral("MASNUI"));
    for (QAction* top : tops) {
        if (!top->menu())
            continue;
        const QString keys = letters(top->menu()->actions());
        int items = 0;
        for (QAction* a : top->menu()->actions())
            items += a->isSeparator() ? 0 : 1;
        // As many letters as items means every item has one, and each letter must then occur once
        // in its menu.
        EXPECT_EQ(keys.size(), items) << qPrintable(top->text()); // every item has one
        for (const QChar k : keys)
            EXPECT_EQ(keys.count(k), 1) << qPrintable(top->text()) << " " << qPrintable(QString(k));
    }
}

// The menus and the tabs from the keyboard: Alt+letter opens a menu (also
// from a search field, which does not take the letter), its letter chooses
// an item, F10 opens the menu bar, Ctrl+Tab moves on, Ctrl+W closes a tab
// but never "Principal", Ctrl+F and Ctrl+P find and print in a page.
TEST_F(MainWindowTest, KeyboardReachesTheMenusTheTabsAndThePages)
{
    open();
    window->resize(1100, 700);
    window->show();
    // Key clicks reach the window's shortcuts only while it is the active window.
    QApplication::setActiveWindow(window.get());
    auto menu = [&](int i) { return window->menuBar()->actions().at(i)->menu(); };

    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(menu(0)->isVisible());
    // Choosing the item closes the menu and opens the medicines page.
    QTest::keyClick(menu(0), Qt::Key_M); // "&Medicamento"
    EXPECT_FALSE(menu(0)->isVisible());
    EXPECT_EQ(tabCaptions(), (QStringList{"Principal", "Medicamentos-Medicamento"}));

    auto* page = window->RzPageControl1->currentWidget()->findChild<ui::ConsultPage*>();
    ASSERT_TRUE(page);
    // The search field is a combo box; keys go to its line edit.
    QLineEdit* field = page->searchField()->lineEdit();
    // The new page's search field has the keyboard: typing goes straight in.
    EXPECT_TRUE(page->searchField()->hasFocus() || field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::AltModifier); // "M&ateriais"
    EXPECT_TRUE(menu(1)->isVisible());
    QTest::keyClick(menu(1), Qt::Key_Escape);
    QTest::keyClick(field, Qt::Key_Q, Qt::AltModifier); // no menu has it: still not text
    EXPECT_EQ(field->text(), QString());

    // F10 opens the first menu of the bar, and two Escapes close it and leave the bar.
    QTest::keyClick(window.get(), Qt::Key_F10);
    EXPECT_TRUE(menu(0)->isVisible());
    QTest::keyClick(menu(0), Qt::Key_Escape);           // closes the menu
    QTest::keyClick(window->menuBar(), Qt::Key_Escape); // leaves the menu bar

    // Find and print in the page.
    page->selectEntry(0);
    // Runs the page for its first entry, so find and print have a page to work on.
    page->execute();
    // The offscreen platform hands the activation of the closed menus over
    // late (execute lets pending events run): the main window is made the
    // active one again, as it is on screen.
    QApplication::setActiveWindow(window.get());
    // A button's key clicks it the way the mouse does, a moment later.
    auto soon = [](const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i)
            QTest::qWait(10);
        return done();
    };
    // Ctrl+F shows the page's find dialog.
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(soon([&] { return page->findDialog()->isVisible(); }));
    page->findDialog()->hide();
    // Hiding the dialog can leave another window active, so the main window is made active again.
    QApplication::setActiveWindow(window.get());
    bool previewed = false;
    // The preview hook replaces the print preview dialog, so Ctrl+P is seen without a modal
    // window; it is reset afterwards.
    print::ui::previewHandler() = [&](QPrintPreviewDialog&) { previewed = true; };
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(soon([&] { return previewed; }));
    print::ui::previewHandler() = nullptr;

    trigger("Laboratrio1Click");
    // Laboratório opens a third tab and makes it current.
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 2);
    // Ctrl+Tab from the last tab wraps round.
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 0); // around to "Principal"
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 1);
    // Ctrl+Shift+Backtab goes one tab back.
    QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 0);
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier); // "Principal" stays
    EXPECT_EQ(window->RzPageControl1->count(), 3);
    // Ctrl+Shift+Tab from Principal wraps to the last tab.
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 2);
    // Ctrl+W closes the current tab, and the one before it becomes current.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(tabCaptions(), (QStringList{"Principal", "Medicamentos-Medicamento"}));
    EXPECT_EQ(window->RzPageControl1->currentIndex(), 1);
}

// Windows that open maximised fill the screen also where nothing maximises
// them; the small parameters window keeps its size.
TEST_F(MainWindowTest, MainAndMaximisedWindowsFillTheScreen)
{
    open();
    // fillScreen is applied before show, so the window is maximised when shown.
    ui::fillScreen(window.get());
    window->show();
    const QRect screen = window->screen()->availableGeometry();
    // The whole screen, but for the frame a platform may draw around it.
    auto fills = [&screen](const QSize& size) {
        // Up to 8 pixels of the available area may go to a frame in each direction.
        return size.width() >= screen.width() - 8 && size.height() >= screen.height() - 8;
    };
    EXPECT_TRUE(fills(window->size())) << window->width() << "x" << window->height();
    EXPECT_TRUE(window->isMaximized());
    QMap<QString, QSize> sizes;
    // Each modal window is shown, measured under its class name, and closed.
    window->runModal = [&](QDialog* form) {
        form->show();
        sizes[QString::fromLatin1(form->metaObject()->className())] = form->size();
        form->close();
    };
    trigger("ExportaoMedicamentos1Click");
    trigger("Paramtros1Click");
    EXPECT_TRUE(fills(sizes.value(QStringLiteral("TFFarExporta"))));
    // The parameters window keeps its fixed 477 by 195.
    EXPECT_EQ(sizes.value(QStringLiteral("TfrmParametros")), QSize(477, 195));
}

// The toolkit's own dialogs and buttons speak Portuguese.
TEST(ToolkitLanguage, DialogsAndButtonsSpeakPortuguese)
{
    // The installed translator is returned; the test removes and deletes it at the end.
    QTranslator* translator = ui::installToolkitTranslation();
    ASSERT_NE(translator, nullptr);
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salvar"));
    QFileDialog files(nullptr, QStringLiteral("Salvar arquivo"));
    // Qt's own dialog, so its labels are widgets that can be searched.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (QLabel* l : files.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << qPrintable(labels.join('|'));
    EXPECT_FALSE(labels.contains(QStringLiteral("File &name:"))) << qPrintable(labels.join('|'));
    // The label shows what the installed translation gives for "Look in:".
    EXPECT_TRUE(labels.contains(QCoreApplication::translate("QFileDialog", "Look in:")));
    QCoreApplication::removeTranslator(translator);
    delete translator;
    // Once the translator is removed, the same text comes back in English.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// No edition anywhere: the window opens with what works without one, says so
// on its main page, and its Leitura Nova Edição puts the chosen file at the
// first edition's place and opens it there.
TEST(MainWindowStart, WithoutAnEditionOffersTheInstallationOfTheFirst)
{
    QTemporaryDir home;
    const QString first = home.filePath(QStringLiteral("dados/farmaquion/FARQDB.GDB"));
    TFFarmaquiMenu window;
    // Opens with no edition, given the path where the first one is to go.
    window.FormCreateWithoutEdition(first);
    window.show();
    EXPECT_FALSE(window.hasEdition());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Revista Eletrônica Versão 8.1 - nenhuma edição instalada"));

    // Handler-named items still enabled: only reading a new edition, Manuais and Sair.
    QStringList enabled;
    for (QAction* a : window.findChildren<QAction*>())
        if (!a->isSeparator() && !a->objectName().isEmpty() && a->objectName().endsWith(QLatin1String("Click"))
            && a->isEnabled())
            enabled << a->objectName();
    enabled.sort();
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("LeituraNovaEdio1Click"), QStringLiteral("Manuais1Click"),
                                    QStringLiteral("Sair1Click")}));
    auto* text = window.findChild<QLabel*>(QStringLiteral("lbSemEdicao"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    // The notice on the main page names the path of the first edition.
    EXPECT_TRUE(text->text().contains(first)) << qPrintable(text->text());
    // The code at the counter has no edition to look in.
    auto* counter = window.findChild<farq::ui::CounterPanel*>();
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(counter->isEnabled());

    QTemporaryDir incoming;
    const QString source = incoming.filePath(QStringLiteral("recebida.gdb"));
    // Moves a coded fixture copy to recebida.gdb, the file the replaced open dialog returns.
    ASSERT_TRUE(QFile::rename(test::editionCopy(test::codedEdition(60)), source));
    QStringList opened;
    QStringList said;
    window.runModal = [&](QDialog* dialog) {
        opened << QLatin1String(dialog->metaObject()->className());
        auto* leitura = qobject_cast<TfrmLeitura*>(dialog);
        ASSERT_NE(leitura, nullptr);
        // The open dialog, message box and program exit are replaced, so the reading runs without
        // blocking when RzBitBtn2Click is called.
        leitura->OpenDialog1 = [&](QWidget*, const QString&) { return source; };
        leitura->showMessage = [&](QMessageBox::Icon, const QString& message) { said << message; };
        leitura->endProgram = [] {};
        leitura->RzBitBtn2Click();
    };
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btnLeituraNovaEdicao"));
    ASSERT_NE(button, nullptr);
    // The main page's button opens the reading window as a modal window.
    button->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("TfrmLeitura")});
    EXPECT_EQ(said, QStringList{maintenance::kInstalledMessage});
    // The chosen file now sits at the first edition's path, and the window has opened it there,
    // with coded edition 812 in the title.
    EXPECT_TRUE(QFileInfo(first).isFile());
    ASSERT_TRUE(window.hasEdition());
    EXPECT_EQ(window.edition().db().path(), first);
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Revista Eletrônica Versão 8.1 - Edição 812")))
        << qPrintable(window.windowTitle());
}
