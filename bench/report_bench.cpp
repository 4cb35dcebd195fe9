// The price report of every medicine of a large coded edition, against the
// fetch of the same statement's rows.
//
//   bench_report [--edicao ARQUIVO] [--linhas N] [--modo todos|leitura|texto|pdf] [--vezes N] [--estado UF]
//
// Without --edicao a coded edition (812) of N price rows (default 100000) is
// generated in a temporary folder. "leitura" reads every row of the report's
// statement a batch at a time and keeps nothing; "texto" makes the report
// (rows, decoding, prices, ordering, lines) and its text; "pdf" makes the
// report and writes its PDF; "todos" runs the three and prints the ratio of
// the text to the fetch. The peak memory of the process is printed at the
// end (VmHWM); run one mode at a time to see each one's peak. "listas" reads
// the option window's two range lists as the window does, side by side with
// the distinct rows of the join of every price row with the product and
// laboratory tables (how the lists were read before), and prints the ratio.
#include "bench_edition.h"
#include "edition_generator.h"

#include "catalogue/edition.h"
#include "print/pdf_writer.h"
#include "reports/price_report.h"
#include "shell/ordering.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>

using namespace farq;

namespace {

qint64 fetchAll(Edition& edition, const QString& sql, qint64& rows)
{
    QElapsedTimer t;
    t.start();
    auto cursor = edition.db().openCursor(sql);
    DataSet batch;
    rows = 0;
    while (cursor->fetch(batch, 1000))
        rows += qint64(batch.size());
    return t.elapsed();
}

// The CPU time of the process, in milliseconds: on a machine shared with
// other work the wall clock says little about the program itself.
qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    return QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QGuiApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("edicao"), QStringLiteral("Edição existente."), QStringLiteral("ARQUIVO")});
    parser.addOption({QStringLiteral("linhas"), QStringLiteral("Linhas de preço a gerar."), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("modo"), QStringLiteral("todos, leitura, texto, pdf ou listas."),
                      QStringLiteral("MODO"), QStringLiteral("todos")});
    parser.addOption({QStringLiteral("vezes"), QStringLiteral("Repetições (o menor tempo vale)."), QStringLiteral("N"),
                      QStringLiteral("3")});
    parser.addOption({QStringLiteral("estado"), QStringLiteral("Estado (UF) do relatório."), QStringLiteral("UF"),
                      QStringLiteral("SP")});
    parser.process(app);
    QTextStream out(stdout);

    QTemporaryDir dir;
    gen::GeneratorOptions generated;
    generated.edition = 812;
    generated.priceRows = parser.value(QStringLiteral("linhas")).toInt();
    Edition edition;
    edition.open(bench::benchEdition(dir, parser.value(QStringLiteral("edicao")), generated));
    edition.upgrade();
    const QString mode = parser.value(QStringLiteral("modo"));
    const int times = std::max(1, parser.value(QStringLiteral("vezes")).toInt());
    const reports::ReportOptions options{.state = parser.value(QStringLiteral("estado"))};
    const QString sql = reports::rowQuery(options, edition.coded());
    auto wants = [&](const char* m) { return mode == QLatin1String("todos") || mode == QLatin1String(m); };

    if (mode == QLatin1String("listas")) {
        // The lists as the window reads them, and as the whole join gave them.
        const auto joined = [&](const char* select, ordering::List order) {
            return QLatin1String(select)
                   + QStringLiteral(" from FarLaboratorios,farPrecos,FarMedicamentos where FarPreLabor = "
                                    "FarLabCodigo and FarMedTipo='M' and FarPreMedic = FarMedCodigo")
                   + ordering::orderBy(order, edition.coded());
        };
        const QString oldProducts =
            joined("select distinct FarMedCodigo,FarMedicamentos.FarMedDescricao", ordering::List::ReportProducts);
        const QString oldLabs = joined("select distinct FarLaboratorios.*", ordering::List::ReportLaboratories);
        qint64 before = -1, after = -1, beforeCpu = -1, afterCpu = -1;
        std::size_t entries = 0;
        const auto keepLeast = [](qint64& least, qint64 v) { least = least < 0 ? v : std::min(least, v); };
        for (int i = 0; i < times; ++i) {
            QElapsedTimer t;
            t.start();
            qint64 cpu = cpuMs();
            qint64 read = 0;
            fetchAll(edition, oldProducts, read);
            fetchAll(edition, oldLabs, read);
            keepLeast(before, t.elapsed());
            keepLeast(beforeCpu, cpuMs() - cpu);
            t.restart();
            cpu = cpuMs();
            entries = reports::loadProductRange(edition, QLatin1Char('M')).size()
                      + reports::loadLaboratoryRange(edition, QLatin1Char('M')).size();
            keepLeast(after, t.elapsed());
            keepLeast(afterCpu, cpuMs() - cpu);
        }
        out << "listas do relatório (medicamentos): " << entries << " nomes\n"
            << "  junção de todas as linhas de preço (só a leitura): " << before << " ms (CPU " << beforeCpu << " ms)\n"
            << "  listas lidas como a janela as lê (com a decodificação): " << after << " ms (CPU " << afterCpu
            << " ms)\n"
            << "razão listas / junção: " << QString::number(double(after) / double(std::max<qint64>(1, before)), 'f', 2)
            << " (CPU " << QString::number(double(afterCpu) / double(std::max<qint64>(1, beforeCpu)), 'f', 2) << ")\n";
        return 0;
    }

    qint64 fetchMs = -1, textMs = -1, rows = 0, fetchCpuMs = -1, textCpuMs = -1;
    if (wants("leitura")) {
        for (int i = 0; i < times; ++i) {
            const qint64 cpu = cpuMs();
            const qint64 ms = fetchAll(edition, sql, rows);
            fetchCpuMs = fetchCpuMs < 0 ? cpuMs() - cpu : std::min(fetchCpuMs, cpuMs() - cpu);
            fetchMs = fetchMs < 0 ? ms : std::min(fetchMs, ms);
        }
        out << "leitura das linhas do relatório: " << rows << " linhas em " << fetchMs << " ms (CPU " << fetchCpuMs
            << " ms)\n";
        out.flush();
    }
    std::optional<reports::PriceReport> report;
    if (wants("texto")) {
        qsizetype bytes = 0;
        for (int i = 0; i < times; ++i) {
            report.reset();
            QElapsedTimer t;
            t.start();
            const qint64 cpu = cpuMs();
            report = reports::runReport(edition, options);
            bytes = reports::reportText(*report).size();
            const qint64 ms = t.elapsed();
            textCpuMs = textCpuMs < 0 ? cpuMs() - cpu : std::min(textCpuMs, cpuMs() - cpu);
            textMs = textMs < 0 ? ms : std::min(textMs, ms);
        }
        out << "texto do relatório: " << report->rows << " linhas de preço, " << report->lines.size()
            << " linhas de texto (" << bytes << " caracteres) em " << textMs << " ms (CPU " << textCpuMs << " ms)\n";
        out.flush();
    }
    if (wants("pdf")) {
        QElapsedTimer t;
        t.start();
        if (!report)
            report = reports::runReport(edition, options);
        const qint64 reportMs = t.elapsed();
        const print::PrintJob job = reports::reportPrintJob(*report, QDate::currentDate());
        const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
        QElapsedTimer p;
        p.start();
        const qint64 cpu = cpuMs();
        const QString error = print::writePdf(file, job);
        const qint64 pdfMs = p.elapsed();
        const qint64 pdfCpuMs = cpuMs() - cpu;
        if (!error.isEmpty()) {
            out << "falha: " << error << "\n";
            return 1;
        }
        out << "PDF: " << print::pageCount(job) << " páginas, " << QFile(file).size() << " bytes, gravado em " << pdfMs
            << " ms (CPU " << pdfCpuMs << " ms; relatório " << reportMs << " ms antes)\n";
    }
    if (fetchMs > 0 && textMs >= 0)
        out << "razão texto / leitura: " << QString::number(double(textMs) / double(fetchMs), 'f', 2) << " (CPU "
            << QString::number(double(textCpuMs) / double(std::max<qint64>(1, fetchCpuMs)), 'f', 2) << ")\n";
    out << "pico de memória (VmHWM): " << peakMemory() << "\n";
    return 0;
}
