#pragma once
// Print forms: every printed form of the program is a row of data (its
// name, its header texts, its page layout), read by the one builder of
// print_job.h. Windows and the command line look a form up by name.
#include <QDate>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

#include <optional>
#include <span>

namespace farq::print {

enum class Orientation { Portrait, Landscape };

// The font of the detail text. Sizes come in points or, as the report's
// designer gave them, in pixels of a 96-dpi screen (12 pixels = 9 points).
struct DetailFont {
    const char* family = "Courier New";
    double points = 0;
    int pixels = 0;
    double pointSize() const { return points > 0 ? points : pixels * 72.0 / 96.0; }
};

struct PrintLayout {
    Orientation orientation = Orientation::Portrait;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QMarginsF marginsMm{7, 10, 7, 10}; // left, top, right, bottom; 7 mm sides fit 101 columns at 9 pt
    DetailFont detail;
    // A text whose longest line would not fit the width is printed in a
    // smaller font, so that wide pages keep their columns on one line; when
    // false (or at the smallest size) long lines wrap.
    bool shrinkToFit = true;
    double minHeaderMm = 22; // the header band is at least this high
};

struct PrintForm {
    const char* name;             // TFFarConsMediRel
    const char* subtitle = "";    // QRLabel2; empty: the caller gives it (the price report's title)
    const char* tag = "";         // the caller's tag (lbSender) that replaces the subtitle
    const char* tagSubtitle = ""; // the subtitle for that tag
    const char* titlePrefix = ""; // the title before the edition number
    PrintLayout layout;
};

// Every print form, in the table's order.
std::span<const PrintForm> printForms();
// nullptr when no form has that name.
const PrintForm* findPrintForm(QStringView name);

// The header texts of a page.
QString printTitle(const PrintForm& form, std::optional<int> editionNumber);
// The tag's subtitle when the caller's tag is the form's, else the form's
// own subtitle, else (a form without one) the caller's.
QString printSubtitle(const PrintForm& form, const QString& tag, const QString& callerSubtitle = {});
QString printDateText(const QDate& date);
QString printPageText(int page);

} // namespace farq::print
