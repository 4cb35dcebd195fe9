#pragma once
// The material hierarchy window: the paths of the classification tree as a
// grid with one column per level, a keyword that filters them as it is typed,
// and the page of the materials filed under the node of the current cell
// (double click or "Pesquisar"); "Voltar " goes back to the grid as it was.
// Cells whose node has materials are marked, so the user sees where a double
// click leads somewhere.
#include "consult/hierarchy_page.h"
#include "widgets/window_context.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QPlainTextEdit;
class QToolButton;

namespace farq::ui {

class StateList;

// The grid's rows: one per path, the names of levels 1 to 8 in columns
// "Nivel 1" to "Nivel 8", the cells of nodes with materials on a light green.
class HierarchyGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(std::vector<consult::HierarchyPath> paths, QSet<qint64> nodesWithMaterials);
    const consult::HierarchyPath& path(int row) const { return paths_.at(std::size_t(row)); }
    // The node of a cell (none for a level below the path's depth).
    std::optional<consult::HierarchyNode> node(const QModelIndex& index) const;
    bool hasMaterials(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<consult::HierarchyPath> paths_;
    QSet<qint64> withMaterials_;
};

} // namespace farq::ui

class TFFarHierarquia : public QWidget {
    Q_OBJECT
public:
    TFFarHierarquia(farq::ui::WindowContext& context, QWidget* parent = nullptr);

    void edtBuscaChange();    // reloads the grid with the keyword
    void wwDBGrid1DblClick(); // the page of the current cell's node ("Pesquisar" too)
    void BitBtn1Click();      // "Voltar ": back to the grid

    // The request of the page on show (none before the first).
    const std::optional<farq::consult::PageRequest>& lastWritten() const { return lastWritten_; }
    bool pageShown() const;
    farq::ui::HierarchyGridModel* grid() const { return model_; }

    // A simple message box; replaceable for tests.
    std::function<void(const QString& text)> showMessage;

    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label10 = nullptr;
    farq::ui::StateList* wwDBLookupCombo3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtBusca = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QWidget* Panel3 = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QPlainTextEdit* Editor = nullptr;

private:
    void loadGrid();
    QString chosenState() const;

    farq::ui::WindowContext& context_;
    farq::consult::PageData data_;
    QSet<qint64> marked_; // the nodes with materials
    farq::ui::HierarchyGridModel* model_ = nullptr;
    std::optional<farq::consult::PageRequest> lastWritten_;
};
