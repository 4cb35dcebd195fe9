#pragma once
// "Variação de Preços": the price changes between an earlier edition and the
// current one for a family, a state and a price type, with filters, a
// summary line, a histogram, print, PDF and "Exportar" to CSV. The
// comparison runs in a worker with its progress and a cancel; the window
// binds controls to the functions of variation/price_variation.h.
#include "variation/price_variation.h"
#include "widgets/window_context.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QThread;

namespace farq::ui {

class VariationModel;
class VariationHistogram;

class TFFarVariacaoPreco : public QWidget {
    Q_OBJECT
public:
    TFFarVariacaoPreco(WindowContext& context, QWidget* parent = nullptr);
    ~TFFarVariacaoPreco() override;

    // "Comparar": starts the comparison in the worker.
    void compare();
    // "Cancelar" while the comparison runs.
    void cancel();
    bool running() const { return worker_ != nullptr; }
    // Filters changed: the grid, summary and histogram follow.
    void applyFilters();
    // A click on a column's heading: the rows shown in that column's order
    // (column -1: the default order, the largest change first).
    void sortGrid(int column, Qt::SortOrder order);
    void printRows();                       // "Imprimir"
    QString savePdf(const QString& path);   // "PDF": the reason of a failure, or empty
    QString exportCsv(const QString& path); // "Exportar": the reason of a failure, or empty

    QChar family() const { return family_; }
    const std::optional<variation::VariationResult>& result() const { return result_; }
    // The rows in the grid, in its order (print, PDF and "Exportar" follow it).
    const std::vector<const variation::VariationRow*>& shownRows() const { return shown_; }
    variation::VariationFilter filter() const;

    // Controls, for tests and for the keyboard.
    QLineEdit* edtAnterior = nullptr;
    QPushButton* btnEscolher = nullptr;
    QComboBox* cbEstado = nullptr;
    QRadioButton* rbPmc = nullptr;
    QRadioButton* rbPfab = nullptr;
    QPushButton* btnComparar = nullptr;
    QComboBox* cbLaboratorio = nullptr;
    QLineEdit* edtProduto = nullptr;
    QCheckBox* chkAltas = nullptr;
    QCheckBox* chkQuedas = nullptr;
    QCheckBox* chkNovos = nullptr;
    QCheckBox* chkExcluidos = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnPdf = nullptr;
    QPushButton* btnExportar = nullptr;
    QLabel* lbResumo = nullptr;
    QTableView* grid = nullptr;
    VariationHistogram* histogram = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Where "Escolher", "PDF" and "Exportar" read or write (empty: cancelled);
    // replaceable for tests.
    std::function<QString(const QString& caption, const QString& filter)> chooseOpenFile;
    std::function<QString(const QString& caption, const QString& filter)> chooseSaveFile;
    // A message box; replaceable for tests.
    std::function<void(const QString& text)> showMessage;

signals:
    void compared(); // a comparison ended (done, failed or cancelled)

private:
    void finished(std::optional<variation::VariationResult> result, const QString& failure);
    void setRunning(bool running);

    WindowContext& context_;
    QChar family_;
    std::optional<variation::VariationResult> result_;
    std::vector<const variation::VariationRow*> filtered_; // in the default order
    std::vector<const variation::VariationRow*> shown_;    // in the grid's order
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    VariationModel* model_ = nullptr;
    QThread* worker_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

} // namespace farq::ui
