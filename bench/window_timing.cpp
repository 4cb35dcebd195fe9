// How long the user waits, action by action, in the windows on a large
// edition: the wall time of each action (until the window has painted) and
// the longest stretch in it during which the window did not answer (the
// event loop did not run). Run it under a real X server to count painting
// as the user sees it:
//
//   build/bin/gerar-edicao --edicao 812 --linhas 100000 --apresentacoes-grande 5000 /tmp/grande.gdb
//   Xvfb :99 -screen 0 1366x768x24 & DISPLAY=:99 QT_QPA_PLATFORM=xcb build/bin/bench_window_timing /tmp/grande.gdb
//
// The edition is copied first (the installation of a new edition would
// replace it); the table lists the actions, slowest freeze first.
#include "app/UFarmaquiMenu.h"
#include "app/application.h"
#include "app/language.h"
#include "consult/page_catalogue.h"
#include "consult/ui/consult_page.h"
#include "consult/ui/lookup_field.h"
#include "edition_generator.h"
#include "export/ui/UFarmaquiExporta.h"
#include "print/ui/print_preview.h"
#include "reports/ui/UFarmaquiRelatorioPreco.h"
#include "widgets/desktop.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace farq;

namespace {

// Ticks whenever the event loop runs; the longest gap between two ticks is
// the longest time the window could not answer.
class FreezeMeter {
public:
    // The timer can only fire while the event loop runs, so a 1 ms interval turns every pause of
    // the loop into a gap between two ticks, to about a millisecond.
    FreezeMeter()
    {
        clock_.start();
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }

    // wallMs runs from the start of the action until the events it posted were processed. freezeMs
    // is the longest gap between ticks in that span.
    struct Result {
        qint64 wallMs;
        qint64 freezeMs;
    };

    // The first settle processes leftovers of earlier actions so they are not charged to this one.
    // last_ is reset to start so the first gap counts from the action's start. If an action blocks
    // for 300 ms without running the loop, the first tick inside the closing settle sees now -
    // last_ of at least 300.
    Result measure(const std::function<void()>& action)
    {
        settle();
        const qint64 start = clock_.elapsed();
        last_ = start;
        longest_ = 0;
        action();
        settle(); // until the window has painted what the action changed
        return {clock_.elapsed() - start, longest_};
    }

private:
    // Called both by the timer and after each processEvents round in settle, so a block that ends
    // without a timer tick is still measured.
    void tick()
    {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    // Five rounds let events that are posted while earlier ones are handled (layout, painting,
    // zero-delay timers) run as well. Work posted after the fifth round falls outside the
    // measurement.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            tick();
        }
    }

    // One clock for the meter's whole life; last_ and longest_ are readings of it in milliseconds.
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// One row per measured action, appended in the order the actions ran.
struct Timed {
    QString action;
    FreezeMeter::Result result;
};

// Linear search on the trimmed code; returns -1 when no entry has that code.
int entryOf(const ui::ConsultPage& page, const char* code)
{
    for (std::size_t i = 0; i < page.entries().size(); ++i)
        if (page.entries()[i].code.trimmed() == QLatin1String(code))
            return int(i);
    return -1;
}

// One pass over the user's actions, on a fresh copy of the edition.
std::vector<Timed> runOnce(const QString& source)
{
    // The directory, with the copied edition, the PDF and the price file, is removed when this
    // pass returns.
    QTemporaryDir dir;
    const QString edition = dir.filePath(QStringLiteral("FARQDB.GDB"));
    std::vector<Timed> rows;
    // On a failed copy the pass yields no rows, so that run adds nothing to main's table.
    if (!QFile::copy(source, edition)) {
        std::fprintf(stderr, "não foi possível copiar %s\n", qPrintable(source));
        return rows;
    }
    // The meter is made after the QApplication exists and lives only for this pass, so its timer
    // ticks only while these windows are exercised.
    FreezeMeter meter;
    // Rows are appended in call order, and main keeps the first order it sees.
    auto measure = [&](const QString& name, const std::function<void()>& action) {
        rows.push_back({name, meter.measure(action)});
    };
    // Actions are found by object name, which buildMenu sets from the handler column of the menu
    // table, so the names must match that table.
    auto trigger = [](TFFarmaquiMenu& w, const char* handler) {
        w.findChild<QAction*>(QLatin1String(handler))->trigger();
    };

    // The window is owned here and destroyed when the pass ends, together with every tab it
    // opened.
    std::unique_ptr<TFFarmaquiMenu> window;
    // show triggers the window's first showEvent, so the edition's structure upgrade is part of
    // this timing.
    measure(QStringLiteral("Abrir o programa (janela principal, atualização)"), [&] {
        window = std::make_unique<TFFarmaquiMenu>();
        QString error;
        if (!window->FormCreate(edition, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        ui::fillScreen(window.get());
        window->show();
    });
    // Makes the main window active so QTest key clicks and window-wide shortcuts reach it even
    // where no window manager activates it.
    QApplication::setActiveWindow(window.get());
    TFFarmaquiMenu& w = *window;

    measure(QStringLiteral("Abrir Medicamentos-Medicamento"), [&] { trigger(w, "Medicamento1Click"); });
    // OpenInTab makes a new tab current, so the consultation page just opened is found on the
    // current tab.
    auto* medicines = w.RzPageControl1->currentWidget()->findChild<ui::ConsultPage*>();
    measure(QStringLiteral("Abrir Materiais-Material"), [&] { trigger(w, "medicamento2Click"); });
    measure(QStringLiteral("Abrir Soluções-Solução"), [&] { trigger(w, "Soluo1Click"); });
    // Tab 0 is the home sheet; the three tabs opened above are 1 (medicines), 2 (materials) and 3
    // (solutions).
    w.RzPageControl1->setCurrentIndex(1);
    QLineEdit* field = medicines->searchField()->lineEdit();
    field->setFocus();
    measure(QStringLiteral("Digitar \"c\" no campo (%1 medicamentos)").arg(medicines->entries().size()),
            [&] { QTest::keyClicks(field, QStringLiteral("c")); });
    // The second key goes to the match list when it is showing, because that list then takes the
    // keyboard; otherwise it goes to the field.
    measure(QStringLiteral("Digitar \"i\" em seguida"), [&] {
        QAbstractItemView* list = medicines->mainField()->matchList();
        QTest::keyClicks(list->isVisible() ? static_cast<QWidget*>(list) : field, QStringLiteral("i"));
    });
    // Hidden outside the measurement so the list does not catch the keys and clicks of later
    // actions.
    medicines->mainField()->matchList()->hide();
    // The generator's product with the long list of presentations; its index is looked up before
    // the timing starts.
    const int big = entryOf(*medicines, gen::known::kBigProduct);
    measure(QStringLiteral("Executar: página de 5.000 apresentações"), [&] {
        medicines->selectEntry(big);
        medicines->execute();
    });
    // Line count of the big page, printed at the end next to the timings.
    const int bigLines = medicines->editor()->document()->blockCount();
    measure(QStringLiteral("Avança (produto seguinte)"), [&] { medicines->stepForward(); });
    measure(QStringLiteral("Retrocede (volta à página de 5.000)"), [&] { medicines->stepBack(); });
    // A text that is not on the page makes the search scan the whole page without stopping.
    measure(QStringLiteral("Localizar um texto que não está na página"),
            [&] { medicines->findNext(QStringLiteral("não está na página")); });
    // Shows the preview, runs one event round so it lays out and paints, then closes it instead of
    // waiting for a user.
    print::ui::previewHandler() = [](QPrintPreviewDialog& d) {
        d.show();
        QApplication::processEvents();
        d.close();
    };
    measure(QStringLiteral("Relatório: visualizar a página de 5.000"), [&] { medicines->printPage(); });
    const QString pdf = dir.filePath(QStringLiteral("pagina.pdf"));
    // Returning a fixed path skips the file dialog.
    print::ui::pdfPathChooser() = [&](QWidget*) { return pdf; };
    // The preview dialog exists only during printPage, so the Save PDF action is measured from
    // inside the handler; the printPage call at 185 is not timed itself.
    print::ui::previewHandler() = [&](QPrintPreviewDialog& d) {
        d.show();
        QApplication::processEvents();
        measure(QStringLiteral("Relatório: Salvar PDF da página de 5.000"),
                [&] { d.findChild<QAction*>(QStringLiteral("SavePdf"))->trigger(); });
        d.close();
    };
    medicines->printPage();
    // Cleared so this handler, which captures the PDF path and the measuring lambda, is not used
    // by later previews.
    print::ui::previewHandler() = nullptr;
    // The event round between the two switches shows tab 2 for real, so switching back repaints
    // the big page.
    measure(QStringLiteral("Trocar de aba e voltar à página de 5.000"), [&] {
        w.RzPageControl1->setCurrentIndex(2);
        QApplication::processEvents();
        w.RzPageControl1->setCurrentIndex(1);
    });
    measure(QStringLiteral("Abrir a lista de estados"), [&] { medicines->stateField()->showPopup(); });
    medicines->stateField()->hidePopup();

    // The export window: opened, its lists, the file written.
    const QString out = dir.filePath(QStringLiteral("precos.txt"));
    // Opening the export window happens inside the trigger that also runs the measured steps
    // below, so measure cannot time it; this timer is read once the form has shown and one event
    // round has run.
    QElapsedTimer opening;
    // Replaces the dialog's exec: the export steps run while the window is open, with no user
    // input.
    w.runModal = [&](QDialog* form) {
        auto* exporta = qobject_cast<TFFarExporta*>(form);
        form->show();
        QApplication::processEvents();
        // Wall time and freeze are both set to the elapsed opening time, since no freeze is
        // measured on its own here.
        rows.push_back({QStringLiteral("Abrir Exportação Medicamentos"), {opening.elapsed(), opening.elapsed()}});
        measure(QStringLiteral("Exportação: lista de medicamentos"), [&] { exporta->CheckBox1->click(); });
        measure(QStringLiteral("Exportação: lista de apresentações"), [&] { exporta->CheckBox3->click(); });
        measure(QStringLiteral("Exportação: lista de laboratórios"), [&] { exporta->CheckBox2->click(); });
        exporta->CheckBox4->click();
        // Fixed output file and a silent message callback, so neither a file dialog nor a message
        // box stops the run.
        exporta->chooseFile = [&] { return out; };
        exporta->showInformation = [](const QString&) {};
        measure(QStringLiteral("Exportação: gravar o arquivo de preços"), [&] { exporta->SpeedButton1->click(); });
        form->close();
    };
    // openModal calls runModal before the trigger returns, so all export rows are recorded at this
    // point.
    opening.start();
    trigger(w, "ExportaoMedicamentos1Click");
    // Parameters and the price report are opened, shown for one event round and closed, so their
    // measurement covers construction and first paint.
    w.runModal = [&](QDialog* form) {
        form->show();
        QApplication::processEvents();
        form->close();
    };
    measure(QStringLiteral("Abrir Paramêtros"), [&] { trigger(w, "Paramtros1Click"); });
    measure(QStringLiteral("Abrir Relatório de Preços (Medicamentos)"), [&] { trigger(w, "RelatriodePreos1Click"); });
    // The whole family's report, previewed.
    print::ui::previewHandler() = [](QPrintPreviewDialog& d) {
        d.show();
        QApplication::processEvents();
        d.close();
    };
    // The report window opened by the medicines item has its report kind set to 'M' by run, so
    // BitBtn1Click previews the whole medicines family.
    w.runModal = [&](QDialog* form) {
        form->show();
        QApplication::processEvents();
        auto* report = qobject_cast<TFFarRelatorioPreco*>(form);
        measure(QStringLiteral("Relatório de Preços: visualizar todos os medicamentos"),
                [&] { report->BitBtn1Click(); });
        form->close();
    };
    trigger(w, "RelatriodePreos1Click");
    // Later modal windows go back to the dialog's own exec.
    w.runModal = nullptr;

    // The long pages: every substance, every medicine's code, and its preview.
    const auto currentPage = [&] { return w.RzPageControl1->currentWidget()->findChild<ui::ConsultPage*>(); };
    // The new tab becomes current, so currentPage then finds its consultation page.
    measure(QStringLiteral("Abrir Medicamentos-Substância"), [&] { trigger(w, "Substncias1Click"); });
    measure(QStringLiteral("Substância: página sem filtros"), [&] { currentPage()->execute(); });
    measure(QStringLiteral("Abrir Medicamentos-Código Farmaquion"), [&] { trigger(w, "Cdigo1Click"); });
    measure(QStringLiteral("Código: página de todos os medicamentos"), [&] { currentPage()->execute(); });
    const int codeLines = currentPage()->editor()->document()->blockCount();
    // Uses the preview handler that was installed before the price report.
    measure(QStringLiteral("Código: visualizar a página de todos os medicamentos"),
            [&] { currentPage()->printPage(); });
    print::ui::previewHandler() = nullptr;
    std::fprintf(stderr, "página de códigos: %d linhas\n", codeLines);
    // RzPageControl1Close removes the current tab, so tab 1 is selected first; deleting the big
    // page is part of the timing.
    measure(QStringLiteral("Fechar a aba da página de 5.000"), [&] {
        w.RzPageControl1->setCurrentIndex(1);
        w.RzPageControl1Close();
    });
    std::fprintf(stderr, "página longa: %d linhas; arquivo de preços: %lld bytes\n", bigLines,
                 static_cast<long long>(QFile(out).size()));
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    // Must run before the QApplication is built, because the platform plugin is chosen then; an
    // existing value is kept, otherwise offscreen is used.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    ui::Application app(argc, argv);
    ui::installToolkitTranslation();
    EditionDatabase::prepareClientEnvironment();
    // Exit code 2 for a missing edition argument.
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s edicao.gdb [vezes]  (uma edição codificada grande, com o produto %s longo)\n",
                     argv[0], gen::known::kBigProduct);
        return 2;
    }
    // Errors go to stderr instead of a dialog, so an unattended run does not stop on one.
    ui::Application::errorHandler() = [](const QString&, const QString& text) {
        std::fprintf(stderr, "erro: %s\n", qPrintable(text));
    };
    // Three passes by default; a count that atoi reads as 0 or less becomes 1.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The map is ordered by name, so order keeps each action's first appearance for the table.
    std::vector<QString> order;
    std::map<QString, std::vector<FreezeMeter::Result>> results;
    for (int r = 0; r < runs; ++r)
        for (const Timed& t : runOnce(QString::fromLocal8Bit(argv[1]))) {
            if (!results.count(t.action))
                order.push_back(t.action);
            results[t.action].push_back(t.result);
        }

    // Per action: the median wall time and the median and worst freeze of the runs.
    struct Line {
        QString action;
        qint64 wall, freeze, worst;
    };
    std::vector<Line> lines;
    // Sorts a copy and takes the element at size/2: [40, 10, 20] gives [10, 20, 40] and 20; with
    // four values it takes the third smallest.
    auto median = [](std::vector<qint64> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (const QString& a : order) {
        std::vector<qint64> wall, freeze;
        for (const FreezeMeter::Result& r : results[a]) {
            wall.push_back(r.wallMs);
            freeze.push_back(r.freezeMs);
        }
        // Each action has at least one result, so max_element never sees an empty vector.
        lines.push_back({a, median(wall), median(freeze), *std::max_element(freeze.begin(), freeze.end())});
    }
    // Sorted by median freeze, largest first; std::sort is not stable, so equal freezes may appear
    // in any order.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.freeze > b.freeze; });
    std::printf("%d passadas; medianas, e o pior congelamento das passadas\n\n", runs);
    std::printf("| Ação | Tempo até a janela pintar (ms) | Maior congelamento (ms) | Pior congelamento (ms) |\n"
                "|---|---:|---:|---:|\n");
    for (const Line& l : lines)
        std::printf("| %s | %lld | %lld | %lld |\n", qPrintable(l.action), static_cast<long long>(l.wall),
                    static_cast<long long>(l.freeze), static_cast<long long>(l.worst));
    return 0;
}
