/*
 * Looks up, by class name, how each menu window is hosted and built, and builds it. The lookup
 * reads two sources in turn: a fixed table of windows that have their own constructor, then rows
 * made from the consultation page descriptions that have no such window. Rows from the second
 * source carry no create function, and `createWindow` builds a generic `ConsultPage` from the
 * description for them.
 */
#include "app/window_registry.h"

#include "consult/page_catalogue.h"
#include "consult/ui/UFarmaquiConsMate.h"
#include "consult/ui/UFarmaquiConsMediSubs.h"
#include "consult/ui/UFarmaquiHierarquia.h"
#include "consult/ui/consult_page.h"
#include "export/ui/UFarmaquiExporta.h"
#include "maintenance/ui/UfrmLeitura.h"
#include "maintenance/ui/UfrmParametros.h"
#include "maintenance/ui/change_list_page.h"
#include "maintenance/ui/ufrmManuais.h"
#include "reports/ui/UFarmaquiRelatorioPreco.h"
#include "variation/ui/UFarmaquiVariacaoPreco.h"

#include <QWidget>

#include <vector>

namespace farq::ui {
namespace {

template <typename Form>
QWidget* make(WindowContext& context, QWidget* parent)
{
    return new Form(context, parent);
}

QWidget* exportWindow(WindowContext& context, QWidget* parent)
{
    return new TFFarExporta(context.edition, context.shared.exportKind, context.shared.freeTradeZoneFlag, parent);
}

QWidget* parametersWindow(WindowContext& context, QWidget* parent)
{
    auto* form = new TfrmParametros(context.edition, parent);
    // The lambda holds `context` by reference, so the `WindowContext` must outlive the form. The
    // connection uses the form as its context object, so it ends when the form is destroyed. The
    // callback is called only when it is set.
    QObject::connect(form, &TfrmParametros::saved, form, [&context] {
        if (context.paramsChanged)
            context.paramsChanged();
    });
    return form;
}

QWidget* newEditionWindow(WindowContext& context, QWidget* parent) { return new TfrmLeitura(context, parent); }

QWidget* manualsWindow(WindowContext&, QWidget* parent) { return new TfrmManuais(parent); }

// The list accessor is a template argument so that each change list gets its own plain function,
// which fits `WindowEntry::create` without any captured state.
template <const maintenance::ChangeList& (*list)()>
QWidget* changeListPage(WindowContext& context, QWidget* parent)
{
    return new ChangeListPage(context, list(), parent);
}

// Windows with more than their page description.
const WindowEntry kWindows[] = {
    {"TFFarConsMate", Hosting::Tab, &make<TFFarConsMate>},
    {"TFFarHierarquia", Hosting::Tab, &make<TFFarHierarquia>},
    {"TFFarConsMedSubs", Hosting::Tab, &make<TFFarConsMedSubs>},
    {"TFFarExporta", Hosting::Modal, &exportWindow},
    {"TfrmParametros", Hosting::Modal, &parametersWindow},
    {"TFFarRelatorioPreco", Hosting::Modal, &make<TFFarRelatorioPreco>},
    {"TfrmLeitura", Hosting::Modal, &newEditionWindow},
    {"TFfarexcluidos", Hosting::Tab, &changeListPage<&maintenance::excludedList>},
    {"TFfarincluidos", Hosting::Tab, &changeListPage<&maintenance::includedList>},
    {"TfrmManuais", Hosting::Modal, &manualsWindow},
    {"TFFarVariacaoPreco", Hosting::Tab, &make<TFFarVariacaoPreco>},
};

// A consultation page that is its description alone.
QWidget* describedPage(const char* formClass, WindowContext& context, QWidget* parent)
{
    // The description is dereferenced unchecked. This relies on `formClass` naming a catalogued
    // page, which is true for every row `describedPages` produces.
    return new ConsultPage(context, *consult::findPage(QLatin1String(formClass)), parent);
}

// One entry per page description without a window of its own.
const std::vector<WindowEntry>& describedPages()
{
    // Built once, on the first lookup. A page whose class already has a row in `kWindows` is
    // skipped, so no class name appears in both sources.
    static const std::vector<WindowEntry> entries = [] {
        std::vector<WindowEntry> out;
        for (const consult::PageDescription* page : consult::allPages()) {
            bool own = false;
            for (const WindowEntry& w : kWindows)
                own = own || QLatin1String(w.className) == QLatin1String(page->formClass);
            if (!own)
                out.push_back({page->formClass, Hosting::Tab, nullptr});
        }
        return out;
    }();
    return entries;
}

} // namespace

// The returned pointer refers to static storage and stays valid for the life of the program.
const WindowEntry* findWindow(const QString& className)
{
    for (const WindowEntry& w : kWindows)
        if (className == QLatin1String(w.className))
            return &w;
    for (const WindowEntry& w : describedPages())
        if (className == QLatin1String(w.className))
            return &w;
    return nullptr;
}

QWidget* createWindow(const WindowEntry& entry, WindowContext& context, QWidget* parent)
{
    // A null `create` marks a row produced by `describedPages`.
    return entry.create ? entry.create(context, parent) : describedPage(entry.className, context, parent);
}

} // namespace farq::ui
