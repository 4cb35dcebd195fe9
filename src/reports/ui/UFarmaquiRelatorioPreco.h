#pragma once
// The option window of the price report: the ordering, the product and
// laboratory ranges, the edition, the state and the price type; "Visualizar"
// previews the report (with its print and "Salvar PDF"), "Imprimir" prints
// it on the default printer. The report itself is reports/price_report.h.
#include "reports/price_report.h"
#include "widgets/window_context.h"
#include "widgets/worker.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QStringListModel;

class TFFarRelatorioPreco : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHeight = 340;

    TFFarRelatorioPreco(farq::ui::WindowContext& context, QWidget* parent = nullptr);
    ~TFFarRelatorioPreco() override;

    QGroupBox* RadioGroup1 = nullptr; // "Ordenação"
    QRadioButton* orderByProduct = nullptr;
    QRadioButton* orderByLaboratory = nullptr;
    QLabel* Label1 = nullptr; // "Medicamento de"
    QComboBox* wwDBLookupCombo1 = nullptr;
    QLabel* Label2 = nullptr; // "até"
    QComboBox* wwDBLookupCombo2 = nullptr;
    QLabel* Label3 = nullptr; // "Laboratório de"
    QComboBox* wwDBLookupCombo4 = nullptr;
    QLabel* Label4 = nullptr; // "até"
    QComboBox* wwDBLookupCombo3 = nullptr;
    QLabel* Label5 = nullptr; // "Edição"
    QLineEdit* Edit1 = nullptr;
    QLabel* Label8 = nullptr; // "UF"
    QComboBox* ESTADO = nullptr;
    QCheckBox* CheckBox1 = nullptr; // PMC
    QLabel* Label6 = nullptr;       // "PMC"
    QCheckBox* CheckBox2 = nullptr; // PFAB
    QLabel* Label7 = nullptr;       // "PFAB"
    QPushButton* BitBtn1 = nullptr; // "Visualizar"
    QPushButton* BitBtn2 = nullptr; // "Imprimir"
    QPushButton* BitBtn3 = nullptr; // "Sair"

    // Messages to the user (a message box unless replaced).
    std::function<void(const QString& text)> showMessage;
    // Prints a job on the default printer; returns the reason of a failure,
    // empty when printed. Replaceable for tests.
    std::function<QString(const farq::print::PrintJob& job)> printJob;
    // The print date.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // Makes the report on a thread of its own (progress, cancel).
    farq::ui::Worker* worker = nullptr;

    // The range lists are read on the worker once the window shows, so it
    // opens at once; meanwhile the lists and the buttons that need them wait
    // (disabled). Reads them now when they are not read yet.
    void loadRangeLists();
    bool rangeListsLoaded() const { return listsLoaded_; }

    // The report the controls ask for.
    farq::reports::ReportOptions options() const;
    // Makes the report for the controls: nothing when the options cannot be
    // taken (the user is told why) or the user cancelled.
    std::optional<farq::reports::PriceReport> makeReport();

public slots:
    void BitBtn1Click(); // Visualizar
    void BitBtn2Click(); // Imprimir
    void BitBtn3Click(); // Sair

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void boxClicked(QCheckBox* box);
    std::optional<farq::print::PrintJob> reportJob();
    void setListsWaiting(bool waiting);

    farq::ui::WindowContext& context_;
    QChar kind_;
    std::vector<farq::price::StateRecord> states_;
    QStandardItemModel* stateModel_ = nullptr;
    QStringListModel* productNames_ = nullptr;
    QStringListModel* laboratoryNames_ = nullptr;
    bool listsLoaded_ = false;
};
