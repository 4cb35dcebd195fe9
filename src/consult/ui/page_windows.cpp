#include "consult/ui/page_windows.h"

namespace farq::ui {
namespace {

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
    {.formClass = "TFFarConsMedLab", .panelHeight = 75},
    {.formClass = "TFFarConsMatLab", .panelHeight = 80},
    {.formClass = "TFFarConsSolLab", .panelHeight = 80, .findHint = "Localizar"},
    {.formClass = "TFFarConsMedSubs", .panelHeight = 83, .clearsMainFieldOnly = true, .paintsBeforeWriting = false},
};

} // namespace

const PageWindow& pageWindow(const QString& formClass)
{
    for (const PageWindow& w : kWindows)
        if (formClass == QLatin1String(w.formClass))
            return w;
    static const PageWindow fallback;
    return fallback;
}

} // namespace farq::ui
