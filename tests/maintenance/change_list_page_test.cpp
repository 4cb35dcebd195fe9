// The pages "Excluídos" and "Incluídos": opened from the menu with the whole
// list, the filters as typed, "Limpar seleção", "Gerar .txt" and "Relatório".
#include "app/UFarmaquiMenu.h"
#include "maintenance/ui/change_list_page.h"
#include "print/ui/print_preview.h"
#include "support/edition_fixture.h"
#include "support/pdf_probe.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace farq;

namespace {

// Each test gets a fresh menu window on a copy of a generated edition with the change-list rows
// turned on; the page's messages are recorded in `messages` and its file chooser answers with
// `chosen`.
class ChangeListPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gen::GeneratorOptions o = test::clearEdition(120);
        o.changeListCases = true;
        main = std::make_unique<TFFarmaquiMenu>();
        // The menu's own messages are dropped; only those of the pages are recorded.
        main->showMessage = [](const QString&, const QString&) {};
        QString error;
        // A failed FormCreate stops the test here, with the reason it gave.
        ASSERT_TRUE(main->FormCreate(test::editionCopy(o), &error)) << qPrintable(error);
    }

    // Opens a page the way the menu does: the action is found by its object name, triggered, and
    // the page is looked up inside the tab that became current. Callers ASSERT on the result.
    ui::ChangeListPage* open(const char* handler)
    {
        auto* item = main->findChild<QAction*>(QLatin1String(handler));
        EXPECT_TRUE(item);
        item->trigger();
        auto* page = main->RzPageControl1->currentWidget()->findChild<ui::ChangeListPage*>();
        EXPECT_TRUE(page);
        // Hooks are set after the page exists, so every test sees only the page's messages and a
        // chooser that answers with `chosen`; an empty `chosen` stands for a cancelled dialog.
        page->showMessage = [this](const QString& text) { messages << text; };
        page->chooseTextFile = [this](QWidget*) { return chosen; };
        return page;
    }

    // Texts of column `c` for every row of the page's model, top to bottom.
    static QStringList column(const ui::ChangeListPage& page, int c)
    {
        QStringList out;
        for (int r = 0; r < page.model()->rowCount(); ++r)
            out << page.model()->item(r, c)->text();
        return out;
    }

    static QByteArray read(const QString& path)
    {
        // An unreadable or missing file reads as empty, so it never equals a non-empty
        // expectation.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TFFarmaquiMenu> main;
    QStringList messages;
    QString chosen;
};

} // namespace

TEST_F(ChangeListPageTest, OpenInTabsWithTheWholeListAndTheirTitles)
{
    ui::ChangeListPage* excluded = open("Excludos1Click");
    ASSERT_TRUE(excluded);
    EXPECT_EQ(excluded->objectName(), QStringLiteral("TFfarexcluidos"));
    EXPECT_EQ(main->RzPageControl1->tabText(main->RzPageControl1->currentIndex()),
              QStringLiteral("Manutenção-Excluídos"));
    QStringList titles;
    // The first five header titles, compared below with the titles the page must show.
    for (int c = 0; c < 5; ++c)
        titles << excluded->model()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{"Laboratório", "Medicamento", "Apresentação", "Código Farmáquion", "Código Tiss"}));
    // The list read straight from the edition with no filter is the reference: the grid must hold
    // every one of its rows, each cell as gridCells renders it.
    const auto whole = maintenance::readChangeList(main->edition(), maintenance::excludedList(), {});
    ASSERT_EQ(excluded->model()->rowCount(), int(whole.size()));
    for (int r = 0; r < int(whole.size()); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(excluded->model()->item(r, c)->text(), maintenance::gridCells(whole[std::size_t(r)])[c]);
    EXPECT_EQ(excluded->btn6->toolTip(), QStringLiteral("Clique aqui para Obter resultado da sua Pesquisa"));
    EXPECT_EQ(excluded->btn1->text(), QStringLiteral("Limpar seleção"));
    EXPECT_EQ(excluded->btn5->text(), QStringLiteral("Relatório"));
    EXPECT_EQ(excluded->btn2->text(), QStringLiteral("Gerar .txt"));
    EXPECT_TRUE(excluded->btnSBT_SAIR->isHidden());

    ui::ChangeListPage* included = open("Incluidos1Click");
    ASSERT_TRUE(included);
    // Each page opens in a tab of its own, beside the one the menu already had.
    EXPECT_EQ(main->RzPageControl1->count(), 3);
    EXPECT_EQ(included->model()->horizontalHeaderItem(4)->text(), QStringLiteral("Código TISS"));
    // None of the included list's Farmáquion codes holds "923.".
    EXPECT_FALSE(column(*included, 3).join(QLatin1Char(' ')).contains(QStringLiteral("923.")));
    EXPECT_EQ(included->model()->rowCount(),
              int(maintenance::readChangeList(main->edition(), maintenance::includedList(), {}).size()));
}

TEST_F(ChangeListPageTest, FiltersAsTypedAndClearingThem)
{
    ui::ChangeListPage* page = open("Excludos1Click");
    ASSERT_TRUE(page);
    const int whole = page->model()->rowCount();
    // The first two fields turn what is typed to upper case; the third keeps it as typed.
    QTest::keyClicks(page->edt1, QStringLiteral("dipirona d'o"));
    EXPECT_EQ(page->edt1->text(), QStringLiteral("DIPIRONA D'O"));
    QTest::keyClicks(page->edt2, QStringLiteral("lab"));
    EXPECT_EQ(page->edt2->text(), QStringLiteral("LAB"));
    QTest::keyClicks(page->edt3, QStringLiteral("Mg"));
    EXPECT_EQ(page->edt3->text(), QStringLiteral("Mg"));
    // The third field is cleared before "Executar", so only the name and laboratory filters narrow
    // the list, down to one row.
    page->edt3->clear();
    page->btn6->click();
    EXPECT_EQ(column(*page, 3), QStringList{QStringLiteral("001.00012.0003")});

    // "Limpar seleção" empties the fields; the list waits for "Executar".
    page->btn1->click();
    EXPECT_TRUE(page->edt1->text().isEmpty() && page->edt2->text().isEmpty() && page->edt3->text().isEmpty());
    // After "Limpar seleção" the grid still shows the one filtered row; Return in the first field
    // runs the search again with empty fields and brings back the whole list.
    EXPECT_EQ(page->model()->rowCount(), 1);
    QTest::keyClick(page->edt1, Qt::Key_Return);
    EXPECT_EQ(page->model()->rowCount(), whole);
}

TEST_F(ChangeListPageTest, TextFileHoldsTheWholeListEveryTime)
{
    ui::ChangeListPage* page = open("Incluidos1Click");
    ASSERT_TRUE(page);
    QTemporaryDir dir;
    // The expected bytes come from the page's rows before any click, so every write must give the
    // same whole list.
    const QByteArray expected = maintenance::textFileBytes(page->rows());
    ASSERT_FALSE(expected.isEmpty());

    // Cancelled: nothing written, nothing said.
    chosen.clear();
    page->btn2->click();
    EXPECT_TRUE(messages.isEmpty());

    chosen = dir.filePath(QStringLiteral("Incluídos da edição.txt"));
    // Scrolling and selecting a row must not narrow the file to what is visible or selected.
    page->dbgrd1->scrollToBottom();
    page->dbgrd1->selectRow(page->model()->rowCount() / 2);
    page->btn2->click();
    EXPECT_EQ(read(chosen), expected);
    page->btn2->click(); // twice in a row: the same whole list
    EXPECT_EQ(read(chosen), expected);
    EXPECT_EQ(messages, (QStringList{"Geração efetuada com Sucesso !!!", "Geração efetuada com Sucesso !!!"}));
    EXPECT_FALSE(page->dbgrd1->isHidden());

    // A file that cannot be written: the reason, no success, the old file intact.
    messages.clear();
    // The folder does not exist, so writing must fail and report it.
    chosen = dir.filePath(QStringLiteral("não existe/lista.txt"));
    page->btn2->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Não foi possível gravar o arquivo ")))
        << qPrintable(messages.first());
    // Only the file written earlier is in the folder: the failed write created nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Incluídos da edição.txt")});
}

TEST_F(ChangeListPageTest, ReportPrintsTheCurrentList)
{
    ui::ChangeListPage* page = open("Excludos1Click");
    ASSERT_TRUE(page);
    // Filtering on the laboratory leaves one row, which is all the report may print.
    QTest::keyClicks(page->edt2, QStringLiteral("zeta"));
    page->btn6->click();
    ASSERT_EQ(page->model()->rowCount(), 1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("excluidos.pdf"));
    int pages = -1;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Replaces the preview dialog: it is shown, its page count and the printer's orientation are
    // read, and its SavePdf action writes the PDF to the path the chooser below returns.
    print::ui::previewHandler() = [&](QPrintPreviewDialog& d) {
        d.show();
        QApplication::processEvents();
        if (auto* w = d.findChild<QPrintPreviewWidget*>())
            pages = w->pageCount();
        orientation = d.printer()->pageLayout().orientation();
        if (QAction* save = d.findChild<QAction*>(QStringLiteral("SavePdf")))
            save->trigger();
        d.close();
    };
    const auto chooser = print::ui::pdfPathChooser();
    print::ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
    page->btn5->click();
    // Both hooks are put back so that later tests get the usual preview and chooser.
    print::ui::previewHandler() = nullptr;
    print::ui::pdfPathChooser() = chooser;

    EXPECT_EQ(pages, 1);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    const QString text = test::pdfPageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Farmaquion - Revista Eletrônica Edição 811"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Excluídos")));
    for (const char* title : {"Laboratório", "Medicamentos", "Apresentação", "Código Farmáquion"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
    EXPECT_TRUE(text.contains(QStringLiteral("ZETA FARMA S.A.")));
    EXPECT_TRUE(text.contains(QStringLiteral("002.00013.9999")));
    // The row the filter left out is not printed.
    EXPECT_FALSE(text.contains(QStringLiteral("DIPIRONA D'OESTE")));
    EXPECT_TRUE(messages.isEmpty());
}
