// The laboratory and substance windows, offscreen: their search strips,
// Enter, "Avança" at the last laboratory, the substance page's "Limpar
// seleção" and "Gerar .txt", the print's search text, the main menu, and the
// command line writing the very lines (and file) the windows do.
#include "app/UFarmaquiMenu.h"
#include "catalogue/edition.h"
#include "consult/page_catalogue.h"
#include "consult/page_print.h"
#include "consult/ui/UFarmaquiConsMediSubs.h"
#include "consult/ui/consult_page.h"
#include "consult/ui/lookup_field.h"
#include "support/boundary_messages.h"
#include "support/edition_fixture.h"
#include "support/print_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace farq;
using namespace farq::consult;

namespace {

const QString kScreens = QStringLiteral("/work/screens");

// Position of the entry whose trimmed code equals the wanted code, or -1 when none does. Only the
// entry side is trimmed, so a padded entry like "001  " matches "001", but a padded argument never
// matches. Callers that need a hit guard it with ASSERT_GE; the others pass the index straight on.
int entryIndex(const std::vector<ListEntry>& entries, const QString& code)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].code.trimmed() == code)
            return int(i);
    return -1;
}
// Same lookup over a laboratory page's own entry list, for a code written as a Latin-1 literal.
int entryIndex(const ui::ConsultPage& page, const char* code)
{
    return entryIndex(page.entries(), QString::fromLatin1(code));
}

// The tool button with this object name anywhere under the form; findChild returns null when no
// child has it.
QToolButton* button(QWidget* form, const char* name)
{
    return form->findChild<QToolButton*>(QString::fromLatin1(name));
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Result of one command-line run. code stays -1 unless the process ended normally. out keeps the
// raw stdout bytes, because they are compared line by line or parsed as JSON. err holds stderr
// decoded as UTF-8.
struct CliRun {
    int code = -1;
    QByteArray out;
    QString err;
};

// The command line with the Brazilian numbers the windows of these tests use.
CliRun runCli(const QStringList& args)
{
    // The program path comes from the FARQ_CLI environment variable. Every other variable of the
    // test's environment is passed on unchanged.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // pt_BR numbers give decimal commas, as in "ICMS 18,0 %", so the text matches the windows
    // exactly.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("FARQ_CLI"), args);
    // Waits up to two minutes. A timeout is only recorded as a failure; the run goes on and
    // returns whatever was read.
    EXPECT_TRUE(p.waitForFinished(120000));
    CliRun r;
    // A crash maps to -1 rather than a leftover exit code, so the ASSERT_EQ(code, 0) checks cannot
    // pass by accident.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Clear or coded edition, with laboratorySubstanceRows switched on so the copy holds rows for
// these four pages.
gen::GeneratorOptions editionFor(bool coded)
{
    gen::GeneratorOptions o = coded ? test::codedEdition() : test::clearEdition();
    o.laboratorySubstanceRows = true;
    return o;
}

// Each test opens a fresh copy of the clear edition in SetUp. context is built from edition and
// shared, so it must stay declared after both: members are initialised in declaration order.
class LaboratoryWindows : public ::testing::Test {
protected:
    void SetUp() override { edition.open(test::editionCopy(editionFor(false))); }
    Edition edition;
    ui::SharedValues shared;
    ui::WindowContext context{edition, shared};
};

} // namespace

TEST_F(LaboratoryWindows, SearchStripsAndResultScreensOfTheThreePages)
{
    edition.saveState(QStringLiteral("MG"));
    // priceBoxes says whether the PMC box is shown and checked. panelHeight is the search panel's
    // height on the result screen. findHint is SpeedButton2's tooltip, and firstLine is the page's
    // first line.
    struct Case {
        const PageDescription& page;
        bool priceBoxes;
        int panelHeight;
        const char* findHint;
        const char* firstLine;
    } cases[] = {
        {medicinesByLaboratory(), true, 75, "Localização Rápida de Produtos", "Medicamento  ( ICMS 18,0 % )"},
        {materialsByLaboratory(), false, 80, "Localização Rápida de Produtos", "Materiais"},
        {solutionsByLaboratory(), false, 80, "Localizar", "Solução"},
    };
    // Each page gets a new form over the same edition and the same saved state.
    for (const Case& c : cases) {
        ui::ConsultPage form(context, c.page);
        form.resize(1100, 700);
        form.show();
        EXPECT_EQ(form.objectName(), QLatin1String(c.page.formClass));
        EXPECT_EQ(form.searchField()->objectName(), QStringLiteral("wwDBLookupCombo1"));
        EXPECT_EQ(form.mainField()->label()->text(), QStringLiteral("Laboratório"));
        EXPECT_FALSE(form.stateField()->isHidden()) << c.page.formClass;
        EXPECT_EQ(form.stateField()->currentText(), QStringLiteral("Minas Gerais")); // the saved state
        EXPECT_EQ(!form.pmcBox()->isHidden(), c.priceBoxes) << c.page.formClass;
        EXPECT_EQ(form.pmcBox()->isChecked(), c.priceBoxes);
        EXPECT_EQ(button(&form, "SpeedButton2")->toolTip(), QString::fromUtf8(c.findHint));
        // Choosing a laboratory does not write the page; "Executar" does.
        form.searchField()->setCurrentIndex(entryIndex(form, "001"));
        EXPECT_TRUE(form.editor()->toPlainText().isEmpty()) << c.page.formClass;
        button(&form, "SpeedButton6")->click();
        EXPECT_TRUE(form.resultScreen());
        EXPECT_EQ(form.searchPanel()->height(), c.panelHeight) << c.page.formClass;
        // The expected page comes from runPage with the request the form itself builds, so the
        // window must show exactly that text.
        const std::optional<Page> expected = runPage(edition, c.page, form.currentRequest());
        ASSERT_TRUE(expected);
        EXPECT_EQ(form.editor()->toPlainText(), expected->plainText());
        EXPECT_EQ(form.editor()->document()->firstBlock().text(), QString::fromUtf8(c.firstLine));
        // The page begins with the caret word: the caret at its start.
        EXPECT_EQ(form.editor()->textCursor().position(), 0) << c.page.formClass;
        // The state list is read anew by every page.
        form.stateField()->setCurrentIndex(form.stateField()->findText(QStringLiteral("Rondônia")));
        form.execute();
        // formClass is a const char*, so it is wrapped in std::string to compare text rather than
        // pointers.
        if (c.page.formClass == std::string("TFFarConsMedLab")) {
            EXPECT_EQ(form.editor()->document()->firstBlock().text(), QStringLiteral("Medicamento  ( ICMS 17,5 % )"));
        }
    }
}

// Enter in the search field runs every laboratory page.
TEST_F(LaboratoryWindows, EnterRunsEveryLaboratoryPage)
{
    // The same flow for all three laboratory pages: pick laboratory "001", then press Return.
    for (const PageDescription* page : {&medicinesByLaboratory(), &materialsByLaboratory(), &solutionsByLaboratory()}) {
        ui::ConsultPage form(context, *page);
        form.show();
        form.searchField()->setCurrentIndex(entryIndex(form, "001"));
        // The key goes to the combo's line edit, so the search combo has to be editable or
        // lineEdit() would be null.
        QTest::keyClick(form.searchField()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(form.resultScreen()) << page->formClass;
        EXPECT_FALSE(form.editor()->toPlainText().isEmpty()) << page->formClass;
    }
}

TEST_F(LaboratoryWindows, AvancaAtTheLastLaboratoryRewritesItsPage)
{
    ui::ConsultPage form(context, solutionsByLaboratory());
    form.show();
    // Index of the last laboratory. The ASSERT_GT guarantees at least two entries, so last - 1 is
    // a valid start.
    const int last = int(form.entries().size()) - 1;
    ASSERT_GT(last, 0);
    // Starting one before the end and running the page first means the first "Avança" lands
    // exactly on the last laboratory.
    form.selectEntry(last - 1);
    form.execute();
    button(&form, "SpeedButton4")->click(); // "Avança" to the last
    EXPECT_EQ(form.currentEntry(), last);
    const QString lastPage = form.editor()->toPlainText();
    // The editor is emptied so that equal text after the second click proves the page was written
    // again, not left over.
    form.editor()->clear();
    button(&form, "SpeedButton4")->click(); // at the last: the same laboratory again
    EXPECT_EQ(form.currentEntry(), last);
    EXPECT_EQ(form.editor()->toPlainText(), lastPage);
    EXPECT_FALSE(lastPage.isEmpty());
}

TEST_F(LaboratoryWindows, MedicinesPageInTheFreeTradeZone)
{
    ui::ConsultPage form(context, medicinesByLaboratory());
    form.resize(1280, 720);
    form.show();
    // The free trade zone entry switches the medicines page to its three price columns.
    form.stateField()->setCurrentIndex(form.stateField()->findText(QStringLiteral("Zona Franca de Manaus")));
    form.selectEntry(entryIndex(form, "001"));
    form.execute();
    const QStringList lines = form.editor()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 3);
    // lines[1] is the column heading; at 1280 wide both it and the first product row (lines[3])
    // are 127 characters.
    EXPECT_EQ(lines[1].size(), 127);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Preço 17%  Preço 17.5%    Preço 18%")));
    EXPECT_EQ(lines[3].size(), 127) << lines[3];
    QDir().mkpath(kScreens);
    // grab() renders the widget offscreen, and the PNG goes into kScreens.
    EXPECT_TRUE(form.grab().save(kScreens + QStringLiteral("/i10_medicamentos_laboratorio_zf.png")));
}

TEST_F(LaboratoryWindows, SubstancePageStripLimparSelecaoAndNavigation)
{
    TFFarConsMedSubs form(context);
    form.resize(1100, 700);
    form.show();
    // Making the form the active window lets the focus given after "Limpar seleção" show up in
    // QApplication::focusWidget at the end of the test.
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(form.objectName(), QStringLiteral("TFFarConsMedSubs"));
    // The substance field first, then the product field; no state list.
    ASSERT_TRUE(form.field(0) && form.field(1));
    EXPECT_EQ(form.field(0)->combo()->objectName(), QStringLiteral("wwDBLookupCombo2"));
    EXPECT_EQ(form.field(0)->label()->text(), QStringLiteral("Substância"));
    EXPECT_EQ(form.field(1)->combo()->objectName(), QStringLiteral("wwDBLookupCombo1"));
    EXPECT_EQ(form.field(1)->label()->text(), QStringLiteral("Medicamento"));
    EXPECT_EQ(form.searchField(), form.field(0)->combo());
    EXPECT_TRUE(form.stateField()->isHidden());
    EXPECT_TRUE(form.pmcBox()->isChecked());
    EXPECT_FALSE(form.pmcBox()->isHidden());
    ASSERT_TRUE(form.btn2);
    EXPECT_EQ(form.btn2->text(), QStringLiteral("Gerar .txt"));

    // Both fields empty: every row.
    button(&form, "SpeedButton6")->click();
    // On the substance page the search panel shrinks to 83 after "Executar", unlike the 75 or 80
    // of the laboratory pages.
    EXPECT_EQ(form.searchPanel()->height(), 83);
    const std::optional<Page> all = runPage(edition, form.page(), form.currentRequest());
    ASSERT_TRUE(all);
    EXPECT_EQ(form.editor()->toPlainText(), all->plainText());
    EXPECT_GT(all->lines.size(), 100u);

    // Enter in the substance field runs the page.
    const int cisplatina = entryIndex(form.field(0)->entries(), QString::number(gen::known::kSubstanceCisplatina));
    const int product = entryIndex(form.field(1)->entries(), QString::fromLatin1(gen::known::kGenericOncological));
    ASSERT_GE(cisplatina, 0);
    ASSERT_GE(product, 0);
    // The product is set first, then the substance, so the Return below runs with both filters in
    // place.
    form.field(1)->select(product);
    form.field(0)->select(cisplatina);
    QTest::keyClick(form.field(0)->combo()->lineEdit(), Qt::Key_Return);
    const QStringList lines = form.editor()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 2);
    // lines[0] and lines[1] are headings, so lines[2] is the first group line: product, laboratory
    // in brackets, then the substance.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral(" Cisplatina Genérica     ( ")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" )  - Cisplatina")));
    // Enter in the product field runs the page too.
    form.editor()->clear();
    QTest::keyClick(form.field(1)->combo()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(form.editor()->toPlainText().isEmpty());

    // "Retrocede" / "Avança" go over the substances; the product stays.
    form.execute();
    // "Avança" (SpeedButton4) moves the substance field one entry on. The checks assume Cisplatina
    // is not the last substance.
    button(&form, "SpeedButton4")->click();
    EXPECT_EQ(form.field(0)->current(), cisplatina + 1);
    EXPECT_EQ(form.field(0)->combo()->currentText(), form.field(0)->entries()[std::size_t(cisplatina + 1)].name);
    EXPECT_EQ(form.currentRequest().fields[1].code.trimmed(), QLatin1String(gen::known::kGenericOncological));
    // "Retrocede" (SpeedButton3) steps back to Cisplatina, so the print below uses its name.
    button(&form, "SpeedButton3")->click();
    EXPECT_EQ(form.field(0)->current(), cisplatina);

    // "Relatório": the substance is the print's search text.
    const print::PrintJob job =
        pagePrintJob(form.page(), form.currentRequest(), form.editor()->toPlainText(), 811, QDate(2026, 11, 1));
    ASSERT_TRUE(job.form);
    EXPECT_STREQ(job.form->name, "TFFarConsMedSubsRel");
    EXPECT_EQ(job.searchText, form.field(0)->entries()[std::size_t(cisplatina)].name);

    // "Limpar seleção" empties the substance field only and the page.
    button(&form, "SpeedButton5")->click();
    EXPECT_TRUE(form.field(0)->combo()->currentText().isEmpty());
    EXPECT_FALSE(form.field(1)->combo()->currentText().isEmpty());
    EXPECT_EQ(form.currentRequest().fields[1].code.trimmed(), QLatin1String(gen::known::kGenericOncological));
    EXPECT_TRUE(form.editor()->toPlainText().isEmpty());
    // The form stays on its result screen even though the page text is gone.
    EXPECT_TRUE(form.resultScreen());
    QWidget* focus = QApplication::focusWidget();
    // An editable combo passes focus to its line edit, so either widget counts as the substance
    // field having focus.
    EXPECT_TRUE(focus == form.field(0)->combo() || focus == form.field(0)->combo()->lineEdit())
        << "the substance field has the focus";
}

TEST_F(LaboratoryWindows, GerarTxtWritesTheFileOrNothingWhenCancelled)
{
    TFFarConsMedSubs form(context);
    form.show();
    QStringList messages;
    // Messages are captured into a list instead of being shown, so the test can count them.
    form.showMessage = [&](const QString& m) { messages << m; };
    // Picks a product with two substances; the eight CRLF line ends checked below follow from it.
    form.field(1)->select(entryIndex(form.field(1)->entries(), QString::fromLatin1(gen::known::kTwoSubstances)));
    QTemporaryDir dir;

    // Cancelled: no file, no message.
    form.chooseTextFile = [] { return QString(); };
    form.btn2->click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Chosen: the whole file, then the message; the page does not change.
    const QString path = dir.filePath(QStringLiteral("substancias.txt"));
    // From here the dialog answers with a path inside the temporary folder.
    form.chooseTextFile = [&] { return path; };
    form.btn2->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Geração efetuada com Sucesso !!!")});
    EXPECT_TRUE(form.editor()->toPlainText().isEmpty());
    const QByteArray bytes = fileBytes(path);
    // Every record ends in CRLF, so counting "\r\n" counts the records.
    EXPECT_EQ(bytes.count("\r\n"), 8); // four presentations, two substances each
    EXPECT_TRUE(bytes.contains(";\"A0004\";")) << bytes.constData();

    // A file that cannot be written: the reason reaches the error boundary, no success message.
    messages.clear();
    // The folder "nao-existe" is never created, so opening the file for writing fails.
    const QString missing = dir.filePath(QStringLiteral("nao-existe/lista.txt"));
    form.chooseTextFile = [&] { return missing; };
    // Collects the texts that reach the error boundary while it is alive, so it must exist before
    // the click.
    test::BoundaryMessages shown;
    QTest::mouseClick(form.btn2, Qt::LeftButton);
    ASSERT_EQ(shown.texts.size(), 1);
    EXPECT_TRUE(shown.texts.front().contains(missing)) << shown.texts.front().toStdString();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(LaboratoryMenu, MainWindowOpensTheFourPages)
{
    TFFarmaquiMenu window;
    QString error;
    // Opens a fresh copy of the clear edition. On failure the error text is streamed into the
    // assertion.
    ASSERT_TRUE(window.FormCreate(test::editionCopy(editionFor(false)), &error)) << error.toStdString();
    struct Case {
        const char* form;
        const char* caption;
    } cases[] = {{"TFFarConsMedLab", "Medicamentos-Laboratório"},
                 {"TFFarConsMedSubs", "Medicamentos-Substância"},
                 {"TFFarConsMatLab", "Materiais-Laboratório"},
                 {"TFFarConsSolLab", "Soluções-Laboratório"}};
    for (const Case& c : cases) {
        // OpenInTab returns the page widget; the qobject_cast proves it is a consult page of the
        // expected class.
        QWidget* w = window.OpenInTab(QString::fromLatin1(c.form), QString::fromUtf8(c.caption));
        auto* page = qobject_cast<ui::ConsultPage*>(w);
        ASSERT_TRUE(page) << c.form;
        EXPECT_STREQ(page->page().formClass, c.form);
        // Opening a page makes its tab current, so the current tab's caption must be this case's
        // caption.
        EXPECT_EQ(window.RzPageControl1->tabText(window.RzPageControl1->currentIndex()), QString::fromUtf8(c.caption));
    }
    // The current tab's widget holds the last opened page as a descendant.
    EXPECT_TRUE(window.RzPageControl1->currentWidget()->findChild<ui::ConsultPage*>());
    // Searched by object name across the whole main window, then cast to the substance page's own
    // class.
    auto* substances = qobject_cast<TFFarConsMedSubs*>(window.findChild<ui::ConsultPage*>("TFFarConsMedSubs"));
    EXPECT_TRUE(substances) << "the substance page has its own window";
}

// The command line writes the lines each window shows, with their colours
// and weights, and the substance page's file byte for byte.
TEST(LaboratoryCli, LinesAndFileEqualWhatTheWindowsShowAndWrite)
{
    // The whole comparison runs twice, once on the clear edition and once on the coded one.
    for (bool coded : {false, true}) {
        Edition edition;
        const QString path = test::editionCopy(editionFor(coded));
        edition.open(path);
        // The saved state is Rio de Janeiro. Cases whose state is "" pass no --estado, so the
        // command line must fall back on the same saved state for the texts to match.
        edition.saveState(QStringLiteral("RJ"));
        ui::SharedValues shared;
        ui::WindowContext context{edition, shared};
        // The form is held through unique_ptr because a QWidget cannot be copied, and because one
        // entry may hold the TFFarConsMedSubs subclass.
        struct Case {
            std::unique_ptr<ui::ConsultPage> form;
            QStringList codes; // per field, in the strip's order ("" empty)
            const char* state; // the state list's entry, "" the saved one
            bool pfab;
        };
        std::vector<Case> cases;
        cases.push_back({std::make_unique<ui::ConsultPage>(context, medicinesByLaboratory()), {"001"}, "", false});
        cases.push_back({std::make_unique<ui::ConsultPage>(context, medicinesByLaboratory()),
                         {"002"},
                         "Zona Franca de Manaus",
                         true});
        cases.push_back({std::make_unique<ui::ConsultPage>(context, materialsByLaboratory()), {"001"}, "", false});
        cases.push_back({std::make_unique<ui::ConsultPage>(context, solutionsByLaboratory()),
                         {"001"},
                         "Zona Franca de Manaus",
                         false});
        // Substance page cases: substance 13 only, product A0004 only with PFAB, and both fields
        // empty.
        cases.push_back({std::make_unique<TFFarConsMedSubs>(context), {"13", ""}, "", false});
        cases.push_back({std::make_unique<TFFarConsMedSubs>(context), {"", "A0004"}, "", true});
        cases.push_back({std::make_unique<TFFarConsMedSubs>(context), {"", ""}, "", false});
        for (Case& c : cases) {
            ui::ConsultPage& form = *c.form;
            form.show();
            QStringList options;
            // Each filled field is selected in the window and mirrored as that lookup's
            // command-line option plus the same code.
            for (int i = 0; i < c.codes.size(); ++i) {
                if (c.codes[i].isEmpty())
                    continue;
                form.field(i)->select(entryIndex(form.field(i)->entries(), c.codes[i]));
                options << QLatin1String(form.page().lookups[std::size_t(i)].cliOption) << c.codes[i];
            }
            if (*c.state) {
                form.stateField()->setCurrentIndex(form.stateField()->findText(QString::fromUtf8(c.state)));
                // The command line gets the state code from the request, not the name shown in the
                // list.
                options << "--estado" << form.currentRequest().state.estado;
            }
            if (c.pfab) {
                // Clicking the PFAB box in the window matches passing --pfab to the command line.
                form.pfabBox()->click();
                options << "--pfab";
            }
            form.execute();
            const QString where =
                QStringLiteral("%1 %2 coded %3").arg(form.page().cliName, options.join(' ')).arg(coded);
            const QStringList window = form.editor()->toPlainText().split(QLatin1Char('\n'));
            const QStringList args = QStringList{"--banco", path, "consulta", form.page().cliName} + options;
            const CliRun text = runCli(args);
            ASSERT_EQ(text.code, 0) << text.err.toStdString();
            // The command line ends its last line with '\n' but toPlainText does not. Chopping it
            // keeps split from adding an empty last element.
            QString out = QString::fromUtf8(text.out);
            ASSERT_TRUE(out.endsWith(QLatin1Char('\n')));
            out.chop(1);
            EXPECT_EQ(out.split(QLatin1Char('\n')), window) << where;

            // The JSON form is an array with one object per editor block, carrying texto, negrito
            // and cor.
            const CliRun json = runCli(args + QStringList{"--formato", "json"});
            ASSERT_EQ(json.code, 0) << json.err.toStdString();
            const QJsonArray lines = QJsonDocument::fromJson(json.out).array();
            const QTextDocument* doc = form.editor()->document();
            ASSERT_EQ(lines.size(), doc->blockCount()) << where;
            for (int i = 0; i < doc->blockCount(); ++i) {
                const QJsonObject o = lines[i].toObject();
                // Only the format of each block's first fragment is compared against the JSON
                // flags.
                const QTextCharFormat f = doc->findBlockByNumber(i).begin().fragment().charFormat();
                EXPECT_EQ(o.value("texto").toString(), window[i]);
                EXPECT_EQ(o.value("negrito").toBool(), f.fontWeight() == QFont::Bold) << where << i;
                // A line counts as "azul" exactly when its text colour is pure blue, RGB 0, 0,
                // 255.
                EXPECT_EQ(o.value("cor").toString() == QLatin1String("azul"),
                          f.foreground().color() == QColor(0, 0, 255))
                    << where << i;
            }

            // Only the substance page writes a text file, so only its cases compare the two files.
            if (auto* substances = dynamic_cast<TFFarConsMedSubs*>(&form)) {
                QTemporaryDir dir;
                const QString fromWindow = dir.filePath(QStringLiteral("janela.txt"));
                const QString fromCli = dir.filePath(QStringLiteral("cli.txt"));
                // The success message is swallowed so no dialog shows during the run.
                substances->showMessage = [](const QString&) {};
                substances->chooseTextFile = [&] { return fromWindow; };
                substances->btn2->click();
                // With --txt the command line writes the file, prints nothing on stdout and
                // reports success on stderr.
                const CliRun txt = runCli(args + QStringList{"--txt", fromCli});
                ASSERT_EQ(txt.code, 0) << txt.err.toStdString();
                EXPECT_TRUE(txt.out.isEmpty());
                EXPECT_EQ(txt.err, QStringLiteral("Geração efetuada com Sucesso !!!\n"));
                // Required because fileBytes gives empty arrays for missing files, and two missing
                // files would compare equal.
                EXPECT_FALSE(fileBytes(fromWindow).isEmpty()) << where;
                EXPECT_EQ(fileBytes(fromCli), fileBytes(fromWindow)) << where;
            }
        }
    }
}

TEST(LaboratoryCli, RefusesWhatThePageDoesNotOffer)
{
    const QString path = test::editionCopy(editionFor(false));
    // exitCode is 2 for an option or value the page refuses, and 1 for a file that cannot be
    // written. mentions is a text the error must contain.
    struct Case {
        QStringList args;
        int exitCode;
        const char* mentions;
    } cases[] = {
        {{"consulta", "medicamentos-laboratorio"}, 2, "--laboratorio"},
        {{"consulta", "materiais-laboratorio", "--laboratorio", "001", "--pmc"}, 2, "--pmc"},
        {{"consulta", "solucoes-laboratorio", "--laboratorio", "001", "--pfab"}, 2, "--pfab"},
        {{"consulta", "medicamentos-laboratorio", "--laboratorio", "001", "--produto", "00001"}, 2, "--produto"},
        {{"consulta", "medicamentos-substancia", "--estado", "SP"}, 2, "--estado"},
        {{"consulta", "medicamentos-substancia", "--substancia", "999"}, 2, "999"},
        {{"consulta", "medicamentos-substancia", "--produto", "00004"}, 2, "00004"}, // a material
        {{"consulta", "medicamentos-substancia", "--txt", "x.txt", "--formato", "json"}, 2, "--formato"},
        {{"consulta", "medicamentos-substancia", "--txt", "x.txt", "--pdf", "x.pdf"}, 2, "--pdf"},
        {{"consulta", "medicamentos-substancia", "--txt", "/nao/existe/dir/x.txt"}, 1, "x.txt"},
    };
    // Each refused run must print nothing on stdout and name the offending option or value on
    // stderr.
    for (const Case& c : cases) {
        const CliRun r = runCli(QStringList{"--banco", path} + c.args);
        EXPECT_EQ(r.code, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.mentions)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // The relative x.txt of the refused --txt cases must never appear in the working directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x.txt")));
}
