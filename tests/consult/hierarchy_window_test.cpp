// The material hierarchy window, offscreen: the grid of paths and its
// keyword, the marked cells, the node's page by double click, Enter and
// "Pesquisar", "Voltar " back to the grid as it was, the message of a node
// without materials, and the command line writing the very lines the window
// shows.
#include "app/UFarmaquiMenu.h"
#include "app/window_registry.h"
#include "catalogue/edition.h"
#include "consult/hierarchy_page.h"
#include "consult/ui/UFarmaquiHierarquia.h"
#include "consult/ui/state_list.h"
#include "shell/database.h"
#include "support/edition_fixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::consult;

namespace {

// The colour every marked cell must carry, both in Qt::BackgroundRole and in the painted viewport;
// it is compared exactly, so a change to the grid's marking colour must be made here too.
const QColor kMarked(164, 255, 209);

// The outcome of one command-line run: its exit code and both output streams, read once the
// process has ended.
struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// The command line with the window's Brazilian numbers.
CliRun runCli(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the locale is overridden; the rest of the test's environment is inherited by the child
    // process.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    p.setProcessEnvironment(env);
    // The executable comes from the FARQ_CLI environment variable; the test that compares against
    // it asserts the variable is set before any run.
    p.start(qEnvironmentVariable("FARQ_CLI"), args);
    // Waits up to 60000 ms; the streams are read only after the wait, so they hold the whole
    // output of a run that finished in time.
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// No trailing newline is trimmed here, which is why the command-line text has its final newline
// chopped before the two are compared.
QStringList editorLines(const QPlainTextEdit* e) { return e->toPlainText().split(QLatin1Char('\n')); }

// Each test gets its own copy of a clear edition generated with hierarchy rows, opened before any
// window is built on it.
class HierarchyWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        gen::GeneratorOptions o = test::clearEdition();
        // Set before the copy is made, so the generated edition holds the hierarchy paths and
        // nodes the grid lists.
        o.hierarchyRows = true;
        path = test::editionCopy(o);
        edition.open(path);
    }
    // Messages are collected in `messages` instead of shown, so tests can assert on them; the
    // window is shown and made active so that focus, key clicks and viewport grabs work offscreen.
    std::unique_ptr<TFFarHierarquia> makeForm()
    {
        auto form = std::make_unique<TFFarHierarquia>(context);
        form->showMessage = [this](const QString& text) { messages << text; };
        // 1100 px is narrower than the eight level columns; the start-up test relies on this to
        // see a horizontal scroll bar.
        form->resize(1100, 650);
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }
    // The grid row of the path through all eight levels.
    static int deepestRow(const TFFarHierarquia& form)
    {
        // A linear scan that returns the first row whose eighth-level id is positive, or -1 when
        // no path reaches that deep; callers assert the result is not negative.
        for (int r = 0; r < form.grid()->rowCount(); ++r)
            if (form.grid()->path(r).ids[7] > 0)
                return r;
        return -1;
    }
    static void doubleClick(TFFarHierarquia& form, int row, int column)
    {
        const QModelIndex cell = form.grid()->index(row, column);
        // Scrolling first keeps the cell inside the viewport, so its centre is a real point to
        // click on.
        form.wwDBGrid1->scrollTo(cell);
        const QPoint at = form.wwDBGrid1->visualRect(cell).center();
        // The single click makes the cell current first, as a user's first press would, so the
        // double click acts on that cell.
        QTest::mouseClick(form.wwDBGrid1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(form.wwDBGrid1->viewport(), Qt::LeftButton, {}, at);
    }

    QString path;
    Edition edition;
    ui::SharedValues shared;
    // Declared after edition and shared, so both already exist when context is built from them;
    // members are initialised in declaration order.
    ui::WindowContext context{edition, shared};
    // Every text passed to showMessage, in the order it was sent.
    QStringList messages;
};

} // namespace

TEST_F(HierarchyWindow, OpensInATabFromTheMaterialsMenu)
{
    const ui::WindowEntry* entry = ui::findWindow(QStringLiteral("TFFarHierarquia"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->hosting, ui::Hosting::Tab);

    TFFarmaquiMenu window;
    // The menu's two-argument message hook is silenced so the menu's setup cannot block the test.
    window.showMessage = [](const QString&, const QString&) {};
    QString error;
    ASSERT_TRUE(window.FormCreate(path, &error)) << error.toStdString();
    ASSERT_TRUE(window.FormShow(&error)) << error.toStdString();
    auto* item = window.findChild<QAction*>(QStringLiteral("Hierarquia1Click"));
    ASSERT_NE(item, nullptr);
    // Triggering the menu action opens the window as a second tab, at index 1.
    item->trigger();
    ASSERT_EQ(window.RzPageControl1->count(), 2);
    EXPECT_EQ(window.RzPageControl1->tabText(1), QStringLiteral("Materiais-Hierarquia"));
    auto* form = window.RzPageControl1->widget(1)->findChild<TFFarHierarquia*>();
    ASSERT_NE(form, nullptr);

    // In the main window too, the text page turns to the system's window
    // colour once a page is on it.
    form->showMessage = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    const int row = deepestRow(*form);
    ASSERT_GE(row, 0);
    // Column 3 is "Nivel 4"; "Pesquisar" acts on whichever cell is current.
    form->wwDBGrid1->setCurrentIndex(form->grid()->index(row, 3));
    form->SpeedButton8->click();
    ASSERT_TRUE(form->pageShown());
    const QImage page = form->Editor->viewport()->grab().toImage();
    // A pixel 5 px in from the bottom-right corner, expected to lie past the page's text, so it
    // shows the editor's background.
    const QPoint blank(page.width() - 5, page.height() - 5);
    EXPECT_EQ(QColor(page.pixel(blank)), QApplication::palette().color(QPalette::Base));
    EXPECT_NE(QColor(page.pixel(blank)), QColor(121, 196, 175));
}

TEST_F(HierarchyWindow, StartsOnTheGridOfEveryPathAndTheSavedState)
{
    // Saved before the window opens, so the state combo starts on it rather than on a default.
    edition.saveState(QStringLiteral("MG"));
    auto form = makeForm();
    EXPECT_EQ(form->objectName(), QStringLiteral("TFFarHierarquia"));
    EXPECT_EQ(form->Panel1->height(), 100);
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Duplo clique para visualizar os Materiais"));
    EXPECT_EQ(form->Label10->text(), QStringLiteral("Estado"));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Palavra Chave"));
    EXPECT_EQ(form->wwDBLookupCombo3->currentText(), QStringLiteral("Minas Gerais"));
    EXPECT_EQ(form->wwDBLookupCombo3->model()->columnCount(), 4);
    EXPECT_EQ(form->wwDBLookupCombo3->model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("ALIQUOTA GENÉRICO"));
    EXPECT_EQ(form->SpeedButton8->text(), QStringLiteral("Pesquisar"));
    EXPECT_EQ(form->SpeedButton8->toolTip(), QStringLiteral("Clique aqui para Obter resultado da sua Pesquisa"));
    EXPECT_EQ(form->BitBtn1->text(), QStringLiteral("Voltar "));
    // At start only the grid is visible; the editor already carries its own base colour while
    // hidden.
    EXPECT_TRUE(form->BitBtn1->isHidden());
    EXPECT_TRUE(form->Editor->isHidden());
    EXPECT_EQ(form->Editor->palette().color(QPalette::Base), QColor(121, 196, 175));

    // The grid: every path, eight level columns with navy titles, Arial 8 pt,
    // wider than the window.
    EXPECT_EQ(form->grid()->rowCount(), int(loadPaths(edition.db()).size()));
    ASSERT_EQ(form->grid()->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(form->grid()->headerData(c, Qt::Horizontal).toString(), QStringLiteral("Nivel %1").arg(c + 1));
        EXPECT_EQ(form->grid()->headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
    }
    EXPECT_EQ(form->wwDBGrid1->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form->wwDBGrid1->font().pointSize(), 8);
    // A positive horizontal maximum shows that the columns are wider than the 1100 px window.
    EXPECT_GT(form->wwDBGrid1->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(form->grid()->data(form->grid()->index(0, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("Duplo clique para visualizar Materiais"));
    EXPECT_EQ(form->wwDBGrid1->currentIndex(), form->grid()->index(0, 0));
}

TEST_F(HierarchyWindow, TheKeywordFiltersThePathsAtEveryChange)
{
    auto form = makeForm();
    form->edtBusca->setFocus();
    const QString keyword = QStringLiteral("d'água");
    for (int i = 1; i <= keyword.size(); ++i) {
        // Typed one key at a time (an accented letter too).
        QTest::sendKeyEvent(QTest::Click, form->edtBusca, Qt::Key_unknown, keyword.mid(i - 1, 1), Qt::NoModifier);
        // After every key, the row count must equal loadPaths for the prefix typed so far; for
        // example, at i = 2 the keyword is "d'".
        EXPECT_EQ(form->grid()->rowCount(), int(loadPaths(edition.db(), keyword.left(i)).size())) << i;
    }
    EXPECT_EQ(form->grid()->rowCount(), 18); // every subgroup, not the chain
    int marked = 0;                          // the marks hold on a filtered grid
    for (int r = 0; r < form->grid()->rowCount(); ++r) {
        // Column 2 is the level-3 node, present on every row of this filtered grid.
        const std::optional<HierarchyNode> node = form->grid()->node(form->grid()->index(r, 2));
        ASSERT_TRUE(node);
        // A cell must be marked exactly when runNodePage produces a page for its node with the
        // current page data.
        const bool page =
            runNodePage(edition, *node, nodeRequest(*node, loadPageData(edition, materialHierarchy()))).has_value();
        EXPECT_EQ(form->grid()->hasMaterials(form->grid()->index(r, 2)), page) << r;
        marked += page;
    }
    EXPECT_GT(marked, 0);
    for (int i = 0; i < keyword.size(); ++i)
        QTest::keyClick(form->edtBusca, Qt::Key_Backspace);
    // Erasing the keyword one key at a time brings back all 19 paths.
    EXPECT_EQ(form->grid()->rowCount(), 19); // every path again
    // setText filters as typing does; a keyword with an apostrophe that matches nothing leaves the
    // grid empty.
    form->edtBusca->setText(QStringLiteral("x'y"));
    EXPECT_EQ(form->grid()->rowCount(), 0);
    // Called directly on an empty grid: there is no current cell, so it must neither show a
    // message nor open a page.
    form->wwDBGrid1DblClick(); // no cell: nothing
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(form->pageShown());
}

TEST_F(HierarchyWindow, CellsOfNodesWithMaterialsAreMarked)
{
    auto form = makeForm();
    const QSet<qint64> withMaterials = nodesWithMaterials(edition.db());
    int marked = 0, plain = 0;
    for (int r = 0; r < form->grid()->rowCount(); ++r)
        for (int c = 0; c < 8; ++c) {
            const QModelIndex cell = form->grid()->index(r, c);
            // Column c shows level c + 1; cells past the path's depth have no node and must stay
            // unmarked.
            const std::optional<HierarchyNode> node = nodeAt(form->grid()->path(r), c + 1);
            const bool has = node && withMaterials.contains(node->id);
            const QVariant background = form->grid()->data(cell, Qt::BackgroundRole);
            // Unmarked cells return no background at all (an invalid variant), not a neutral
            // colour.
            EXPECT_EQ(background.isValid(), has) << r << "," << c;
            if (has) {
                EXPECT_EQ(background.value<QColor>(), kMarked);
            }
            (has ? marked : plain) += 1;
        }
    EXPECT_GT(marked, 0);
    EXPECT_GT(plain, 0);

    // Painted so: a marked cell that is not the current one, and its neighbour at level 5.
    const int row = deepestRow(*form);
    ASSERT_GE(row, 0);
    // The current cell is moved away to (0, 7), so the sampled level-4 cell is painted as an
    // ordinary marked cell.
    form->wwDBGrid1->setCurrentIndex(form->grid()->index(0, 7));
    form->wwDBGrid1->scrollTo(form->grid()->index(row, 3));
    const QModelIndex level4 = form->grid()->index(row, 3);
    ASSERT_TRUE(form->grid()->hasMaterials(level4));
    ASSERT_FALSE(form->grid()->hasMaterials(form->grid()->index(row, 4)));
    const QImage shot = form->wwDBGrid1->viewport()->grab().toImage();
    const QRect r4 = form->wwDBGrid1->visualRect(level4);
    const QRect r5 = form->wwDBGrid1->visualRect(form->grid()->index(row, 4));
    // Sampled 3 px inside the cell's right edge, at its vertical centre.
    EXPECT_EQ(QColor(shot.pixel(r4.right() - 3, r4.center().y())), kMarked);
    // Both cells must lie fully inside the grab before the neighbour's pixel is read.
    ASSERT_TRUE(shot.rect().contains(r4) && shot.rect().contains(r5));
    EXPECT_NE(QColor(shot.pixel(r5.right() - 3, r5.center().y())), kMarked);
}

// The window's page and the command line's, for the same node and state:
// the same lines, with the same colours and weights.
TEST_F(HierarchyWindow, DoubleClickWritesTheNodesPageAsTheCommandLineDoes)
{
    ASSERT_FALSE(qEnvironmentVariable("FARQ_CLI").isEmpty());
    auto form = makeForm();
    // Acre is picked so that the page and the command line are both run for state AC.
    form->wwDBLookupCombo3->setCurrentIndex(form->wwDBLookupCombo3->findText(QStringLiteral("Acre")));
    const int row = deepestRow(*form);
    ASSERT_GE(row, 0);
    doubleClick(*form, row, 3); // "Nivel 4"
    ASSERT_TRUE(form->pageShown());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(form->wwDBGrid1->isHidden());
    EXPECT_FALSE(form->BitBtn1->isHidden());
    EXPECT_EQ(form->Editor->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // characterCount() includes the document's final paragraph separator, so its value minus 1 is
    // the position after the last character.
    EXPECT_EQ(form->Editor->textCursor().position(), form->Editor->document()->characterCount() - 1); // at the end
    const QStringList window = editorLines(form->Editor);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(window.front(), QStringLiteral("Hierarquia : Nível 4 da cadeia profunda"));
    ASSERT_TRUE(form->lastWritten());
    EXPECT_EQ(form->lastWritten()->state.estado, QStringLiteral("AC"));

    // The same node, level and state as the double-clicked cell; the text output must equal the
    // window's lines one for one.
    const QStringList args{"--banco", path,       "consulta", "materiais-hierarquia", "--no", "33", "--nivel",
                           "4",       "--estado", "AC"};
    const CliRun text = runCli(args);
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    QString out = QString::fromUtf8(text.out);
    // The command line ends its output with a newline that the editor text lacks, so it is checked
    // for and chopped.
    ASSERT_TRUE(out.endsWith(QLatin1Char('\n')));
    out.chop(1);
    EXPECT_EQ(out.split(QLatin1Char('\n')), window);

    // In JSON, each element describes one line; it is matched to the editor block of the same
    // number.
    const CliRun json = runCli(args + QStringList{"--formato", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray lines = QJsonDocument::fromJson(json.out).array();
    const QTextDocument* doc = form->Editor->document();
    ASSERT_EQ(lines.size(), doc->blockCount());
    for (int i = 0; i < doc->blockCount(); ++i) {
        const QJsonObject o = lines[i].toObject();
        // Only the format of each block's first fragment is compared: bold against "negrito", pure
        // blue against "cor" being "azul".
        const QTextCharFormat f = doc->findBlockByNumber(i).begin().fragment().charFormat();
        EXPECT_EQ(o.value("negrito").toBool(), f.fontWeight() == QFont::Bold) << i;
        EXPECT_EQ(o.value("cor").toString() == QLatin1String("azul"), f.foreground().color() == QColor(0, 0, 255)) << i;
    }

    // Another state does not touch the page on show; the next page takes it.
    const QString shown = form->Editor->toPlainText();
    // Changing the state leaves the page already shown untouched.
    form->wwDBLookupCombo3->setCurrentIndex(form->wwDBLookupCombo3->findText(QStringLiteral("São Paulo")));
    EXPECT_EQ(form->Editor->toPlainText(), shown);
    form->SpeedButton8->click(); // "Pesquisar": the same cell
    EXPECT_NE(form->Editor->toPlainText(), shown);
    // args.mid(0, 8) keeps everything before "--estado AC" (10 arguments, indices 8 and 9
    // dropped), and "--estado SP" is appended instead.
    out = QString::fromUtf8(runCli(QStringList(args.mid(0, 8)) << "--estado"
                                                               << "SP")
                                .out);
    out.chop(1);
    EXPECT_EQ(form->Editor->toPlainText(), out);
}

TEST_F(HierarchyWindow, VoltarGoesBackToTheGridWithItsFilterAndPosition)
{
    auto form = makeForm();
    // This keyword leaves exactly one row, so the current cell after "Voltar " can be checked by
    // index.
    form->edtBusca->setText(QStringLiteral("cadeia"));
    ASSERT_EQ(form->grid()->rowCount(), 1);
    form->wwDBGrid1->setCurrentIndex(form->grid()->index(0, 3));
    form->wwDBGrid1->setFocus();
    QTest::keyClick(form->wwDBGrid1, Qt::Key_Return); // Enter does what the double click does
    ASSERT_TRUE(form->pageShown());
    form->BitBtn1->click();
    EXPECT_FALSE(form->pageShown());
    EXPECT_FALSE(form->wwDBGrid1->isHidden());
    EXPECT_TRUE(form->BitBtn1->isHidden());
    // After "Voltar ", the keyword, the filtered rows, the current cell and the focus are all as
    // they were before the page opened.
    EXPECT_EQ(form->edtBusca->text(), QStringLiteral("cadeia"));
    EXPECT_EQ(form->grid()->rowCount(), 1);
    EXPECT_EQ(form->wwDBGrid1->currentIndex(), form->grid()->index(0, 3));
    EXPECT_TRUE(form->wwDBGrid1->hasFocus());

    // Back on a long grid, the rows scrolled to stay where they were.
    form->edtBusca->clear();
    // At 260 px tall the 19 paths no longer fit, so the grid has to scroll vertically.
    form->resize(1100, 260);
    QApplication::processEvents();
    // Searching upward from the last row finds a path whose level-3 node has a page, so
    // "Pesquisar" opens one; requiring a row past 10 keeps it far enough down to need scrolling.
    int last = form->grid()->rowCount() - 1; // the last path whose level-3 node has materials
    while (last > 0 && !form->grid()->hasMaterials(form->grid()->index(last, 2)))
        --last;
    ASSERT_GT(last, 10);
    form->wwDBGrid1->setCurrentIndex(form->grid()->index(last, 2));
    // Scrolling to the bottom after choosing the cell gives a scroll value that the cell choice
    // alone would not restore.
    form->wwDBGrid1->scrollToBottom();
    const int scrolled = form->wwDBGrid1->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    form->SpeedButton8->click();
    ASSERT_TRUE(form->pageShown());
    form->BitBtn1Click();
    EXPECT_EQ(form->wwDBGrid1->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(form->wwDBGrid1->currentIndex(), form->grid()->index(last, 2));
}

TEST_F(HierarchyWindow, ANodeWithoutMaterialsSaysSoAndACellWithoutANodeDoesNothing)
{
    auto form = makeForm();
    // Row 0 is used unless the deepest path sits there; the other row is then assumed to be a
    // shorter path.
    const int row = deepestRow(*form) == 0 ? 1 : 0; // a subgroup path: three levels deep
    ASSERT_TRUE(form->grid()->path(row).ids[3] == 0.0);
    // Column 0 is the top node of the path.
    doubleClick(*form, row, 0); // the top node: no materials of its own
    EXPECT_EQ(messages, QStringList{QStringLiteral("Não existem Materiais relacionados !")});
    EXPECT_FALSE(form->pageShown());
    EXPECT_FALSE(form->wwDBGrid1->isHidden());
    EXPECT_TRUE(form->BitBtn1->isHidden());

    messages.clear();
    // Column 5 lies past this path's depth; the double click does nothing, yet the first click
    // still makes that cell current.
    doubleClick(*form, row, 5); // beyond the path's depth
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(form->pageShown());
    EXPECT_EQ(form->wwDBGrid1->currentIndex(), form->grid()->index(row, 5));
}
