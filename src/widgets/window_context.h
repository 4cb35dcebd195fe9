#pragma once
// What the main window hands every window it opens: the edition and the small
// values it shares (the user's state, the family the last TISS or TUSS item
// chose, the report and export kinds, the free-trade-zone flag), plus the
// hidden Editor through which consultation pages hand their text to a print.
// No window reads the main window itself.
#include "catalogue/edition.h"

#include <QChar>
#include <QString>

#include <functional>

class QTextEdit;

namespace farq::ui {

struct SharedValues {
    QString savedState;                  // lbEstado: FARPARAESTADO of the parameters row
    QChar tissFamily = QLatin1Char('M'); // lbTissBusca: set by the "Consulta por Código TISS" items
    QChar tussFamily = QLatin1Char('M'); // lbTUSSBusca: set by the TUSS items
    QChar reportKind;                    // set by the "Relatório de Preços" items
    QChar exportKind;                    // set by the export items
    QChar freeTradeZoneFlag;             // 'Z' when the state was "ZF" as the export window opened
};

struct WindowContext {
    Edition& edition;
    SharedValues& shared;
    QTextEdit* printEditor = nullptr; // the main window's hidden Editor (may be absent)
    // The parameters row changed (a state saved, a new edition installed):
    // whoever owns the title reads it again.
    std::function<void()> paramsChanged;
    // Where the first edition goes while none is open (the user's data
    // folder); empty while an edition is open.
    QString firstEdition;

    bool coded() const { return edition.coded(); } // lbCrypto "S"
};

} // namespace farq::ui
