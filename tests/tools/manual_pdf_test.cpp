// The manuals as PDF files: the renderer lays an HTML page (its images and
// tables) over A4 pages with the manual's title and page number at the foot,
// and the build puts the three manuals beside the programs.
#include "maintenance/manuals.h"
#include "manual_pdf.h"
#include "support/pdf_probe.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace farq;

namespace {

// Writes the bytes and returns the path so the call can be used inline. A failed open is recorded
// as a test failure, but the path is still returned.
QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(ManualPdf, PagesWithTheTitleAndPageNumberAtTheFoot)
{
    QTemporaryDir dir;
    // The image sits in a subfolder because the HTML refers to it by a path relative to the page's
    // folder.
    QDir().mkpath(dir.filePath("imagens"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 0));
    ASSERT_TRUE(image.save(dir.filePath("imagens/tela.png")));
    QByteArray html = "<html><head><meta charset=\"utf-8\"><title>Manual de Teste — Ação</title></head><body>"
                      "<h1>Capítulo único</h1><p><img src=\"imagens/tela.png\" width=\"200\"></p>"
                      "<table><tr><th>Campo</th><th>Largura</th></tr><tr><td>Código</td><td>3</td></tr></table>";
    // 120 paragraphs run the text past one A4 page, so the footer's page total and the last page
    // can be checked.
    for (int i = 0; i < 120; ++i)
        html += "<p>Parágrafo " + QByteArray::number(i) + " do manual, com acentuação.</p>";
    html += "</body></html>";
    const QString page = write(dir.filePath("manual.html"), html);
    const QString pdf = dir.filePath("Manual de Teste.pdf");

    const manual::ManualPdf made = manual::renderManual(page, QStringLiteral("h1 { color: #006400; }"), pdf);
    ASSERT_TRUE(made.error.isEmpty()) << qPrintable(made.error);
    EXPECT_GE(made.pages, 2);
    EXPECT_EQ(test::pdfPages(pdf), made.pages);
    // 595.3 points is the width of an A4 page (210 mm at 72 points per inch).
    EXPECT_NEAR(test::pdfPageSize(pdf).width(), 595.3, 1.0);
    EXPECT_EQ(test::pdfInfo(pdf, "Title"), QStringLiteral("Manual de Teste — Ação"));
    const QString first = test::pdfPageText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Capítulo único")));
    EXPECT_TRUE(first.contains(QStringLiteral("Código")));
    // The footer reads like "Página 1 de 3" for a three-page render, with the total taken from the
    // renderer's own count.
    EXPECT_TRUE(first.contains(QStringLiteral("Página 1 de %1").arg(made.pages))) << qPrintable(first);
    const QString last = test::pdfPageText(pdf, made.pages);
    EXPECT_TRUE(last.contains(QStringLiteral("Parágrafo 119")));
    EXPECT_TRUE(last.contains(QStringLiteral("Manual de Teste — Ação")));

    // Nowhere to write: the reason, and no file.
    const QString nowhere = dir.filePath("falta/manual.pdf");
    const manual::ManualPdf failed = manual::renderManual(page, QString(), nowhere);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
    // A source page that does not exist must also give an error.
    EXPECT_FALSE(manual::renderManual(dir.filePath("nao.html"), QString(), pdf).error.isEmpty());
}

TEST(ManualPdf, TheThreeManualsSitBesideThePrograms)
{
    struct Expected {
        const char* heading;
        int minPages;
    };
    const Expected expected[] = {
        {"Manual de Instalação", 3},
        {"Manual de Utilização", 4},
        {"Exportação TXT", 4},
    };
    const auto list = maintenance::manuals();
    // expected follows the order manuals() returns, so index i pairs each manual with its heading
    // and minimum page count.
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t i = 0; i < list.size(); ++i) {
        // FARQ_BIN_DIR is the folder where the build puts the programs, and the manuals must be
        // found there.
        const QString pdf = maintenance::manualPath(QStringLiteral(FARQ_BIN_DIR), list[i]);
        SCOPED_TRACE(pdf.toStdString());
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_GE(test::pdfPages(pdf), expected[i].minPages);
        const QString text = test::pdfPageText(pdf, 1);
        // On failure, only the first 400 characters of the page text are shown.
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected[i].heading))) << qPrintable(text.left(400));
    }
}
