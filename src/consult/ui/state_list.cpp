/*
 * A combo box whose popup is a four-column table over a model the box owns. setStates refills that
 * model and selects the row whose ESTADO equals the saved code. Only column 0, the description,
 * shows in the closed box.
 */
#include "consult/ui/state_list.h"

#include "widgets/desktop.h"

#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>

namespace farq::ui {

StateList::StateList(QWidget* parent) : QComboBox(parent)
{
    setMinimumWidth(220);
    // Starts with zero rows and four columns. As a child of the box, the model is deleted with it.
    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("DESCRICAO"), QStringLiteral("ESTADO"),
                                       QStringLiteral("ALIQUOTA"), QStringLiteral("ALIQUOTA GENÉRICO")});
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setVisible(true);
    view->setMinimumWidth(520);
    setModel(model_);
    setView(view);
    setModelColumn(0);
    limitDropDown(this);
}

void StateList::setStates(const std::vector<price::StateRecord>& states, const QString& savedCode)
{
    // Rates are formatted with the default locale, so the decimal separator follows that locale
    // rather than always being a point.
    const QLocale locale;
    // Clears the earlier rows first, so calling setStates again replaces the list instead of
    // adding to it.
    model_->removeRows(0, model_->rowCount());
    int saved = -1;
    for (const price::StateRecord& s : states) {
        QList<QStandardItem*> items{new QStandardItem(s.descricao.trimmed()), new QStandardItem(s.estado),
                                    new QStandardItem(locale.toString(s.aliquota)),
                                    new QStandardItem(locale.toString(s.aliquotaGenerico))};
        model_->appendRow(items);
        // If several states share the code, the last one is selected. If none has it, saved stays
        // -1 and setCurrentIndex(-1) leaves no current item.
        if (s.estado == savedCode)
            saved = model_->rowCount() - 1;
    }
    setCurrentIndex(saved);
    if (auto* table = qobject_cast<QTableView*>(view()))
        table->resizeColumnsToContents();
}

} // namespace farq::ui
