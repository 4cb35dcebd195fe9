// An edition whose coded names are damaged: the command line writes its page
// or file with those names empty and says so once on stderr, with their
// number, instead of one "Decrypt error" line per name.
#include "catalogue/edition.h"
#include "consult/page_catalogue.h"
#include "consult/page_runner.h"
#include "export/export_writer.h"
#include "reports/price_report.h"
#include "support/cli_run.h"
#include "support/edition_fixture.h"
#include "support/undecodable_names.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace farq;

namespace {

// What a damaged name must not change: the price of every row of the page
// (the end of each line that carries the edition), every field of the price
// file but the three names.
QList<QByteArray> pagePrices(const QByteArray& page)
{
    QList<QByteArray> prices;
    for (const QByteArray& line : page.split('\n'))
        if (line.contains("812...."))
            prices << line.right(12);
    return prices;
}

QList<QByteArray> fileFieldsButNames(const QByteArray& file)
{
    QList<QByteArray> kept;
    for (const QByteArray& line : file.split('\n')) {
        const QList<QByteArray> fields = line.split('"');
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (i != 3 && i != 7 && i != 11) // laboratory, product, presentation
                kept << fields[i];
    }
    return kept;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(CliUndecodable, WritesThePageAndTheFileAndSaysSoOnceWithTheCount)
{
    const QString clear = test::editionCopy(test::codedEdition());
    const QString damaged = test::undecodableNamesEdition();
    QTemporaryDir out;
    const QString product = QLatin1String(gen::known::kProductMulti);
    struct Case {
        const char* what;
        QStringList args; // after --banco EDITION
        QString file;     // the file written, or stdout when empty
        QList<QByteArray> (*kept)(const QByteArray&);
    };
    const Case cases[] = {
        {.what = "consulta",
         .args = {QStringLiteral("consulta"), QStringLiteral("medicamentos-produto"), QStringLiteral("--produto"),
                  product},
         .kept = pagePrices},
        {.what = "exporta",
         .args = {QStringLiteral("exporta"), QStringLiteral("--tipo"), QStringLiteral("M"), QStringLiteral("--saida"),
                  out.filePath(QStringLiteral("precos.txt"))},
         .file = out.filePath(QStringLiteral("precos.txt")),
         .kept = fileFieldsButNames},
    };
    const QRegularExpression warning(QStringLiteral(
        "^farmaquion-cli: aviso: Decrypt error: ([1-9][0-9]*) descrições codificadas não puderam ser decodificadas "
        "e ficaram em branco\\.$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::CliRun good = test::runCli(QStringList{QStringLiteral("--banco"), clear} + c.args);
        ASSERT_EQ(good.code, 0) << qPrintable(good.err);
        const QByteArray goodText = c.file.isEmpty() ? good.out : read(c.file);
        EXPECT_FALSE(good.err.contains(QStringLiteral("Decrypt error"))) << qPrintable(good.err);

        const test::CliRun bad = test::runCli(QStringList{QStringLiteral("--banco"), damaged} + c.args);
        EXPECT_EQ(bad.code, 0) << qPrintable(bad.err);
        const QStringList warnings =
            bad.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("Decrypt error"));
        ASSERT_EQ(warnings.size(), 1) << qPrintable(bad.err.left(2000));
        const QRegularExpressionMatch m = warning.match(warnings.first());
        EXPECT_TRUE(m.hasMatch()) << qPrintable(warnings.first());

        // Every row is still there with its prices and codes; the names
        // that could not be decoded are empty.
        const QByteArray badText = c.file.isEmpty() ? bad.out : read(c.file);
        EXPECT_NE(badText, goodText);
        ASSERT_GT(c.kept(goodText).size(), 3);
        EXPECT_EQ(c.kept(badText), c.kept(goodText));
    }
}

// Each operation hands back the names it could not decode in its own result:
// the same operation run twice gives the same count (nothing carries over
// from an earlier one), and an edition whose names all decode gives 0.
TEST(UndecodableResults, EachOperationCountsItsOwn)
{
    for (const bool damagedEdition : {false, true}) {
        SCOPED_TRACE(damagedEdition ? "damaged" : "sound");
        Edition edition;
        edition.open(damagedEdition ? test::undecodableNamesEdition() : test::editionCopy(test::codedEdition()));
        const consult::PageDescription& page = consult::medicinesByProduct();

        auto lists = [&] { return consult::loadPageData(edition, page).undecodable; };
        const consult::PageData data = consult::loadPageData(edition, page);
        consult::PageInputs in;
        in.fields.push_back(consult::fieldByCode(page, data, 0, QLatin1String(gen::known::kProductMulti)));
        const consult::PageRequest request = consult::resolveRequest(page, data, in);
        auto pageCount = [&] { return consult::runPage(edition, page, request)->undecodable; };
        auto exportCount = [&] {
            exporter::ExportJob job(edition, QLatin1Char('M'), false);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            const exporter::ExportOutcome o = job.write(exporter::defaultRequest(QLatin1Char('M'), false), buffer);
            EXPECT_TRUE(o.ok()) << qPrintable(o.message);
            return o.undecodable;
        };
        auto reportCount = [&] {
            reports::ReportOptions o;
            o.state = QStringLiteral("SP");
            return reports::runReport(edition, o)->undecodable;
        };
        const std::pair<const char*, std::function<qint64()>> operations[] = {
            {"lists", lists}, {"page", pageCount}, {"export", exportCount}, {"report", reportCount}};
        for (const auto& [what, count] : operations) {
            SCOPED_TRACE(what);
            const qint64 first = count();
            if (damagedEdition)
                EXPECT_GT(first, 0);
            else
                EXPECT_EQ(first, 0);
            EXPECT_EQ(count(), first);
        }
    }
}
