#pragma once
// A consultation page as data: its search fields and their lists, its price
// query, its heading lines, how rows are grouped, how a row is laid out, its
// prices and its print form. One writer (page_runner.h) reads these rows;
// each page is one row of a table (pages_by_product.cpp, ...).
#include "catalogue/price_rule.h"
#include "consult/page_lines.h"
#include "consult/row_blocks.h"
#include "shell/dataset.h"
#include "shell/ordering.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace farq {
class Crypt;
}

namespace farq::consult {

// ---------------------------------------------------------------- family

// A text that depends on the product family a page was opened for (pages
// whose family the menu item chooses). Empty: the page's one text holds.
struct ByFamily {
    QString medicines{}; // M
    QString materials{}; // I
    QString solutions{}; // S

    bool empty() const { return medicines.isEmpty() && materials.isEmpty() && solutions.isEmpty(); }
    const QString& of(QChar family) const
    {
        return family == QLatin1Char('I') ? materials : family == QLatin1Char('S') ? solutions : medicines;
    }
};

// Where a page's product family comes from.
enum class FamilySource {
    Page,     // the page's own letter (PageDescription::family)
    TissMenu, // the last "Consulta por Código TISS" item used (lbTissBusca), read at every run
    TussMenu, // the last TUSS item used (lbTUSSBusca): the lists at creation, the query at every run
};
struct PageRequest; // page_runner.h
class RowColumns;   // page_runner.h

// ---------------------------------------------------------------- lookups

// The rows a search field lists: one entry per row, its code the lookup
// value and its name what the field shows (decoded in coded editions).
struct LookupList {
    QString query{};        // before its order clause
    ordering::List order{}; // " ORDER BY NOVA_ORDEM" or the clear edition's clause
    const char* codeColumn = "FARMEDCODIGO";
    const char* nameColumn = "FARMEDDESCRICAO";
    bool codedNames = true; // false: names shown as stored (substances)
    ByFamily queries{};     // when set, the query of the page's family in place of `query`
};

// What the search field does when it is empty.
enum class WhenEmpty {
    StopsSilently, // the page writer stops, nothing changes
    NoFilter,      // the query takes no filter for this field
    EmptyCode,     // the query filters by the empty code
};

// What the user puts into a search field.
enum class FieldKind {
    List,      // an entry of the field's list; its code is the lookup value
    TypedCode, // a code typed into a plain edit field, taken as typed
};

// A typed code: how it is completed before the search, and the stored
// column's width (a code that cannot fit finds nothing).
struct TypedCode {
    int padTo = 0; // shorter codes get `pad` in front up to this length; never cut
    QChar pad = QLatin1Char('0');
    int columnWidth = 0; // characters of the column searched
};

struct Lookup {
    const char* objectName = "wwDBLookupCombo1";
    QString label{}; // "Medicamento"
    LookupList list{};
    WhenEmpty whenEmpty = WhenEmpty::StopsSilently;
    const char* cliOption = "--produto";
    QString listName{}; // in messages: "não está na lista de medicamentos"
    FieldKind kind = FieldKind::List;
    TypedCode typed{}; // a TypedCode field's rules
    ByFamily labels{}; // when set, the label of the page's family in place of `label`
};

// ---------------------------------------------------------------- query

// A filter of the price query: the text placed before the field's code,
// which follows as an SQL literal.
struct QueryFilter {
    int field = 0;    // index into PageDescription::lookups
    QString before{}; // " and farpremedic = "
};

struct PriceQuery {
    QString base{};                     // the query's fixed text
    std::vector<QueryFilter> filters{}; // in the order they are appended
    ordering::List order{};
    QString clearOrderTail{};   // appended after the clear edition's clause
    bool familyLiteral = false; // the page's family follows the base as an SQL literal
    bool orderClause = true;    // false: no order clause, rows come as the engine returns them
};

// ---------------------------------------------------------------- headings

// A heading line: its text, or in a free-trade-zone state (on pages that have
// a ZF form) its ZF text; with `rate` the state's ALIQUOTA in "#0.0" and then
// `after` follow the text.
struct HeadingLine {
    QString text{};
    QString zf{}; // empty: the same text in every state
    bool rate = false;
    QString after{};
    LineColour colour = LineColour::Normal;
    bool bold = true;
    bool searchText = false; // the request's search text (its main field's text) follows
};

// Whether a computed line comes before the headings as written.
enum class FirstHeading {
    AsWritten,   // the headings are the lines as written
    ProductIcms, // first "Laboratório ( ICMS x % ) ", or its generic or oncological form, decided by the first row
};

// ---------------------------------------------------------------- rows

// Everything a group or row rule may look at for one row.
struct RowFacts {
    const Row& row;
    const Crypt& crypt;
    const price::StateRecord& state;
    const price::PriceResult& price; // this row's price (empty on pages without prices)
    bool oncological{};              // FlagOncologico as it stands after this row's price
    const QLocale& locale;
    // The page's columns found once by name (none: each call looks the
    // column up).
    RowColumns* columns = nullptr;
    // A column's text decoded (coded descriptions), untrimmed; empty when the
    // row has no such column.
    QString decoded(const char* column) const;
    QString text(const char* column) const;
};

// Groups: a group line (or lines) whenever the row's group key differs from
// the last one written (UltimoGrupo).
// A second-level group (PageDescription::subgroup) is written when its key
// changes and whenever a new first-level group starts.
struct GroupRule {
    QString (*key)(const RowFacts&) = nullptr;
    std::vector<PageLine> (*lines)(const RowFacts&) = nullptr;
    bool bold = false; // the group's lines in bold
};

// The prices after a row's separator.
enum class ZfForm {
    None,        // one price in every state
    ByPriceType, // in "ZF" the three ZF prices of the checked price type (factory when PMC is not checked)
    AlwaysPfab,  // in "ZF" the three factory ZF prices
};

struct PriceColumns {
    ZfForm zf = ZfForm::None;
    bool ipi = false; // FARPREIPI after the price(s)
};

// A row's lines: the description (wrapped once at L), dots to W, the edition,
// the separator and the columns after it.
struct RowRule {
    QString (*description)(const RowFacts&); // the trimmed clear text after the indent
    RowShape shape{};
    // The columns after the separator; none: the price columns below.
    QString (*columns)(const RowFacts&) = nullptr;
    // Lines written before every row's own lines (the product line of the code pages).
    std::vector<PageLine> (*lead)(const RowFacts&) = nullptr;
};

// ---------------------------------------------------------------- page

// Where the text printed as the search text comes from.
enum class PrintSearchText { MainField, Empty };

struct PrintSetup {
    const char* form{}; // TFFarConsMediRel
    QString tag{};      // lbSender
    PrintSearchText searchText = PrintSearchText::MainField;
};

// A text file the page writes from its search fields ("Gerar .txt"); most
// pages have none.
struct TextList {
    QString (*query)(const PageRequest& request) = nullptr; // none: the page writes no text file
    QByteArray (*bytes)(const DataSet& rows, const Crypt& crypt) = nullptr;
    QString done{}; // the message once the file is written
};

struct PageDescription {
    const char* formClass{}; // TFFarConsMedi
    const char* cliName{};   // medicamentos-produto
    QChar family{};          // M, I or S
    FamilySource familySource = FamilySource::Page;
    std::vector<Lookup> lookups{}; // the search fields, in the strip's order
    int mainField = 0;             // the field "Retrocede", "Avança" and the print's search text follow
    PriceQuery query{};
    FirstHeading firstHeading = FirstHeading::AsWritten;
    std::vector<HeadingLine> headings{};
    GroupRule group{};
    GroupRule subgroup{}; // none when its key is null
    RowRule row{};
    std::optional<price::Variant> prices{}; // none: the page shows no price
    PriceColumns priceColumns{};
    QString caretWord{}; // the caret goes to the start when the page begins with it
    PrintSetup print{};
    TextList textList{};
};

// The facts that follow from a page's price variant, read from the price rule.
price::StateKind stateSource(const PageDescription& page); // chosen (state list) or saved
bool offersPriceBoxes(const PageDescription& page);        // the PMC / PFAB boxes
bool usesOncology(const PageDescription& page);            // the oncological override
bool hasZfForm(const PageDescription& page, const price::StateRecord& state);
bool writesTextList(const PageDescription& page); // "Gerar .txt"

// Every page description, and one by window class or command-line name.
const std::vector<const PageDescription*>& allPages();
const PageDescription* findPage(const QString& name);

} // namespace farq::consult
