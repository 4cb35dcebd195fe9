#pragma once
// The price report: for one product family, every presentation with its price
// for a chosen state, grouped under a line with the product and its
// laboratory. The option window (reports/ui) and the command line build it
// through here: the range lists, the row statement, the title, the heading
// and group lines, the presentation lines and the print job.
#include "catalogue/price_rule.h"
#include "print/print_job.h"
#include "shell/errors.h"

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace farq {
class Edition;
}

namespace farq::reports {

// ---------------------------------------------------------------- kinds

// The fixed texts of one report kind (the product family letter the menu set).
struct ReportKind {
    QChar letter;
    const char* caption;        // the window's caption, and the title before the state
    const char* familyWord;     // RadioGroup1's first item
    const char* productLabel;   // Label1, before the product range
    const char* familyHeading;  // the first heading line ("Laboratório" from column 68)
    const char* pmcTitle = "";  // when set, the title replaces caption + state:
    const char* pfabTitle = ""; // this one with PMC checked, the other otherwise
    bool priceTypeShown = true; // the PMC and PFAB boxes
};

// The kind of that letter; nullptr for a letter other than M, I and S.
const ReportKind* findReportKind(QChar letter);
// The kind of that letter, medicines for any other letter.
const ReportKind& reportKind(QChar letter);

// ---------------------------------------------------------------- options

enum class ReportOrder { Product, Laboratory }; // RadioGroup1: the family word, "Laboratório"

// What the option window (or the command line) asks for.
struct ReportOptions {
    QChar kind = QLatin1Char('M');
    ReportOrder order = ReportOrder::Product;
    // The texts of the range lists as shown (clear names); empty: no bound.
    QString productFrom;                            // wwDBLookupCombo1
    QString productTo;                              // wwDBLookupCombo2
    QString laboratoryFrom;                         // wwDBLookupCombo4
    QString laboratoryTo;                           // wwDBLookupCombo3
    QString edition;                                // Edit1 as typed; blank: every edition
    QString state;                                  // the code chosen in the "UF" list
    price::PriceType type = price::PriceType::PFAB; // the PMC / PFAB boxes (None: both cleared)
};

// Options the report cannot be made for (an "Edição" that is not a number).
class ReportError : public Error {
public:
    using Error::Error;
};

// The edition filter of Edit1: none when blank, the number when the text is
// a whole number (blanks around it ignored); throws ReportError with a clear
// message for anything else.
std::optional<qint64> editionFilter(const QString& text);
// The message for options the report cannot be made for; empty when it can.
QString optionsProblem(const ReportOptions& options);

// The report is printed on the landscape form with the three free-trade-zone
// prices: the chosen state is "ZF".
bool freeTradeZoneReport(const ReportOptions& options);

// ---------------------------------------------------------------- lists

// The range lists of the option window: products of the kind that have a
// price row (cdsMedi), and their laboratories (cdsLabo).
QString productListQuery(QChar kind, bool coded);
QString laboratoryListQuery(QChar kind, bool coded);

struct RangeEntry {
    QString code;
    QString name;             // decoded (CRYPTO)
    bool undecodable = false; // a coded name that could not be decoded: empty
};
std::vector<RangeEntry> loadProductRange(Edition& edition, QChar kind);
std::vector<RangeEntry> loadLaboratoryRange(Edition& edition, QChar kind);

// ---------------------------------------------------------------- statements

// The report state row (cdsPara): the chosen state joined with the parameters.
QString reportStateQuery(const QString& stateCode);

// The row statement. In a clear edition: every filter whose text is not
// empty, and the ordering. In a coded edition the stored descriptions are
// coded texts, so neither the range bounds nor the ordering can be compared
// in the database: the statement carries the edition filter alone, and the
// report filters and orders the rows by their decoded names.
QString rowQuery(const ReportOptions& options, bool coded);

// ---------------------------------------------------------------- text

// The title label: caption + state + " " + ALIQUOTA + "%" (a state without
// a row: no rate), or the solutions' own title.
QString reportTitle(const ReportOptions& options, std::optional<double> aliquota, const QLocale& locale = QLocale());

// The family heading and the column heading (portrait or free-trade zone).
QStringList headingLines(QChar kind, bool freeTradeZone);

// One price row as the report reads it.
struct ReportRow {
    QString product;            // the price row's FARMEDDESCRICAO, decoded, as stored
    QString laboratory;         // FARLABDESCRICAO
    QString presentation;       // FARAPRDESCRICAO
    double price = 0.0;         // PrecoCalc: rounded to two decimals, 0 when no step applies
    std::array<double, 3> zf{}; // the free-trade-zone prices of the price type, in print order
};

// How the lines are laid out: as the report's text (the command line's
// lines), or for print, where a product name of 67 characters or more keeps
// apart from its laboratory (its words wrap over lines of their own) and a
// long presentation breaks at a blank rather than inside a word.
enum class ReportLayout { Text, Print };

// The lines of the report: headings, then for every row (in report order) a
// group line when the product or the laboratory changes and the row's
// presentation line(s).
QStringList reportLines(QChar kind, bool freeTradeZone, const std::vector<ReportRow>& rows,
                        const QLocale& locale = QLocale(), ReportLayout layout = ReportLayout::Text);

// The same lines a row at a time, for a report written while its rows are
// read: the headings, then each row's lines in report order.
class ReportLineMaker {
public:
    ReportLineMaker(QChar kind, bool freeTradeZone, const QLocale& locale = QLocale(),
                    ReportLayout layout = ReportLayout::Text);
    QStringList headings() const;
    // Appends the lines of the next row: its group line when the product or
    // the laboratory changes, then its presentation line(s).
    void add(const ReportRow& row, QStringList& lines);

private:
    QChar kind_;
    bool freeTradeZone_;
    QLocale locale_;
    bool print_;
    QString lastProduct_, lastLaboratory_; // both empty before the first row
};

// Texts compared as the edition database compares its descriptions: byte
// by byte in Windows-1252, the shorter one padded with blanks.
int compareStored(QStringView a, QStringView b);

// ---------------------------------------------------------------- running

struct PriceReport {
    QString title;
    QStringList lines;      // the text
    QStringList printLines; // the same report laid out for print
    QString priceType;      // "PMC" or "PFAB": the prices the report shows
    bool freeTradeZone = false;
    std::optional<int> editionNumber; // FARNUMEROEDICAO for the page header
    qsizetype rows = 0;               // price rows in the report
    qint64 undecodable = 0;           // coded names that could not be decoded, left empty
};

// Called now and then with the rows read so far; false cancels the report.
using ReportProgress = std::function<bool(qsizetype rowsRead)>;

// Which lines a report is made with: its text, its print, or both.
enum class ReportParts { Both, Text, Print };

// The report for the options: the state row, the rows (read a batch at a
// time), their prices and the lines. Throws ReportError for options it cannot
// take, DatabaseError for the engine's failures; nothing when cancelled.
std::optional<PriceReport> runReport(Edition& edition, const ReportOptions& options, const QLocale& locale = QLocale(),
                                     const ReportProgress& progress = {}, ReportParts parts = ReportParts::Both);

// The rows a report without its lines takes in memory at most, in bytes,
// before a coded edition's rows go to run files to be ordered.
inline constexpr qsizetype kReportHeldBytes = 8 * 1024 * 1024;

// The report's rows one at a time, in report order, without holding them
// all: a clear edition's rows come in the statement's order; a coded
// edition's are ordered on their decoded names in memory up to `heldBytes`,
// and beyond that through sorted run files in a private temporary folder
// (no file of it outlives the call, whatever the way out). `begin` gets the
// report's head (title, price type, edition) before the first row; the
// result is that head with the count of rows and of undecodable names, and
// no lines. Throws as runReport, and ReportError when a run file cannot be
// written or read or a signal asks the program to end; nothing when
// `progress` cancels.
std::optional<PriceReport> streamReport(Edition& edition, const ReportOptions& options,
                                        const std::function<void(const PriceReport& head)>& begin,
                                        const std::function<void(ReportRow&& row)>& take,
                                        const QLocale& locale = QLocale(), const ReportProgress& progress = {},
                                        qsizetype heldBytes = kReportHeldBytes);

// The price type the report's prices are: "PMC" or "PFAB".
QString reportPriceType(const ReportOptions& options);

// The print job: portrait form "QRP", or "qrpZF" (landscape) for "ZF"; its
// header names the price type ("Preço PMC").
print::PrintJob reportPrintJob(const PriceReport& report, const QDate& date);

// The title line, then every line of the report, each ended by a line feed.
QString reportText(const PriceReport& report);

} // namespace farq::reports
