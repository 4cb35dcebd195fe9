// The windows of the code pages, offscreen: made by the registry from their
// descriptions, their fields and toolbars, the typed TISS and TUSS codes and
// the family the menu chose, the editable pages' print, Enter, and the
// command line writing exactly what each window shows.
#include "app/window_registry.h"
#include "catalogue/edition.h"
#include "consult/page_catalogue.h"
#include "consult/ui/consult_page.h"
#include "consult/ui/lookup_field.h"
#include "print/ui/print_preview.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"
#include "support/print_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace farq;
using namespace farq::consult;

namespace {

// Drives each code page offscreen through the window registry, as the main menu does, and checks
// the written page against the page writer, the printed PDF and the command-line tool. The
// CodeWindow fixture gives every test a fresh copy of an edition with code rows and builds pages
// with a WindowContext over that edition and a SharedValues object. The family a menu chose is set
// on the shared values before a page opens. Tests then change it to show that a tab already open
// keeps the family it took. A page counts as correct when its editor text equals runPage for the
// same request, when its report holds the expected words, and when the tool's text and JSON lines
// equal the editor's lines.
const QString kScreens = QStringLiteral("/work/screens");

// Generator options for a coded or clear test edition, with codeRows switched on so the code pages
// have rows to list. The fixture and the command-line test both build from it, so the window and
// the tool read the same kind of data.
gen::GeneratorOptions codeEdition(bool coded)
{
    gen::GeneratorOptions o = coded ? test::codedEdition() : test::clearEdition();
    o.codeRows = true;
    return o;
}

// Splits at every newline, so an empty editor gives one empty string. The tool's output ends in a
// newline the editor lacks, which is why that output is chopped before the same split.
QStringList editorLines(const QPlainTextEdit* e) { return e->toPlainText().split(QLatin1Char('\n')); }

// Searches the whole widget tree under the form by object name and returns null when no button has
// that name; callers that click the result guard it first where a miss would crash.
QToolButton* button(QWidget* form, const char* name)
{
    return form->findChild<QToolButton*>(QString::fromLatin1(name));
}

// Index of the first entry whose trimmed code equals the given code, or -1 when none does. The
// trim lets a padded code in the list match the bare constant. Tests that need the entry check the
// index is not negative first.
int entryIndex(const ui::LookupField* field, const char* code)
{
    for (std::size_t i = 0; i < field->entries().size(); ++i)
        if (field->entries()[i].code.trimmed() == QLatin1String(code))
            return int(i);
    return -1;
}

// Fixture for pages opened the way the main menu opens them; SetUp loads the edition before any
// page is built from the context.
class CodeWindow : public ::testing::Test {
protected:
    // Each test opens its own copy, so a test that changes data leaves the others untouched.
    void SetUp() override { edition.open(test::editionCopy(codeEdition(false))); }
    // The page as the main menu makes it: through the registry.
    std::unique_ptr<ui::ConsultPage> open(const char* formClass)
    {
        // A null entry fails the test and returns null; every caller stops on ASSERT_TRUE before
        // touching the page.
        const ui::WindowEntry* entry = ui::findWindow(QLatin1String(formClass));
        EXPECT_TRUE(entry) << formClass;
        if (!entry)
            return nullptr;
        // Every code page is expected to be hosted as a tab.
        EXPECT_EQ(entry->hosting, ui::Hosting::Tab);
        // The cast gives null when the created widget is not a ConsultPage, which also fails the
        // test; from here the unique_ptr owns the page and destroys it when the caller's pointer
        // leaves scope.
        std::unique_ptr<ui::ConsultPage> form(qobject_cast<ui::ConsultPage*>(ui::createWindow(*entry, context)));
        EXPECT_TRUE(form) << formClass;
        if (form) {
            // A fixed size and a shown window make the layout run, so the panel heights and hidden
            // states read by the tests are those of a laid-out page.
            form->resize(1100, 700);
            form->show();
        }
        return form;
    }
    Edition edition;
    ui::SharedValues shared;
    // Declared after edition and shared because members are built in declaration order and the
    // context is built from both.
    ui::WindowContext context{edition, shared};
};

TEST_F(CodeWindow, EveryCodePageOpensWithItsFieldsAndToolbar)
{
    // Object name and label of one lookup, listed in the order the page declares its lookups.
    struct Field {
        const char* name;
        const char* label;
    };
    // What one page must offer: its lookups, the button that runs it, the search panel height once
    // a result shows, whether the result editor is writable, the toolbar buttons left visible, and
    // whether it opens already on the result screen.
    struct Case {
        const char* form;
        std::vector<Field> fields;
        const char* execute;
        int panel;
        bool editable;
        std::vector<const char*> toolbar; // visible buttons
        // Only TfrmConsultaPorTuss sets this; every other page starts on the search screen.
        bool resultFromStart = false;
    } cases[] = {
        {"TFFarConsMediCod",
         {{"wwDBLookupCombo1", "Medicamento"}, {"wwDBLookupCombo2", "Laboratório"}},
         "SpeedButton6",
         60,
         true,
         {"SpeedButton5", "SpeedButton3", "SpeedButton4", "SpeedButton1", "SpeedButton2"}},
        {"TFFarConsMateCod",
         {{"wwDBLookupCombo1", "Material"}, {"wwDBLookupCombo2", "Laboratório"}},
         "SpeedButton6",
         70,
         true,
         {"SpeedButton5", "SpeedButton3", "SpeedButton4", "SpeedButton1", "SpeedButton2"}},
        {"TFFarConsSolCod",
         {{"wwDBLookupCombo1", "Solução"}, {"wwDBLookupCombo3", "Laboratório"}},
         "SpeedButton6",
         102,
         true,
         {"SpeedButton5", "SpeedButton3", "SpeedButton4", "SpeedButton1", "SpeedButton2"}},
        {"TFFarConsultaEAN",
         {{"wwDBLookupCombo1", "Medicamento"}, {"wwDBLookupCombo4", "Laboratório"}},
         "SpeedButton6",
         95,
         false,
         {"SpeedButton5", "SpeedButton3", "SpeedButton4", "SpeedButton1", "SpeedButton2"}},
        {"TFFarConsultaTiss",
         {{"edtTiss", "Código Tiss"}},
         "SpeedButton6",
         95,
         false,
         {"SpeedButton5", "SpeedButton3", "SpeedButton4", "SpeedButton1", "SpeedButton2"}},
        {"TFFarConsMateTiss",
         {{"wwDBLookupCombo1", "Material"}, {"wwDBLookupCombo4", "Laboratório"}},
         "SpeedButton1",
         75,
         false,
         {"SpeedButton9", "SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13"}},
        {"TFFarConsSolTiss",
         {{"wwDBLookupCombo1", "Solução"}, {"wwDBLookupCombo4", "Laboratório"}},
         "SpeedButton6",
         85,
         false,
         {"SpeedButton5", "SpeedButton3", "SpeedButton4", "SpeedButton1", "SpeedButton2"}},
        {"TfrmConsultaTUSS",
         {{"wwDBLookupCombo1", "Medicamento"}, {"wwDBLookupCombo2", "Laboratório"}},
         "SpeedButton6",
         60,
         true,
         {"SpeedButton5", "SpeedButton3", "SpeedButton4", "SpeedButton1", "SpeedButton2"}},
        {"TfrmConsultaPorTuss", {{"edtTiss", "Código TUSS"}}, "SpeedButton6", 95, false, {"SpeedButton1"}, true},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<ui::ConsultPage> form = open(c.form);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->objectName(), QLatin1String(c.form));
        // The counts must agree before field(i) is read, or the loop below could index past the
        // page's fields.
        ASSERT_EQ(form->page().lookups.size(), c.fields.size()) << c.form;
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            const ui::LookupField* f = form->field(int(i));
            EXPECT_EQ(f->input()->objectName(), QLatin1String(c.fields[i].name)) << c.form;
            EXPECT_EQ(f->label()->text(), QString::fromUtf8(c.fields[i].label)) << c.form;
            // The one widget of that name (the hidden state list gives its name up).
            EXPECT_EQ(form->findChildren<QWidget*>(QLatin1String(c.fields[i].name)).size(), 1) << c.form;
        }
        // No code page shows the state list or the PMC box.
        EXPECT_TRUE(form->stateField()->isHidden()) << c.form;
        EXPECT_TRUE(form->pmcBox()->isHidden()) << c.form;
        // The search screen, or for the TUSS search the empty page below the strip.
        EXPECT_EQ(form->resultScreen(), c.resultFromStart) << c.form;
        // A page that opens on the result screen already has its panel at the final height and
        // nothing written until it runs.
        if (c.resultFromStart) {
            EXPECT_EQ(form->searchPanel()->height(), c.panel);
            EXPECT_TRUE(form->editor()->toPlainText().isEmpty());
        }
        // Visible buttons in child order. The comparison with the expected vector is
        // order-sensitive, so each expected list follows the toolbar's own order;
        // TFFarConsMateTiss shows SpeedButton9 to SpeedButton13 and runs from SpeedButton1.
        std::vector<QString> shown;
        for (QToolButton* b : form->toolbar()->findChildren<QToolButton*>())
            if (!b->isHidden())
                shown.push_back(b->objectName());
        std::vector<QString> expected;
        for (const char* b : c.toolbar)
            expected.push_back(QLatin1String(b));
        EXPECT_EQ(shown, expected) << c.form;

        // Every run button is captioned "Executar", whatever its object name.
        QToolButton* run = button(form.get(), c.execute);
        ASSERT_TRUE(run) << c.form;
        EXPECT_EQ(run->text(), QStringLiteral("Executar"));
        run->click();
        EXPECT_TRUE(form->resultScreen()) << c.form;
        // Once the result shows, the search panel must take the page's own height from the table,
        // e.g. 60 for medicines by code, 102 for solutions by code.
        EXPECT_EQ(form->searchPanel()->height(), c.panel) << c.form;
        // Editable pages take typed lines into the editor; the others are read-only.
        EXPECT_EQ(form->editor()->isReadOnly(), !c.editable) << c.form;
        // Both fields empty: the whole family (or the empty code), as the writer writes it.
        const std::optional<Page> page = runPage(edition, form->page(), form->currentRequest());
        ASSERT_TRUE(page);
        EXPECT_EQ(form->editor()->toPlainText(), page->plainText()) << c.form;
    }
}

TEST_F(CodeWindow, TissCodeIsCompletedShownAndSearchedInTheFamilyOfTheMenuThatOpenedIt)
{
    // The family is set before the page opens, which is when the tab takes it.
    shared.tissFamily = QLatin1Char('M');
    const std::unique_ptr<ui::ConsultPage> form = open("TFFarConsultaTiss");
    ASSERT_TRUE(form);
    QLineEdit* code = form->field(0)->edit();
    ASSERT_TRUE(code);
    // Three digits only. After the run the field holds them left-padded with zeros to ten
    // characters: 123 becomes 0000000123.
    QTest::keyClicks(code, QStringLiteral("123"));
    // Enter runs the page.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(form->resultScreen());
    // Running again from the button keeps the padded code and finds the same product.
    button(form.get(), "SpeedButton6")->click();
    EXPECT_EQ(code->text(), QStringLiteral("0000000123")); // the user sees the code searched
    EXPECT_TRUE(form->editor()->toPlainText().contains(QStringLiteral("Comprimido de EAN curto")));
    // The other fixture product must be absent from a search made in family M.
    EXPECT_FALSE(form->editor()->toPlainText().contains(QStringLiteral("Bolsa de TISS comum")));
    // Another TISS item is chosen from "Soluções": this tab keeps the family
    // of the menu that opened it.
    shared.tissFamily = QLatin1Char('S');
    button(form.get(), "SpeedButton3")->click(); // "Retrocede" runs again with the current code
    EXPECT_TRUE(form->editor()->toPlainText().contains(QStringLiteral("Comprimido de EAN curto")));
    EXPECT_FALSE(form->editor()->toPlainText().contains(QStringLiteral("Bolsa de TISS comum")));
    // The request last written still carries M, not the S now in the shared values.
    EXPECT_EQ(form->lastWritten()->family, QLatin1Char('M'));
    // "Limpar seleção" empties the page (and the code).
    button(form.get(), "SpeedButton5")->click();
    EXPECT_TRUE(form->editor()->toPlainText().isEmpty());
    EXPECT_TRUE(code->text().isEmpty());
}

TEST_F(CodeWindow, TussPagesKeepTheFamilyOfTheMenuThatOpenedThem)
{
    shared.tussFamily = QLatin1Char('I');
    const std::unique_ptr<ui::ConsultPage> listing = open("TfrmConsultaTUSS");
    ASSERT_TRUE(listing);
    ui::LookupField* products = listing->field(0);
    ui::LookupField* labs = listing->field(1);
    EXPECT_EQ(products->label()->text(), QStringLiteral("Material"));
    EXPECT_GE(entryIndex(products, gen::known::kCodeMaterial), 0);
    EXPECT_LT(entryIndex(products, gen::known::kCodeMedicine), 0); // medicines are not listed
    // The laboratory lookup must hold exactly as many entries as laboratories flagged FarLabmat =
    // 'S' in the edition.
    const DataSet flagged =
        edition.db().query(QStringLiteral("select FARLABCODIGO from FARLABORATORIOS where FarLabmat = 'S'"));
    EXPECT_EQ(labs->entries().size(), flagged.size());

    // With one laboratory chosen, the run lists the materials of that laboratory.
    labs->select(entryIndex(labs, gen::known::kCodeLaboratory));
    button(listing.get(), "SpeedButton6")->click();
    EXPECT_TRUE(listing->editor()->toPlainText().contains(QStringLiteral("Material de Códigos Curtos")));
    // Another TUSS item is chosen from "Soluções": the old page keeps its
    // lists and its family.
    shared.tussFamily = QLatin1Char('S');
    // The search page opens after the family changed to S and takes S; the listing, opened under
    // I, must not follow.
    const std::unique_ptr<ui::ConsultPage> search = open("TfrmConsultaPorTuss");
    ASSERT_TRUE(search);
    // Running the listing again checks that it neither rebuilt its lists nor took the new family.
    listing->execute();
    EXPECT_EQ(products->label()->text(), QStringLiteral("Material"));
    EXPECT_TRUE(listing->editor()->toPlainText().contains(QStringLiteral("Material de Códigos Curtos")));
    EXPECT_FALSE(listing->editor()->toPlainText().contains(QStringLiteral("Solução de Códigos Curtos")));

    // The search: exact code, in the family of its own TUSS item; Enter runs it.
    QLineEdit* code = search->field(0)->edit();
    // Eight digits, kept as typed. Unlike the TISS field, no padding is added.
    QTest::keyClicks(code, QStringLiteral("30303031"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(code->text(), QStringLiteral("30303031"));
    EXPECT_TRUE(search->editor()->toPlainText().contains(QStringLiteral("Bolsa de TISS próprio")));
    EXPECT_TRUE(search->editor()->isReadOnly());
    // A later item of another family leaves this tab's family as it was.
    shared.tussFamily = QLatin1Char('M');
    // The search runs again after the shared family moved to M and still finds its row in family
    // S.
    search->execute();
    EXPECT_TRUE(search->editor()->toPlainText().contains(QStringLiteral("Bolsa de TISS próprio")));
}

TEST_F(CodeWindow, EnterRunsEveryCodePage)
{
    // Whether Enter is expected to switch the page to its result screen.
    struct Case {
        const char* form;
        bool runs;
    } cases[] = {{"TFFarConsSolCod", true},  {"TFFarConsSolTiss", true}, {"TFFarConsMediCod", true},
                 {"TFFarConsMateCod", true}, {"TFFarConsultaEAN", true}, {"TFFarConsMateTiss", true},
                 {"TfrmConsultaTUSS", true}};
    for (const Case& c : cases) {
        const std::unique_ptr<ui::ConsultPage> form = open(c.form);
        ASSERT_TRUE(form);
        // Enter in each of the first two fields, with nothing chosen, must already run the page.
        for (int field = 0; field < 2; ++field) {
            QComboBox* combo = form->field(field)->combo();
            combo->setFocus();
            // The key goes to the combo's line edit, where the user's keys land.
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
            EXPECT_EQ(form->resultScreen(), c.runs) << c.form << " field " << field;
        }
    }
}

// The text the report of a page prints, read back from its PDF.
QString printedText(ui::ConsultPage& form)
{
    // The directory and its PDF are deleted when this function returns, after pdftotext has read
    // the file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    // The current chooser is kept so the process-wide hook can be put back for the tests that
    // follow.
    auto chooser = print::ui::pdfPathChooser();
    // Every save goes to the temporary path; the lambda holds pdf by reference, so it is only
    // valid during this call.
    print::ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
    // The preview is never shown. Its SavePdf action is triggered at once, which writes the file
    // through the chooser above; with no such action nothing is written and the caller gets empty
    // text.
    print::ui::previewHandler() = [](QPrintPreviewDialog& d) {
        if (QAction* save = d.findChild<QAction*>(QStringLiteral("SavePdf")))
            save->trigger();
    };
    form.printPage();
    // Both hooks are reset straight after printing, before any assertion can end the test.
    print::ui::previewHandler() = nullptr;
    print::ui::pdfPathChooser() = chooser;
    QProcess p;
    // pdftotext must be on the PATH; "-" sends the text to standard output, read below, and
    // -layout keeps words of one line together.
    p.start(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    // Waits up to 30 seconds. A missing tool or a timeout gives empty output, which the caller
    // asserts against.
    p.waitForFinished(30000);
    // The PDF's text keeps the words, not the exact width of the gaps between them.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

TEST_F(CodeWindow, ReportsPrintTheirFormsAndWhatTheUserTyped)
{
    // One report case: the product chosen, the code typed, words that must be printed and words
    // that must not.
    struct Case {
        const char* form;
        const char* product; // chosen in the product field
        const char* typed;   // typed into the code field
        QStringList printed;
        QStringList notPrinted;
    } cases[] = {
        {"TFFarConsMediCod",
         gen::known::kCodeMedicine,
         nullptr,
         {"Farmáquion - Edição 811", "Medicamentos (Códigos)", "Medicamento de Códigos Curtos", "Nota digitada"},
         {}},
        // This form's own title; no product label (the page shows no product name either).
        {"TFFarConsMateCod",
         gen::known::kCodeMaterial,
         nullptr,
         {"Farmaquíon - Edição 811", "Materiais (Códigos)", "Nota digitada"},
         {"Material de Códigos Curtos"}},
        {"TFFarConsSolCod", gen::known::kCodeSolution, nullptr, {"Soluções  (Códigos)", "Nota digitada"}, {}},
        {"TfrmConsultaTUSS", gen::known::kCodeMedicine, nullptr, {"Medicamentos (Códigos)", "Nota digitada"}, {}},
        {"TFFarConsultaEAN", gen::known::kCodeMedicine, nullptr, {"EAN / TISS"}, {"Nota digitada"}},
        {"TFFarConsultaTiss", nullptr, "123", {"EAN / TISS", "Comprimido de EAN curto"}, {}},
        {"TFFarConsMateTiss", gen::known::kCodeMaterial, nullptr, {"CONSULTA TISS"}, {}},
        {"TFFarConsSolTiss", gen::known::kCodeSolution, nullptr, {"CONSULTA TISS"}, {}},
        // The tag "TUSS" leaves the subtitle as it is.
        {"TfrmConsultaPorTuss", nullptr, "10101012", {"Medicamentos", "Xarope de TUSS repetido"}, {"EAN / TISS"}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<ui::ConsultPage> form = open(c.form);
        ASSERT_TRUE(form);
        // The product is chosen by its index in the page's main field.
        if (c.product)
            form->selectEntry(entryIndex(form->mainField(), c.product));
        // Only the code pages with a typed code get text in their first field.
        if (c.typed)
            form->field(0)->edit()->setText(QLatin1String(c.typed));
        form->execute();
        // The user adds a line to the page (only the editable pages take it).
        QPlainTextEdit* e = form->editor();
        // The cursor moves to the end so the note follows the written page. Read-only pages ignore
        // the keys, so their print has no note.
        e->setFocus();
        e->moveCursor(QTextCursor::End);
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClicks(e, QStringLiteral("Nota digitada"));
        const QString text = printedText(*form);
        ASSERT_FALSE(text.isEmpty()) << c.form;
        // The expected words are simplified like the PDF text, so the double space in "Soluções
        // (Códigos)" becomes one before the search.
        for (const QString& t : c.printed)
            EXPECT_TRUE(text.contains(t.simplified())) << c.form << ": " << t << "\n" << text;
        // Words that must be absent are searched as written.
        for (const QString& t : c.notPrinted)
            EXPECT_FALSE(text.contains(t)) << c.form << ": " << t;
    }
}

// The command line writes the lines each window shows, with their colours and weights.
TEST(CodePagesCli, LinesEqualWhatTheWindowShows)
{
    // The whole comparison runs once on a clear edition and once on a coded one, each opened
    // fresh.
    for (bool coded : {false, true}) {
        Edition edition;
        const QString path = test::editionCopy(codeEdition(coded));
        edition.open(path);
        ui::SharedValues shared;
        ui::WindowContext context{edition, shared};
        // page returns the page description; product, laboratory and typed are applied to the
        // window and passed to the tool; a non-zero family goes to the shared values and to
        // --familia.
        struct Case {
            PageDescription const& (*page)();
            const char* product;
            const char* laboratory;
            const char* typed;
            char family;
        } cases[] = {
            {medicinesByCode, gen::known::kCodeMedicine, nullptr, nullptr, 0},
            {materialsByCode, nullptr, gen::known::kCodeLaboratory, nullptr, 0},
            {solutionsByCode, gen::known::kCodeBoundarySolution, gen::known::kCodeLaboratory, nullptr, 0},
            {medicinesByEan, nullptr, gen::known::kCodeLaboratory, nullptr, 0},
            {searchByTiss, nullptr, nullptr, "123", 'S'},
            {materialsByTiss, gen::known::kCodeBoundaryMaterial, nullptr, nullptr, 0},
            {solutionsByTiss, nullptr, nullptr, nullptr, 0},
            {tussListing, nullptr, gen::known::kCodeLaboratory, nullptr, 'I'},
            {searchByTuss, nullptr, nullptr, gen::known::kTussMedicine, 'M'},
        };
        for (const Case& c : cases) {
            const PageDescription& page = c.page();
            // The tool opens the same edition file as the window, named by --banco, and the page
            // by its command-line name.
            QStringList args{"--banco", path, "consulta", QLatin1String(page.cliName)};
            if (c.family) {
                // Both families are set, so window and tool agree whichever kind of page this is.
                shared.tissFamily = shared.tussFamily = QLatin1Char(c.family);
                args << "--familia" << QString(QLatin1Char(c.family));
            }
            // The page is built straight from its description, without the registry.
            ui::ConsultPage form(context, page);
            form.show();
            if (c.product) {
                form.field(0)->select(entryIndex(form.field(0), c.product));
                args << "--produto" << QLatin1String(c.product);
            }
            if (c.laboratory) {
                form.field(1)->select(entryIndex(form.field(1), c.laboratory));
                args << "--laboratorio" << QLatin1String(c.laboratory);
            }
            if (c.typed) {
                form.field(0)->edit()->setText(QLatin1String(c.typed));
                // The typed code goes under the first lookup's own option name.
                args << QLatin1String(page.lookups.at(0).cliOption) << QLatin1String(c.typed);
            }
            form.execute();
            const QStringList window = editorLines(form.editor());
            // More lines than headings means rows were written, so the test never compares two
            // pages of headings only.
            ASSERT_GT(window.size(), int(page.headings.size())) << page.cliName << " has rows";

            const test::CliRun text = test::runCli(args);
            ASSERT_EQ(text.code, 0) << text.err.toStdString();
            QString out = QString::fromUtf8(text.out);
            // The tool ends its output with a newline the editor text lacks; it is dropped before
            // the split.
            ASSERT_TRUE(out.endsWith(QLatin1Char('\n')));
            out.chop(1);
            EXPECT_EQ(out.split(QLatin1Char('\n')), window) << page.cliName << " coded " << coded;

            // The same run in JSON gives one object per editor line with its text, weight and
            // colour.
            const test::CliRun json = test::runCli(args + QStringList{"--formato", "json"});
            ASSERT_EQ(json.code, 0) << json.err.toStdString();
            const QJsonArray lines = QJsonDocument::fromJson(json.out).array();
            const QTextDocument* doc = form.editor()->document();
            ASSERT_EQ(lines.size(), doc->blockCount()) << page.cliName;
            for (int i = 0; i < doc->blockCount(); ++i) {
                const QJsonObject o = lines[i].toObject();
                const QTextBlock block = doc->findBlockByNumber(i);
                if (block.text().isEmpty())
                    continue; // an empty line carries no characters to read a format from
                // The first fragment's format stands for the whole line.
                const QTextCharFormat f = block.begin().fragment().charFormat();
                EXPECT_EQ(o.value("texto").toString(), window[i]);
                EXPECT_EQ(o.value("negrito").toBool(), f.fontWeight() == QFont::Bold) << page.cliName << " " << i;
                const QString colour = o.value("cor").toString();
                // Blue is exactly RGB 0,0,255 and red exactly 255,0,0. Each colour name must
                // appear in the JSON on exactly the lines where the editor uses that colour, and
                // on no others.
                EXPECT_EQ(colour == QLatin1String("azul"), f.foreground().color() == QColor(0, 0, 255))
                    << page.cliName << " " << i;
                EXPECT_EQ(colour == QLatin1String("vermelho"), f.foreground().color() == QColor(255, 0, 0))
                    << page.cliName << " " << i;
            }
        }
    }
}

} // namespace
