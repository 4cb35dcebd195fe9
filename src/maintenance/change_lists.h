#pragma once
// The lists of items excluded from and included in the guide by this
// edition: the two twin pages "Excluídos" and "Incluídos" as data (their
// statements, titles and print forms), the list they read, its grid, its
// ";" text file, its printed list and the command line's lines. Nothing here
// writes to the database.
#include "print/print_job.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace farq {
class Edition;
}

namespace farq::maintenance {

// One of the two pages, as data.
struct ChangeList {
    const char* formClass; // TFfarexcluidos
    const char* cliName;   // excluidos
    // The statement up to its fixed condition, and its ordering.
    const char* base;
    const char* order;
    const char* tissTitle; // the grid's TISS column
    const char* printForm; // TFRELEXCLUIDOS
};

const ChangeList& excludedList();
const ChangeList& includedList();
std::span<const ChangeList* const> changeLists();
// By form class or command-line name; nullptr when none.
const ChangeList* findChangeList(QStringView name);

// The three filters as they stand in the page's fields ("Medicamento",
// "Laboratório", "Apresentação"), each found anywhere in the name it filters,
// accents and case aside ("amox" finds "Amoxicilina"); "%" and "_" are
// wildcards as in the database's LIKE.
struct ListFilters {
    QString product;
    QString laboratory;
    QString presentation;
};
ListFilters typedFilters(const QString& product, const QString& laboratory, const QString& presentation);

// The list statement: the whole list in its order. The filters are applied to
// the rows read, on the text the user reads (decoded presentations).
QString listStatement(const ChangeList& list);

// One row of a list, text as read (CHAR values keep their blanks).
struct ChangeRow {
    QString labCode, labName, productCode, productName, presentationCode;
    QString presentation; // decoded, empty when the presentation no longer exists
    QString ean, tiss, tuss;
    QString codigo() const; // laboratory.product.presentation codes
};

// The presentation description as the list shows it: decoded, at most this
// many characters.
inline constexpr int kPresentationWidth = 255;

// Runs the list (the statement above, then the filters; in coded editions
// rows with equal laboratory and product names follow their decoded
// descriptions). `undecodable`, when
// given, receives the number of descriptions that could not be decoded.
std::vector<ChangeRow> readChangeList(Edition& edition, const ChangeList& list, const ListFilters& filters,
                                      qint64* undecodable = nullptr);

// The grid: its five column titles and a row's five cells.
QStringList gridTitles(const ChangeList& list);
QStringList gridCells(const ChangeRow& row);

// "Gerar .txt": ten quoted fields separated by ";" per row, CR LF,
// Windows-1252, untrimmed.
QByteArray textFileBytes(const std::vector<ChangeRow>& rows);
inline const QString kTextFileDone = QStringLiteral("Geração efetuada com Sucesso !!!");

// The edition number the page header prints: the parameters row joined with
// its state.
std::optional<int> listEditionNumber(Edition& edition);

// "Relatório": the list on its print form, one line per row (a long
// presentation continues under its own column).
print::PrintJob listPrintJob(const ChangeList& list, const std::vector<ChangeRow>& rows,
                             std::optional<int> editionNumber, const QDate& date);

// The command line's line for a row: laboratory, product, presentation,
// catalogue code and TISS, separated by " | ", each without the blanks that
// pad it on the right.
QString cliLine(const ChangeRow& row);

} // namespace farq::maintenance
