// A day at the counter, offscreen: open tabs follow the saved state and say
// whose prices they show (on screen and in print), a TISS tab keeps the
// family of its menu item, Enter runs every page and presses the focused
// button, the find dialog honours its case option and says when nothing is
// found, "Salvar PDF" adds ".pdf", and the main window's face is readable.
#include "app/UFarmaquiMenu.h"
#include "catalogue/edition.h"
#include "consult/page_catalogue.h"
#include "consult/page_print.h"
#include "consult/ui/consult_page.h"
#include "consult/ui/lookup_field.h"
#include "print/ui/print_preview.h"
#include "support/edition_fixture.h"
#include "support/pdf_probe.h"
#include "widgets/desktop.h"
#include "widgets/work_progress.h"
#include "widgets/worker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

using namespace farq;
using namespace farq::consult;

namespace {

int entryIndex(const ui::ConsultPage& page, const char* code)
{
    for (std::size_t i = 0; i < page.entries().size(); ++i)
        if (page.entries()[i].code.trimmed() == QLatin1String(code))
            return int(i);
    return -1;
}

class DailyUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.showMessage = [](const QString&, const QString&) {};
        QString error;
        ASSERT_TRUE(window.FormCreate(test::editionCopy(test::clearEdition()), &error)) << qPrintable(error);
    }

    ui::ConsultPage* open(const char* handler)
    {
        auto* item = window.findChild<QAction*>(QLatin1String(handler));
        EXPECT_TRUE(item) << handler;
        if (!item)
            return nullptr;
        item->trigger();
        auto* page = window.RzPageControl1->currentWidget()->findChild<ui::ConsultPage*>();
        if (!page)
            page = qobject_cast<ui::ConsultPage*>(window.RzPageControl1->currentWidget());
        EXPECT_TRUE(page) << handler;
        if (page)
            page->showMessage = [this](const QString& text) { messages << text; };
        return page;
    }

    // The header lines of the page's print, from its PDF.
    QStringList printedHeader(ui::ConsultPage& page)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
        print::ui::previewHandler() = [](QPrintPreviewDialog& d) {
            if (QAction* save = d.findChild<QAction*>(QStringLiteral("SavePdf")))
                save->trigger();
        };
        auto chooser = print::ui::pdfPathChooser();
        print::ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
        page.printPage();
        print::ui::previewHandler() = nullptr;
        print::ui::pdfPathChooser() = chooser;
        QStringList lines;
        for (const QString& l : test::pdfPageText(pdf, 1).split(QLatin1Char('\n')).mid(0, 5))
            lines << l.trimmed();
        return lines;
    }

    TFFarmaquiMenu window;
    QStringList messages;
};

} // namespace

// A materials tab opened on SP, then Paramêtros saves RJ: the next
// "Executar" in that tab reads RJ's prices, and the window and the print
// say so. The page's own text is the command line's, unchanged.
TEST_F(DailyUse, OpenTabsFollowTheSavedStateAndSayWhosePricesTheyShow)
{
    ui::ConsultPage* page = open("medicamento2Click"); // Materiais › Material
    ASSERT_TRUE(page);
    page->selectEntry(0);
    page->execute();
    ASSERT_TRUE(page->lastWritten());
    EXPECT_EQ(page->lastWritten()->state.estado, QStringLiteral("SP"));
    EXPECT_TRUE(page->priceBasisLabel()->isVisibleTo(page));
    EXPECT_EQ(page->priceBasisLabel()->text(), QStringLiteral("Estado SP - São Paulo - Preço PFAB"));

    window.edition().saveState(QStringLiteral("RJ")); // what Paramêtros saves
    page->execute();
    EXPECT_EQ(page->lastWritten()->state.estado, QStringLiteral("RJ"));
    EXPECT_EQ(page->priceBasisLabel()->text(), QStringLiteral("Estado RJ - Rio de Janeiro - Preço PFAB"));
    const std::optional<Page> expected = runPage(window.edition(), page->page(), *page->lastWritten());
    ASSERT_TRUE(expected);
    EXPECT_EQ(page->editor()->toPlainText(), expected->plainText());
    EXPECT_TRUE(printedHeader(*page).contains(QStringLiteral("Estado RJ - Rio de Janeiro - Preço PFAB")));

    // A page with its own state list and price boxes says what it was
    // written with, not what the boxes say after it.
    ui::ConsultPage* medicines = open("Medicamento1Click");
    ASSERT_TRUE(medicines);
    medicines->selectEntry(entryIndex(*medicines, "00001"));
    medicines->execute();
    const QString shown = medicines->priceBasisLabel()->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" - Preço PMC"))) << shown.toStdString();
    medicines->pfabBox()->click();
    EXPECT_EQ(medicines->priceBasisLabel()->text(), shown);
    EXPECT_TRUE(printedHeader(*medicines).contains(shown));
}

TEST(PriceBasis, NamesTheStateAndThePriceTypeOfAPageWithPrices)
{
    PageRequest r;
    r.state = {.estado = QStringLiteral("MG"), .descricao = QStringLiteral("Minas Gerais  ")};
    struct Case {
        const PageDescription& page;
        price::PriceType type;
        const char* text;
    } cases[] = {
        {medicinesByProduct(), price::PriceType::PMC, "Estado MG - Minas Gerais - Preço PMC"},
        {medicinesByProduct(), price::PriceType::PFAB, "Estado MG - Minas Gerais - Preço PFAB"},
        {medicinesByProduct(), price::PriceType::None, "Estado MG - Minas Gerais - sem tipo de preço"},
        {medicinesByCode(), price::PriceType::PMC, ""}, // a page without prices
    };
    for (const Case& c : cases) {
        r.type = c.type;
        EXPECT_EQ(priceBasisText(c.page, r), QString::fromUtf8(c.text)) << c.text;
    }
    r.state = {};
    r.type = price::PriceType::PFAB;
    EXPECT_EQ(priceBasisText(materialsByProduct(), r), QStringLiteral("Estado não cadastrado - Preço PFAB"));
}

// Each "Consulta por Código TISS" tab keeps the family of its menu item,
// whatever item is used after it.
TEST_F(DailyUse, EachTissTabKeepsTheFamilyOfItsMenuItem)
{
    ui::ConsultPage* materials = open("ConsultaporCdigoTISS2Click"); // Materiais
    ui::ConsultPage* medicines = open("ConsultaporCdigoTISS1Click"); // Medicamentos
    ui::ConsultPage* solutions = open("lbTissBuscaCaptionM1Click");  // Soluções
    ASSERT_TRUE(materials && medicines && solutions);
    EXPECT_EQ(materials->family(), QLatin1Char('I'));
    EXPECT_EQ(medicines->family(), QLatin1Char('M'));
    EXPECT_EQ(solutions->family(), QLatin1Char('S'));
    EXPECT_EQ(materials->currentRequest().family, QLatin1Char('I'));
    EXPECT_EQ(medicines->currentRequest().family, QLatin1Char('M'));
    // TUSS tabs the same.
    ui::ConsultPage* tussMaterials = open("ConsultaporCdigoTUSS2Click");
    ui::ConsultPage* tussMedicines = open("ConsultaporCdigoTUSS1Click");
    ASSERT_TRUE(tussMaterials && tussMedicines);
    EXPECT_EQ(tussMaterials->currentRequest().family, QLatin1Char('I'));
    EXPECT_EQ(tussMedicines->currentRequest().family, QLatin1Char('M'));
}

// Enter in the search field runs "Executar" on every page that has one.
TEST_F(DailyUse, EnterRunsEveryPageWithASearchField)
{
    struct Case {
        const char* handler;
        const char* typed; // part of a name, or a code
    } cases[] = {
        {"PorLaboratrio1Click", "lab"},      // Medicamentos › Laboratório
        {"Laboratrio2Click", "lab"},         // Soluções › Laboratório
        {"Cdigo1Click", "amox"},             // Medicamentos › Código Farmaquion
        {"ISS1Click", "a"},                  // Materiais › Código TISS
        {"ConsultaporCdigoTISS1Click", "1"}, // a typed TISS code
        {"Substncias1Click", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        ui::ConsultPage* page = open(c.handler);
        ASSERT_TRUE(page);
        window.resize(1100, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        ui::LookupField* field = page->mainField();
        ASSERT_TRUE(field);
        field->input()->setFocus();
        QWidget* typing = field->edit() ? static_cast<QWidget*>(field->edit()) : field->combo()->lineEdit();
        QTest::keyClicks(typing, QString::fromLatin1(c.typed));
        QWidget* target = field->matchList() && field->matchList()->isVisible() ? field->matchList() : typing;
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_TRUE(page->resultScreen());
        EXPECT_TRUE(page->lastWritten()) << "Enter did not run the page";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        messages.clear();
    }
}

// Enter on a focused button presses it, in a page and in a dialog.
TEST_F(DailyUse, EnterOnAFocusedButtonPressesIt)
{
    ui::ConsultPage* page = open("Medicamento1Click");
    ASSERT_TRUE(page);
    window.show();
    QApplication::setActiveWindow(&window);
    page->selectEntry(entryIndex(*page, "00001"));
    auto* run = page->findChild<QToolButton*>(QStringLiteral("SpeedButton6"));
    ASSERT_TRUE(run);
    run->setFocusPolicy(Qt::StrongFocus);
    run->setFocus();
    ASSERT_TRUE(run->hasFocus());
    QTest::keyClick(run, Qt::Key_Return);
    EXPECT_TRUE(page->lastWritten());

    // A push button outside a dialog (the toolkit's own takes Space alone).
    QWidget strip;
    auto* first = new QPushButton(QStringLiteral("Primeiro"), &strip);
    auto* second = new QPushButton(QStringLiteral("Segundo"), &strip);
    first->move(0, 0);
    second->move(0, 40);
    int pressed = 0;
    QObject::connect(second, &QPushButton::clicked, [&] { ++pressed; });
    strip.show();
    QApplication::setActiveWindow(&strip);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed, 1);
    QCheckBox box(QStringLiteral("PMC"));
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Return); // a box is ticked with Space, not Enter
    EXPECT_FALSE(box.isChecked());
}

// The find dialog honours "Diferenciar maiúsculas e minúsculas", says when
// nothing is found, and moves off the text it found.
TEST_F(DailyUse, FindHonoursCaseSaysWhenNothingIsFoundAndOpensBesideTheMatch)
{
    ui::ConsultPage* page = open("Medicamento1Click");
    ASSERT_TRUE(page);
    window.resize(1100, 800);
    window.show();
    page->selectEntry(entryIndex(*page, "00001"));
    page->execute();
    EXPECT_EQ(page->findDialog()->findChildren<QCheckBox*>().size(), 1); // only what it does
    ASSERT_TRUE(page->findMatchCase());
    EXPECT_TRUE(page->findNext(QStringLiteral("icms")));
    page->editor()->moveCursor(QTextCursor::Start);
    page->findMatchCase()->setChecked(true);
    EXPECT_FALSE(page->findNext(QStringLiteral("icms")));
    EXPECT_TRUE(page->findNext(QStringLiteral("ICMS")));
    page->findMatchCase()->setChecked(false);

    page->openFind();
    auto* text = page->findDialog()->findChild<QLineEdit*>(QStringLiteral("FindText"));
    auto* next = page->findDialog()->findChild<QPushButton*>(QStringLiteral("FindNext"));
    ASSERT_TRUE(text && next);
    text->setText(QStringLiteral("não existe na página"));
    next->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("\"não existe na página\" não foi encontrado.")});

    // Put over the page's first lines, the dialog moves off the match.
    page->editor()->moveCursor(QTextCursor::Start);
    const QPoint top = page->editor()->viewport()->mapToGlobal(QPoint(0, 0));
    page->findDialog()->move(top);
    text->setText(QStringLiteral("ICMS"));
    next->click();
    const QRect cursor = page->editor()->cursorRect();
    const QRect match(page->editor()->viewport()->mapToGlobal(cursor.topLeft()), cursor.size());
    EXPECT_FALSE(page->findDialog()->frameGeometry().intersects(match));
    page->findDialog()->hide();
}

TEST(SavePdf, AddsTheExtensionToANameWithoutIt)
{
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/tmp/x/relatorio", "/tmp/x/relatorio.pdf"},
        {"/tmp/x/relatorio.pdf", "/tmp/x/relatorio.pdf"},
        {"/tmp/x/RELATORIO.PDF", "/tmp/x/RELATORIO.PDF"},
        {"/tmp/x/precos.txt", "/tmp/x/precos.txt.pdf"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print::ui::withPdfSuffix(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;
}

TEST_F(DailyUse, SavePdfWritesANameWithoutExtensionAsPdf)
{
    ui::ConsultPage* page = open("Medicamento1Click");
    ASSERT_TRUE(page);
    page->selectEntry(entryIndex(*page, "00001"));
    page->execute();
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("relatorio"));
    print::ui::previewHandler() = [](QPrintPreviewDialog& d) {
        if (QAction* save = d.findChild<QAction*>(QStringLiteral("SavePdf")))
            save->trigger();
    };
    auto chooser = print::ui::pdfPathChooser();
    print::ui::pdfPathChooser() = [&](QWidget*) { return chosen; };
    page->printPage();
    print::ui::previewHandler() = nullptr;
    print::ui::pdfPathChooser() = chooser;
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".pdf")));
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

// The tab captions are in Comic Neue where "Comic Sans MS" is missing, never
// in the calligraphic face the system would pick for it.
TEST_F(DailyUse, TabCaptionsInAReadableFace)
{
    const QString face = QFontInfo(window.RzPageControl1->tabBar()->font()).family();
    EXPECT_NE(face, QStringLiteral("Z003"));
    if (!QFontDatabase::families().contains(QStringLiteral("Comic Sans MS"))) {
        if (!QFontDatabase::families().contains(QStringLiteral("Comic Neue")))
            GTEST_SKIP() << "neither Comic Sans MS nor Comic Neue is installed (scripts/setup.sh installs it)";
        EXPECT_EQ(face, QStringLiteral("Comic Neue"));
    }
    EXPECT_EQ(QFontInfo(ui::menuFont()).family(), face);
}

namespace {

// Holds every long wait at its first progress until the user has pressed
// "Cancelar" in the progress window (shown at once here), and records what
// the user met meanwhile: the busy cursor, a window that went on with its
// events, and a click elsewhere that was held back.
class CancelAtFirstProgress {
public:
    explicit CancelAtFirstProgress(QAbstractButton* elsewhere) : elsewhere_(elsewhere)
    {
        ui::progressDelayMs() = 0;
        ui::workObserver() = [this](ui::Worker& worker) {
            held_ << QObject::connect(
                &worker, &ui::Worker::progressed, &worker,
                [this, &worker](qint64 done, qint64 total) {
                    if (++reports > 1)
                        return;
                    firstDone = done;
                    firstTotal = total;
                    for (int i = 0; i < 3000 && !worker.cancelRequested(); ++i)
                        QThread::msleep(10);
                },
                Qt::DirectConnection);
        };
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start();
    }
    ~CancelAtFirstProgress()
    {
        for (const QMetaObject::Connection& c : held_)
            QObject::disconnect(c);
        ui::progressDelayMs() = ui::kProgressDelayMs;
        ui::workObserver() = nullptr;
    }

    std::atomic<int> reports{0};
    std::atomic<qint64> firstDone{0}, firstTotal{0};
    int ticksWhileHeld = 0;
    bool busyCursor = false;
    bool cancelled = false;
    int elsewhereClicks = 0;

private:
    void look()
    {
        if (reports == 0 || cancelled)
            return;
        ++ticksWhileHeld;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<ui::WorkProgress*>(top);
            if (!progress || !progress->isVisible() || ticksWhileHeld < 5)
                continue;
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            if (elsewhere_) {
                const QMetaObject::Connection counted =
                    QObject::connect(elsewhere_, &QAbstractButton::clicked, [this] { ++elsewhereClicks; });
                QTest::mouseClick(elsewhere_, Qt::LeftButton);
                QObject::disconnect(counted);
            }
            QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            cancelled = true;
        }
    }

    QAbstractButton* elsewhere_;
    QTimer poll_;
    QList<QMetaObject::Connection> held_;
};

QToolButton* executeButton(ui::ConsultPage& page)
{
    for (QToolButton* b : page.findChildren<QToolButton*>())
        if (b->text() == QStringLiteral("Executar"))
            return b;
    return nullptr;
}

class LongWaits : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Pages of several batches of rows.
        path = new QString(test::editionCopy(test::clearEdition(6000)));
    }
    static void TearDownTestSuite() { delete path; }
    void SetUp() override
    {
        window.showMessage = [](const QString&, const QString&) {};
        QString error;
        ASSERT_TRUE(window.FormCreate(*path, &error)) << qPrintable(error);
        window.resize(1000, 700);
        window.show();
    }
    ui::ConsultPage* open(const char* handler)
    {
        window.findChild<QAction*>(QLatin1String(handler))->trigger();
        return window.RzPageControl1->currentWidget()->findChild<ui::ConsultPage*>();
    }

    static QString* path;
    TFFarmaquiMenu window;
};
QString* LongWaits::path = nullptr;

} // namespace

// The long pages (every substance, every medicine's code) are written on the
// page's worker: the busy cursor shows, the progress window offers
// "Cancelar", the window goes on with its events and holds other clicks back,
// and "Cancelar" really stops the reading after the batch under way: the
// page stays as it was. Run again, the page is written whole.
TEST_F(LongWaits, CancelStopsTheLongPagesAndLeavesThePageAsItWas)
{
    for (const char* handler : {"Substncias1Click", "Cdigo1Click"}) {
        SCOPED_TRACE(handler);
        ui::ConsultPage* page = open(handler);
        ASSERT_TRUE(page);
        qint64 cancelledAt = 0;
        {
            CancelAtFirstProgress held(executeButton(*page));
            page->execute();
            EXPECT_TRUE(held.cancelled);
            EXPECT_TRUE(held.busyCursor);
            EXPECT_GE(held.ticksWhileHeld, 5);
            EXPECT_EQ(held.elsewhereClicks, 0);
            EXPECT_EQ(held.reports, 1); // nothing read after the cancel
            cancelledAt = held.firstDone;
        }
        EXPECT_FALSE(page->lastWritten().has_value());
        EXPECT_TRUE(page->editor()->toPlainText().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        qint64 rows = 0;
        const QMetaObject::Connection counted =
            QObject::connect(page->worker, &ui::Worker::progressed, [&](qint64 done) { rows = done; });
        page->execute();
        QObject::disconnect(counted);
        EXPECT_TRUE(page->lastWritten().has_value());
        EXPECT_GT(page->editor()->document()->blockCount(), 100);
        EXPECT_GT(cancelledAt, 0);
        EXPECT_LT(cancelledAt, rows) << "cancelada com " << cancelledAt << " de " << rows << " linhas";
    }
}

// The preview of a long page paints on a worker too: "Cancelar" stops the
// painting at the next page and closes the preview.
TEST_F(LongWaits, CancelStopsThePreviewOfALongPage)
{
    ui::ConsultPage* page = open("Cdigo1Click");
    ASSERT_TRUE(page);
    page->execute();
    bool closed = false;
    print::ui::previewHandler() = [&](QPrintPreviewDialog& d) {
        d.show();
        closed = QTest::qWaitFor([&] { return !d.isVisible(); }, 10000);
        d.close();
    };
    CancelAtFirstProgress held(nullptr);
    page->printPage();
    print::ui::previewHandler() = nullptr;
    EXPECT_TRUE(held.cancelled);
    EXPECT_TRUE(held.busyCursor);
    EXPECT_TRUE(closed);
    EXPECT_EQ(held.reports, 1); // one page painted, then no more
    EXPECT_EQ(held.firstDone, 1);
    EXPECT_GT(held.firstTotal, 1);
}
