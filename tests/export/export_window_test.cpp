// The export window offscreen: options by kind and edition, the four list
// boxes, marks that stay the window's own, "Confirma" with its success,
// failure and cancel.
#include "catalogue/state_rules.h"
#include "export/ui/UFarmaquiExporta.h"

#include "export/export_writer.h"

#include "catalogue/edition.h"
#include "shell/cipher.h"
#include "shell/text_fold.h"
#include "support/edition_fixture.h"
#include "support/export_marks.h"
#include "support/undecodable_names.h"
#include "widgets/worker.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSemaphore>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace farq::exporter {
namespace {

// Fixture that opens a generated edition and builds export windows offscreen, with the file dialog
// and the message boxes replaced by members, so each test drives a window by clicks and then reads
// back what it would have shown.
class ExportWindow : public ::testing::Test {
protected:
    // Opens a copy built from these options and upgrades it before any window is made. Calling it
    // again in the same test moves the one Edition member to a new copy, and EditionAndStateRules
    // relies on that.
    void open(const gen::GeneratorOptions& options = test::clearEdition())
    {
        edition.open(test::editionCopy(options));
        edition.upgrade();
    }

    // Passes 'Z' as the zone character when the saved state is a free trade zone, and a null QChar
    // otherwise. The chooser returns `chosen` as it is at click time, so a test sets it before
    // clicking, and an empty `chosen` plays a cancelled save dialog. Messages go into infos and
    // errors instead of being shown.
    std::unique_ptr<TFFarExporta> window(QChar kind)
    {
        const QChar zf = farq::price::isFreeTradeZone(edition.savedState()) ? QLatin1Char('Z') : QChar();
        auto w = std::make_unique<TFFarExporta>(edition, kind, zf);
        w->chooseFile = [this] { return chosen; };
        w->showInformation = [this](const QString& m) { infos << m; };
        w->showError = [this](const QString& m) { errors << m; };
        return w;
    }

    // Returns the first column of the first row, trimmed, or an empty QString when the query gives
    // no rows.
    QString flag(const char* sql)
    {
        const DataSet ds = edition.db().query(QLatin1String(sql));
        return ds.empty() ? QString() : ds.row(0).text(ds.columns().first()).trimmed();
    }

    // Counts the marks stored in the edition itself, as opposed to the window's own marks.
    int marks() { return test::exportMarks(edition); }

    // Checks the grid's mark of the row with this code.
    static void mark(TFFarExporta& w, const QString& code, bool on = true)
    {
        // Finds the row by the trimmed code in column 1 and sets the check state in column 0. The
        // grid's model must take Qt::CheckStateRole there, or the assertion fails. A FAIL inside
        // this void helper ends only the helper, and the calling test goes on.
        QAbstractItemModel* m = w.wwDBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 1).data().toString().trimmed() == code) {
                ASSERT_TRUE(m->setData(m->index(r, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
                return;
            }
        FAIL() << "no row " << qPrintable(code);
    }

    // Builds the expected file by running ExportJob directly into a memory buffer, passing
    // explicitly the marks the window is meant to use. A test compares this with the bytes the
    // window writes to disk.
    QByteArray writerBytes(const ExportRequest& r, const RunMarks& marks = {})
    {
        ExportJob job(edition, r.kind, farq::price::isFreeTradeZone(edition.savedState()));
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        EXPECT_TRUE(job.write(r, b, {}, marks).ok());
        return b.data();
    }

    // Marks only laboratories with these codes; the product and presentation lists stay empty.
    static RunMarks laboratories(const QStringList& codes)
    {
        return {
            {{SelectionList::Products, {}}, {SelectionList::Laboratories, codes}, {SelectionList::Presentations, {}}}};
    }

    Edition edition;
    // Holds every file the tests write, and is removed with the fixture.
    QTemporaryDir dir;
    // The path the replaced file dialog returns on each Confirma click.
    QString chosen;
    // Every message the window would have shown, in the order it showed them.
    QStringList infos, errors;
};

TEST_F(ExportWindow, CaptionDefaultsAndOptionsByKind)
{
    open();
    // One row per export kind: expected captions, which options are visible, and the default price
    // index.
    struct Case {
        char kind;
        const char* caption;
        const char* listCaption;
        bool priceType, ean, hierarquia, generico, filters, restrito, parenteral;
        int priceIndex;
    };
    // Only 'I' shows the hierarchy and parenteral options, only 'M' shows the generic,
    // restricted-hospital and filter options, and 'S' hides the filters and starts at price index
    // 1 instead of 0.
    const Case cases[] = {
        {'M', "Farmaquion - Edição 811 - Exportação de Medicamentos", "Medicamentos", true, true, false, true, true,
         true, false, 0},
        {'I', "Farmaquion - Edição 811 - Exportação de Materiais", "Materiais", false, false, true, false, true, false,
         true, 0},
        {'S', "Farmaquion - Edição 811 - Exportação de Soluções", "Soluções", false, true, false, false, false, false,
         false, 1},
    };
    for (const Case& c : cases) {
        auto w = window(QLatin1Char(c.kind));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->CheckBox1->text(), QString::fromUtf8(c.listCaption));
        // The first two radio groups start at items 2 and 0 whatever the kind.
        EXPECT_EQ(w->RadioGroup1->itemIndex(), 2);
        EXPECT_EQ(w->RadioGroup2->itemIndex(), 0);
        EXPECT_EQ(w->RadioGroup3->itemIndex(), c.priceIndex) << c.kind;
        EXPECT_TRUE(w->CheckBox4->isChecked());
        // No list box is chosen yet, so the grid starts hidden.
        EXPECT_FALSE(w->wwDBGrid1->isVisibleTo(w.get()));
        EXPECT_EQ(w->RadioGroup3->isVisibleTo(w.get()), c.priceType) << c.kind;
        EXPECT_EQ(w->chk_ean->isVisibleTo(w.get()), c.ean) << c.kind;
        EXPECT_EQ(w->chk_ean->isChecked(), c.ean) << c.kind;
        EXPECT_TRUE(w->chk_tiss->isChecked() && w->chkTUSS->isChecked());
        EXPECT_EQ(w->chkHierarquia->isVisibleTo(w.get()), c.hierarquia) << c.kind;
        EXPECT_EQ(w->chkGenerico->isVisibleTo(w.get()), c.generico) << c.kind;
        EXPECT_EQ(w->grp2->isVisibleTo(w.get()), c.filters) << c.kind;
        EXPECT_EQ(w->chkRestritoHosp->isVisibleTo(w.get()), c.restrito) << c.kind;
        EXPECT_EQ(w->chkParenteral->isVisibleTo(w.get()), c.parenteral) << c.kind;
        // SP has no oncological rule.
        EXPECT_FALSE(w->chkOncologico->isVisibleTo(w.get()));
        // Panel4 shows only while a file is being written (see CancelReallyStops), so it is hidden
        // when the window opens.
        EXPECT_FALSE(w->Panel4->isVisibleTo(w.get()));
    }
}

// The window opens over the whole screen; its options keep their places and
// sizes when it grows and when a list is shown or hidden ("Todos"), the list
// taking the room below them.
TEST_F(ExportWindow, OptionsKeepTheirPlacesWhenTheWindowGrowsAndTheListComesAndGoes)
{
    open();
    auto w = window(QLatin1Char('M'));
    w->show();
    const QRect screen = w->screen()->availableGeometry();
    // The shown window fills the available screen height, with 8 pixels allowed for frame and
    // rounding.
    EXPECT_GE(w->height(), screen.height() - 8);
    QWidget* const options[] = {w->RadioGroup1, w->RadioGroup2, w->CheckBox4,    w->grp1,
                                w->RadioGroup3, w->grp2,        w->SpeedButton1, w->Sbt_Sair};
    // Each option's rectangle in window coordinates, so a moved or resized option makes the lists
    // differ.
    auto places = [&] {
        QList<QRect> out;
        for (QWidget* o : options)
            out << QRect(o->mapTo(w.get(), QPoint(0, 0)), o->size());
        return out;
    };
    // Processing events and then activating the layout makes geometry reflect the last resize or
    // click before it is measured.
    auto settle = [&] {
        QApplication::processEvents();
        w->layout()->activate();
    };
    // Restored from maximised, at sizes the user may give it.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1000, 560);
    settle();
    ASSERT_EQ(w->size(), QSize(1000, 560));
    // The baseline every later measurement must equal: options without a list, at 1000x560.
    const QList<QRect> todos = places();
    w->CheckBox1->click(); // the product list below the options
    settle();
    ASSERT_TRUE(w->wwDBGrid1->isVisible());
    EXPECT_EQ(places(), todos);
    // 150 pixels shows that the grid got the room below the options rather than a token strip.
    EXPECT_GT(w->wwDBGrid1->height(), 150); // more than two rows of the list
    w->resize(1300, 760);
    settle();
    EXPECT_EQ(places(), todos);
    w->CheckBox4->click(); // "Todos": the list goes, the options stay
    settle();
    EXPECT_FALSE(w->wwDBGrid1->isVisible());
    EXPECT_EQ(places(), todos);
}

TEST_F(ExportWindow, EditionAndStateRules)
{
    gen::GeneratorOptions o = test::clearEdition(120);
    // In edition 725 the restricted-hospital option is hidden and left unchecked for 'M', and
    // parenteral is hidden for 'I'.
    o.edition = 725;
    open(o);
    auto m725 = window(QLatin1Char('M'));
    EXPECT_FALSE(m725->chkRestritoHosp->isVisibleTo(m725.get()));
    EXPECT_FALSE(m725->chkRestritoHosp->isChecked());
    auto i725 = window(QLatin1Char('I'));
    EXPECT_FALSE(i725->chkParenteral->isVisibleTo(i725.get()));

    // Edition 799 with GO shows the oncological and released options for 'M'. Parenteral is still
    // hidden for 'I', while edition 811 in the first test shows it.
    o.edition = 799;
    o.state = QStringLiteral("GO"); // exempts oncological medicines
    open(o);
    auto m = window(QLatin1Char('M'));
    EXPECT_TRUE(m->chkRestritoHosp->isVisibleTo(m.get()));
    EXPECT_TRUE(m->chkOncologico->isVisibleTo(m.get()));
    EXPECT_TRUE(m->chkLiberado->isVisibleTo(m.get()));
    auto i = window(QLatin1Char('I'));
    EXPECT_FALSE(i->chkParenteral->isVisibleTo(i.get()));
}

TEST_F(ExportWindow, TheFourListBoxesAreOneChoice)
{
    open();
    auto w = window(QLatin1Char('M'));
    // CheckBox2 is the laboratories list. Choosing it unchecks the other three boxes and shows the
    // grid with its label.
    w->CheckBox2->click();
    EXPECT_TRUE(w->CheckBox2->isChecked());
    EXPECT_FALSE(w->CheckBox1->isChecked() || w->CheckBox3->isChecked() || w->CheckBox4->isChecked());
    EXPECT_TRUE(w->wwDBGrid1->isVisibleTo(w.get()));
    EXPECT_TRUE(w->Label3->isVisibleTo(w.get()));
    const DataSet labs = edition.db().query(QStringLiteral("select count(*) from FARLABORATORIOS"));
    // Every laboratory of the edition is listed, none filtered out.
    EXPECT_EQ(w->wwDBGrid1->model()->rowCount(), labs.row(0).integer(labs.columns().first()));
    EXPECT_EQ(w->wwDBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descrição Laboratório"));

    // Clicking the checked box again unchecks it and leaves the grid as it was.
    w->CheckBox2->click();
    EXPECT_FALSE(w->CheckBox2->isChecked());
    EXPECT_TRUE(w->wwDBGrid1->isVisibleTo(w.get()));
    // The list shown is tracked apart from the box's check state.
    EXPECT_EQ(w->shownList(), SelectionList::Laboratories);

    w->CheckBox1->click();
    EXPECT_EQ(w->wwDBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descrição Medicamento"));
    // The medicines list holds only FARMEDTIPO 'M' rows.
    const DataSet meds =
        edition.db().query(QStringLiteral("select count(*) from FARMEDICAMENTOS where FARMEDTIPO = 'M'"));
    EXPECT_EQ(w->wwDBGrid1->model()->rowCount(), meds.row(0).integer(meds.columns().first()));

    w->CheckBox4->click();
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_FALSE(w->wwDBGrid1->isVisibleTo(w.get()));
}

TEST_F(ExportWindow, ListQueriesFollowTheCodingAndTheFilters)
{
    open(test::codedEdition());
    // GO is saved so that the oncological option exists for the filter query below.
    edition.saveState(QStringLiteral("GO"));
    QStringList queries;
    // Only read queries are recorded here, so `queries.last()` is the list query the last click
    // sent.
    edition.db().setStatementObserver([&](EditionDatabase::Sent sent, const QString& sql) {
        if (sent == EditionDatabase::Sent::Query)
            queries << sql;
    });
    auto w = window(QLatin1Char('M'));
    w->CheckBox1->click();
    EXPECT_EQ(queries.last(), productListQuery(QLatin1Char('M'), false, false, true));
    // With no filters the list comes in NOVA_ORDEM order.
    EXPECT_TRUE(queries.last().endsWith(QStringLiteral("   order by NOVA_ORDEM ")));
    // Names are shown decoded.
    EXPECT_FALSE(w->wwDBGrid1->model()->index(0, 2).data().toString().contains(
        QRegularExpression(QStringLiteral("^[0-9A-F]{10,}$"))));

    w->chkRestritoHosp->click();
    w->chkOncologico->click();
    // Both filters on switch the order to FARMEDDESCRICAO.
    EXPECT_EQ(queries.last(), productListQuery(QLatin1Char('M'), true, true, true, true));
    EXPECT_TRUE(queries.last().endsWith(QStringLiteral("   order by FARMEDDESCRICAO ")));

    w->CheckBox3->click();
    // The presentations list ignores the product filters.
    EXPECT_EQ(queries.last(), QStringLiteral("select * from FARAPRESENTACOES  ORDER BY NOVA_ORDEM"));
    // The oncological click does nothing while another list is shown.
    const int before = int(queries.size());
    w->chkOncologico->click();
    EXPECT_EQ(queries.size(), before);

    auto materials = window(QLatin1Char('I'));
    materials->CheckBox1->click();
    // Materials start from the initial product query, not the filtered one.
    EXPECT_EQ(queries.last(), initialProductListQuery(QLatin1Char('I')));
    // The observer captures a local list by reference, so it is removed before the test returns.
    edition.db().setStatementObserver({});
}

TEST_F(ExportWindow, MarksStayInTheWindow)
{
    open();
    QStringList statements;
    // Only writing statements are recorded: any UPDATE of a selection flag would show up here.
    edition.db().setStatementObserver([&](EditionDatabase::Sent sent, const QString& sql) {
        if (sent == EditionDatabase::Sent::Statement)
            statements << sql;
    });
    auto w = window(QLatin1Char('M'));
    w->CheckBox2->click();
    // 003 is ticked and then unticked, so only 002 should remain among the laboratories.
    mark(*w, QStringLiteral("002"));
    mark(*w, QStringLiteral("003"));
    mark(*w, QStringLiteral("003"), false);
    w->CheckBox1->click();
    mark(*w, QStringLiteral("00001"));
    w->CheckBox3->click();
    mark(*w, QStringLiteral("0007"));
    // Nothing reaches the edition: another window never sees these marks.
    EXPECT_TRUE(statements.isEmpty()) << qPrintable(statements.join('\n'));
    // Neither the edition's mark count nor the laboratory's own FLAGSELECAO moved.
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(flag("select FLAGSELECAO from FARLABORATORIOS where FARLABCODIGO = '002'"), QStringLiteral("N"));
    // The grid shows the window's marks when a list is reopened.
    w->CheckBox2->click();
    QAbstractItemModel* m = w->wwDBGrid1->model();
    QStringList checked;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            checked << m->index(r, 1).data().toString().trimmed();
    EXPECT_EQ(checked, QStringList{QStringLiteral("002")});
    edition.db().setStatementObserver({});
}

TEST_F(ExportWindow, ClosingLeavesTheEditionsMarksAsTheyWere)
{
    open();
    // A mark someone else left in the edition (exporta --marcados reads them).
    edition.db().execute(QStringLiteral("UPDATE FARMEDICAMENTOS SET SELECAO = 'S' WHERE FARMEDCODIGO = '00002'"));
    for (const bool todos : {false, true}) {
        QStringList statements;
        auto w = window(QLatin1Char('M'));
        w->show();
        w->CheckBox2->click();
        mark(*w, QStringLiteral("001"));
        mark(*w, QStringLiteral("003"));
        if (todos)
            w->CheckBox4->click();
        // Installed only after the marking, so what it records comes from closing alone.
        edition.db().setStatementObserver([&](EditionDatabase::Sent sent, const QString& sql) {
            if (sent == EditionDatabase::Sent::Statement)
                statements << sql;
        });
        w->Sbt_Sair->click();
        edition.db().setStatementObserver({});
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(statements.isEmpty()) << qPrintable(statements.join('\n'));
        // The one mark is the one set on 00002 before the loop, still there after each close.
        EXPECT_EQ(marks(), 1);
        EXPECT_EQ(flag("select SELECAO from FARMEDICAMENTOS where FARMEDCODIGO = '00002'"), QStringLiteral("S"));
        EXPECT_FALSE(w->chkRestritoHosp->isChecked());
    }
}

// Two export windows at once (two workstations on one served edition): each
// file holds its own window's marks alone.
TEST_F(ExportWindow, TwoWindowsMarkingAtOnceExportTheirOwnMarks)
{
    open();
    auto a = window(QLatin1Char('M'));
    auto b = window(QLatin1Char('M'));
    a->show();
    b->show();
    a->CheckBox2->click();
    b->CheckBox2->click();
    mark(*a, QStringLiteral("002"));
    mark(*b, QStringLiteral("003"));
    // Reference bytes for each window, each with its own single laboratory.
    const QByteArray onlyA = writerBytes(a->request(), laboratories({QStringLiteral("002")}));
    const QByteArray onlyB = writerBytes(b->request(), laboratories({QStringLiteral("003")}));
    ASSERT_FALSE(onlyA.isEmpty());
    ASSERT_FALSE(onlyB.isEmpty());
    // The two references differ, so matching each file to its own reference proves each window
    // exported its own marks.
    ASSERT_NE(onlyA, onlyB);
    // Set before each click because the chooser reads `chosen` when the button is clicked.
    chosen = dir.filePath(QStringLiteral("a.txt"));
    a->SpeedButton1->click();
    chosen = dir.filePath(QStringLiteral("b.txt"));
    b->SpeedButton1->click();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    QFile fa(dir.filePath(QStringLiteral("a.txt")));
    QFile fb(dir.filePath(QStringLiteral("b.txt")));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), onlyA);
    EXPECT_EQ(fb.readAll(), onlyB);
    // Both exports went through without storing a mark in the edition.
    EXPECT_EQ(marks(), 0);
}

TEST_F(ExportWindow, ConfirmaWritesTheFileShowsTheMessageAndCloses)
{
    open();
    chosen = dir.filePath(QStringLiteral("medicamentos.txt"));
    auto w = window(QLatin1Char('M'));
    w->show();
    // Non-default choices, so the request below shows how the radio groups map to it.
    w->RadioGroup1->setItemIndex(0);
    w->RadioGroup2->setItemIndex(1);
    w->RadioGroup3->setItemIndex(1);
    w->chk_ean->setChecked(false);
    w->chkGenerico->setChecked(true);
    w->CheckBox2->click();
    mark(*w, QStringLiteral("002"));
    const ExportRequest asked = w->request();
    // Item 0 of RadioGroup1 gives Codigo, item 1 of RadioGroup2 gives TamanhoFixo, and item 1 of
    // RadioGroup3 gives PFAB.
    EXPECT_EQ(asked.content, Content::Codigo);
    EXPECT_EQ(asked.fileType, FileType::TamanhoFixo);
    EXPECT_EQ(asked.priceType, price::PriceType::PFAB);
    EXPECT_FALSE(asked.todos);
    // Taken before the click, from the same request and marks the window should use.
    const QByteArray expected = writerBytes(asked, laboratories({QStringLiteral("002")}));

    w->SpeedButton1->click();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_EQ(infos, QStringList{QStringLiteral("Geração de Arquivo Executada com sucesso !")});
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_FALSE(expected.isEmpty());
    // After success Label1 holds the path written, and the window closes.
    EXPECT_EQ(w->Label1->text(), chosen);
    EXPECT_FALSE(w->isVisible());
    // The window's marks never reached the edition.
    EXPECT_EQ(marks(), 0);
}

TEST_F(ExportWindow, CancelledSaveDialogDoesNothing)
{
    open();
    // An empty path from the chooser counts as a cancelled dialog: no message, no file, and the
    // window stays open.
    chosen.clear();
    auto w = window(QLatin1Char('S'));
    w->show();
    w->SpeedButton1->click();
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExportWindow, FailureShowsTheErrorAndWritesNoFile)
{
    open();
    // Without this column the export query fails, which gives a failure path with a real database
    // error.
    edition.db().execute(QStringLiteral("ALTER TABLE FARAPRESENTACOES DROP FARAPRQTDE"));
    chosen = dir.filePath(QStringLiteral("falha.txt"));
    auto w = window(QLatin1Char('M'));
    w->show();
    w->SpeedButton1->click();
    EXPECT_TRUE(infos.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    // A failed export leaves no partial file, and Panel4 and the Confirma button go back to their
    // idle state.
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->Panel4->isVisibleTo(w.get()));
    EXPECT_TRUE(w->SpeedButton1->isEnabled());
}

TEST_F(ExportWindow, ChoosingTheEditionItselfIsRefusedAndTheEditionStays)
{
    open();
    const QString editionFile = edition.db().path();
    const qint64 rows =
        edition.db().query(QStringLiteral("select count(*) N from FARPRECOS")).row(0).integer(QStringLiteral("N"));
    const QString link = dir.filePath(QStringLiteral("atalho.gdb"));
    // A symlink to the edition must be refused as well, so the check compares the real file and
    // not just the path string.
    ASSERT_TRUE(QFile::link(editionFile, link));
    for (const QString& file : {editionFile, link}) {
        SCOPED_TRACE(file.toStdString());
        chosen = file;
        errors.clear();
        auto w = window(QLatin1Char('M'));
        w->show();
        w->SpeedButton1->click();
        EXPECT_TRUE(infos.isEmpty());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(QStringLiteral("é o arquivo da edição aberta")))
            << qPrintable(errors.first());
        EXPECT_TRUE(w->isVisible());
    }
    // The edition is the edition still, and the connection reads it.
    EXPECT_EQ(
        edition.db().query(QStringLiteral("select count(*) N from FARPRECOS")).row(0).integer(QStringLiteral("N")),
        rows);
    // A second Edition opening the file shows it is still a readable edition after both attempts.
    Edition again;
    EXPECT_NO_THROW(again.open(editionFile));
}

TEST_F(ExportWindow, CancelReallyStopsAndTheWindowStaysUsable)
{
    // An edition large enough that the export takes more than one batch, as the check that the
    // gauge maximum exceeds its value at the cancel requires.
    open(test::clearEdition(1500));
    chosen = dir.filePath(QStringLiteral("cancelado.txt"));
    {
        // A file already at the chosen path, which a cancel must leave byte for byte.
        QFile earlier(chosen);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("arquivo anterior\r\n");
    }
    auto w = window(QLatin1Char('M'));
    w->show();
    bool lockedWhileWriting = false;
    int gaugeMax = 0;
    int gaugeAtCancel = 0;
    int ticksWhileWriting = 0;
    // Once the first batch of rows is written the work waits, on its own
    // thread, until the window has shown it and the user has clicked
    // "Cancelar": the window's timer runs while the file is being written.
    QSemaphore clicked;
    // DirectConnection runs this on the worker's own thread, so the wait blocks the writing and
    // not the GUI. The 30-second limit turns a hang into a failure.
    QObject::connect(
        w->worker, &ui::Worker::progressed, w->worker,
        [&](qint64 done) {
            if (done == qint64(kExportBatchRows)) {
                EXPECT_TRUE(clicked.tryAcquire(1, 30000));
            }
        },
        Qt::DirectConnection);
    // Interval 0 fires on every pass of the event loop that Confirma runs while writing. Ticks
    // counted here prove that loop runs during the write.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!w->writing())
            return;
        ++ticksWhileWriting;
        // Waits until the window's gauge shows the first batch, that is, until the progress
        // reached the GUI.
        if (w->Gauge1->value() < int(kExportBatchRows))
            return;
        // Stopped first, so the checks and the click happen only once.
        poll.stop();
        lockedWhileWriting = !w->SpeedButton1->isEnabled() && !w->Sbt_Sair->isEnabled() && !w->CheckBox4->isEnabled()
                             && w->btnCancelar->isEnabled() && w->Panel4->isVisibleTo(w.get());
        gaugeMax = w->Gauge1->maximum();
        gaugeAtCancel = w->Gauge1->value();
        // Cancel is clicked before the worker is let go, so the worker finds the request when it
        // resumes.
        w->btnCancelar->click();
        clicked.release();
    });
    poll.start();
    // The assertions right after it show that this returns only once writing has ended.
    w->SpeedButton1->click();
    EXPECT_TRUE(lockedWhileWriting);
    EXPECT_GT(ticksWhileWriting, 0);
    EXPECT_GT(gaugeMax, gaugeAtCancel);
    // The gauge stood exactly at the first batch when cancelled, so the export stopped partway.
    EXPECT_EQ(gaugeAtCancel, int(kExportBatchRows));
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Geração cancelada: nenhum arquivo foi gravado."));
    // The earlier file is as it was, and nothing else is left beside it.
    QFile earlier(chosen);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("arquivo anterior\r\n"));
    // Hidden files are listed too, so a leftover temporary file next to the target would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("cancelado.txt")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->writing());
    EXPECT_TRUE(w->SpeedButton1->isEnabled());
}

TEST_F(ExportWindow, UndecodableNamesAreSaidOnceInTheExportsMessage)
{
    // Opened directly rather than through open(), since this edition comes from another generator.
    edition.open(test::undecodableNamesEdition());
    edition.upgrade();
    chosen = dir.filePath(QStringLiteral("medicamentos.txt"));
    auto w = window(QLatin1Char('M'));
    w->show();
    // Clicked as a user does, through the windows' boundary.
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    ASSERT_EQ(infos.size(), 1);
    // One message holds both the success and the count, a positive integer with no leading zero,
    // of names left blank.
    const QRegularExpression said(QStringLiteral(
        "^Geração de Arquivo Executada com sucesso !\n\nDecrypt error: ([1-9][0-9]*) descrições codificadas não "
        "puderam ser decodificadas e ficaram em branco\\.$"));
    EXPECT_TRUE(said.match(infos.first()).hasMatch()) << qPrintable(infos.first());
    // The file is written, every row of it.
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Over 100 lines shows the rows with undecodable names did not stop the file.
    EXPECT_GT(f.readAll().count('\n'), 100);
}

// A row counts as ticked only when its column-0 check state is exactly Qt::Checked.
bool boxTicked(const QAbstractItemModel* m, int row)
{
    return m->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Space ticks the box of the row under the cursor whatever column the cursor
// is in (the box's own column included, once), and the mark is the window's.
TEST_F(ExportWindow, SpaceTicksTheRowWhereverTheCursorIs)
{
    open();
    auto w = window(QLatin1Char('M'));
    w->show();
    w->CheckBox2->click();
    QAbstractItemModel* m = w->wwDBGrid1->model();
    ASSERT_GE(m->rowCount(), 3);
    w->wwDBGrid1->setFocus();
    struct Case {
        int row;
        int column;
    } cases[] = {{0, 2}, {1, 1}, {2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        w->wwDBGrid1->setCurrentIndex(m->index(c.row, c.column));
        EXPECT_FALSE(boxTicked(m, c.row));
        QTest::keyClick(w->wwDBGrid1, Qt::Key_Space);
        EXPECT_TRUE(boxTicked(m, c.row));
        EXPECT_EQ(w->wwDBGrid1->currentIndex(), m->index(c.row, c.column)) << "the cursor stays";
    }
    // Space again clears the box.
    w->wwDBGrid1->setCurrentIndex(m->index(1, 2));
    QTest::keyClick(w->wwDBGrid1, Qt::Key_Space);
    EXPECT_FALSE(boxTicked(m, 1));
    const QString first = m->index(0, 1).data().toString().trimmed();
    const QString third = m->index(2, 1).data().toString().trimmed();
    // The marks are the window's: the list shown again keeps them.
    w->CheckBox1->click();
    w->CheckBox2->click();
    QStringList ticked;
    for (int r = 0; r < m->rowCount(); ++r)
        if (boxTicked(m, r))
            ticked << m->index(r, 1).data().toString().trimmed();
    EXPECT_EQ(ticked, (QStringList{first, third}));
}

// The search field over the grid: typing finds the first row whose code or
// name holds the text, case and accents aside; Enter and "Próximo" find the
// next one, going round; text that names nothing is said.
TEST_F(ExportWindow, TheSearchFieldFindsRowsByCodeOrName)
{
    open();
    auto w = window(QLatin1Char('M'));
    w->show();
    // The search field appears only with a list.
    EXPECT_FALSE(w->edtLocalizar->isVisibleTo(w.get()));
    w->CheckBox1->click();
    ASSERT_TRUE(w->edtLocalizar->isVisibleTo(w.get()));
    QAbstractItemModel* m = w->wwDBGrid1->model();
    // The rows whose name holds "sodic" ("Dipirona Sódica", "Metotrexato
    // Sódico"), in the grid's order.
    std::vector<int> sodic;
    // Expected matches are found with the same folding function, in grid order.
    for (int r = 0; r < m->rowCount(); ++r)
        if (foldCaseAndAccents(m->index(r, 2).data().toString()).contains(QStringLiteral("sodic")))
            sodic.push_back(r);
    // At least two matches are needed to test the moves to the next match and the wrap to the
    // first.
    ASSERT_GE(sodic.size(), 2u);
    auto currentRow = [&] { return w->wwDBGrid1->currentIndex().row(); };

    w->activateWindow();
    // Focus and typed keys go to a widget only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->edtLocalizar->setFocus();
    // Typed in upper case to find the lower-case names: case is ignored.
    QTest::keyClicks(w->edtLocalizar, QStringLiteral("SODIC"));
    EXPECT_EQ(currentRow(), sodic[0]);
    EXPECT_TRUE(w->wwDBGrid1->selectionModel()->isRowSelected(sodic[0], {}));
    EXPECT_TRUE(w->edtLocalizar->hasFocus()) << "typing goes on in the field";
    // Return moves from the first match to the second.
    QTest::keyClick(w->edtLocalizar, Qt::Key_Return);
    EXPECT_EQ(currentRow(), sodic[1]);
    // "Próximo" as far as the last one, then round to the first.
    for (std::size_t i = 2; i < sodic.size(); ++i) {
        w->btnProximo->click();
        EXPECT_EQ(currentRow(), sodic[i]);
    }
    // Past the last match the search goes round to the first, with no message.
    w->btnProximo->click();
    EXPECT_EQ(currentRow(), sodic[0]);
    EXPECT_TRUE(w->lbLocalizar->text().isEmpty());

    // By code.
    w->edtLocalizar->clear();
    QTest::keyClicks(w->edtLocalizar, QString::fromLatin1(gen::known::kProductGeneric));
    EXPECT_EQ(m->index(currentRow(), 1).data().toString().trimmed(), QString::fromLatin1(gen::known::kProductGeneric));

    // Nothing found: said, and the cursor stays where it was.
    w->edtLocalizar->clear();
    QTest::keyClicks(w->edtLocalizar, QStringLiteral("Dipirona"));
    const int before = currentRow();
    EXPECT_TRUE(m->index(before, 2).data().toString().startsWith(QStringLiteral("Dipirona")));
    // "zz" appended makes "Dipironazz", which matches nothing. The cursor stays and the label says
    // so.
    QTest::keyClicks(w->edtLocalizar, QStringLiteral("zz"));
    EXPECT_EQ(currentRow(), before);
    EXPECT_EQ(w->lbLocalizar->text(), QStringLiteral("\"Dipironazz\" não foi encontrado."));

    // Found, then ticked with Space in the grid.
    w->edtLocalizar->clear();
    // Typed with its accent (QTest types only ASCII: the "ó" as a keyboard sends it).
    QTest::keyClicks(w->edtLocalizar, QStringLiteral("s"));
    // Key_unknown carrying the text "ó" makes the line edit insert the character as typed.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ó"));
    QApplication::sendEvent(w->edtLocalizar, &accented);
    QTest::keyClicks(w->edtLocalizar, QStringLiteral("dic"));
    EXPECT_EQ(w->edtLocalizar->text(), QStringLiteral("sódic"));
    // The accented text matches the same first row as the plain "sodic".
    EXPECT_EQ(currentRow(), sodic[0]);
    EXPECT_TRUE(w->lbLocalizar->text().isEmpty());
    w->wwDBGrid1->setFocus();
    // Space in the grid ticks the found row, as in the test above.
    QTest::keyClick(w->wwDBGrid1, Qt::Key_Space);
    EXPECT_TRUE(boxTicked(m, sodic[0]));
}

} // namespace
} // namespace farq::exporter
