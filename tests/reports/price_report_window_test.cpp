// The option window of the price report, offscreen: its controls by kind,
// the price-type boxes and their labels, the range lists, the preview with
// "Salvar PDF", the print, and the command line giving the very text the
// window reports.
#include "catalogue/edition.h"
#include "cli/cli.h"
#include "print/ui/print_preview.h"
#include "reports/ui/UFarmaquiRelatorioPreco.h"
#include "support/edition_fixture.h"
#include "support/pdf_probe.h"
#include "support/window_ticks.h"
#include "widgets/worker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace farq;

namespace {

// Editions above 811 are built coded and the others clear, with reportRows set in both cases.
gen::GeneratorOptions reportEdition(int edition)
{
    gen::GeneratorOptions o = edition > 811 ? test::codedEdition(300) : test::clearEdition(300);
    o.reportRows = true;
    return o;
}

class ReportWindow : public ::testing::Test {
protected:
    // Copies a generated edition, opens and upgrades it, and sets the report kind in the shared
    // values before building the window; each call builds a new window for the kind given.
    void open(QChar kind, int editionNumber = 812)
    {
        path = test::editionCopy(reportEdition(editionNumber));
        edition.open(path);
        edition.upgrade();
        shared.reportKind = kind;
        form = std::make_unique<TFFarRelatorioPreco>(context);
        // Messages are collected instead of shown, so the tests can check what the user would be
        // told.
        form->showMessage = [this](const QString& text) { messages << text; };
        form->loadRangeLists(); // as once the window has shown
    }
    // Chooses the state of that code in the "UF" list.
    void chooseState(const char* code)
    {
        // Matches on the state code held as item data, not on the shown name; with no match the
        // current item is left as it was.
        for (int i = 0; i < form->ESTADO->count(); ++i)
            if (form->ESTADO->itemData(i, Qt::UserRole).toString() == QLatin1String(code))
                form->ESTADO->setCurrentIndex(i);
    }
    // The command line's text for the same edition.
    QString cliText(const QStringList& args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        // Runs the command line on the same copy and captures its output; a nonzero exit fails the
        // test, but the output is still returned.
        const int code = cli::run(QStringList{"--banco", path, "relatorio"} + args, o, e);
        EXPECT_EQ(code, 0) << err.toStdString();
        return out;
    }

    QString path;
    Edition edition;
    ui::SharedValues shared;
    // context is built from edition and shared, so both must be declared before it; form is
    // declared after context and is destroyed before it.
    ui::WindowContext context{edition, shared};
    std::unique_ptr<TFFarRelatorioPreco> form;
    QStringList messages;
};

// Returns the item texts in list order.
QStringList itemsOf(const QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

TEST_F(ReportWindow, ControlsByKind)
{
    struct Case {
        QChar kind;
        const char* caption;
        const char* word;
        const char* productLabel;
    } const cases[] = {
        {QLatin1Char('M'), "Relatório de Preços ( Medicamentos ) ", "Medicamento", "Medicamento de"},
        {QLatin1Char('I'), "Relatório de Preços ( Materiais ) ", "Material", "Material de"},
        {QLatin1Char('S'), "Relatório de Preços ( Soluções ) ", "Solução", "Solução de"},
    };
    // Each case reopens, so every kind gets a fresh edition copy and a fresh window.
    for (const Case& c : cases) {
        open(c.kind);
        SCOPED_TRACE(c.word);
        form->show();
        // The caption ends in a blank after the closing parenthesis.
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(form->isModal());
        EXPECT_EQ(form->height(), 340);
        EXPECT_EQ(form->RadioGroup1->title(), QStringLiteral("Ordenação"));
        EXPECT_EQ(form->orderByProduct->text(), QString::fromUtf8(c.word));
        EXPECT_EQ(form->orderByLaboratory->text(), QStringLiteral("Laboratório"));
        EXPECT_TRUE(form->orderByProduct->isChecked());
        const std::pair<QLabel*, const char*> labels[] = {
            {form->Label1, c.productLabel}, {form->Label2, "até"},    {form->Label3, "Laboratório de"},
            {form->Label4, "até"},          {form->Label5, "Edição"}, {form->Label6, "PMC"},
            {form->Label7, "PFAB"},         {form->Label8, "UF"},
        };
        for (const auto& [label, text] : labels)
            EXPECT_EQ(label->text(), QString::fromUtf8(text)) << label->objectName().toStdString();
        EXPECT_EQ(form->BitBtn1->text(), QStringLiteral("Visualizar"));
        EXPECT_EQ(form->BitBtn2->text(), QStringLiteral("Imprimir"));
        EXPECT_EQ(form->BitBtn3->text(), QStringLiteral("Sair"));
        EXPECT_FALSE(form->CheckBox1->isChecked());
        // By default the PMC box is unchecked and the PFAB box is checked.
        EXPECT_TRUE(form->CheckBox2->isChecked());
        // Solutions have no price type to choose: the window hides its boxes itself.
        for (QWidget* w : std::initializer_list<QWidget*>{form->CheckBox1, form->CheckBox2, form->Label6, form->Label7})
            EXPECT_EQ(w->isHidden(), c.kind == QLatin1Char('S')) << w->objectName().toStdString();
        // The "UF" list starts on the saved state; the other fields empty.
        EXPECT_EQ(form->ESTADO->currentText(), QStringLiteral("São Paulo"));
        // The list shows the state's name, while options() carries its code.
        EXPECT_EQ(form->options().state, QStringLiteral("SP"));
        EXPECT_TRUE(form->Edit1->text().isEmpty());
        for (const QComboBox* c2 :
             {form->wwDBLookupCombo1, form->wwDBLookupCombo2, form->wwDBLookupCombo3, form->wwDBLookupCombo4})
            EXPECT_TRUE(c2->currentText().isEmpty());
        EXPECT_EQ(form->options().kind, c.kind);
        // BitBtn3 closes the dialog as rejected.
        form->BitBtn3->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), int(QDialog::Rejected));
    }
}

// The window opens without its range lists; they are read on the worker
// right after it shows, the lists and the buttons that need them waiting
// meanwhile, and then show the decoded names.
TEST_F(ReportWindow, RangeListsComeAfterTheWindowShowsWithTheDecodedNames)
{
    // open also builds form with its lists loaded at once, and the fresh window's lists are
    // compared against those.
    open(QLatin1Char('M'));
    TFFarRelatorioPreco fresh(context);
    // Until the lists arrive, the four range lists, BitBtn1 and BitBtn2 are disabled and the lists
    // are empty, while BitBtn3 stays enabled so the window can still be left.
    EXPECT_FALSE(fresh.rangeListsLoaded());
    for (QWidget* w :
         std::initializer_list<QWidget*>{fresh.wwDBLookupCombo1, fresh.wwDBLookupCombo2, fresh.wwDBLookupCombo3,
                                         fresh.wwDBLookupCombo4, fresh.BitBtn1, fresh.BitBtn2})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(fresh.wwDBLookupCombo1->count(), 0);
    EXPECT_TRUE(fresh.BitBtn3->isEnabled());
    fresh.show();
    // Showing the window starts the reading; the test waits up to ten seconds for it to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.rangeListsLoaded(); }, 10000));
    for (QWidget* w :
         std::initializer_list<QWidget*>{fresh.wwDBLookupCombo1, fresh.wwDBLookupCombo4, fresh.BitBtn1, fresh.BitBtn2})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(itemsOf(fresh.wwDBLookupCombo1), itemsOf(form->wwDBLookupCombo1));
    // Loading fills the lists but selects no entry, so the load itself sets no bound.
    EXPECT_TRUE(fresh.wwDBLookupCombo1->currentText().isEmpty());
    fresh.close();

    QStringList products, labs;
    // The lists should hold the names from the range loaders in order: the product list in both
    // product bounds and the laboratory list in both laboratory bounds.
    for (const auto& e : reports::loadProductRange(edition, QLatin1Char('M')))
        products << e.name;
    for (const auto& e : reports::loadLaboratoryRange(edition, QLatin1Char('M')))
        labs << e.name;
    EXPECT_EQ(itemsOf(form->wwDBLookupCombo1), products);
    EXPECT_EQ(itemsOf(form->wwDBLookupCombo2), products);
    EXPECT_EQ(itemsOf(form->wwDBLookupCombo4), labs);
    EXPECT_EQ(itemsOf(form->wwDBLookupCombo3), labs);
    EXPECT_TRUE(products.contains(QStringLiteral("Pomada D'Ouro Cicatrizante")));
    EXPECT_TRUE(labs.contains(QStringLiteral("Laboratório D'Ávila Ltda.")));
    // An edition numbered 812 is built coded, so a run of six or more hexadecimal capitals in a
    // list would mean stored texts were shown instead of names.
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{6,}$"));
    for (const QString& name : products + labs)
        EXPECT_FALSE(hex.match(name).hasMatch()) << name.toStdString();
}

TEST_F(ReportWindow, PriceTypeBoxesAreExclusiveMayBothBeClearedAndTheirLabelsToggleThem)
{
    open(QLatin1Char('M'));
    form->show();
    using price::PriceType;
    // CheckBox1 is the PMC box and CheckBox2 the PFAB box; with PFAB checked by default, the type
    // starts as PFAB.
    EXPECT_EQ(form->options().type, PriceType::PFAB);
    // Clicking Label6 checks CheckBox1 and clears CheckBox2; clicking it again clears CheckBox1 as
    // well, so neither box is checked and the type is None.
    QTest::mouseClick(form->Label6, Qt::LeftButton);
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());
    EXPECT_EQ(form->options().type, PriceType::PMC);
    QTest::mouseClick(form->Label6, Qt::LeftButton);
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());
    EXPECT_EQ(form->options().type, PriceType::None);
    // Checking one box clears the other, whether it is checked by its own click or by its label's.
    form->CheckBox2->click();
    EXPECT_TRUE(form->CheckBox2->isChecked());
    form->CheckBox1->click();
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_FALSE(form->CheckBox2->isChecked());
    QTest::mouseClick(form->Label7, Qt::LeftButton);
    EXPECT_FALSE(form->CheckBox1->isChecked());
    EXPECT_TRUE(form->CheckBox2->isChecked());
}

TEST_F(ReportWindow, TheWindowAndTheCommandLineGiveTheSameText)
{
    open(QLatin1Char('M'));
    struct Case {
        std::function<void()> set;
        QStringList args;
    } const cases[] = {
        {[] {}, {"--tipo", "M", "--texto"}},
        {[this] {
             form->orderByLaboratory->setChecked(true);
             form->wwDBLookupCombo1->setCurrentIndex(
                 form->wwDBLookupCombo1->findText(QStringLiteral("Ciclofosfamida Monoidratada")));
             form->wwDBLookupCombo2->setCurrentIndex(
                 form->wwDBLookupCombo2->findText(QStringLiteral("Pomada D'Ouro Cicatrizante")));
             // wwDBLookupCombo3 is the upper laboratory bound (--laboratorio-ate) and
             // wwDBLookupCombo4 the lower one; a typed text counts as a bound even when no entry
             // has it.
             form->wwDBLookupCombo3->setEditText(QStringLiteral("Laboratório D'Ávila Ltda."));
             chooseState("ZF");
             form->CheckBox1->click();
         },
         {"--tipo", "M", "--ordem", "laboratorio", "--produto-de", "Ciclofosfamida Monoidratada", "--produto-ate",
          "Pomada D'Ouro Cicatrizante", "--laboratorio-ate", "Laboratório D'Ávila Ltda.", "--estado", "ZF", "--pmc",
          "--texto"}},
        // Typed bounds that name no entry, and the edition.
        {[this] {
             form->wwDBLookupCombo4->setEditText(QStringLiteral("Lab"));
             form->Edit1->setText(QStringLiteral(" 812 "));
             chooseState("PR");
             // With both boxes cleared the type is None, and the command line's --pfab gives the
             // same text, since None reports like PFAB.
             QTest::mouseClick(form->Label6, Qt::LeftButton); // both boxes cleared
         },
         {"--tipo", "M", "--ordem", "laboratorio", "--produto-de", "Ciclofosfamida Monoidratada", "--produto-ate",
          "Pomada D'Ouro Cicatrizante", "--laboratorio-de", "Lab", "--laboratorio-ate", "Laboratório D'Ávila Ltda.",
          "--estado", "PR", "--pfab", "--edicao", "812", "--texto"}},
    };
    form->show();
    for (const Case& c : cases) {
        c.set();
        // makeReport gives no value when no report is made; a positive row count shows the bounds
        // still select rows.
        const std::optional<reports::PriceReport> report = form->makeReport();
        ASSERT_TRUE(report);
        EXPECT_GT(report->rows, 0);
        EXPECT_EQ(reports::reportText(*report).toStdString(), cliText(c.args).toStdString())
            << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ReportWindow, AnEditionThatIsNotANumberIsToldAndNothingIsShown)
{
    open(QLatin1Char('I'));
    form->show();
    bool previewed = false;
    // The preview and print hooks are replaced so that nothing is shown or sent; a refused edition
    // must reach neither.
    print::ui::previewHandler() = [&](QPrintPreviewDialog&) { previewed = true; };
    int printed = 0;
    form->printJob = [&](const print::PrintJob&) {
        ++printed;
        return QString();
    };
    form->Edit1->setText(QStringLiteral("812a"));
    form->BitBtn1->click();
    form->BitBtn2->click();
    print::ui::previewHandler() = nullptr;
    EXPECT_FALSE(previewed);
    EXPECT_EQ(printed, 0);
    // There is one message for each button, the first naming the text and the rule.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"812a\" não é um número"))) << messages[0].toStdString();
    // The window stays, and goes on once the edition is mended.
    form->Edit1->setText(QStringLiteral("812"));
    // The same window prints once the edition is a number.
    form->BitBtn2->click();
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ReportWindow, PreviewInLandscapeForZfSavesAPdfAndPrintListsTheSameRows)
{
    open(QLatin1Char('M'));
    form->show();
    form->orderByLaboratory->setChecked(true);
    chooseState("ZF");
    // A fixed day, so that the date printed on the page can be checked in the PDF.
    form->today = [] { return QDate(2026, 11, 2); };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    // The PDF path chooser is saved here and restored afterwards; meanwhile it answers with a file
    // in a temporary folder instead of asking.
    auto chooser = print::ui::pdfPathChooser();
    print::ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
    bool shown = false;
    // Runs inside the preview: it checks the preview's title and landscape orientation for the
    // zone report, then triggers the SavePdf action, which writes the PDF.
    print::ui::previewHandler() = [&](QPrintPreviewDialog& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Relatório de Preços ( Medicamentos ) ZF 18%"));
        EXPECT_EQ(d.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        QAction* save = d.findChild<QAction*>(QStringLiteral("SavePdf"));
        ASSERT_TRUE(save);
        save->trigger();
    };
    form->BitBtn1->click();
    print::ui::previewHandler() = nullptr;
    print::ui::pdfPathChooser() = chooser;
    ASSERT_TRUE(shown);
    ASSERT_TRUE(QFile::exists(pdf));
    // The saved page is wider than it is tall, landscape as in the preview, and it carries the
    // edition and the date.
    EXPECT_GT(test::pdfPageSize(pdf).width(), test::pdfPageSize(pdf).height());
    EXPECT_TRUE(test::pdfPageText(pdf, 1).contains(QStringLiteral("Farmáquion - Edição 812")));
    EXPECT_TRUE(test::pdfPageText(pdf, 1).contains(QStringLiteral("02/11/2026")));

    std::optional<print::PrintJob> printed;
    // The print hook returns a refusal text, which the window must pass to showMessage.
    form->printJob = [&](const print::PrintJob& job) {
        printed = job;
        return QStringLiteral("A impressora recusou");
    };
    form->BitBtn2->click();
    ASSERT_TRUE(printed);
    // The zone report prints on the qrpZF form.
    EXPECT_STREQ(printed->form->name, "qrpZF");
    EXPECT_EQ(printed->subtitle, QStringLiteral("Relatório de Preços ( Medicamentos ) ZF 18%"));
    EXPECT_EQ(printed->editionNumber, 812);
    // SkipEmptyParts drops the empty piece after the last newline, and mid(1) later drops the
    // title line, so only heading and row lines are compared.
    const QStringList text = cliText({"--tipo", "M", "--estado", "ZF", "--ordem", "laboratorio", "--texto"})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The same rows as the report's text; the print breaks a long line at a
    // blank (the text line breaks it anywhere, and its dot leader is as long
    // as the room left), so the characters are compared without the blanks
    // and the leaders' dots.
    const auto words = [](const QStringList& lines) {
        QString all = lines.join(QString());
        all.remove(QLatin1Char(' '));
        all.remove(QLatin1Char('.'));
        return all;
    };
    EXPECT_EQ(words(printed->lines), words(text.mid(1)));
    // A printer's refusal is told.
    EXPECT_EQ(messages, QStringList{QStringLiteral("A impressora recusou")});
}

TEST_F(ReportWindow, ASavedStateOutsideTheListAsksForAState)
{
    open(QLatin1Char('M'));
    // A parameters row whose state FARESTADOS does not have.
    edition.db().execute(QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'QQ'"));
    edition.reloadParams();
    TFFarRelatorioPreco other(context);
    QStringList told;
    other.showMessage = [&](const QString& text) { told << text; };
    EXPECT_EQ(other.ESTADO->currentIndex(), -1);
    int printed = 0;
    other.printJob = [&](const print::PrintJob&) {
        ++printed;
        return QString();
    };
    // Printing with no state chosen is refused with one message naming the UF field, and nothing
    // is printed.
    other.BitBtn2Click();
    EXPECT_EQ(printed, 0);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("UF")));
}

// The report is read on the window's worker: the rows read so far reach the
// window, the window goes on with its events meanwhile, and a cancel stops
// the reading: no report, nothing previewed or printed.
TEST_F(ReportWindow, TheReportIsReadOnTheWorkerAndACancelStopsIt)
{
    open(QLatin1Char('M'));
    chooseState("SP");
    std::vector<qint64> shown;
    // Collects each count the worker reports; the last one must equal the report's row count.
    QObject::connect(form->worker, &ui::Worker::progressed, form.get(), [&](qint64 rows) { shown.push_back(rows); });
    const std::optional<reports::PriceReport> whole = form->makeReport();
    ASSERT_TRUE(whole);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), whole->rows);

    // The first batch waits until the window's timer has fired and the user
    // has cancelled.
    test::WindowTicks ticks;
    bool windowRanMeanwhile = false;
    // DirectConnection runs this lambda where progressed is emitted, so the reading itself waits
    // on its first batch while the window's events go on; two window ticks show they did, and then
    // the cancel stops the reading.
    const QMetaObject::Connection cancelling = QObject::connect(
        form->worker, &ui::Worker::progressed, form->worker,
        [&] {
            windowRanMeanwhile = ticks.waitFor(2);
            form->worker->cancel(); // as "Cancelar" of the progress window does
        },
        Qt::DirectConnection);
    int printed = 0;
    form->printJob = [&](const print::PrintJob&) {
        ++printed;
        return QString();
    };
    // A cancelled reading gives no report.
    EXPECT_FALSE(form->makeReport());
    EXPECT_TRUE(windowRanMeanwhile);
    // The connection still cancels, so this print's reading stops too: nothing is printed and no
    // message is shown, because a cancel is not treated as an error.
    form->BitBtn2Click();
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(messages.isEmpty()) << qPrintable(messages.join('\n'));
    QObject::disconnect(cancelling);
    // After the cancels the buttons are enabled again, and with the connection gone the print goes
    // through.
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    form->BitBtn2Click();
    EXPECT_EQ(printed, 1);
}
