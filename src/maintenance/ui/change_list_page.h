#pragma once
// The pages "Excluídos" (TFfarexcluidos) and "Incluídos" (TFfarincluidos):
// the list of items that left or entered the guide with this edition, with
// its three filters, grid, ";" text file and printed list. One class for the
// twins; what differs is their description (maintenance/change_lists.h).
#include "maintenance/change_lists.h"
#include "widgets/window_context.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace farq::ui {

class ChangeListPage : public QWidget {
    Q_OBJECT
public:
    ChangeListPage(WindowContext& context, const maintenance::ChangeList& list, QWidget* parent = nullptr);
    ~ChangeListPage() override;

    QLineEdit* edt1 = nullptr;          // "Medicamento", typed in upper case
    QLineEdit* edt2 = nullptr;          // "Laboratório", typed in upper case
    QLineEdit* edt3 = nullptr;          // "Apresentação", as typed
    QPushButton* btn6 = nullptr;        // "Executar"
    QPushButton* btn1 = nullptr;        // "Limpar seleção"
    QPushButton* btn5 = nullptr;        // "Relatório"
    QPushButton* btn2 = nullptr;        // "Gerar .txt"
    QPushButton* btnSBT_SAIR = nullptr; // "Sair" (hidden)
    QTableView* dbgrd1 = nullptr;

    void btn6Click(); // runs the list
    void btn1Click(); // empties the filters
    void btn5Click(); // previews the printed list
    void btn2Click(); // writes the text file

    const maintenance::ChangeList& list() const { return list_; }
    const std::vector<maintenance::ChangeRow>& rows() const { return rows_; }
    QStandardItemModel* model() const { return model_; }

    // The save dialog of "Gerar .txt" (empty: cancelled); replaceable for tests.
    std::function<QString(QWidget* parent)> chooseTextFile;
    // A plain message box; replaceable for tests.
    std::function<void(const QString& text)> showMessage;

private:
    WindowContext& context_;
    const maintenance::ChangeList& list_;
    std::optional<int> editionNumber_;
    std::vector<maintenance::ChangeRow> rows_;
    QStandardItemModel* model_ = nullptr;
};

} // namespace farq::ui
