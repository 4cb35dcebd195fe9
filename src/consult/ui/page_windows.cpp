/*
 * Looks up a form class's window facts by scanning a fixed table from the top and returning the
 * first row whose formClass matches. Each row uses designated initializers and sets only what
 * differs from PageWindow's defaults, so an unset field keeps the header's value (for example the
 * SpeedButton5 to SBT_SAIR toolbar names). A class with no row gets one shared default row.
 */
#include "consult/ui/page_windows.h"

namespace farq::ui {
namespace {

// Designated initializers must follow PageWindow's member order or the row does not compile. A
// second row with the same formClass is never reached, because the first match wins.
const PageWindow kWindows[] = {
    {.formClass = "TFFarConsMedi", .panelHeight = 95, .rewriteOnChange = true},
    {.formClass = "TFFarConsMate",
     .panelHeight = 75,
     .rewriteOnChange = true,
     .executeName = "SpeedButton1",
     .toolbar = {.clear = "SpeedButton9",
                 .back = "SpeedButton10",
                 .forward = "SpeedButton11",
                 .report = "SpeedButton12",
                 .find = "SpeedButton13",
                 .quit = "SpeedButton14"}},
    {.formClass = "TFFarConsSol", .panelHeight = 85, .rewriteOnChange = false},
    {.formClass = "TFFarConsMediCod", .panelHeight = 60, .editablePage = true},
    {.formClass = "TFFarConsMateCod", .panelHeight = 70, .editablePage = true},
    {.formClass = "TFFarConsSolCod", .panelHeight = 102, .editablePage = true},
    {.formClass = "TFFarConsultaEAN", .panelHeight = 95},
    {.formClass = "TFFarConsultaTiss", .panelHeight = 95},
    {.formClass = "TFFarConsMateTiss",
     .panelHeight = 75,
     .executeName = "SpeedButton1",
     .toolbar = {.clear = "SpeedButton9",
                 .back = "SpeedButton10",
                 .forward = "SpeedButton11",
                 .report = "SpeedButton12",
                 .find = "SpeedButton13",
                 .quit = "SpeedButton14"}},
    {.formClass = "TFFarConsSolTiss", .panelHeight = 85, .paintBeforeQuery = false},
    {.formClass = "TfrmConsultaTUSS", .panelHeight = 60, .editablePage = true},
    {.formClass = "TfrmConsultaPorTuss",
     .panelHeight = 95,
     .toolbarKind = ToolbarKind::ReportOnly,
     .resultFromStart = true},
    {.formClass = "TFFarConsMedLab", .panelHeight = 75},
    {.formClass = "TFFarConsMatLab", .panelHeight = 80},
    {.formClass = "TFFarConsSolLab", .panelHeight = 80, .findHint = "Localizar"},
    {.formClass = "TFFarConsMedSubs", .panelHeight = 83, .paintBeforeQuery = false, .clearsMainFieldOnly = true},
};

} // namespace

const PageWindow& pageWindow(const QString& formClass)
{
    // Compares the QString with each row's const char* read as Latin-1, so this is a linear scan
    // on every call.
    for (const PageWindow& w : kWindows)
        if (formClass == QLatin1String(w.formClass))
            return w;
    // Built once on the first miss and kept for the life of the program, so the returned reference
    // stays valid. Its formClass does not echo the class that was asked for.
    static const PageWindow fallback;
    return fallback;
}

} // namespace farq::ui
