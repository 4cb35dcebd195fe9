#pragma once
// The one writer of consultation pages, and how a page's request is resolved:
// the window, the command line and the tests all go through here.
#include "consult/page_description.h"
#include "shell/errors.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace farq {
class Edition;
}

namespace farq::consult {

// ---------------------------------------------------------------- request

// One entry of a search field's list: the code and the name shown.
struct ListEntry {
    QString code;
    QString name;
};

// What a search field holds: the text it shows and its lookup value.
struct FieldChoice {
    QString text;
    QString code;
};

// What the page is written for.
struct PageRequest {
    std::vector<FieldChoice> fields; // one per lookup of the page, in its order
    price::StateRecord state;        // the chosen state, or the saved one
    price::PriceType type = price::PriceType::PMC;

    // The page's main field (empty when the page has none).
    FieldChoice main(const PageDescription& page) const;
};

// What a page reads when it is created: its lists, the states and the saved
// state.
struct PageData {
    std::vector<std::vector<ListEntry>> lists; // one per lookup
    std::vector<price::StateRecord> states;    // "select * from FARESTADOS" by code
    price::StateRecord saved;                  // the parameters row's state record
    QString savedCode;                         // FARPARAESTADO, trimmed
};
PageData loadPageData(Edition& edition, const PageDescription& page);

// The choices of the search strip, in the window's or the command line's terms.
struct PageInputs {
    std::vector<FieldChoice> fields;                // missing trailing fields count as empty
    QString stateCode;                              // the chosen state; empty: the saved state
    price::PriceType boxes = price::PriceType::PMC; // what the PMC / PFAB boxes say
};

// A request the page cannot take (an unknown state, a code not in a list).
class RequestError : public Error {
public:
    using Error::Error;
};

// The page's request: the state from the page's source (its list or the saved
// state), the price type as the page offers it (pages without boxes read
// factory prices). Throws RequestError for a state the edition does not have.
PageRequest resolveRequest(const PageDescription& page, const PageData& data, const PageInputs& inputs);

// The field that shows the entry of that code (the command line names entries
// by code). Throws RequestError when the field's list has no such code.
FieldChoice fieldByCode(const PageDescription& page, const PageData& data, int field, const QString& code);

// ---------------------------------------------------------------- writing

QString listQuery(const Lookup& lookup, bool coded);
std::vector<ListEntry> loadList(Edition& edition, const Lookup& lookup);

// An empty field that stops the page writer silently.
bool stopsSilently(const PageDescription& page, const PageRequest& request);
QString priceQuery(const PageDescription& page, const PageRequest& request, bool coded);

// The heading lines from the state and the first row (none when the page has
// no rows) and whether the first row's price was the oncological one.
std::vector<PageLine> headingLines(const PageDescription& page, const price::StateRecord& state, const Row* firstRow,
                                   bool firstOncological, const QLocale& locale = QLocale());

// The page from its rows (in query order).
Page writePage(const PageDescription& page, const PageRequest& request, const DataSet& rows, const Crypt& crypt,
               const price::OncologyContext& oncology, const QLocale& locale = QLocale());

// The page writer: nothing (the page is left as it is) when an empty field
// stops it; otherwise the rows are read and the page written. The oncological
// context is read once per run. `afterRows`, when given, runs between the
// reading and the writing (a window lets itself repaint there).
std::optional<Page> runPage(Edition& edition, const PageDescription& page, const PageRequest& request,
                            const QLocale& locale = QLocale(), const std::function<void()>& afterRows = {});

} // namespace farq::consult
