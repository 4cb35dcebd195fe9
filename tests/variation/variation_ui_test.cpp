// The "Variação de Preços" window and the main window's "Código" field, as a
// user drives them (offscreen).
#include "app/UFarmaquiMenu.h"
#include "consult/ui/consult_page.h"
#include "shell/codec.h"
#include "support/edition_fixture.h"
#include "variation/ui/UFarmaquiVariacaoPreco.h"
#include "variation/ui/counter_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace farq;
using farq::ui::TFFarVariacaoPreco;

namespace {

// Fixture that builds the main window on a copied edition, can place an earlier edition beside it,
// and collects every message shown instead of displaying it.
class VariationWindowTest : public ::testing::Test {
protected:
    void open(const gen::GeneratorOptions& o, const gen::GeneratorOptions* earlier)
    {
        path = test::editionCopy(o);
        if (earlier) {
            const QString e = test::editionCopy(*earlier);
            // Renaming the earlier copy to FARQDB.anterior.GDB in the current file's folder lets
            // the form find it by its default path.
            ASSERT_TRUE(
                QFile::rename(e, QFileInfo(path).absoluteDir().filePath(QStringLiteral("FARQDB.anterior.GDB"))));
        }
        window = std::make_unique<TFFarmaquiMenu>();
        // Messages go into the list, so tests can read them instead of facing a dialog.
        window->showMessage = [this](const QString&, const QString& text) { messages << text; };
        QString error;
        // FormCreate has to succeed before FormShow; each reports its failure through the error
        // string.
        ASSERT_TRUE(window->FormCreate(path, &error)) << error.toStdString();
        ASSERT_TRUE(window->FormShow(&error)) << error.toStdString();
    }
    // Finds the action by its object name and triggers it, then looks for the variation form
    // inside the page now current. Returns null if either is missing, and sends the form's
    // messages to the same list.
    TFFarVariacaoPreco* openVariation(const char* handler)
    {
        auto* a = window->findChild<QAction*>(QLatin1String(handler));
        if (!a)
            return nullptr;
        a->trigger();
        auto* form = qobject_cast<TFFarVariacaoPreco*>(
            window->RzPageControl1->widget(window->RzPageControl1->currentIndex())->findChild<TFFarVariacaoPreco*>());
        if (form)
            form->showMessage = [this](const QString& text) { messages << text; };
        return form;
    }
    static bool compareAndWait(TFFarVariacaoPreco* form)
    {
        // The spy exists before the click, so a compared signal sent during the click itself is
        // still caught. The wait gives up after 60000 ms and returns false.
        QSignalSpy done(form, &TFFarVariacaoPreco::compared);
        form->btnComparar->click();
        return done.wait(60000);
    }
    QString path;
    std::unique_ptr<TFFarmaquiMenu> window;
    QStringList messages;
};

// Same derivation as in the other file: earlier flag set and edition number minus one.
gen::GeneratorOptions earlierOf(gen::GeneratorOptions o)
{
    o.earlier = true;
    o.edition -= 1;
    return o;
}

} // namespace

TEST_F(VariationWindowTest, ComparesFiltersAndWritesItsFiles)
{
    const gen::GeneratorOptions current = test::clearEdition(300);
    const gen::GeneratorOptions earlier = earlierOf(current);
    open(current, &earlier);
    // "VariacaodePrecos1Click" opens the medicines variation, as the tab text shows.
    TFFarVariacaoPreco* form = openVariation("VariacaodePrecos1Click");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(window->RzPageControl1->tabText(window->RzPageControl1->currentIndex()),
              QStringLiteral("Medicamentos-Variação de Preços"));
    EXPECT_TRUE(form->edtAnterior->text().endsWith(QStringLiteral("FARQDB.anterior.GDB")));
    // Export stays disabled until a comparison has produced a result.
    EXPECT_FALSE(form->btnExportar->isEnabled());
    ASSERT_TRUE(compareAndWait(form));
    ASSERT_TRUE(form->result());
    const std::size_t all = form->result()->rows.size();
    ASSERT_GT(all, 0u);
    // With every box checked, the grid shows every row of the result.
    EXPECT_EQ(form->grid->model()->rowCount(), int(all));
    EXPECT_TRUE(form->lbResumo->text().contains(QStringLiteral("Subiram"))) << form->lbResumo->text().toStdString();
    EXPECT_TRUE(form->btnExportar->isEnabled());

    // Only the new rows.
    form->chkAltas->setChecked(false);
    form->chkQuedas->setChecked(false);
    form->chkExcluidos->setChecked(false);
    for (const variation::VariationRow* r : form->shownRows())
        EXPECT_EQ(r->change, variation::Change::New);
    EXPECT_GT(form->grid->model()->rowCount(), 0);
    EXPECT_LT(form->grid->model()->rowCount(), int(all));
    EXPECT_TRUE(form->lbResumo->text().contains(QStringLiteral("Subiram 0, caíram 0")));

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("variacao.csv"));
    // An empty string means the export succeeded; otherwise it holds the reason.
    EXPECT_EQ(form->exportCsv(csv), QString());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // One CRLF per shown row plus the header: the file holds the filtered rows, so no changed row
    // appears.
    EXPECT_EQ(bytes.count("\r\n"), form->grid->model()->rowCount() + 1);
    EXPECT_TRUE(bytes.contains(";novo\r\n"));
    EXPECT_FALSE(bytes.contains(";alterado"));

    const QString pdf = dir.filePath(QStringLiteral("variacao.pdf"));
    EXPECT_EQ(form->savePdf(pdf), QString());
    QFile p(pdf);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    // A PDF starts with the bytes "%PDF-".
    EXPECT_TRUE(p.read(5) == "%PDF-");
    // A file that cannot be written says why, and nothing is left.
    EXPECT_FALSE(form->exportCsv(dir.filePath(QStringLiteral("nada/variacao.csv"))).isEmpty());
}

TEST_F(VariationWindowTest, TheEditionItselfOrAMissingFileIsSaid)
{
    open(test::clearEdition(120), nullptr);
    // "VariacaodePrecos3Click" opens the solutions variation, where the PMC choice is hidden.
    TFFarVariacaoPreco* form = openVariation("VariacaodePrecos3Click");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->rbPmc->isVisibleTo(form)); // solutions: factory prices only
    // With no earlier file beside the edition, the comparison still signals that it finished,
    // after exactly one message saying the file does not exist.
    ASSERT_TRUE(compareAndWait(form));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("não existe"))) << messages.last().toStdString();
    // Pointing at the current edition is refused as the edition in use, and no result is kept.
    form->edtAnterior->setText(path);
    ASSERT_TRUE(compareAndWait(form));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("própria edição em uso"))) << messages.last().toStdString();
    EXPECT_FALSE(form->result());
}

TEST_F(VariationWindowTest, TheCodeFieldAnswersAScannerAndOpensTheProductPage)
{
    gen::GeneratorOptions o = test::clearEdition(300);
    // sharedEan makes the generated edition carry gen::known::kSharedEan on three presentations.
    o.sharedEan = true;
    open(o, nullptr);
    window->show();
    auto* counter = window->pnlCodigo;
    ASSERT_NE(counter, nullptr);
    // The shortcut puts the cursor in the field.
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClicks(counter->edtCodigo, QString::fromLatin1(gen::known::kSharedEan));
    QTest::keyClick(counter->edtCodigo, Qt::Key_Return);
    ASSERT_EQ(counter->grdCodigo->rowCount(), 3);
    EXPECT_EQ(counter->grdCodigo->item(0, 0)->text(), QStringLiteral("001.00001.0001"));
    // Row 1's column 6 shows "-", because a material has no PMC.
    EXPECT_EQ(counter->grdCodigo->item(1, 6)->text(), QStringLiteral("-")); // a material has no PMC
    EXPECT_TRUE(counter->btnAbrir->isEnabled());

    // Opening the third row adds one tab with a TFFarConsMedi page at its result screen, with the
    // first 20 characters of that presentation selected.
    counter->grdCodigo->selectRow(2);
    const int tabs = window->RzPageControl1->count();
    counter->btnAbrir->click();
    ASSERT_EQ(window->RzPageControl1->count(), tabs + 1);
    auto* page = window->RzPageControl1->currentWidget()->findChild<farq::ui::ConsultPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->page().formClass, QStringLiteral("TFFarConsMedi"));
    EXPECT_TRUE(page->resultScreen());
    EXPECT_TRUE(page->editor()->textCursor().selectedText().contains(counter->found()[2].presentation.left(20)));

    // An unknown code hides the grid, says that no presentation has it and disables "Abrir".
    counter->edtCodigo->setText(QStringLiteral("7899999999999"));
    QTest::keyClick(counter->edtCodigo, Qt::Key_Return);
    EXPECT_FALSE(counter->grdCodigo->isVisibleTo(counter));
    EXPECT_EQ(counter->lbCodigo->text(), QStringLiteral("Nenhuma apresentação com o código 7899999999999"));
    EXPECT_FALSE(counter->btnAbrir->isEnabled());
}

namespace {

// The grid's cells of one column, top to bottom.
QStringList columnCells(QTableView* grid, int column)
{
    // Reads each cell's display text through the model, so the order shown on screen is what gets
    // checked.
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

void clickHeading(QTableView* grid, int column)
{
    // Clicks the middle of the section, in viewport coordinates; sectionViewportPosition allows
    // for any horizontal scroll.
    QHeaderView* header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// "+12,5 %" as a number; none for an empty cell.
std::optional<double> percentOf(const QString& cell)
{
    if (cell.isEmpty())
        return std::nullopt;
    // "+12,5 %" loses " %" and takes a dot, giving "+12.5" and 12.5. Text that cannot be parsed
    // gives 0.
    QString t = cell;
    t.remove(QStringLiteral(" %")).replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

} // namespace

// Drives the sort by clicking headings and checks that the filters, the row count and the summary
// line do not change.
TEST_F(VariationWindowTest, AClickOnAHeadingSortsTheGridFiltersAndSummaryStay)
{
    const gen::GeneratorOptions current = test::clearEdition(300);
    const gen::GeneratorOptions earlier = earlierOf(current);
    open(current, &earlier);
    window->show();
    TFFarVariacaoPreco* form = openVariation("VariacaodePrecos1Click");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(compareAndWait(form));
    const QStringList byDefault = columnCells(form->grid, 0);
    const QString summary = form->lbResumo->text();
    // More than 20 rows, so the order checks have something to prove.
    ASSERT_GT(byDefault.size(), 20);

    // Variation, rising: -25,0 before -3,0 before +4,0 (as numbers); rows
    // without a percent (new, gone) last.
    clickHeading(form->grid, 6);
    const QStringList rising = columnCells(form->grid, 6);
    std::vector<double> numbers;
    qsizetype firstEmpty = rising.size();
    for (qsizetype i = 0; i < rising.size(); ++i) {
        const auto p = percentOf(rising[i]);
        if (!p) {
            firstEmpty = std::min(firstEmpty, i);
            continue;
        }
        EXPECT_EQ(firstEmpty, rising.size()) << "a percent after an empty cell at row " << i;
        numbers.push_back(*p);
    }
    ASSERT_GT(numbers.size(), 5u);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_LT(numbers.front(), 0);
    EXPECT_GT(numbers.back(), 0);
    EXPECT_EQ(form->lbResumo->text(), summary);
    EXPECT_EQ(form->shownRows().size(), std::size_t(byDefault.size()));

    // Falling, on a second click.
    clickHeading(form->grid, 6);
    const auto top = percentOf(columnCells(form->grid, 6).first());
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, numbers.back());

    // The product, with case and accents folded, keeps its order under a filter.
    clickHeading(form->grid, 1);
    form->chkNovos->setChecked(false);
    const QStringList products = columnCells(form->grid, 1);
    EXPECT_LT(products.size(), byDefault.size());
    QStringList folded;
    for (const QString& p : products)
        folded << variation::foldText(p);
    EXPECT_TRUE(std::is_sorted(folded.begin(), folded.end()));
    for (const variation::VariationRow* r : form->shownRows())
        EXPECT_NE(r->change, variation::Change::New);
    // Checking new rows again restores the full row set before the next clicks.
    form->chkNovos->setChecked(true);

    // Downwards on a second click, and a third one on the same heading gives
    // back the default order: the largest change first.
    clickHeading(form->grid, 1);
    QStringList falling;
    for (const QString& p : columnCells(form->grid, 1))
        falling << variation::foldText(p);
    EXPECT_TRUE(std::is_sorted(falling.rbegin(), falling.rend()));
    EXPECT_EQ(falling.size(), byDefault.size());
    // A third click on the same heading restores the default order, and the summary is unchanged
    // throughout.
    clickHeading(form->grid, 1);
    EXPECT_EQ(columnCells(form->grid, 0), byDefault);
    EXPECT_EQ(form->lbResumo->text(), summary);
}
