// Print jobs as PDF files: the pages as printed, and the file written whole
// or not at all.
#include "print/pdf_writer.h"
#include "support/pdf_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace farq;
using namespace farq::print;
using test::pdfPages;
using test::pdfPageText;

namespace {

PrintJob jobOf(const char* form, const QString& text)
{
    PrintJob job;
    job.form = findPrintForm(QString::fromLatin1(form));
    job.editionNumber = 811;
    job.date = QDate(2026, 11, 1);
    job.setText(text);
    return job;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Files may not grow beyond a few bytes while it lives: every write past
// that fails, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool active() const { return active_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

} // namespace

TEST(PrintPdf, WideLinesKeepTheirColumnsOnPaper)
{
    // A 139-character line (free-trade-zone prices and IPI) prints on one
    // line of a portrait page, a 127-character one on a landscape page.
    struct Case {
        const char* form;
        int columns;
    } cases[] = {{"TFFarConsMateRel", 139}, {"TFFarConsMatLabRel", 127}, {"qrpZF", 139}, {"QRP", 127}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString wide = QStringLiteral("INICIO") + QString(c.columns - 9, QLatin1Char('.')) + QStringLiteral("FIM");
        const QString pdf = dir.filePath(QStringLiteral("largo-%1.pdf").arg(QString::fromLatin1(c.form)));
        ASSERT_EQ(writePdf(pdf, jobOf(c.form, QStringLiteral("Laboratório\n") + wide)), QString());
        bool together = false;
        for (const QString& l : pdfPageText(pdf, 1).split(QLatin1Char('\n')))
            together = together || (l.contains(QStringLiteral("INICIO")) && l.contains(QStringLiteral("FIM")));
        EXPECT_TRUE(together) << c.form << "\n" << pdfPageText(pdf, 1).toStdString();
    }
}

TEST(PrintPdf, WrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const PrintJob job = jobOf("TFFarConsSolRel", QStringLiteral("Laboratório"));
    const QString earlier = QStringLiteral("%PDF-1.4 o relatório de ontem");

    // A folder that does not exist: nothing written, the reason names the file.
    const QString nowhere = dir.filePath(QStringLiteral("sem-pasta/x.pdf"));
    EXPECT_TRUE(writePdf(nowhere, job).contains(nowhere));
    EXPECT_FALSE(QFile::exists(nowhere));

    // A folder in the file's place: it stays a folder.
    const QString folder = dir.filePath(QStringLiteral("pasta.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_TRUE(writePdf(folder, job).contains(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A job without a form prints nothing and keeps the earlier file.
    const QString path = dir.filePath(QStringLiteral("x.pdf"));
    writeFile(path, earlier.toUtf8());
    PrintJob noForm = job;
    noForm.form = nullptr;
    EXPECT_FALSE(writePdf(path, noForm).isEmpty());
    EXPECT_EQ(contents(path), earlier.toUtf8());

    // The disk fills up while the file is written: the earlier file stays
    // whole and no temporary file is left behind.
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.active());
        const QString error = writePdf(path, job);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + path)) << error.toStdString();
    }
    EXPECT_EQ(contents(path), earlier.toUtf8());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.pdf"});

    // Written: the whole document replaces the earlier file.
    EXPECT_EQ(writePdf(path, job), QString());
    EXPECT_EQ(pdfPages(path), 1);
    EXPECT_TRUE(pdfPageText(path, 1).contains(QStringLiteral("Soluções")));
    EXPECT_TRUE(contents(path).trimmed().endsWith("%%EOF"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"x.pdf"});
}
