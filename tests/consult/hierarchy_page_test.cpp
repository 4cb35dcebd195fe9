// The material hierarchy page: the grid's path query and its keyword filter,
// the node of a grid cell, the node's price query and page, and the one query
// that marks the nodes with materials.
#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/hierarchy_page.h"
#include "consult/row_blocks.h"
#include "shell/cipher.h"
#include "shell/database.h"
#include "support/edition_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace farq;
using namespace farq::consult;

namespace {

gen::GeneratorOptions withHierarchyRows(gen::GeneratorOptions o)
{
    o.hierarchyRows = true;
    return o;
}

HierarchyNode level4Node(Edition& edition)
{
    const std::optional<HierarchyNode> node = findNode(loadPaths(edition.db()), gen::known::kHierarchyLevel4Node, 4);
    EXPECT_TRUE(node.has_value());
    return node.value_or(HierarchyNode{});
}

std::vector<PageLine> linesOfColour(const Page& page, LineColour colour, bool bold)
{
    std::vector<PageLine> out;
    for (const PageLine& l : page.lines)
        if (l.colour == colour && l.bold == bold)
            out.push_back(l);
    return out;
}

} // namespace

// ---------------------------------------------------------------- path query

TEST(HierarchyPathQuery, IsTheGridsQuery)
{
    EXPECT_EQ(pathQuery(),
              QStringLiteral(" select Descricao1 as Desc1 , Descricao2 as Desc2 , Descricao3 as Desc3 ,  Descricao4 as "
                             "Desc4 , Descricao5 as Desc5 , Descricao6 as Desc6 ,  Descricao7 as Desc7 , Descricao8 as "
                             "Desc8, ID1 ,ID2,ID3,ID4,ID5,ID6,ID7,ID8  from FarAuxiliar  Where TEM_MED = 'S'  order "
                             "by Descricao1,Descricao2,Descricao3,Descricao4,Descricao5 "));
}

TEST(HierarchyPathQuery, FiltersThePathsOfAnEdition)
{
    Edition edition;
    edition.open(test::editionCopy(test::clearEdition()));
    const std::vector<HierarchyPath> all = loadPaths(edition.db());
    // One row per path marked TEM_MED 'S': the 18 subgroups and the chain of eight levels.
    ASSERT_EQ(all.size(), 19u);
    EXPECT_EQ(all.front().names[0], QStringLiteral("Materiais Médicos")); // without the CHAR padding
    const auto deepest = std::find_if(all.begin(), all.end(), [](const HierarchyPath& p) { return p.ids[7] > 0; });
    ASSERT_NE(deepest, all.end());
    EXPECT_EQ(deepest->names[7], QStringLiteral("Nível 8 da cadeia profunda"));
    EXPECT_EQ(deepest->ids[3], double(gen::known::kHierarchyLevel4Node));
    EXPECT_EQ(deepest->ids[7], double(gen::known::kHierarchyDeepestNode));
    EXPECT_TRUE(all.front().names[3].isEmpty()); // a subgroup path ends at level 3
    EXPECT_EQ(all.front().ids[3], 0.0);

    const struct {
        const char* keyword;
        std::size_t paths;
        const char* inEveryPath; // a name of every path found holds it (any case); null: not checked
    } cases[] = {
        {"d'água", 18, "d'água"}, // lower case, an apostrophe
        {"D'AGUA", 18, "d'água"}, // upper case, no accent
        {"agua", 18, "d'água"},   // part of a word
        {"médicos", 7, "materiais médicos"},
        {"MEDICOS", 7, "materiais médicos"},
        {"CADEIA profunda", 1, "cadeia profunda"},
        {"materiais médicos", 7, "materiais médicos"}, // the six subgroups and the chain under it
        {"n_vel 8", 1, "nível 8"},                     // "_" stands for any one character
        {"nivel 8", 1, "nível 8"},
        {"subgrupo 1.%d'", 6, "subgrupo 1."}, // "%" for any run; not the subgroups of "Grupo 11"
        {"x'y", 0, nullptr},                  // quoted, and no name holds it
        {"ł", 0, nullptr},                    // no edition text can hold it
        {"", 19, nullptr},                    // deleting the keyword lists every path again
    };
    for (const auto& c : cases) {
        const QString keyword = QString::fromUtf8(c.keyword);
        const std::vector<HierarchyPath> found = loadPaths(edition.db(), keyword);
        EXPECT_EQ(found.size(), c.paths) << c.keyword;
        if (!c.inEveryPath)
            continue;
        for (const HierarchyPath& p : found)
            EXPECT_TRUE(std::any_of(
                p.names.begin(), p.names.end(),
                [&](const QString& n) { return n.contains(QString::fromUtf8(c.inEveryPath), Qt::CaseInsensitive); }))
                << c.keyword << " " << p.names[0].toStdString();
    }
    EXPECT_FALSE(keywordCanMatch(QStringLiteral("ł")));
    EXPECT_FALSE(keywordCanMatch(QString(QChar(0))));
    EXPECT_TRUE(keywordCanMatch(QStringLiteral("€ d'água")));
}

// ---------------------------------------------------------------- nodes

TEST(HierarchyNodes, ACellsNodeIsItsLevelsIdRounded)
{
    HierarchyPath path;
    path.names = {QStringLiteral("Topo"), QStringLiteral("Dois"), QStringLiteral("Três"), QStringLiteral("Quatro")};
    const struct {
        double id;
        std::optional<qint64> node; // none: the cell has no node
    } cases[] = {
        {7, 7},   {0, std::nullopt}, {-3, std::nullopt}, {0.4, std::nullopt}, {0.5, std::nullopt}, // halves to even
        {0.6, 1}, {1.5, 2},          {2.5, 2},           {12.49, 12},
    };
    for (const auto& c : cases) {
        path.ids[3] = c.id;
        const std::optional<HierarchyNode> node = nodeAt(path, 4);
        ASSERT_EQ(node.has_value(), c.node.has_value()) << c.id;
        if (node) {
            EXPECT_EQ(node->id, *c.node) << c.id;
            EXPECT_EQ(node->level, 4);
            EXPECT_EQ(node->name, QStringLiteral("Quatro"));
        }
    }
    path.ids[0] = 1;
    EXPECT_FALSE(nodeAt(path, 0));
    EXPECT_FALSE(nodeAt(path, 9));
    EXPECT_FALSE(nodeAt(path, 5)); // beyond the path's depth
    EXPECT_EQ(findNode({path}, 1, 1)->name, QStringLiteral("Topo"));
    EXPECT_FALSE(findNode({path}, 1, 2)); // the id at another level
}

TEST(HierarchyNodes, PriceQueryOfEachLevel)
{
    const QString head =
        QStringLiteral(" select A.*  from FarPrecos a ,FarMedicamentos  where FarPreMedic = FarMedCodigo "
                       "  and FarPreMedSolu='I' ");
    const QString tail = QStringLiteral(" and FarPreHierarquia > 0 order by A.FarMedDescricao,A.FarAprDescricao ");
    for (int level = 1; level <= 8; ++level) {
        const HierarchyNode node{.id = 33, .level = level, .name = QStringLiteral("X")};
        // Levels 4, 5 and 6 spell the condition with two blanks after "and".
        const QString condition = level >= 4 && level <= 6 ? QStringLiteral(" and  FarPreHierarquia  = 33")
                                                           : QStringLiteral(" and FarPreHierarquia  = 33");
        EXPECT_EQ(nodePriceQuery(node), head + condition + tail) << level;
    }
}

// ---------------------------------------------------------------- page

TEST(HierarchyNodePage, HeadingsGroupsAndRowsOfALevel4Node)
{
    Edition edition;
    edition.open(test::editionCopy(withHierarchyRows(test::clearEdition())));
    const HierarchyNode node = level4Node(edition);
    EXPECT_EQ(node.name, QStringLiteral("Nível 4 da cadeia profunda"));
    const PageData data = loadPageData(edition, materialHierarchy());
    const std::optional<Page> page = runNodePage(edition, node, nodeRequest(node, data, QStringLiteral("SP")));
    ASSERT_TRUE(page);

    const std::vector<PageLine> headings = linesOfColour(*page, LineColour::Normal, true);
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(page->lines[0], headingLine(QStringLiteral("Hierarquia : Nível 4 da cadeia profunda")));
    EXPECT_EQ(page->lines[1], headingLine(QStringLiteral("Materiais")));
    const QString columns = page->lines[2].text;
    EXPECT_EQ(columns.size(), 107);
    EXPECT_TRUE(columns.startsWith(QStringLiteral("   Apresentação ")));
    EXPECT_EQ(columns.indexOf(QStringLiteral("Edição")), 82); // column 83
    EXPECT_EQ(columns.indexOf(QStringLiteral("Preço")), 102); // column 103
    EXPECT_FALSE(page->caretToStart);                         // the page begins with "Hierarquia", not "Materiais"

    // One blue line per material: its two rows share one, and the line carries
    // the node and the laboratory of the group's first row.
    const std::vector<PageLine> groups = linesOfColour(*page, LineColour::Blue, false);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].text, QStringLiteral("Bolsa de Colostomia ( 33)   - Laboratório D'Ávila Ltda."));
    EXPECT_EQ(groups[1].text, QStringLiteral("Cânula de Traqueostomia ( 33)   - Laboratório D'Ávila Ltda."));

    // Rows: the presentation from column 4, dots up to column 80, the edition
    // in columns 81-85, ten dots, the factory price for SP (18 %) in 96-107.
    QString at77Wanted;     // 77 characters: exactly 80 with the indent, no dots
    QStringList at78Wanted; // 78: the first 80 characters, then the last one after a new indent
    const QString rowsOfH0001 =
        QStringLiteral("select FARAPRDESCRICAO, FARPREEDICAO, FARPREALIQ4 from FARPRECOS where FARPREMEDIC = ")
        + sqlQuote(QLatin1String(gen::known::kHierarchyMaterial));
    for (const Row r : edition.db().query(rowsOfH0001)) {
        const QString text = r.text(QStringLiteral("FARAPRDESCRICAO"));
        const QString tail = QStringLiteral("%1..........%2")
                                 .arg(r.integer(QStringLiteral("FARPREEDICAO")), 5)
                                 .arg(formatMoney(r.number(QStringLiteral("FARPREALIQ4"))), 12);
        if (text.size() == 77)
            at77Wanted = QStringLiteral("   ") + text + tail;
        else if (text.size() == 78)
            at78Wanted << QStringLiteral("   ") + text.left(77)
                       << QStringLiteral("   ") + text.right(1) + QString(76, QLatin1Char('.')) + tail;
    }
    ASSERT_EQ(at77Wanted.size(), 107);
    ASSERT_EQ(at78Wanted.size(), 2);
    EXPECT_EQ(at78Wanted[1].size(), 107);
    const QStringList lines = page->texts();
    EXPECT_GT(lines.indexOf(at77Wanted), 2) << at77Wanted.toStdString();
    const qsizetype at78 = lines.indexOf(at78Wanted[0]);
    EXPECT_GT(at78, 2) << at78Wanted[0].toStdString();
    EXPECT_EQ(lines.value(at78 + 1), at78Wanted[1]);
    // Every line of the page: three headings, two group lines, six row lines.
    EXPECT_EQ(page->lines.size(), 11u);
}

// The price is the material hierarchy's: factory columns, rates rounded
// (17.5 reads the 18 % column, 19 % the column of 19 and 20 %), no 17.5 %
// step, the state from the page's state list.
TEST(HierarchyNodePage, PriceOfTheChosenState)
{
    Edition edition;
    edition.open(test::editionCopy(withHierarchyRows(test::clearEdition())));
    const HierarchyNode node = level4Node(edition);
    const PageData data = loadPageData(edition, materialHierarchy());
    const DataSet rows = edition.db().query(nodePriceQuery(node));
    ASSERT_EQ(rows.size(), 5u);
    const struct {
        const char* state;
        const char* column; // null: no step applies, 0,00
    } cases[] = {
        {"SP", "FARPREALIQ4"}, {"AC", "FARPREALIQ5"},     {"RJ", "FARPREALIQ6"},
        {"RO", "FARPREALIQ4"}, {"XT", "FARPPRE_DOZEFAB"}, {"XD", "FARPPRE_ZEROFAB"},
        {"PR", "FARPREALIQ6"}, {"XV", nullptr},           {"", "FARPREALIQ4"}, // the saved state, SP
    };
    for (const auto& c : cases) {
        const Page page = writeNodePage(nodeRequest(node, data, QLatin1String(c.state)), rows, edition.crypt());
        QStringList prices;
        for (const PageLine& l : page.lines)
            if (!l.bold && l.colour == LineColour::Normal && l.text.size() == 107)
                prices << l.text.right(12);
        QStringList wanted;
        for (const Row r : rows)
            wanted << rightAligned(formatMoney(c.column ? r.number(QLatin1String(c.column)) : 0.0), 12);
        EXPECT_EQ(prices, wanted) << c.state;
    }
    EXPECT_THROW(nodeRequest(node, data, QStringLiteral("QQ")), RequestError);
}

// A coded edition orders the rows by the stored (coded) names, so the rows of
// one material may be apart, and each run of them gets its group line.
TEST(HierarchyNodePage, CodedEditionFollowsTheStoredOrder)
{
    Edition edition;
    edition.open(test::editionCopy(withHierarchyRows(test::codedEdition())));
    ASSERT_TRUE(edition.coded());
    const HierarchyNode node = level4Node(edition);
    const PageData data = loadPageData(edition, materialHierarchy());
    const std::optional<Page> page = runNodePage(edition, node, nodeRequest(node, data));
    ASSERT_TRUE(page);

    // The rows sorted here by their stored texts, and the group lines their
    // decoded names call for.
    struct Stored {
        QString product, presentation;
    };
    std::vector<Stored> stored;
    for (const Row r : edition.db().query(
             QStringLiteral("select FARMEDDESCRICAO, FARAPRDESCRICAO from FARPRECOS where FARPREHIERARQUIA = 33")))
        stored.push_back({r.text(QStringLiteral("FARMEDDESCRICAO")), r.text(QStringLiteral("FARAPRDESCRICAO"))});
    std::sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
        return std::tie(a.product, a.presentation) < std::tie(b.product, b.presentation);
    });
    QStringList wanted;
    QString last;
    for (const Stored& s : stored) {
        const QString name = edition.crypt().decode(s.product);
        if (name != last)
            wanted << QStringLiteral("G:") + name;
        last = name;
        wanted << QStringLiteral("R:") + edition.crypt().decode(s.presentation).left(20);
    }
    QStringList shown;
    bool continuation = false;
    for (const PageLine& l : page->lines) {
        if (l.colour == LineColour::Blue) {
            shown << QStringLiteral("G:") + l.text.left(l.text.indexOf(QStringLiteral(" ( ")));
        } else if (!l.bold) {
            if (!continuation)
                shown << QStringLiteral("R:") + l.text.mid(3, 20);
            continuation = l.text.size() == 80; // a wrapped row goes on on the next line
        }
    }
    EXPECT_EQ(shown, wanted);
    // In this edition the two materials' rows are interleaved.
    EXPECT_GT(linesOfColour(*page, LineColour::Blue, false).size(), 2u);
}

// The marks of the grid: one query for every node, saying exactly which
// nodes have a page; the others give the message.
TEST(HierarchyNodePage, MarkedNodesAreTheNodesWithAPage)
{
    Edition edition;
    edition.open(test::editionCopy(withHierarchyRows(test::clearEdition())));
    const QSet<qint64> marked = nodesWithMaterials(edition.db());
    EXPECT_TRUE(marked.contains(gen::known::kHierarchyLevel4Node));
    EXPECT_FALSE(marked.contains(gen::known::kHierarchyTopNode));
    const PageData data = loadPageData(edition, materialHierarchy());
    QSet<qint64> seen;
    int withPage = 0;
    for (const HierarchyPath& path : loadPaths(edition.db()))
        for (int level = 1; level <= kHierarchyLevels; ++level) {
            const std::optional<HierarchyNode> node = nodeAt(path, level);
            if (!node || seen.contains(node->id))
                continue;
            seen.insert(node->id);
            const bool page = runNodePage(edition, *node, nodeRequest(*node, data)).has_value();
            EXPECT_EQ(page, marked.contains(node->id)) << node->id;
            withPage += page;
        }
    EXPECT_GT(withPage, 1);
    EXPECT_LT(withPage, int(seen.size()));
}
