/*
 * Maps an export kind letter to its fixed profile and derives from it what the window offers and
 * what a request holds. kindProfile is the lookup the other functions share. visibleOptions
 * combines a profile with the edition's facts, and normalised uses that result to switch off every
 * hidden option. normalised also restricts the price type to PMC or PFAB.
 */
#include "export/export_request.h"

#include <iterator>

namespace farq::exporter {
namespace {

using price::PriceType;

// One row per export kind: what the window shows and offers for it.
const KindProfile kProfiles[] = {
    {QLatin1Char('M'), " - Exportação de Medicamentos", "Medicamentos", "Descrição Medicamento", "medicamento",
     PriceType::PMC, /*priceType*/ true, /*ean*/ true, /*hierarquia*/ false, /*generico*/ true, /*filters*/ true,
     /*restrito*/ true, /*oncologico*/ true, /*parenteral*/ false, /*liberado*/ true},
    {QLatin1Char('I'), " - Exportação de Materiais", "Materiais", "Descrição Materiais", "material", PriceType::PMC,
     false, false, true, false, true, false, false, true, false},
    {QLatin1Char('S'), " - Exportação de Soluções", "Soluções", "Descrição Soluções", "solução", PriceType::PFAB, false,
     true, false, false, false, false, false, false, false},
};

} // namespace

// A linear search over the three profiles; any other letter gives nullptr.
const KindProfile* kindProfile(QChar kind)
{
    for (const KindProfile& p : kProfiles)
        if (p.kind == kind)
            return &p;
    return nullptr;
}

OptionVisibility visibleOptions(QChar kind, const EditionFacts& facts)
{
    OptionVisibility v;
    const KindProfile* p = kindProfile(kind);
    // An unknown kind keeps the defaults: only TISS and TUSS are shown.
    if (!p)
        return v;
    v.priceType = p->priceTypeShown;
    v.ean = p->eanShown;
    v.hierarquia = p->hierarquiaShown;
    v.generico = p->genericoShown;
    v.filters = p->filtersShown;
    // Every filter needs the filter group shown. Restrito also needs the edition rule: edition 725
    // hides it, 726 shows it.
    v.restrito = v.filters && p->restritoOffered && facts.editionNumber >= kFirstEditionWithRestricted;
    v.oncologico = v.filters && p->oncologicoOffered && facts.stateOncological;
    v.parenteral = v.filters && p->parenteralOffered && facts.editionNumber >= kFirstEditionWithParenteral;
    v.liberado = v.filters && p->liberadoOffered && facts.liberadoAvailable;
    return v;
}

ExportRequest defaultRequest(QChar kind, bool freeTradeZone)
{
    ExportRequest r;
    r.kind = kind;
    r.freeTradeZone = freeTradeZone;
    if (const KindProfile* p = kindProfile(kind))
        r.priceType = p->fixedPriceType;
    return r;
}

ExportRequest normalised(const ExportRequest& request, const OptionVisibility& visible)
{
    ExportRequest r = request;
    if (!visible.priceType) {
        const KindProfile* p = kindProfile(r.kind);
        // A hidden type group takes the kind's fixed type, or PMC for an unknown kind.
        r.priceType = p ? p->fixedPriceType : PriceType::PMC;
    }
    // Any type other than PFAB becomes PMC.
    if (r.priceType != PriceType::PFAB)
        r.priceType = PriceType::PMC;
    r.ean = r.ean && visible.ean;
    r.tiss = r.tiss && visible.tiss;
    r.tuss = r.tuss && visible.tuss;
    r.hierarquia = r.hierarquia && visible.hierarquia;
    r.generico = r.generico && visible.generico;
    // Restrito also needs kind M, even when shown.
    r.restrito = r.restrito && visible.restrito && r.kind == QLatin1Char('M');
    r.oncologico = r.oncologico && visible.oncologico;
    r.parenteral = r.parenteral && visible.parenteral;
    r.liberado = r.liberado && visible.liberado;
    return r;
}

PriceGroup priceGroup(const ExportRequest& r)
{
    // Outside the free trade zone the group is Plain whatever the price type.
    if (!r.freeTradeZone)
        return PriceGroup::Plain;
    return r.priceType == PriceType::PFAB ? PriceGroup::ZfPfb : PriceGroup::ZfPmc;
}

QString priceTypeLabel(const ExportRequest& r) { return price::exportPriceLabel(r.kind, r.priceType); }

QString windowCaption(QChar kind, const QString& editionNumber)
{
    const KindProfile* p = kindProfile(kind);
    // An unknown kind gets no suffix; the profile's suffix is decoded as UTF-8.
    return QStringLiteral("Farmaquion - Edição ") + editionNumber
           + (p ? QString::fromUtf8(p->captionSuffix) : QString());
}

} // namespace farq::exporter
