#pragma once
// The one writer of consultation pages, and how a page's request is resolved:
// the window, the command line and the tests all go through here.
#include "consult/page_description.h"
#include "shell/database.h"
#include "shell/errors.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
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
    bool undecodable = false; // a coded name that could not be decoded: shown empty
};

// What a search field holds: the text it shows and its lookup value.
struct FieldChoice {
    QString text;
    QString code;
    // An entry whose name could not be decoded: chosen, though it shows no
    // text.
    bool undecodable = false;
};

// What the page is written for.
struct PageRequest {
    std::vector<FieldChoice> fields; // one per lookup of the page, in its order
    price::StateRecord state;        // the chosen state, or the saved one
    price::PriceType type = price::PriceType::PMC;
    QChar family; // the product family of this run (M, I or S)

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
    qint64 undecodable = 0;                    // names of the lists that could not be decoded
};
// family: the family the page was opened for (null: the page's own).
PageData loadPageData(Edition& edition, const PageDescription& page, QChar family = {});
// The same data, but each list holds only the entries whose code (trimmed) is
// the one given at its lookup's place in `keptCodes` (none for an empty or
// missing code): the command line names its entries by code and never shows
// a whole list. Each list is read a batch at a time and kept nowhere whole;
// its names that could not be decoded are all counted, as above.
PageData loadPageData(Edition& edition, const PageDescription& page, QChar family,
                      const std::vector<QString>& keptCodes);

// The choices of the search strip, in the window's or the command line's terms.
struct PageInputs {
    std::vector<FieldChoice> fields;                // missing trailing fields count as empty
    QString stateCode;                              // the chosen state; empty: the saved state
    price::PriceType boxes = price::PriceType::PMC; // what the PMC / PFAB boxes say
    QChar family;                                   // the family chosen by the menu now; null: the page's own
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

// ---------------------------------------------------------------- fields

// The field's label for the family the page was opened for.
QString fieldLabel(const Lookup& lookup, QChar family);

// A typed code as the search takes it (and the field then shows it): as
// typed, with the pad character put in front up to the field's length.
QString normalisedCode(const Lookup& lookup, const QString& typed);

// Whether a typed code can equal a stored one: every character has a
// Windows-1252 byte (no other character may stand in for it) and, trailing
// blanks aside, it fits the column. One that cannot finds nothing, and the
// page is written without a query.
bool canMatch(const Lookup& lookup, const QString& code);
bool canMatch(const PageDescription& page, const PageRequest& request);

// ---------------------------------------------------------------- writing

// The columns of the rows one page is written from: each column a rule asks
// for is looked up by name once per page, and the last text decoded in each
// column is kept (a row's group key and its group line decode the same text,
// and the rows of one presentation under several substances repeat it).
class RowColumns {
public:
    RowColumns(const DataSet& rows, const Crypt& crypt) : rows_(rows), crypt_(crypt) {}
    RowColumns(const DataSet& rows, Crypt&& crypt) = delete; // kept by reference: never a temporary
    // The row's value in that column; nullptr when the rows have no such column.
    const Value* value(std::size_t row, const char* column);
    QString text(std::size_t row, const char* column);
    QString decoded(std::size_t row, const char* column);

private:
    struct Column {
        const char* name;
        int index;
        bool decodedOnce = false;
        QString coded, plain; // the last text decoded and its clear text
    };
    Column& find(const char* name);

    const DataSet& rows_;
    const Crypt& crypt_;
    std::vector<Column> columns_;
};

QString listQuery(const Lookup& lookup, bool coded, QChar family = {});
std::vector<ListEntry> loadList(Edition& edition, const Lookup& lookup, QChar family = {});

// What a window says when the text of a search field names no entry of its
// list: "Nenhum produto encontrado para "amoxz"."
QString noProductMessage(const QString& text);

// An empty field that stops the page writer silently.
bool stopsSilently(const PageDescription& page, const PageRequest& request);
QString priceQuery(const PageDescription& page, const PageRequest& request, bool coded);

// The heading lines from the state and the first row (none when the page has
// no rows), whether the first row's price was the oncological one, and the
// search text for the headings that show it.
std::vector<PageLine> headingLines(const PageDescription& page, const price::StateRecord& state, const Row* firstRow,
                                   bool firstOncological, const QLocale& locale = QLocale(),
                                   const QString& searchText = QString());

// The page written from its rows a batch at a time, in query order: a group
// that goes on in the next batch is not repeated, the oncological flag and
// the headings (from the first row) carry over. `handOver`, when given, takes
// the lines each call writes, in order; the page finish() returns then holds
// none of them, only its caret rule.
class PageWriter {
public:
    using Lines = std::function<void(std::vector<PageLine>&& lines)>;
    PageWriter(const PageDescription& page, const PageRequest& request, const Crypt& crypt,
               const price::OncologyContext& oncology, const QLocale& locale = QLocale());
    // The writer keeps its crypt (and counts its failures) by reference.
    PageWriter(const PageDescription& page, const PageRequest& request, Crypt&& crypt,
               const price::OncologyContext& oncology, const QLocale& locale = QLocale()) = delete;
    void add(const DataSet& rows, const Lines& handOver = {});
    // The page (headings only when no row was added).
    Page finish(const Lines& handOver = {});

private:
    void addHeadings(const Row* firstRow, bool firstOncological);
    void give(const Lines& handOver);

    const PageDescription& page_;
    const PageRequest& request_;
    const Crypt& crypt_;
    const qint64 failuresBefore_; // the crypt's count as the page began
    const price::OncologyContext& oncology_;
    const QLocale locale_;
    Page out_;
    std::optional<QString> firstLine_; // the page's first line, once written
    bool headed_ = false;
    bool flag_ = false;    // FlagOncologico, cleared before the rows
    QString lastGroup_;    // UltimoGrupo, cleared before each page
    QString lastSubgroup_; // the previous second-level group (the product of the last product line)
};

// The page from its rows (in query order).
Page writePage(const PageDescription& page, const PageRequest& request, const DataSet& rows, const Crypt& crypt,
               const price::OncologyContext& oncology, const QLocale& locale = QLocale());

// The page writer: nothing (the page is left as it is) when an empty field
// stops it; otherwise the rows are read and the page written (without rows
// when a typed code cannot match). The oncological context is read once per
// run. `afterRows`, when given, runs between the reading and the writing (a
// window lets itself repaint there).
std::optional<Page> runPage(Edition& edition, const PageDescription& page, const PageRequest& request,
                            const QLocale& locale = QLocale(), const std::function<void()>& afterRows = {});

// The rows of one run, to be read a batch at a time (no cursor when a typed
// code cannot match: the page has no rows), and the oncological context,
// read once per run.
struct PageSource {
    std::unique_ptr<EditionDatabase::Cursor> cursor;
    price::OncologyContext oncology;
};
PageSource openPageSource(Edition& edition, const PageDescription& page, const PageRequest& request);

// runPage with the rows read a batch at a time and each batch's lines handed
// over as soon as they are written, instead of kept: a page of any length in
// little memory. The page returned holds no lines, only its caret rule.
std::optional<Page> runPageStreamed(Edition& edition, const PageDescription& page, const PageRequest& request,
                                    const PageWriter::Lines& handOver, const QLocale& locale = QLocale(),
                                    std::size_t batchRows = 2048);

// ---------------------------------------------------------------- text list

// "Gerar .txt": the page's text file for the request, read with its own query
// and written whole to path (atomically: complete or not at all, an earlier
// file of that name replaced only then). Returns an empty text, or the reason
// in Portuguese. A database failure throws DatabaseError. `undecodable`, when
// given, receives the number of coded names the file has empty.
QString writeTextList(Edition& edition, const PageDescription& page, const PageRequest& request, const QString& path,
                      qint64* undecodable = nullptr);

} // namespace farq::consult
