#pragma once
// The state list of the pages whose prices follow a chosen state: a drop-down
// over the edition's states showing DESCRICAO, opened as a table of four
// titled columns (DESCRICAO, ESTADO, ALIQUOTA, "ALIQUOTA GENÉRICO") with row
// and column lines, starting on the saved state.
#include "catalogue/price_rule.h"

#include <QComboBox>

#include <vector>

class QStandardItemModel;

namespace farq::ui {

class StateList : public QComboBox {
    Q_OBJECT
public:
    explicit StateList(QWidget* parent = nullptr);

    // Lists the states in their order and makes the saved state the current
    // one (none when the edition has no such state).
    void setStates(const std::vector<price::StateRecord>& states, const QString& savedCode);

private:
    QStandardItemModel* model_ = nullptr;
};

} // namespace farq::ui
