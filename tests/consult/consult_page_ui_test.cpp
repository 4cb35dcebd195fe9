// The consultation windows, offscreen: the search screen and the result
// screen, the boxes, navigation, find, "Limpar seleção", the materials'
// hierarchy panel, the print preview, and the command line showing the very
// lines the window shows.
#include "app/UFarmaquiMenu.h"
#include "catalogue/edition.h"
#include "consult/material_hierarchy.h"
#include "consult/page_catalogue.h"
#include "consult/ui/UFarmaquiConsMate.h"
#include "consult/ui/consult_page.h"
#include "consult/ui/lookup_field.h"
#include "print/ui/print_preview.h"
#include "support/boundary_messages.h"
#include "support/edition_fixture.h"
#include "support/pdf_probe.h"
#include "support/print_helpers.h"
#include "support/sample_pages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::consult;

namespace {

// Exercises the consultation pages offscreen and compares them with the command-line tool run as a
// separate process named by FARQ_CLI. The ConsultPage is built from a page description or as the
// TFFarConsMate subclass. The tests cover its LookupField typing and choice, the price boxes, the
// result screen, navigation, find, the materials hierarchy panel and printing. The ConsultWindow
// fixture gives each test a fresh copy of a clear edition and a WindowContext over it; tests that
// need another edition, or none, build their own. Printing is steered through the process-wide
// previewHandler and pdfPathChooser hooks, set and reset around each print so the PDF lands in a
// temporary directory and is read back as text.
const QString kScreens = QStringLiteral("/work/screens");

// Index of the page's entry whose trimmed code equals the given code, or -1 when none does; tests
// that depend on the entry check it first.
int entryIndex(const ui::ConsultPage& page, const char* code)
{
    for (std::size_t i = 0; i < page.entries().size(); ++i)
        if (page.entries()[i].code.trimmed() == QLatin1String(code))
            return int(i);
    return -1;
}

// The editor's text split at every newline; an empty page gives one empty string.
QStringList editorLines(const QPlainTextEdit* e) { return e->toPlainText().split(QLatin1Char('\n')); }

// First button anywhere under the widget with that object name, or null.
QToolButton* button(QWidget* form, const char* name)
{
    return form->findChild<QToolButton*>(QString::fromLatin1(name));
}

// Fixture holding one edition per test and the context pages are built from; SetUp opens the
// edition before any page reads it.
class ConsultWindow : public ::testing::Test {
protected:
    void SetUp() override { edition.open(test::editionCopy(test::clearEdition())); }
    Edition edition;
    ui::SharedValues shared;
    ui::WindowContext context{edition, shared};
};

} // namespace

TEST_F(ConsultWindow, StartsAsTheSearchScreenOnTheSavedState)
{
    // The state is saved before the page is built, which is when the page reads it; the list shows
    // the full name, Minas Gerais.
    edition.saveState(QStringLiteral("MG"));
    ui::ConsultPage form(context, medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    EXPECT_EQ(form.objectName(), QStringLiteral("TFFarConsMedi"));
    EXPECT_FALSE(form.resultScreen());
    EXPECT_TRUE(form.resultPanel()->isHidden());
    EXPECT_GT(form.searchPanel()->height(), 600); // the search panel fills the window
    EXPECT_EQ(form.stateField()->currentText(), QStringLiteral("Minas Gerais"));
    // PMC is checked at start and PFAB is not.
    EXPECT_TRUE(form.pmcBox()->isChecked());
    EXPECT_FALSE(form.pfabBox()->isChecked());
    EXPECT_EQ(form.searchField()->objectName(), QStringLiteral("wwDBLookupCombo1"));
    EXPECT_TRUE(form.searchField()->currentText().isEmpty());
    // The search field lists the clear names.
    ASSERT_GE(entryIndex(form, "00001"), 0);
    // Entries keep the edition's order, so the item text at the code's index is that entry's name.
    EXPECT_EQ(form.searchField()->itemText(entryIndex(form, "00001")), QStringLiteral("Amoxicilina Triidratada"));
    QToolButton* run = button(&form, "SpeedButton6");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text(), QStringLiteral("Executar"));
    EXPECT_EQ(run->toolTip(), QStringLiteral("Clique aqui para Obter resultado da sua Pesquisa"));
}

TEST_F(ConsultWindow, SearchFieldDropsDownWhileTypingAndSelectsTheCode)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    // The window is made active so typed keys reach its focused line and the match list can open.
    QApplication::setActiveWindow(&form);
    ui::LookupField* field = form.mainField();
    QLineEdit* line = form.searchField()->lineEdit();
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("amoxi"));
    // The popup list the field opens while the user types.
    QAbstractItemView* list = field->matchList();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("amoxi")); // the typed text stays
    ASSERT_GT(list->model()->rowCount(), 0);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Amoxicilina Triidratada"));
    // The arrow highlights the first entry, Enter chooses it: its code is the
    // lookup value, and the page is written.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(line->text(), QStringLiteral("amoxi"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Amoxicilina Triidratada"));
    // The chosen entry's code, not its name, is what the request carries.
    EXPECT_EQ(form.currentRequest().fields.at(0).code.trimmed(), QStringLiteral("00001"));
    EXPECT_TRUE(form.editor()->toPlainText().contains(QStringLiteral("Laboratório D'Ávila Ltda.")));
    // Typed text that names no entry has no code: the window says so and
    // leaves the page as it was.
    QStringList messages;
    // The message is recorded instead of shown in a box.
    form.showMessage = [&](const QString& text) { messages << text; };
    const QString before = form.editor()->toPlainText();
    line->clear();
    QTest::keyClicks(line, QStringLiteral("zzz"));
    // "zzz" names no entry, so the request's first field has an empty code.
    EXPECT_TRUE(form.currentRequest().fields.at(0).code.isEmpty());
    form.execute();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Nenhum produto encontrado para \"zzz\".")});
    // The page written before stays exactly as it was.
    EXPECT_EQ(form.editor()->toPlainText(), before);
}

namespace {

// A function-local static, so the one lookup outlives every field built on it; only the label is
// set.
const consult::Lookup& testLookup()
{
    static const consult::Lookup lookup{.label = QStringLiteral("Medicamento")};
    return lookup;
}

// Six entries that exercise ordering and folding: two Cisplatina names share a prefix, Ácido
// begins with an accented A, and Acetilcisteína contains "cis" mid-word.
std::vector<ListEntry> testEntries()
{
    return {{QStringLiteral("00001"), QStringLiteral("Amoxicilina Triidratada")},
            {QStringLiteral("00002"), QStringLiteral("Captopril 119")},
            {QStringLiteral("00003"), QStringLiteral("Cisplatina 10")},
            {QStringLiteral("00004"), QStringLiteral("Ácido Acetilsalicílico")},
            {QStringLiteral("00005"), QStringLiteral("Acetilcisteína")},
            {QStringLiteral("00006"), QStringLiteral("Cisplatina 20")}};
}

// A hidden list gives an empty result, so a closed popup never reports rows left in its model.
QStringList shown(const QAbstractItemView* list)
{
    QStringList out;
    if (!list->isVisible())
        return out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->index(r, 0).data().toString();
    return out;
}

// Counts of the field's signals: the entries chosen, the Enter presses and the times the text was
// emptied.
struct Signals {
    QList<int> chosen;
    int enters = 0;
    int emptied = 0;
};

} // namespace

// Typing narrows the list letter by letter and keeps what is typed: the
// entries that begin with it, then those that contain it, accents and case
// aside.
TEST(LookupFieldTyping, NarrowsAsTheUserTypesAndKeepsTheText)
{
    ui::LookupField field(testLookup());
    field.setEntries(testEntries());
    field.resize(500, 60);
    field.show();
    QApplication::setActiveWindow(&field);
    QLineEdit* line = field.combo()->lineEdit();
    line->setFocus();
    // A key to type, the line's text after it, and the rows the list must show, in order.
    struct Step {
        const char* key;
        const char* text;
        QStringList shown;
    } steps[] = {
        {"C",
         "C",
         {"Captopril 119", "Cisplatina 10", "Cisplatina 20", "Amoxicilina Triidratada", "Ácido Acetilsalicílico",
          "Acetilcisteína"}},
        {"i",
         "Ci",
         {"Cisplatina 10", "Cisplatina 20", "Amoxicilina Triidratada", "Ácido Acetilsalicílico", "Acetilcisteína"}},
        {"s", "Cis", {"Cisplatina 10", "Cisplatina 20", "Acetilcisteína"}},
    };
    // After "Cis", the Cisplatina entries begin with it and come first; Acetilcisteína only
    // contains it and follows. After "C" every entry matches, so all six show.
    for (const Step& s : steps) {
        // Keys reach the list while it is open; it hands the typing to the field.
        QWidget* target = field.matchList()->isVisible() ? static_cast<QWidget*>(field.matchList()) : line;
        QTest::keyClicks(target, QString::fromLatin1(s.key));
        EXPECT_EQ(line->text(), QString::fromLatin1(s.text));
        EXPECT_EQ(shown(field.matchList()), s.shown) << s.text;
        // No step names a whole entry, so no entry is chosen by typing.
        EXPECT_FALSE(field.namesEntry());
    }
    line->clear();
    // Folding accents and case, "acido" matches only "Ácido Acetilsalicílico".
    QTest::keyClicks(line, QStringLiteral("acido"));
    EXPECT_EQ(shown(field.matchList()), QStringList{"Ácido Acetilsalicílico"});
    EXPECT_EQ(line->text(), QStringLiteral("acido"));
}

// The arrows move through the entries shown, Enter or a click chooses; Enter
// with nothing highlighted takes the first entry shown, and Enter asks the
// page to run.
TEST(LookupFieldTyping, ArrowsAndEnterChooseEnterAloneTakesTheFirstMatch)
{
    ui::LookupField field(testLookup());
    field.setEntries(testEntries());
    field.resize(500, 60);
    field.show();
    QApplication::setActiveWindow(&field);
    Signals seen;
    // Each signal is counted, so the test can see how many times the page would run.
    QObject::connect(&field, &ui::LookupField::entryChosen, [&](int i) { seen.chosen << i; });
    QObject::connect(&field, &ui::LookupField::enterPressed, [&] { ++seen.enters; });
    QObject::connect(&field, &ui::LookupField::emptied, [&] { ++seen.emptied; });
    QLineEdit* line = field.combo()->lineEdit();
    line->setFocus();
    QAbstractItemView* list = field.matchList();

    // "cis" shows Cisplatina 10, Cisplatina 20 and Acetilcisteína. Two Downs highlight the second
    // row, Cisplatina 20, code 00006.
    QTest::keyClicks(line, QStringLiteral("cis"));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(line->text(), QStringLiteral("cis")); // highlighting is not choosing
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(line->text(), QStringLiteral("Cisplatina 20"));
    EXPECT_EQ(field.choice().code, QStringLiteral("00006"));
    EXPECT_EQ(seen.enters, 1); // and the page runs

    // "Ci" and Enter, nothing highlighted: the first entry shown is taken.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Ci"));
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Cisplatina 10"));
    EXPECT_EQ(field.choice().code, QStringLiteral("00003"));
    EXPECT_EQ(seen.enters, 2);

    // Text that matches nothing stays as typed, names no entry, has no code.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("xyz"));
    // Nothing matches "xyz", so the list stays closed and Enter reaches the line itself.
    EXPECT_FALSE(list->isVisible());
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(line->text(), QStringLiteral("xyz"));
    EXPECT_EQ(field.choice().code, QString());
    EXPECT_FALSE(field.namesEntry());
    EXPECT_EQ(seen.enters, 3);
    EXPECT_TRUE(seen.chosen.isEmpty()); // Enter chooses without a change event: the page runs once

    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("A"));

    // With the list closed the arrows open it on the entries of the text.
    QTest::keyClick(line, Qt::Key_Down);
    ASSERT_TRUE(list->isVisible());
    // With the list closed, Down opens it on the matches of "A", Amoxicilina first.
    EXPECT_EQ(shown(list).first(), QStringLiteral("Amoxicilina Triidratada"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(field.choice().code, QStringLiteral("00001"));

    // A click chooses too.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("capt"));
    ASSERT_TRUE(list->isVisible());
    // The click lands on the centre of the first row as the view lays it out.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(line->text(), QStringLiteral("Captopril 119"));
    EXPECT_EQ(field.choice().code, QStringLiteral("00002"));

    // A name typed in full names its entry, accents and case aside.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("acido acetilsalicilico"));
    EXPECT_TRUE(field.namesEntry());
    EXPECT_EQ(field.choice().code, QStringLiteral("00004"));
    // Escape closes the list but leaves the typed text and the entry it named.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("acido acetilsalicilico"));

    line->selectAll();
    // Backspace over the whole selection empties the line; emptied fires once and the list closes.
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(seen.emptied, 1);
    EXPECT_FALSE(list->isVisible());
}

// An Alt+letter is an accelerator of the menus, never text of the field.
TEST(LookupFieldTyping, AltLettersDoNotReachTheField)
{
    ui::LookupField field(testLookup());
    field.setEntries(testEntries());
    field.show();
    QApplication::setActiveWindow(&field);
    QLineEdit* line = field.combo()->lineEdit();
    line->setFocus();
    // Alt+M typed in the line leaves it empty.
    QTest::keyClick(line, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(line->text(), QString());
    // The box holds the focus and hands its keys to the line: the same there.
    QTest::keyClick(field.combo(), Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(line->text(), QString());
    QTest::keyClicks(field.combo(), QStringLiteral("c"));
    EXPECT_EQ(line->text(), QStringLiteral("c"));
    line->clear();
    QTest::keyClicks(line, QStringLiteral("ci"));
    QTest::keyClick(field.matchList(), Qt::Key_X, Qt::AltModifier); // the list open
    EXPECT_EQ(line->text(), QStringLiteral("ci"));
    QTest::keyClicks(field.matchList(), QStringLiteral("S")); // a capital is text
    EXPECT_EQ(line->text(), QStringLiteral("ciS"));
}

// A list of ten thousand names narrows at every key: the keys are folded
// once, when the list is set.
TEST(LookupFieldTyping, LargeListNarrowsAtEveryKey)
{
    std::vector<ListEntry> many;
    // Codes are the index padded to five digits. Odd indices are named "Ácido i", even ones
    // "Captopril i".
    for (int i = 0; i < 12000; ++i)
        many.push_back(
            {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
             QStringLiteral("%1 %2").arg(i % 2 ? QStringLiteral("Ácido") : QStringLiteral("Captopril")).arg(i)});
    ui::LookupField field(testLookup());
    field.setEntries(many);
    field.show();
    QApplication::setActiveWindow(&field);
    QLineEdit* line = field.combo()->lineEdit();
    line->setFocus();
    // The ten keys are typed one at a time, each narrowing the 12,000 entries again.
    QTest::keyClicks(line, QStringLiteral("acido 1199"));
    EXPECT_EQ(line->text(), QStringLiteral("acido 1199"));
    // Odd names holding "1199" are 1199 and 11991 to 11999 in steps of two. Even numbers such as
    // 11990 are Captopril names. Since entries were pushed in order, each index equals its number.
    EXPECT_EQ(field.matches(), (std::vector<int>{1199, 11991, 11993, 11995, 11997, 11999}));
}

// One price type stays chosen: clicking the checked box keeps it checked,
// so no page shows 0,00 for want of a price type.
TEST_F(ConsultWindow, PriceBoxesAreExclusiveAndOneStaysChecked)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.show();
    QCheckBox* pmc = form.pmcBox();
    QCheckBox* pfab = form.pfabBox();
    // A box to click and the state both boxes must show after the click.
    struct Click {
        QCheckBox* box;
        bool pmc, pfab;
    } clicks[] = {
        {pfab, false, true}, {pfab, false, true}, {pmc, true, false}, {pmc, true, false}, {pfab, false, true},
    };
    for (const Click& c : clicks) {
        c.box->click();
        EXPECT_EQ(pmc->isChecked(), c.pmc);
        EXPECT_EQ(pfab->isChecked(), c.pfab);
    }
    // PMC clicked, then clicked again while checked: it stays the chosen type for the page below.
    pmc->click();
    pmc->click(); // the checked box clicked again
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    // The request last written carries PMC.
    EXPECT_EQ(form.lastWritten()->type, price::PriceType::PMC);
    const QStringList lines = editorLines(form.editor());
    ASSERT_GT(lines.size(), 3);
    EXPECT_FALSE(lines[3].endsWith(QStringLiteral(" 0,00"))) << lines[3];
}

TEST_F(ConsultWindow, ExecuteShowsTheResultScreenWithTheWrittenPage)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    EXPECT_TRUE(form.resultScreen());
    // The search panel shrinks from filling the window to 95 once the result shows.
    EXPECT_EQ(form.searchPanel()->height(), 95);
    // runPage with the page description and current request is the reference text.
    const std::optional<Page> expected = runPage(edition, form.page(), form.currentRequest());
    ASSERT_TRUE(expected);
    EXPECT_EQ(form.editor()->toPlainText(), expected->plainText());
    EXPECT_TRUE(form.editor()->isReadOnly());
    // Line attributes: headings bold, groups blue, rows regular in the default colour.
    const QTextDocument* doc = form.editor()->document();
    ASSERT_EQ(doc->blockCount(), int(expected->lines.size()));
    for (int i = 0; i < doc->blockCount(); ++i) {
        // The first fragment's format stands for the whole line.
        const QTextCharFormat f = doc->findBlockByNumber(i).begin().fragment().charFormat();
        const PageLine& l = expected->lines[std::size_t(i)];
        EXPECT_EQ(f.fontWeight() == QFont::Bold, l.bold) << i;
        if (l.colour == LineColour::Blue)
            EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255)) << i;
        else
            EXPECT_NE(f.foreground().color(), QColor(0, 0, 255)) << i;
    }
    // The page is laid out in a fixed-pitch font, Courier New.
    EXPECT_TRUE(QFontInfo(doc->defaultFont()).fixedPitch());
    EXPECT_EQ(doc->defaultFont().family(), QStringLiteral("Courier New"));

    // The directory is created if missing and a screenshot of the result is saved there.
    QDir().mkpath(kScreens);
    EXPECT_TRUE(form.grab().save(kScreens + QStringLiteral("/consulta_medicamentos_resultado.png")));
}

// The page a new one replaces is freed, and only it: the new page stays
// whole on the editor.
TEST_F(ConsultWindow, APageReplacedIsFreedAndTheNewOneStays)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    // A QPointer turns null when its document is destroyed, which is how the test sees the first
    // page freed.
    const QPointer<QTextDocument> first = form.editor()->document();
    ASSERT_TRUE(first);
    const QString firstText = first->toPlainText();
    form.execute();
    const QPointer<QTextDocument> second = form.editor()->document();
    // Running again replaces the editor's document with a new one instead of refilling the old
    // one.
    ASSERT_NE(second.data(), first.data());
    EXPECT_FALSE(first) << "the replaced page was not freed";
    ASSERT_TRUE(second);
    // The new document belongs to the editor.
    EXPECT_EQ(second->parent(), form.editor());
    EXPECT_EQ(second->toPlainText(), firstText);
}

TEST_F(ConsultWindow, EmptySearchFieldLeavesThePageAsItIs)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.show();
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    const QString before = form.editor()->toPlainText();
    // The text is cleared without choosing anything, so the request has no product and the run
    // writes nothing.
    form.searchField()->setEditText(QString());
    form.execute();
    EXPECT_EQ(form.editor()->toPlainText(), before);
    // "Limpar seleção" empties the field and the page; the layout stays.
    button(&form, "SpeedButton5")->click();
    EXPECT_TRUE(form.searchField()->currentText().isEmpty());
    EXPECT_TRUE(form.editor()->toPlainText().isEmpty());
    // The result screen stays even though the page is empty.
    EXPECT_TRUE(form.resultScreen());
}

// After "Limpar seleção", "A" and Enter: the first product shown is taken
// and its page written. "xqz" and Enter names no product: the window says
// so, writes no empty page that would look like one without prices, and the
// print does not head the page with "xqz" as if it were a product.
TEST_F(ConsultWindow, EnterTakesTheFirstMatchAndTextThatNamesNoEntryIsSaid)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    QApplication::setActiveWindow(&form);
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    ASSERT_GT(form.editor()->document()->blockCount(), 2);
    button(&form, "SpeedButton5")->click(); // "Limpar seleção"
    QLineEdit* line = form.searchField()->lineEdit();
    // "A" opens the list on the entries that match.
    QTest::keyClicks(line, QStringLiteral("A"));
    ASSERT_TRUE(form.mainField()->matchList()->isVisible());
    // The first row is read from the list, so the test need not know which entry begins with A.
    const QString first = form.mainField()->matchList()->model()->index(0, 0).data().toString();
    QTest::keyClick(form.mainField()->matchList(), Qt::Key_Return);
    EXPECT_EQ(line->text(), first);
    ASSERT_TRUE(form.lastWritten());
    // The run that Enter started wrote a request with a product code.
    EXPECT_FALSE(form.lastWritten()->fields.at(0).code.isEmpty());
    EXPECT_GT(form.editor()->document()->blockCount(), 2);

    QStringList messages;
    form.showMessage = [&](const QString& text) { messages << text; };
    const QString written = form.editor()->toPlainText();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("xqz"));
    // Enter on text naming no product gives the message and leaves the last page.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(line->text(), QStringLiteral("xqz"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Nenhum produto encontrado para \"xqz\".")});
    EXPECT_EQ(form.editor()->toPlainText(), written);

    // The print's header: no "A" line; with a product chosen, its name.
    auto printedHeader = [&]() {
        // The temporary directory and PDF last for one call; each call prints the page afresh.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
        // The preview is not shown; its SavePdf action writes the PDF straight away.
        print::ui::previewHandler() = [](QPrintPreviewDialog& d) {
            if (QAction* save = d.findChild<QAction*>(QStringLiteral("SavePdf")))
                save->trigger();
        };
        auto chooser = print::ui::pdfPathChooser();
        print::ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
        // SpeedButton1 prints the current page.
        button(&form, "SpeedButton1")->click();
        print::ui::previewHandler() = nullptr;
        print::ui::pdfPathChooser() = chooser;
        QStringList lines;
        // The first four lines of page 1, trimmed, are taken as the header.
        for (const QString& l : test::pdfPageText(pdf, 1).split(QLatin1Char('\n')).mid(0, 4))
            lines << l.trimmed();
        return lines;
    };
    const QStringList none = printedHeader();
    ASSERT_FALSE(none.isEmpty());
    EXPECT_TRUE(none.first().contains(QStringLiteral("Farmáquion - Edição 811")));
    EXPECT_FALSE(none.contains(QStringLiteral("xqz"))) << none.join(QLatin1Char('|')).toStdString();
    // With entry 00001 chosen, the header names its product.
    form.selectEntry(entryIndex(form, "00001"));
    EXPECT_TRUE(printedHeader().contains(QStringLiteral("Amoxicilina Triidratada")));
}

// The state list drops down with a readable number of rows, the rest scroll.
TEST_F(ConsultWindow, StateListDropsDownWithAReadableNumberOfRows)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    QComboBox* states = form.stateField();
    ASSERT_GT(states->count(), 20);
    states->showPopup();
    // The popup is laid out before its rows are measured.
    QApplication::processEvents();
    auto* view = qobject_cast<QAbstractItemView*>(states->view());
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->isVisible());
    // The row under the viewport's top corner and the row near its bottom edge; a point past the
    // last row gives an invalid index, row -1.
    const int first = view->indexAt(QPoint(4, 4)).row();
    const int last = view->indexAt(QPoint(4, view->viewport()->height() - 2)).row();
    ASSERT_GE(first, 0);
    // When the bottom point falls past the last row, the count runs through the last row. For
    // example, first 0 and last 9 give 10 rows.
    const int rows = (last < 0 ? states->count() - 1 : last) - first + 1;
    EXPECT_GE(rows, 8);
    EXPECT_LE(rows, 13);
    // The popup window stays under 500 pixels high; the other rows scroll.
    EXPECT_LT(view->window()->height(), 500);
    states->hidePopup();
    EXPECT_EQ(states->currentText(), QStringLiteral("São Paulo")); // the saved state, unchanged
}

// A long page is laid out a part at a time with the windows painting in
// between; it opens at its top, the headings in view.
TEST(ConsultLongPage, LongPageOpensAtItsTop)
{
    gen::GeneratorOptions o = test::codedEdition(2400); // room for 1,200 distinct presentations
    o.bigProductPresentations = 1200;
    Edition edition;
    edition.open(test::editionCopy(o));
    ui::SharedValues shared;
    ui::WindowContext context{edition, shared};
    ui::ConsultPage form(context, medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    int ticks = 0;
    // A zero-interval timer fires each time the event loop runs. More than one tick means execute
    // gave control back to the loop while it wrote.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    // The product sold in 1,200 presentations gives more than 1,200 lines.
    form.selectEntry(entryIndex(form, gen::known::kBigProduct));
    form.execute();
    ticker.stop();
    const QTextDocument* doc = form.editor()->document();
    ASSERT_GT(doc->blockCount(), 1200);
    // The cursor is at position 0 with no selection and the scroll bar at 0, though the page is
    // long enough to scroll.
    EXPECT_EQ(form.editor()->textCursor().position(), 0);
    EXPECT_FALSE(form.editor()->textCursor().hasSelection());
    EXPECT_EQ(form.editor()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form.editor()->cursorForPosition(QPoint(2, 2)).blockNumber(), 0); // the first heading shows
    EXPECT_GT(form.editor()->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(ticks, 1); // the event loop ran while the page was written
}

TEST_F(ConsultWindow, DatabaseErrorIsShownWithTheEnginesMessageAndLeavesThePageEmpty)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.show();
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    ASSERT_FALSE(form.editor()->toPlainText().isEmpty());
    // shown records each message raised while it lives; exactly one is expected.
    test::BoundaryMessages shown;
    // The price table is gone: the engine refuses the page's query.
    edition.db().execute(QStringLiteral("DROP TABLE FARPRECOS"));
    QTest::mouseClick(button(&form, "SpeedButton6"), Qt::LeftButton); // "Executar"
    ASSERT_EQ(shown.texts.size(), 1);
    // The message carries the engine's text, which names the missing table.
    EXPECT_TRUE(shown.texts.front().contains(QStringLiteral("FARPRECOS"))) << shown.texts.front().toStdString();
    EXPECT_TRUE(form.editor()->toPlainText().isEmpty());
    // The failed run leaves the editor empty and hidden, not showing the previous page.
    EXPECT_TRUE(form.editor()->isHidden());
}

TEST_F(ConsultWindow, NavigationStopsAtTheFirstAndLastEntryAndRewritesThePage)
{
    ui::ConsultPage form(context, solutionsByProduct());
    form.show();
    // Index of the last entry; at least two entries are needed to move at all.
    const int last = int(form.entries().size()) - 1;
    ASSERT_GT(last, 0);
    form.selectEntry(0);
    form.execute();
    const QString firstPage = form.editor()->toPlainText();
    // The editor is cleared first, so equal text afterwards shows the button wrote the page again.
    form.editor()->clear();
    button(&form, "SpeedButton3")->click(); // "Retrocede" on the first entry
    EXPECT_EQ(form.currentEntry(), 0);
    EXPECT_EQ(form.editor()->toPlainText(), firstPage);
    button(&form, "SpeedButton4")->click(); // "Avança"
    EXPECT_EQ(form.currentEntry(), 1);
    // Moving also puts the new entry's name in the search field.
    EXPECT_EQ(form.searchField()->currentText(), form.entries()[1].name);
    EXPECT_NE(form.editor()->toPlainText(), firstPage);
    form.selectEntry(last);
    form.execute();
    const QString lastPage = form.editor()->toPlainText();
    // Cleared again, so the unchanged text below shows that Avança on the last entry stayed and
    // rewrote its page.
    form.editor()->clear();
    button(&form, "SpeedButton4")->click();
    EXPECT_EQ(form.currentEntry(), last);
    EXPECT_EQ(form.editor()->toPlainText(), lastPage);
}

TEST_F(ConsultWindow, ChangeOfTheSearchFieldWritesThePageWhereThePageSaysSo)
{
    ui::ConsultPage medicines(context, medicinesByProduct());
    medicines.show();
    // For medicines, changing the index alone writes the page.
    medicines.searchField()->setCurrentIndex(entryIndex(medicines, "00001"));
    EXPECT_FALSE(medicines.editor()->toPlainText().isEmpty());

    ui::ConsultPage solutions(context, solutionsByProduct());
    solutions.show();
    // For solutions a change of index writes nothing; Enter is needed.
    solutions.searchField()->setCurrentIndex(entryIndex(solutions, "00005"));
    EXPECT_TRUE(solutions.editor()->toPlainText().isEmpty());
    QTest::keyClick(solutions.searchField()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(solutions.resultScreen());
    // Solutions' panel height on the result screen is 85, and the state list and PMC box stay
    // hidden.
    EXPECT_EQ(solutions.searchPanel()->height(), 85);
    EXPECT_FALSE(solutions.editor()->toPlainText().isEmpty());
    EXPECT_TRUE(solutions.stateField()->isHidden());
    EXPECT_TRUE(solutions.pmcBox()->isHidden());
}

TEST_F(ConsultWindow, ChoosingTheCurrentEntryAgainAfterEditingTakesItsCode)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.show();
    const int first = entryIndex(form, "00001");
    const int other = entryIndex(form, "00003");
    ASSERT_GE(first, 0);
    ASSERT_GE(other, 0);
    form.searchField()->setCurrentIndex(first);
    EXPECT_EQ(form.currentRequest().fields.at(0).code.trimmed(), QStringLiteral("00001"));
    // The text is edited to another entry's name, then the first entry is
    // chosen again from the list: the index does not change.
    QLineEdit* line = form.searchField()->lineEdit();
    // setText does not emit textEdited, so the test emits it by hand to act as typing.
    line->setText(form.entries()[std::size_t(other)].name);
    emit line->textEdited(line->text());
    // The edited text names entry 00003, so the request takes that code.
    EXPECT_EQ(form.currentRequest().fields.at(0).code.trimmed(), QStringLiteral("00003"));
    // activated is emitted with the unchanged index; the request must return to 00001 even though
    // the current index never moved.
    emit form.searchField()->activated(first);
    EXPECT_EQ(form.currentRequest().fields.at(0).code.trimmed(), QStringLiteral("00001"));
}

TEST_F(ConsultWindow, FindSelectsTheNextMatchWithoutRegardToCase)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.show();
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    QPlainTextEdit* e = form.editor();
    ASSERT_TRUE(form.findNext(QStringLiteral("icms")));
    EXPECT_EQ(e->textCursor().selectedText(), QStringLiteral("ICMS"));
    // The selection starts at offset 14 of the written page.
    EXPECT_EQ(e->textCursor().selectionStart(), 14);
    // Only one "ICMS" on the page: searching again leaves the selection on it.
    EXPECT_FALSE(form.findNext(QStringLiteral("icms")));
    EXPECT_EQ(e->textCursor().selectionStart(), 14);
    // Successive finds move on through the page.
    ASSERT_TRUE(form.findNext(QStringLiteral("cápsula")));
    const int first = e->textCursor().selectionStart();
    // Case folding also covers accented capitals: "CÁPSULA" finds the next "cápsula".
    ASSERT_TRUE(form.findNext(QStringLiteral("CÁPSULA")));
    EXPECT_GT(e->textCursor().selectionStart(), first);
    // A failed find leaves the previous selection in place.
    EXPECT_FALSE(form.findNext(QStringLiteral("não existe na página")));
    EXPECT_EQ(e->textCursor().selectedText().toLower(), QStringLiteral("cápsula"));
    form.openFind();
    EXPECT_TRUE(form.findDialog()->isVisible());
    // The find dialog is not modal, so the page stays usable while it is open.
    EXPECT_FALSE(form.findDialog()->isModal());
}

TEST_F(ConsultWindow, MaterialsHierarchyPanelShowsTheChainOfTheFirstRow)
{
    // The materials page class adds the hierarchy button and panel to the common page.
    TFFarConsMate form(context);
    form.resize(1100, 700);
    form.show();
    EXPECT_TRUE(form.stateField()->isHidden());
    QStringList messages;
    form.showMessage = [&](const QString& m) { messages << m; };
    // Clicked before any page is written: there is no first row, so only the message appears.
    form.SpeedButton15->click(); // before any page: no row, no hierarchy
    EXPECT_EQ(messages, QStringList{kNoHierarchyMessage});
    EXPECT_TRUE(form.Panel4->isHidden());

    form.selectEntry(entryIndex(form, "00004"));
    form.execute();
    EXPECT_EQ(form.searchPanel()->height(), 75);
    ASSERT_TRUE(button(&form, "SpeedButton12"));
    EXPECT_EQ(button(&form, "SpeedButton12")->text(), QStringLiteral("Relatório"));
    form.SpeedButton15->click();
    // The count is still one, so a written page gives no new message.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(form.Panel4->isHidden());
    EXPECT_EQ(form.Panel4->height(), 305);
    // The search panel is disabled while the hierarchy panel shows, and enabled again when
    // SpeedButton6 runs the page.
    EXPECT_FALSE(form.searchPanel()->isEnabled());
    EXPECT_EQ(form.Titulo->text(), QStringLiteral("Hierarquia"));
    // firstRowHierarchy is the reference chain for the page's first row.
    const QStringList chain = firstRowHierarchy(edition, form.page(), form.currentRequest());
    // Eight labels; those past the chain's length must be empty.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(form.Labels[i]->text(), i < chain.size() ? chain[i] : QString()) << i;
    QDir().mkpath(kScreens);
    EXPECT_TRUE(form.grab().save(kScreens + QStringLiteral("/consulta_materiais_hierarquia.png")));
    form.findChild<QToolButton*>(QStringLiteral("SpeedButton6"))->click();
    EXPECT_TRUE(form.Panel4->isHidden());
    EXPECT_TRUE(form.searchPanel()->isEnabled());
}

TEST_F(ConsultWindow, ReportPreviewShowsThePrintedPage)
{
    ui::ConsultPage form(context, medicinesByProduct());
    form.show();
    form.selectEntry(entryIndex(form, "00001"));
    form.execute();
    bool shown = false;
    // The handler shows the dialog, saves the PDF through its SavePdf action, grabs a screenshot
    // and closes it before the print returns.
    print::ui::previewHandler() = [&](QPrintPreviewDialog& d) {
        shown = true;
        d.resize(900, 1000);
        d.show();
        QApplication::processEvents();
        QAction* savePdf = d.findChild<QAction*>(QStringLiteral("SavePdf"));
        EXPECT_TRUE(savePdf);
        if (savePdf)
            savePdf->trigger();
        QDir().mkpath(kScreens);
        EXPECT_TRUE(d.grab().save(kScreens + QStringLiteral("/consulta_medicamentos_relatorio.png")));
        d.close();
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    auto chooser = print::ui::pdfPathChooser();
    print::ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
    // SpeedButton1 prints; the handler above runs inside this call.
    button(&form, "SpeedButton1")->click();
    // Both hooks are reset right after the print, before any assertion can end the test.
    print::ui::previewHandler() = nullptr;
    print::ui::pdfPathChooser() = chooser;
    EXPECT_TRUE(shown);
    // "Salvar PDF" in the preview wrote the report with its header band.
    ASSERT_TRUE(QFile::exists(pdf));
    // pdftotext must be on the PATH; its text goes to standard output, read below.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Farmáquion - Edição 811")));
    EXPECT_TRUE(text.contains(QStringLiteral("Amoxicilina Triidratada")));
    EXPECT_TRUE(text.contains(QStringLiteral("Laboratório ( ICMS 18,0 % )")));
}

TEST(ConsultMenu, MainWindowOpensTheFormsInTabs)
{
    TFFarmaquiMenu window;
    QString error;
    // FormCreate opens the edition copy; on failure it fills error, which the assertion prints.
    ASSERT_TRUE(window.FormCreate(test::editionCopy(test::clearEdition()), &error)) << error.toStdString();
    struct Case {
        const char* form;
        const char* caption;
    } cases[] = {{"TFFarConsMedi", "Medicamentos-Medicamento"},
                 {"TFFarConsMate", "Materiais-Material"},
                 {"TFFarConsSol", "Soluções-Solução"}};
    for (const Case& c : cases) {
        // OpenInTab opens the form class under the caption and returns the widget it made.
        QWidget* w = window.OpenInTab(QString::fromLatin1(c.form), QString::fromUtf8(c.caption));
        auto* page = qobject_cast<ui::ConsultPage*>(w);
        ASSERT_TRUE(page) << c.form;
        // The new tab is made current and carries the caption given.
        EXPECT_EQ(window.RzPageControl1->tabText(window.RzPageControl1->currentIndex()), QString::fromUtf8(c.caption));
        EXPECT_STREQ(page->page().formClass, c.form);
    }
}

// The page went to the print through a hidden rich-text editor once
// (setPlainText, toPlainText). The print now takes the page's text as the
// page shows it: byte for byte what that round trip gave, for a written page
// and for text holding every character a text document rewrites.
TEST(ConsultPrint, ThePrintTakesThePageTextAsTheOldEditorRoundTripGaveIt)
{
    Edition edition;
    edition.open(test::editionCopy(test::clearEdition()));
    ui::SharedValues shared;
    ui::WindowContext context{edition, shared};
    ui::ConsultPage page(context, consult::solutionsByProduct());
    page.selectEntry(entryIndex(page, "00005"));
    page.execute();
    // Passes text through a QTextEdit and back, the reference the print must equal.
    auto roundTrip = [](const QString& text) {
        QTextEdit editor;
        editor.setPlainText(text);
        return editor.toPlainText();
    };
    // The print job's lines joined with newlines, compared as one string.
    auto printed = [&] { return page.printJob().lines.join(QLatin1Char('\n')); };
    const QString written = page.editor()->toPlainText();
    ASSERT_GT(written.count(QLatin1Char('\n')), 3);
    EXPECT_EQ(printed(), roundTrip(written));

    // No-break spaces, a tab, line and paragraph separators, bare and CRLF line ends, two
    // noncharacters, blank lines and lines padded with spaces.
    const QString awkward = QStringLiteral("a\u00A0b\tc\u2028d\u2029e\rf\r\ng\uFDD0h\uFDD1i\u00A0\n\n  j  \n");
    page.editor()->setPlainText(awkward);
    const QString shown = page.editor()->toPlainText();
    EXPECT_NE(shown, awkward); // the page's own document already rewrote some
    EXPECT_EQ(printed(), roundTrip(shown));
    // The same comparison is repeated on the UTF-8 bytes.
    EXPECT_EQ(printed().toUtf8(), roundTrip(shown).toUtf8());
}

namespace {

struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the tool named by FARQ_CLI under the pt_BR.UTF-8 locale, waits up to 60 seconds, and
// returns its exit code and both output streams.
CliRun runCli(const QStringList& args)
{
    const QString cli = qEnvironmentVariable("FARQ_CLI");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(cli, args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

// The command line writes the lines the window shows, with their colours and weights.
TEST(ConsultCli, LinesEqualWhatTheWindowShows)
{
    // FARQ_CLI must name the tool, or every run below would start nothing.
    ASSERT_FALSE(qEnvironmentVariable("FARQ_CLI").isEmpty());
    for (bool coded : {false, true}) {
        Edition edition;
        const QString path = test::editionCopy(coded ? test::codedEdition() : test::clearEdition());
        edition.open(path);
        // The state is saved in the edition file the tool also opens, so a case with no --estado
        // uses it in the window and in the tool.
        edition.saveState(QStringLiteral("ZF"));
        ui::SharedValues shared;
        ui::WindowContext context{edition, shared};
        // Each case owns its page, the product to choose and the options given to both window and
        // tool.
        struct Case {
            std::unique_ptr<ui::ConsultPage> form;
            const char* product;
            QStringList options;
        };
        std::vector<Case> cases;
        cases.push_back(
            {std::make_unique<ui::ConsultPage>(context, medicinesByProduct()), "00001", {"--estado", "RJ", "--pfab"}});
        cases.push_back({std::make_unique<ui::ConsultPage>(context, medicinesByProduct()),
                         "00002",
                         {}}); // the saved state: ZF, PMC
        cases.push_back({std::make_unique<TFFarConsMate>(context), "00004", {}});
        cases.push_back({std::make_unique<ui::ConsultPage>(context, solutionsByProduct()), "00005", {}});
        for (Case& c : cases) {
            ui::ConsultPage& form = *c.form;
            form.show();
            // The window's state and price box are set to match the options, so both sides write
            // the same page.
            if (c.options.contains(QStringLiteral("--estado")))
                form.stateField()->setCurrentIndex(form.stateField()->findText(QStringLiteral("Rio de Janeiro")));
            if (c.options.contains(QStringLiteral("--pfab")))
                form.pfabBox()->click();
            form.selectEntry(entryIndex(form, c.product));
            form.execute();
            const QStringList window = editorLines(form.editor());
            const QStringList args =
                QStringList{"--banco", path, "consulta", form.page().cliName, "--produto", c.product} + c.options;
            const CliRun text = runCli(args);
            ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
            QString out = QString::fromUtf8(text.out);
            ASSERT_TRUE(out.endsWith(QLatin1Char('\n')));
            // The tool's final newline is dropped, since the editor text has none.
            out.chop(1);
            EXPECT_EQ(out.split(QLatin1Char('\n')), window) << form.page().cliName << " coded " << coded;

            const CliRun json = runCli(args + QStringList{"--formato", "json"});
            ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
            const QJsonArray lines = QJsonDocument::fromJson(json.out).array();
            const QTextDocument* doc = form.editor()->document();
            ASSERT_EQ(lines.size(), doc->blockCount());
            for (int i = 0; i < doc->blockCount(); ++i) {
                const QJsonObject o = lines[i].toObject();
                const QTextCharFormat f = doc->findBlockByNumber(i).begin().fragment().charFormat();
                EXPECT_EQ(o.value("texto").toString(), window[i]);
                EXPECT_EQ(o.value("negrito").toBool(), f.fontWeight() == QFont::Bold) << i;
                EXPECT_EQ(o.value("cor").toString() == QLatin1String("azul"),
                          f.foreground().color() == QColor(0, 0, 255))
                    << i;
            }
        }
    }
}

TEST(ConsultCli, RefusesWhatThePageDoesNotOffer)
{
    const QString path = test::editionCopy(test::clearEdition());
    // Arguments, the exit code expected and text the error must contain.
    struct Case {
        QStringList args;
        int exitCode;
        const char* mentions;
    } cases[] = {
        {{"consulta", "materiais-produto", "--produto", "00004", "--estado", "SP"}, 2, "--estado"},
        {{"consulta", "solucoes-produto", "--produto", "00005", "--pmc"}, 2, "--pmc"},
        {{"consulta", "medicamentos-produto"}, 2, "--produto"},
        {{"consulta", "medicamentos-produto", "--produto", "00004"}, 2, "00004"}, // a material
        {{"consulta", "medicamentos-produto", "--produto", "00001", "--estado", "QQ"}, 2, "QQ"},
        {{"consulta", "medicamentos-produto", "--produto", "00001", "--pmc", "--pfab"}, 2, "--pfab"},
        {{"consulta", "medicamentos-produto", "--produto", "00001", "--formato", "xml"}, 2, "xml"},
        {{"consulta", "pagina-nenhuma"}, 2, "pagina-nenhuma"},
        {{"consulta", "solucoes-produto", "--produto", "00005", "--pdf", "/nao/existe/dir/x.pdf"}, 1, "x.pdf"},
    };
    for (const Case& c : cases) {
        // The edition path comes first, ahead of each case's arguments.
        const CliRun r = runCli(QStringList{"--banco", path} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.mentions)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
}

using test::pdfPages;
using test::pdfPageText;

TEST(ConsultPrint, EveryPageHasTheHeaderBandWithItsNumber)
{
    // A product sold in many presentations: a page of several printed pages.
    gen::GeneratorOptions o = test::codedEdition();
    // 180 presentations fill several printed pages.
    o.bigProductPresentations = 180;
    const QString path = test::editionCopy(o);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pagina.pdf"));
    // With --pdf the tool writes the file and prints nothing on standard output.
    const CliRun r = runCli(
        {"--banco", path, "consulta", "medicamentos-produto", "--produto", gen::known::kBigProduct, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 3);
    for (int i = 1; i <= pages; ++i) {
        const QString text = pdfPageText(pdf, i);
        EXPECT_TRUE(text.contains(QStringLiteral("Farmáquion - Edição 812"))) << i;
        // The \b after the number keeps "Página 1" from matching on page 10 and above, where the
        // text reads "Página 10".
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Página\\s+%1\\b").arg(i)))) << i;
        // Data must be followed by some text on every page.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Data\\s+\\S")))) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("Medicamentos"))) << i;
    }
    // The text flows on: the first page starts with the headings, the last ends with the last row.
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("Apresentação")));
    // The headings are not repeated on the second page.
    EXPECT_FALSE(pdfPageText(pdf, 2).contains(QStringLiteral("Apresentação")));
}
