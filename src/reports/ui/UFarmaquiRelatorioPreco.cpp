/*
 * The price report's option window. The constructor builds the controls and fills the state list,
 * starting on the edition's saved state; the product and laboratory range lists and the Visualizar
 * and Imprimir buttons stay disabled until loadRangeLists has read the names on the worker. Each
 * button gathers the controls into ReportOptions, checks them, and runs runReport on the worker's
 * thread under a progress window that can cancel it. The report then becomes a print job that is
 * previewed or sent to the default printer. Every message goes through the replaceable showMessage
 * member, and every print through printJob.
 */
#include "reports/ui/UFarmaquiRelatorioPreco.h"

#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "print/ui/print_preview.h"
#include "shell/interruption.h"
#include "shell/regional.h"
#include "widgets/desktop.h"
#include "widgets/error_display.h"
#include "widgets/work_progress.h"
#include "widgets/worker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace farq;

namespace {

// The caption of the message boxes; the window title itself comes from the report kind.
const QString kWindowTitle = QStringLiteral("Relatório de Preços");

// The names of a range: one model for its two lists ("de" and "até"), the
// text shown, typed or chosen, is the bound. Tens of thousands of names are
// set at once, not added one by one.
QStringList rangeNames(const std::vector<reports::RangeEntry>& entries)
{
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    // Names are kept in entry order, so a list row matches its entry; an undecodable entry
    // contributes an empty name.
    for (const reports::RangeEntry& e : entries)
        names << e.name;
    return names;
}

// One editable range list on a model shared by both bounds. NoInsert keeps typed text out of the
// model, so a bound is just the edit text, which may be a name the list lacks. Completion pops up
// the names that start with the typed text, ignoring case.
QComboBox* rangeList(const char* name, QStringListModel* names, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(16);
    combo->setMinimumWidth(380);
    // The box is not measured against every name, and the list takes every
    // row as high as the first.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(40);
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        view->setUniformItemSizes(true);
    combo->setModel(names);
    // No row and no text, which options() passes on as an empty bound: no limit.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    combo->completer()->setFilterMode(Qt::MatchStartsWith);
    return combo;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Prints on the default printer, the window waiting as for long work.
QString printOnDefaultPrinter(const print::PrintJob& job, QWidget* window)
{
    // A null info means no default printer is installed.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return QStringLiteral("Nenhuma impressora padrão está instalada. Use \"Visualizar\" para ver o relatório "
                              "ou salvá-lo em PDF.");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(job.subtitle);
    const std::optional<int> pages = print::ui::printWaiting(printer, job, window);
    // A count of zero pages is reported as the printer refusing the job; no count, or any positive
    // count, falls through to the empty result.
    if (pages && *pages == 0)
        return QStringLiteral("A impressora \"%1\" não aceitou o relatório.").arg(info.printerName());
    return {}; // printed, or cancelled by the user
}

} // namespace

TFFarRelatorioPreco::TFFarRelatorioPreco(ui::WindowContext& context, QWidget* parent)
    : QDialog(parent), context_(context), kind_(reports::reportKind(context.shared.reportKind).letter)
{
    setObjectName(QStringLiteral("TFFarRelatorioPreco"));
    setModal(true);
    // Both are function members, and the buttons use only them for messages and printing, so they
    // can be replaced.
    showMessage = [this](const QString& text) { QMessageBox::information(this, kWindowTitle, text); };
    printJob = [this](const print::PrintJob& job) { return printOnDefaultPrinter(job, this); };
    FormCreate();
}

TFFarRelatorioPreco::~TFFarRelatorioPreco() = default;

void TFFarRelatorioPreco::FormCreate()
{
    const reports::ReportKind& kind = reports::reportKind(kind_);
    setWindowTitle(QString::fromUtf8(kind.caption));
    Edition& edition = context_.edition;

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    RadioGroup1 = new QGroupBox(QStringLiteral("Ordenação"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* orderBox = new QVBoxLayout(RadioGroup1);
    orderByProduct = new QRadioButton(QString::fromUtf8(kind.familyWord), RadioGroup1);
    orderByLaboratory = new QRadioButton(QStringLiteral("Laboratório"), RadioGroup1);
    orderBox->addWidget(orderByProduct);
    orderBox->addWidget(orderByLaboratory);
    // Ordering by the family word is the default.
    orderByProduct->setChecked(true);
    top->addWidget(RadioGroup1);

    auto* choices = new QGridLayout;
    Label5 = label("Label5", QStringLiteral("Edição"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(90);
    Label5->setBuddy(Edit1);
    choices->addWidget(Label5, 0, 0);
    choices->addWidget(Edit1, 1, 0);

    Label8 = label("Label8", QStringLiteral("UF"), this);
    ESTADO = new QComboBox(this);
    ESTADO->setObjectName(QStringLiteral("ESTADO"));
    Label8->setBuddy(ESTADO);
    // The first column is shown in the box and the rate appears in the drop-down table. options()
    // takes the state code from states_ by row index, not from the item's UserRole, so the model
    // rows must stay in states_ order.
    stateModel_ = new QStandardItemModel(0, 2, this);
    stateModel_->setHorizontalHeaderLabels({QStringLiteral("DESCRICAO"), QStringLiteral("ALIQUOTA")});
    auto* view = new QTableView(ESTADO);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setMinimumWidth(300);
    ESTADO->setModel(stateModel_);
    ESTADO->setView(view);
    ESTADO->setModelColumn(0);
    ESTADO->setMinimumWidth(200);
    farq::ui::limitDropDown(ESTADO); // twelve rows, the rest scroll
    choices->addWidget(Label8, 0, 1);
    choices->addWidget(ESTADO, 1, 1);

    auto* boxes = new QHBoxLayout;
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label6 = label("Label6", QStringLiteral("PMC"), this);
    CheckBox2 = new QCheckBox(this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Label7 = label("Label7", QStringLiteral("PFAB"), this);
    // PFAB starts checked, matching the PFAB default of ReportOptions.
    CheckBox2->setChecked(true);
    boxes->setSpacing(3);
    boxes->addWidget(CheckBox1);
    boxes->addWidget(Label6);
    boxes->addSpacing(12);
    boxes->addWidget(CheckBox2);
    boxes->addWidget(Label7);
    boxes->addStretch(1);
    boxes->setContentsMargins(8, 0, 0, 0);
    choices->addLayout(boxes, 1, 2);
    // These labels are filtered by eventFilter, so a click on "PMC" or "PFAB" acts as a click on
    // its box.
    for (QLabel* l : {Label6, Label7}) {
        l->installEventFilter(this);
        l->setCursor(Qt::PointingHandCursor);
    }
    // A kind without a price type to choose (solutions) hides the boxes.
    for (QWidget* w : {static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                       static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label7)})
        w->setVisible(kind.priceTypeShown);
    // clicked, unlike toggled, is not emitted by setChecked, so unchecking the other box in
    // boxClicked triggers nothing further.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { boxClicked(CheckBox1); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { boxClicked(CheckBox2); });
    choices->setVerticalSpacing(2);
    choices->setColumnStretch(3, 1);
    top->addSpacing(8);
    top->addLayout(choices, 1);
    top->setAlignment(choices, Qt::AlignVCenter);
    root->addLayout(top);
    root->addStretch(1);

    auto* ranges = new QGridLayout;
    Label1 = label("Label1", QString::fromUtf8(kind.productLabel), this);
    Label2 = label("Label2", QStringLiteral("até"), this);
    Label3 = label("Label3", QStringLiteral("Laboratório de"), this);
    Label4 = label("Label4", QStringLiteral("até"), this);
    // Empty until the window shows (loadRangeLists).
    productNames_ = new QStringListModel(this);
    laboratoryNames_ = new QStringListModel(this);
    wwDBLookupCombo1 = rangeList("wwDBLookupCombo1", productNames_, this);
    wwDBLookupCombo2 = rangeList("wwDBLookupCombo2", productNames_, this);
    wwDBLookupCombo4 = rangeList("wwDBLookupCombo4", laboratoryNames_, this);
    wwDBLookupCombo3 = rangeList("wwDBLookupCombo3", laboratoryNames_, this);
    // Combo 4 sits above combo 3 because options() reads 4 as the laboratory's lower bound and 3
    // as its upper bound.
    const std::pair<QLabel*, QComboBox*> rows[] = {
        {Label1, wwDBLookupCombo1}, {Label2, wwDBLookupCombo2}, {Label3, wwDBLookupCombo4}, {Label4, wwDBLookupCombo3}};
    int r = 0;
    for (const auto& [l, combo] : rows) {
        l->setBuddy(combo);
        ranges->addWidget(l, r, 0);
        ranges->addWidget(combo, r++, 1);
    }
    ranges->setColumnStretch(1, 1);
    ranges->setVerticalSpacing(8);
    root->addLayout(ranges);
    root->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Visualizar"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Imprimir"), this);
    BitBtn3 = new QPushButton(QStringLiteral("Sair"), this);
    int n = 1;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setObjectName(QStringLiteral("BitBtn%1").arg(n++));
        // With no button auto-default, Enter typed in a field does not press Visualizar.
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFFarRelatorioPreco::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFFarRelatorioPreco::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFFarRelatorioPreco::BitBtn3Click);
    worker = new farq::ui::Worker(this);

    // The states, the list starting on the saved state.
    states_ = price::loadStates(edition.db());
    const QLocale locale;
    // It stays -1 when no state matches the saved one; the box then shows nothing, and makeReport
    // asks for a state.
    int saved = -1;
    for (const price::StateRecord& s : states_) {
        auto* name = new QStandardItem(s.descricao.trimmed());
        name->setData(s.estado, Qt::UserRole);
        stateModel_->appendRow({name, new QStandardItem(locale.toString(s.aliquota))});
        if (s.estado == edition.savedState())
            saved = stateModel_->rowCount() - 1;
    }
    ESTADO->setCurrentIndex(saved);
    view->resizeColumnsToContents();
    // The range lists and the two report buttons wait for loadRangeLists, which re-enables them.
    setListsWaiting(true);

    resize(640, kHeight);
}

void TFFarRelatorioPreco::setListsWaiting(bool waiting)
{
    for (QWidget* w : std::initializer_list<QWidget*>{wwDBLookupCombo1, wwDBLookupCombo2, wwDBLookupCombo4,
                                                      wwDBLookupCombo3, BitBtn1, BitBtn2}) {
        w->setEnabled(!waiting);
        if (waiting)
            w->setCursor(Qt::BusyCursor);
        else
            w->unsetCursor();
    }
}

void TFFarRelatorioPreco::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The lists come right after the window has shown.
    if (!listsLoaded_)
        QTimer::singleShot(0, this, &TFFarRelatorioPreco::loadRangeLists);
}

void TFFarRelatorioPreco::loadRangeLists()
{
    // Reached from the timer and from makeReport. The first caller to find the lists unloaded and
    // the worker free reads them; any later call returns here at once.
    if (listsLoaded_ || worker->running())
        return;
    // The controls wait until the lists are there, or the reading failed
    // (the error boundary says why; the report can still be made).
    struct Ready {
        // Its destructor runs on every way out, including an exception leaving worker->run, so the
        // controls are never left disabled.
        TFFarRelatorioPreco* form;
        ~Ready() { form->setListsWaiting(false); }
    } ready{this};
    std::vector<reports::RangeEntry> products, laboratories;
    // The product list is read first, then the laboratory list; both vectors are used right after
    // run returns.
    worker->run([&](farq::ui::Worker&) {
        products = reports::loadProductRange(context_.edition, kind_);
        laboratories = reports::loadLaboratoryRange(context_.edition, kind_);
    });
    qint64 undecodable = 0;
    // Each undecodable flag adds one: two undecodable products and one laboratory give 3.
    for (const auto* list : {&products, &laboratories})
        for (const reports::RangeEntry& e : *list)
            undecodable += e.undecodable;
    productNames_->setStringList(rangeNames(products));
    laboratoryNames_->setStringList(rangeNames(laboratories));
    // A new string list resets the model, and each box is then set back to no row and no text, so
    // anything typed before the names arrived is dropped.
    for (QComboBox* combo : {wwDBLookupCombo1, wwDBLookupCombo2, wwDBLookupCombo4, wwDBLookupCombo3}) {
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    }
    listsLoaded_ = true;
    // One notice covers both lists together.
    ui::reportUndecodable(undecodable);
}

void TFFarRelatorioPreco::boxClicked(QCheckBox* box)
{
    // Checking one box unchecks the other; unchecking leaves both unchecked.
    if (box->isChecked())
        (box == CheckBox1 ? CheckBox2 : CheckBox1)->setChecked(false);
}

bool TFFarRelatorioPreco::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a box's label toggles the box.
    if (event->type() == QEvent::MouseButtonRelease && (watched == Label6 || watched == Label7)) {
        (watched == Label6 ? CheckBox1 : CheckBox2)->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

reports::ReportOptions TFFarRelatorioPreco::options() const
{
    reports::ReportOptions o;
    o.kind = kind_;
    o.order = orderByLaboratory->isChecked() ? reports::ReportOrder::Laboratory : reports::ReportOrder::Product;
    o.productFrom = wwDBLookupCombo1->currentText();
    o.productTo = wwDBLookupCombo2->currentText();
    o.laboratoryFrom = wwDBLookupCombo4->currentText();
    o.laboratoryTo = wwDBLookupCombo3->currentText();
    o.edition = Edit1->text();
    // An index outside states_, such as -1 when nothing is chosen, leaves state empty, and
    // makeReport rejects that.
    const int i = ESTADO->currentIndex();
    if (i >= 0 && i < int(states_.size()))
        o.state = states_[std::size_t(i)].estado;
    // Both boxes cleared yield the None price type.
    o.type = price::typeOfBoxes(CheckBox1->isChecked(), CheckBox2->isChecked());
    return o;
}

std::optional<reports::PriceReport> TFFarRelatorioPreco::makeReport()
{
    const reports::ReportOptions o = options();
    // Focus goes to Edit1 with its text selected, the edition being the field optionsProblem
    // objects to.
    if (const QString problem = reports::optionsProblem(o); !problem.isEmpty()) {
        showMessage(problem);
        Edit1->setFocus();
        Edit1->selectAll();
        return std::nullopt;
    }
    if (o.state.isEmpty()) {
        showMessage(QStringLiteral("Escolha o estado (UF) dos preços do relatório."));
        ESTADO->setFocus();
        return std::nullopt;
    }
    // The bounds are names of the lists: they are there first.
    loadRangeLists();
    // A whole family takes a moment: the rows are read on the worker's
    // thread; the window shows how many so far and offers a way out.
    std::optional<reports::PriceReport> report;
    farq::ui::runWithProgress(*worker, this,
                              {.title = windowTitle(),
                               .label =
                                   [](qint64 rows, qint64) {
                                       return QStringLiteral("Lendo os preços do relatório: %1 linhas")
                                           .arg(farq::programLocale().toString(rows));
                                   }},
                              [&](farq::ui::Worker& work) {
                                  // The callback publishes the rows read so far. It returns false
                                  // when the user cancels or an interruption is requested;
                                  // runReport then yields nothing, and so does makeReport.
                                  report = reports::runReport(context_.edition, o, QLocale(), [&work](qsizetype rows) {
                                      work.report(rows, 0);
                                      return !work.cancelRequested() && !interruption::requested();
                                  });
                              });
    return report;
}

std::optional<print::PrintJob> TFFarRelatorioPreco::reportJob()
{
    const std::optional<reports::PriceReport> report = makeReport();
    if (!report)
        return std::nullopt;
    // Names that could not be decoded are announced before the job is built; a cancelled or
    // refused report shows nothing.
    ui::reportUndecodable(report->undecodable);
    // today() dates the page header.
    return reports::reportPrintJob(*report, today());
}

void TFFarRelatorioPreco::BitBtn1Click()
{
    // Preview failures go to the same showMessage as the option problems.
    if (const std::optional<print::PrintJob> job = reportJob())
        print::ui::previewJob(*job, this, showMessage);
}

void TFFarRelatorioPreco::BitBtn2Click()
{
    const std::optional<print::PrintJob> job = reportJob();
    if (!job)
        return;
    // An empty text means printed or cancelled; only a message is shown.
    if (const QString error = printJob(*job); !error.isEmpty())
        showMessage(error);
}

// Sair closes the modal dialog without making a report.
void TFFarRelatorioPreco::BitBtn3Click() { reject(); }
