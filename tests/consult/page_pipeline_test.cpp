// Pages written a batch of rows at a time and put into their document while
// the rows are still read: the same lines, the same document, and failures
// that reach the caller.
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_catalogue.h"
#include "consult/page_document.h"
#include "consult/page_lines.h"
#include "consult/page_pipeline.h"
#include "support/edition_fixture.h"
#include "support/undecodable_names.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>

using namespace farq;
using namespace farq::consult;

namespace {

gen::GeneratorOptions edition(bool coded)
{
    gen::GeneratorOptions o = coded ? test::codedEdition() : test::clearEdition();
    o.laboratorySubstanceRows = true;
    return o;
}

PageRequest requestFor(Edition& e, const PageDescription& page, const std::vector<const char*>& codes,
                       const char* uf = "")
{
    const PageData data = loadPageData(e, page);
    PageInputs in;
    for (std::size_t i = 0; i < codes.size(); ++i)
        in.fields.push_back(*codes[i] ? fieldByCode(page, data, int(i), QString::fromLatin1(codes[i])) : FieldChoice{});
    in.stateCode = QString::fromLatin1(uf);
    return resolveRequest(page, data, in);
}

// Every block's text, colour and weight, one line each.
QStringList blocks(const QTextDocument& d)
{
    QStringList out;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        const QTextCharFormat f = b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat();
        out << QStringLiteral("%1|%2|%3").arg(b.text(), f.foreground().color().name()).arg(f.fontWeight());
    }
    return out;
}

// The rows cut into batches of that size, each followed by an empty one
// (which changes nothing).
std::vector<DataSet> batches(DataSet& rows, std::size_t size)
{
    std::vector<DataSet> out;
    for (std::size_t from = 0; from < rows.size(); from += size) {
        DataSet& batch = out.emplace_back(rows.columns());
        for (std::size_t i = from; i < std::min(rows.size(), from + size); ++i)
            batch.appendRow(std::vector<Value>(rows.rowValues(i)));
        out.emplace_back(rows.columns());
    }
    return out;
}

struct Case {
    const PageDescription& page;
    std::vector<const char*> codes;
    const char* uf;
};

std::vector<Case> cases()
{
    return {
        {medicinesBySubstance(), {"", ""}, ""},                       // every row, groups across batches
        {medicinesByLaboratory(), {"001"}, "RJ"},                     // the oncological flag carries over
        {medicinesByLaboratory(), {gen::known::kLabWithoutRows}, ""}, // headings only
        {materialsByLaboratory(), {"001"}, "ZF"},
    };
}

class Pipeline : public ::testing::TestWithParam<bool> {};

} // namespace

TEST_P(Pipeline, PageWrittenInBatchesIsThePageWrittenWhole)
{
    Edition e;
    e.open(test::editionCopy(edition(GetParam())));
    e.saveState(QStringLiteral("RJ"));
    for (const Case& c : cases()) {
        const PageRequest request = requestFor(e, c.page, c.codes, c.uf);
        DataSet rows = e.db().query(priceQuery(c.page, request, e.coded()));
        const price::OncologyContext onco = price::OncologyContext::load(e.db(), request.state.estado);
        const Crypt crypt = e.crypt();
        const Page whole = writePage(c.page, request, rows, crypt, onco);
        for (const std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(7), rows.size() + 1}) {
            SCOPED_TRACE(std::string(c.page.formClass) + " batch of " + std::to_string(size));
            const std::vector<DataSet> cut = batches(rows, size);
            PageWriter writer(c.page, request, crypt, onco);
            std::vector<PageLine> given;
            const auto give = [&](std::vector<PageLine>&& l) { given.insert(given.end(), l.begin(), l.end()); };
            for (const DataSet& batch : cut)
                writer.add(batch, give);
            const Page handedOver = writer.finish(give);
            EXPECT_EQ(given, whole.lines); // every line handed on once, in order
            EXPECT_TRUE(handedOver.lines.empty());
            EXPECT_EQ(handedOver.caretToStart, whole.caretToStart);
            // Kept by the writer when nobody takes them.
            PageWriter keeping(c.page, request, crypt, onco);
            for (const DataSet& batch : cut)
                keeping.add(batch);
            const Page kept = keeping.finish();
            EXPECT_EQ(kept.lines, whole.lines);
            EXPECT_EQ(kept.caretToStart, whole.caretToStart);
        }
    }
}

TEST_P(Pipeline, DocumentBuiltAlongsideIsTheDocumentOfThePage)
{
    Edition e;
    e.open(test::editionCopy(edition(GetParam())));
    e.saveState(QStringLiteral("RJ"));
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.page.formClass);
        const PageRequest request = requestFor(e, c.page, c.codes, c.uf);
        std::vector<QString> sent;
        e.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sent.push_back(sql); });
        int afterRows = 0, prepared = 0;
        // Batches of a few rows: the writer and the document take their
        // lines while later rows are still read.
        std::optional<DocumentPage> shown = runPageDocument(
            e, c.page, request, QLocale(), [&] { ++afterRows; }, [&](QTextDocument&) { ++prepared; }, 16);
        std::vector<QString> sentWhole;
        e.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sentWhole.push_back(sql); });
        const std::optional<Page> page = runPage(e, c.page, request);
        e.db().setStatementObserver(nullptr);
        ASSERT_TRUE(shown && page);
        EXPECT_EQ(sent, sentWhole); // the same statements, in the same order
        EXPECT_EQ(afterRows, 1);
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(shown->caretToStart, page->caretToStart);
        ASSERT_TRUE(shown->document);
        EXPECT_EQ(shown->document->thread(), QThread::currentThread());
        EXPECT_EQ(shown->document->parent(), nullptr);
        QTextDocument expected;
        fillPageDocument(expected, *page);
        EXPECT_EQ(shown->document->blockCount(), qsizetype(page->lines.size()));
        EXPECT_EQ(blocks(*shown->document), blocks(expected));
        EXPECT_EQ(shown->document->defaultFont(), expected.defaultFont());
    }
    // An empty field that stops the page: nothing read, nothing built.
    const PageRequest none = requestFor(e, medicinesByLaboratory(), {""});
    EXPECT_FALSE(runPageDocument(e, medicinesByLaboratory(), none));
}

// The command line's page, written out a batch at a time as its rows are
// read: the same statements, and texts whose pieces make the whole page's.
TEST_P(Pipeline, PageStreamedIsThePageWrittenWhole)
{
    Edition e;
    e.open(test::editionCopy(edition(GetParam())));
    e.saveState(QStringLiteral("RJ"));
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.page.formClass);
        const PageRequest request = requestFor(e, c.page, c.codes, c.uf);
        std::vector<QString> sent, sentWhole;
        e.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sent.push_back(sql); });
        PageTextStream text(PageTextStream::Form::Text), json(PageTextStream::Form::Json);
        QString textOut, jsonOut;
        int handOvers = 0;
        const std::optional<Page> streamed = runPageStreamed(
            e, c.page, request,
            [&](std::vector<PageLine>&& lines) {
                ++handOvers;
                textOut += text.add(lines);
                jsonOut += json.add(lines);
            },
            QLocale(), 5);
        textOut += text.end();
        jsonOut += json.end();
        e.db().setStatementObserver([&](EditionDatabase::Sent, const QString& sql) { sentWhole.push_back(sql); });
        const std::optional<Page> page = runPage(e, c.page, request);
        e.db().setStatementObserver(nullptr);
        ASSERT_TRUE(streamed && page);
        EXPECT_EQ(sent, sentWhole);
        EXPECT_TRUE(streamed->lines.empty());
        EXPECT_EQ(streamed->caretToStart, page->caretToStart);
        EXPECT_EQ(textOut, pageAsText(*page));
        EXPECT_EQ(jsonOut, pageAsJson(*page));
        if (page->lines.size() > 20) {
            EXPECT_GT(handOvers, 2); // handed over while later rows were still to come
        }
    }
    const PageRequest none = requestFor(e, medicinesByLaboratory(), {""});
    EXPECT_FALSE(runPageStreamed(e, medicinesByLaboratory(), none, [](std::vector<PageLine>&&) {}));
    PageTextStream empty(PageTextStream::Form::Json);
    EXPECT_EQ(empty.end(), QStringLiteral("[]\n"));
}

// A failure while the rows are read, while they are written or while the
// document is built stops the other steps and reaches the caller; nothing
// waits for rows that never come.
TEST_P(Pipeline, FailuresReachTheCaller)
{
    Edition e;
    e.open(test::editionCopy(edition(GetParam())));
    PageDescription unreadable = medicinesBySubstance();
    // Rows in the engine's order, the last medicine's failing when it is read.
    unreadable.query.base +=
        QStringLiteral(" and 1 / (farpremedic - (select max(p.farpremedic) from farprecossubstancias p)) is not null ");
    unreadable.query.orderClause = false;
    PageDescription unwritable = medicinesBySubstance();
    unwritable.row.description = [](const RowFacts&) -> QString { throw Error(QStringLiteral("linha ilegível")); };
    struct Failing {
        const PageDescription& page;
        bool database;
    } failing[] = {{unreadable, true}, {unwritable, false}};
    for (const Failing& f : failing) {
        const PageRequest request = requestFor(e, f.page, {"", ""});
        try {
            runPageDocument(e, f.page, request, QLocale(), {}, {}, 16);
            ADD_FAILURE() << "no failure, database: " << f.database;
        } catch (const DatabaseError&) {
            EXPECT_TRUE(f.database);
        } catch (const Error& err) {
            EXPECT_FALSE(f.database);
            EXPECT_EQ(err.message(), QStringLiteral("linha ilegível"));
        }
    }
    // A failure while the document is built stops the reading and the writing.
    const PageRequest request = requestFor(e, medicinesBySubstance(), {"", ""});
    try {
        runPageDocument(
            e, medicinesBySubstance(), request, QLocale(), {},
            [](QTextDocument&) { throw Error(QStringLiteral("documento")); }, 16);
        ADD_FAILURE() << "no failure from the document";
    } catch (const Error& err) {
        EXPECT_EQ(err.message(), QStringLiteral("documento"));
    }
    // The connection serves the next page.
    EXPECT_TRUE(runPageDocument(e, medicinesBySubstance(), request));
}

INSTANTIATE_TEST_SUITE_P(ClearAndCoded, Pipeline, ::testing::Bool());

// The command line keeps of each list only the entry its option names: the
// same entry as in the whole list, every undecodable name still counted.
TEST(PageData, KeptCodesHoldOnlyTheNamedEntriesAndCountEveryName)
{
    Edition e;
    e.open(test::undecodableNamesEdition());
    const PageDescription& page = medicinesBySubstance();
    const PageData whole = loadPageData(e, page);
    ASSERT_EQ(whole.lists.size(), 2u);
    ASSERT_GT(whole.lists[1].size(), 3u);
    EXPECT_GT(whole.undecodable, 0);
    const ListEntry& substance = whole.lists[0].at(1);
    const ListEntry& product = whole.lists[1].at(whole.lists[1].size() / 2);
    struct Case {
        std::vector<QString> codes;
        std::vector<const ListEntry*> kept; // per list, null: none
    } cases[] = {
        {{substance.code, product.code}, {&substance, &product}},
        {{QStringLiteral(" ") + substance.code.trimmed() + QStringLiteral("  "), QString()}, {&substance, nullptr}},
        {{QString(), QStringLiteral("nao-existe")}, {nullptr, nullptr}},
        {{}, {nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.codes.empty() ? QString() : c.codes[0] + QLatin1Char('|') + c.codes[1]));
        const PageData kept = loadPageData(e, page, {}, c.codes);
        ASSERT_EQ(kept.lists.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            if (!c.kept[i]) {
                EXPECT_TRUE(kept.lists[i].empty());
                continue;
            }
            ASSERT_EQ(kept.lists[i].size(), 1u);
            EXPECT_EQ(kept.lists[i][0].code, c.kept[i]->code);
            EXPECT_EQ(kept.lists[i][0].name, c.kept[i]->name);
            EXPECT_EQ(kept.lists[i][0].undecodable, c.kept[i]->undecodable);
        }
        EXPECT_EQ(kept.undecodable, whole.undecodable);
        EXPECT_EQ(kept.savedCode, whole.savedCode);
        EXPECT_EQ(kept.states.size(), whole.states.size());
    }
}
