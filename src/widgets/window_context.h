#pragma once
// What the main window hands every window it opens: the edition and the small
// values it shares (the family the last TISS or TUSS item chose, the report
// and export kinds, the free-trade-zone flag). The saved state is the
// edition's (Edition::savedState). No window reads the main window itself.
#include "catalogue/edition.h"

#include <QChar>
#include <QString>

#include <functional>

namespace farq::ui {

struct SharedValues {
    QChar tissFamily = QLatin1Char('M'); // set by the "Consulta por Código TISS" items
    QChar tussFamily = QLatin1Char('M'); // set by the TUSS items
    QChar reportKind;                    // set by the "Relatório de Preços" items
    QChar variationKind;                 // set by the "Variação de Preços" items
    QChar exportKind;                    // set by the export items
    QChar freeTradeZoneFlag;             // 'Z' when the state was "ZF" as the export window opened
};

struct WindowContext {
    Edition& edition;
    SharedValues& shared;
    // The parameters row changed (a state saved, a new edition installed):
    // whoever owns the title reads it again.
    std::function<void()> paramsChanged;
    // Where the first edition goes while none is open (the user's data
    // folder); empty while an edition is open.
    QString firstEdition;
    // Before each page run and each write: when a new edition has replaced
    // the open one (installed by another program, here or on the server),
    // the main window opens the new one and says so; true then, and the
    // caller leaves its work for the user to run again on the new edition.
    std::function<bool()> followNewEdition;

    bool coded() const { return edition.coded(); }
};

} // namespace farq::ui
