/*
 * Builds the window that compares a chosen earlier edition with the open one and shows the
 * changed, new and gone prices in a filterable, sortable grid, with a summary line and a
 * histogram. compare() starts a QThread that opens the earlier edition and calls compareEditions;
 * progress and the final result come back to the window's thread through queued calls, and
 * finished() stores the result and calls applyFilters. result_ owns the rows; filtered_ holds
 * pointers into them chosen by the filters, and shown_ is filtered_ in the grid's order. The
 * model, printing, PDF and CSV all read shown_, and a shared cancelled_ flag is read by the
 * worker, its progress callback and the destructor.
 */
#include "variation/ui/UFarmaquiVariacaoPreco.h"

#include "catalogue/state_rules.h"
#include "print/pdf_writer.h"
#include "print/ui/print_preview.h"
#include "shell/output_file.h"
#include "variation/earlier_edition.h"
#include "variation/page_price.h"
#include "variation/variation_print.h"
#include "widgets/gradient_panel.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <cmath>

namespace farq::ui {

// The grid's rows: the filtered rows of the last comparison.
class VariationModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps a pointer to the window's vector rather than a copy; the reset makes views query
    // again, so the window calls this after every change to that vector.
    void setRows(const std::vector<const variation::VariationRow*>* rows)
    {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat table: a valid parent has no children.
        return parent.isValid() || !rows_ ? 0 : int(rows_->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(variation::kGridHeadings.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!rows_ || !index.isValid())
            return {};
        const variation::VariationRow& r = *(*rows_)[std::size_t(index.row())];
        if (role == Qt::DisplayRole)
            return variation::gridCells(r, locale_).value(index.column());
        // The two price columns and the percent are right-aligned.
        if (role == Qt::TextAlignmentRole && index.column() >= 4 && index.column() <= 6)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        // The percent of a changed row is red for a rise and green otherwise, which includes equal
        // prices.
        if (role == Qt::ForegroundRole && index.column() == 6 && r.change == variation::Change::Changed)
            return QColor(r.rose() ? QColor(180, 0, 0) : QColor(0, 120, 0));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return variation::kGridHeadings.value(section);
        // The first click orders a column upwards, the second downwards.
        if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal)
            return int(Qt::AscendingOrder);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // A click on a heading: the window orders its rows (-1: the default order).
    std::function<void(int column, Qt::SortOrder order)> onSort;
    // Called by the view on a heading click once sorting is enabled; the model holds no order
    // itself and hands the request to the window.
    void sort(int column, Qt::SortOrder order) override
    {
        if (onSort)
            onSort(column, order);
    }

private:
    // Not owned; points at the window's shown_, and is null until setRows.
    const std::vector<const variation::VariationRow*>* rows_ = nullptr;
    QLocale locale_;
};

// The histogram of the changes shown: one bar per bin, its count above it.
class VariationHistogram : public QWidget {
public:
    // The minimum size keeps room for the title, eight bars and their two-line labels.
    explicit VariationHistogram(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Histograma"));
        setMinimumSize(260, 180);
    }
    void setBins(std::vector<variation::HistogramBin> bins)
    {
        bins_ = std::move(bins);
        // Schedules a repaint with the new counts.
        update();
    }
    const std::vector<variation::HistogramBin>& bins() const { return bins_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        const QFontMetrics fm(font());
        p.drawText(QRect(0, 2, width(), fm.height()), Qt::AlignHCenter, variation::kHistogramTitle);
        if (bins_.empty())
            return;
        // At least 1, so the bar height below never divides by zero when every count is 0.
        int most = 1;
        for (const auto& b : bins_)
            most = std::max(most, b.count);
        // Space above the bars for the title and the count drawn over the tallest bar.
        const int top = fm.height() * 2 + 4;
        const int labelHeight = fm.height() * 2 + 4;
        const int bottom = height() - labelHeight;
        const int n = int(bins_.size());
        // Width of each bin's slot after a 4-pixel margin on each side. Example: a width of 268
        // and 8 bins give 32.5 pixels per slot.
        const double slot = double(width() - 8) / n;
        for (int i = 0; i < n; ++i) {
            const auto& b = bins_[std::size_t(i)];
            const int x = 4 + int(i * slot);
            const int w = std::max(2, int(slot) - 6);
            // Bar height scaled to the largest count. Example: 100 pixels of room, count 5,
            // largest 20 give 25 pixels.
            const int h = int(std::lround(double(bottom - top) * b.count / most));
            p.fillRect(QRect(x + 3, bottom - h, w, h), variation::histogramColour(b));
            p.drawText(QRect(x, bottom - h - fm.height(), int(slot), fm.height()), Qt::AlignHCenter,
                       QString::number(b.count));
            QString label = b.label;
            // Drops " %" from the label. Example: "até -20 %" is drawn as "até -20".
            label.remove(QStringLiteral(" %"));
            p.drawText(QRect(x, bottom + 2, int(slot), labelHeight), Qt::AlignHCenter | Qt::TextWordWrap, label);
        }
        p.drawLine(4, bottom, width() - 4, bottom);
    }

private:
    std::vector<variation::HistogramBin> bins_;
};

namespace {

QLabel* whiteLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: white; font: bold 10pt \"Arial\";"));
    return l;
}

// White bold text on the panel's gradient. Through the palette, not a style
// sheet: a style sheet's colour would paint the radio button's dot and the
// box's tick white on their white field too.
void whiteText(QAbstractButton* button)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    button->setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setBold(true);
    button->setFont(font);
}

QCheckBox* whiteBox(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(QLatin1String(name));
    // Checked from the start, like every kind in a default VariationFilter.
    b->setChecked(true);
    whiteText(b);
    return b;
}

} // namespace

// The family comes from the shared context, with 'M' when none was set.
TFFarVariacaoPreco::TFFarVariacaoPreco(WindowContext& context, QWidget* parent)
    : QWidget(parent), context_(context),
      family_(context.shared.variationKind.isNull() ? QLatin1Char('M') : context.shared.variationKind)
{
    setObjectName(QStringLiteral("TFFarVariacaoPreco"));
    setWindowTitle(QStringLiteral("Variação de Preços"));
    // Null for an unknown family; the label then has no name and the price type choice stays
    // hidden.
    const variation::FamilyPage* family = variation::findFamily(family_);
    // Dialogs and messages go through these members, which the handlers below call instead of
    // opening dialogs themselves.
    chooseOpenFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    chooseSaveFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter);
    };
    showMessage = [this](const QString& text) { QMessageBox::information(this, QStringLiteral("Informação"), text); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The search panel: what is compared.
    auto* panel = new GradientPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* rows = new QVBoxLayout(panel);
    auto* line1 = new QHBoxLayout;
    line1->addWidget(whiteLabel(QStringLiteral("%1 - Edição anterior").arg(family ? family->name : QString()), panel));
    edtAnterior = new QLineEdit(panel);
    edtAnterior->setObjectName(QStringLiteral("edtAnterior"));
    // The earlier edition's path is proposed from the current database's path.
    edtAnterior->setText(QDir::toNativeSeparators(variation::defaultEarlierPath(context_.edition.db().path())));
    line1->addWidget(edtAnterior, 1);
    btnEscolher = new QPushButton(QStringLiteral("Escolher..."), panel);
    btnEscolher->setObjectName(QStringLiteral("btnEscolher"));
    line1->addWidget(btnEscolher);
    line1->addSpacing(12);
    line1->addWidget(whiteLabel(QStringLiteral("Estado"), panel));
    cbEstado = new QComboBox(panel);
    cbEstado->setObjectName(QStringLiteral("cbEstado"));
    // States come from the current edition; each item's data is the state code sent in the
    // request.
    for (const price::StateRecord& s : price::loadStates(context_.edition.db()))
        cbEstado->addItem(QStringLiteral("%1 - %2").arg(s.estado, s.descricao.trimmed()), s.estado);
    // Selects the saved state; findData's -1 for an unknown one becomes 0, the first state.
    cbEstado->setCurrentIndex(std::max(0, cbEstado->findData(context_.edition.savedState())));
    line1->addWidget(cbEstado);
    rbPmc = new QRadioButton(QStringLiteral("PMC"), panel);
    rbPmc->setObjectName(QStringLiteral("rbPmc"));
    rbPfab = new QRadioButton(QStringLiteral("PFAB"), panel);
    rbPfab->setObjectName(QStringLiteral("rbPfab"));
    for (QRadioButton* r : {rbPmc, rbPfab}) {
        whiteText(r);
        line1->addWidget(r);
    }
    // Materials and solutions pages show factory prices only.
    const bool choosesType = family && family->choosesType;
    // Without a type choice PFAB is checked and both buttons are hidden, so compare always asks
    // for PFAB.
    rbPmc->setChecked(choosesType);
    rbPfab->setChecked(!choosesType);
    rbPmc->setVisible(choosesType);
    rbPfab->setVisible(choosesType);
    btnComparar = new QPushButton(QStringLiteral("Comparar"), panel);
    btnComparar->setObjectName(QStringLiteral("btnComparar"));
    btnComparar->setDefault(true);
    btnComparar->setStyleSheet(QStringLiteral("font: bold \"Tahoma\";"));
    line1->addWidget(btnComparar);
    rows->addLayout(line1);

    auto* line2 = new QHBoxLayout;
    line2->addWidget(whiteLabel(QStringLiteral("Laboratório"), panel));
    cbLaboratorio = new QComboBox(panel);
    cbLaboratorio->setObjectName(QStringLiteral("cbLaboratorio"));
    cbLaboratorio->setMinimumContentsLength(24);
    cbLaboratorio->addItem(QStringLiteral("(todos)"), QString());
    line2->addWidget(cbLaboratorio);
    line2->addWidget(whiteLabel(QStringLiteral("Produto"), panel));
    edtProduto = new QLineEdit(panel);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->setPlaceholderText(QStringLiteral("parte do nome"));
    line2->addWidget(edtProduto, 1);
    chkAltas = whiteBox("chkAltas", QStringLiteral("Altas"), panel);
    chkQuedas = whiteBox("chkQuedas", QStringLiteral("Quedas"), panel);
    chkNovos = whiteBox("chkNovos", QStringLiteral("Novos"), panel);
    chkExcluidos = whiteBox("chkExcluidos", QStringLiteral("Excluídos"), panel);
    for (QCheckBox* b : {chkAltas, chkQuedas, chkNovos, chkExcluidos})
        line2->addWidget(b);
    line2->addSpacing(12);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), panel);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnPdf = new QPushButton(QStringLiteral("PDF"), panel);
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    btnExportar = new QPushButton(QStringLiteral("Exportar"), panel);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    for (QPushButton* b : {btnImprimir, btnPdf, btnExportar})
        line2->addWidget(b);
    rows->addLayout(line2);
    layout->addWidget(panel);

    lbResumo = new QLabel(this);
    lbResumo->setObjectName(QStringLiteral("lbResumo"));
    lbResumo->setWordWrap(true);
    lbResumo->setContentsMargins(6, 4, 6, 4);
    lbResumo->setStyleSheet(QStringLiteral("font: bold 10pt \"Arial\"; background: white;"));
    lbResumo->setText(QStringLiteral("Escolha a edição anterior, o estado e o tipo de preço e clique em Comparar."));
    layout->addWidget(lbResumo);

    auto* split = new QSplitter(Qt::Horizontal, this);
    grid = new QTableView(split);
    grid->setObjectName(QStringLiteral("grdVariacao"));
    model_ = new VariationModel(grid);
    // The model stays bound to shown_; the window refills that vector and calls setRows again.
    model_->setRows(&shown_);
    grid->setModel(model_);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->horizontalHeader()->setStretchLastSection(false);
    // A click on a heading orders the rows by that column, a second click the
    // other way round, a third gives back the default order (largest change
    // first).
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->horizontalHeader()->setSortIndicatorClearable(true);
    // Set before sorting is enabled, because enabling it already sorts once by the current
    // indicator, and that call must reach sortGrid.
    model_->onSort = [this](int column, Qt::SortOrder order) { sortGrid(column, order); };
    grid->setSortingEnabled(true);
    histogram = new VariationHistogram(split);
    split->addWidget(grid);
    split->addWidget(histogram);
    // The grid takes four parts of the width and the histogram one.
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(6, 2, 6, 2);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("Gauge1"));
    // The bar and Cancelar show only while a comparison runs, through setRunning.
    progress->setVisible(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setVisible(false);
    status->addWidget(progress, 1);
    status->addWidget(btnCancelar);
    layout->addLayout(status);

    connect(btnEscolher, &QPushButton::clicked, this, [this] {
        const QString path = chooseOpenFile(QStringLiteral("Edição anterior"), QStringLiteral("Edição (*.gdb *.GDB)"));
        if (!path.isEmpty())
            edtAnterior->setText(QDir::toNativeSeparators(path));
    });
    // Enter in the path field starts a comparison as the button does.
    connect(btnComparar, &QPushButton::clicked, this, &TFFarVariacaoPreco::compare);
    connect(edtAnterior, &QLineEdit::returnPressed, this, &TFFarVariacaoPreco::compare);
    connect(btnCancelar, &QPushButton::clicked, this, &TFFarVariacaoPreco::cancel);
    // Any change to a filter rebuilds the shown rows, the summary and the histogram.
    connect(cbLaboratorio, &QComboBox::currentIndexChanged, this, &TFFarVariacaoPreco::applyFilters);
    connect(edtProduto, &QLineEdit::textChanged, this, &TFFarVariacaoPreco::applyFilters);
    for (QCheckBox* b : {chkAltas, chkQuedas, chkNovos, chkExcluidos})
        connect(b, &QCheckBox::toggled, this, &TFFarVariacaoPreco::applyFilters);
    connect(btnImprimir, &QPushButton::clicked, this, &TFFarVariacaoPreco::printRows);
    connect(btnPdf, &QPushButton::clicked, this, [this] {
        const QString path = chooseSaveFile(QStringLiteral("Salvar PDF"), QStringLiteral("PDF (*.pdf)"));
        if (path.isEmpty())
            return;
        // savePdf returns an error text, empty on success.
        const QString error = savePdf(path);
        showMessage(error.isEmpty() ? QStringLiteral("PDF gravado em %1").arg(QDir::toNativeSeparators(path)) : error);
    });
    connect(btnExportar, &QPushButton::clicked, this, [this] {
        const QString path = chooseSaveFile(QStringLiteral("Exportar"), QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty())
            return;
        const QString error = exportCsv(path);
        showMessage(
            error.isEmpty()
                ? QStringLiteral("%1 linhas exportadas para %2").arg(shown_.size()).arg(QDir::toNativeSeparators(path))
                : error);
    });
    // No result yet, so the print, PDF and export buttons start disabled.
    setRunning(false);
}

TFFarVariacaoPreco::~TFFarVariacaoPreco()
{
    // A running worker is told to stop and waited for before the window goes, since it refers to
    // the window and the current edition.
    if (worker_) {
        cancelled_->store(true);
        worker_->wait();
        delete worker_;
    }
}

variation::VariationFilter TFFarVariacaoPreco::filter() const
{
    return {.laboratory = cbLaboratorio->currentData().toString(),
            .text = edtProduto->text(),
            .rises = chkAltas->isChecked(),
            .falls = chkQuedas->isChecked(),
            .added = chkNovos->isChecked(),
            .gone = chkExcluidos->isChecked()};
}

void TFFarVariacaoPreco::setRunning(bool running)
{
    // The comparison inputs are locked while a run is going; the filters stay usable on the
    // previous result.
    for (QWidget* w :
         {static_cast<QWidget*>(edtAnterior), static_cast<QWidget*>(btnEscolher), static_cast<QWidget*>(cbEstado),
          static_cast<QWidget*>(rbPmc), static_cast<QWidget*>(rbPfab), static_cast<QWidget*>(btnComparar)})
        w->setEnabled(!running);
    // Output buttons need a result and no run in progress.
    const bool rows = result_ && !running;
    for (QWidget* w :
         {static_cast<QWidget*>(btnImprimir), static_cast<QWidget*>(btnPdf), static_cast<QWidget*>(btnExportar)})
        w->setEnabled(rows);
    progress->setVisible(running);
    btnCancelar->setVisible(running);
}

void TFFarVariacaoPreco::compare()
{
    // Only one comparison runs at a time; clicks during a run are ignored.
    if (worker_)
        return;
    const QString earlierPath = QDir::fromNativeSeparators(edtAnterior->text().trimmed());
    const variation::VariationRequest request{
        .family = family_,
        .state = cbEstado->currentData().toString(),
        .type = rbPfab->isChecked() ? price::PriceType::PFAB : price::PriceType::PMC,
    };
    // Each run gets its own flag.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    // A range of 0 to 0 shows a busy bar until a total is known.
    progress->setRange(0, 0);
    progress->setValue(0);
    lbResumo->setText(QStringLiteral("Comparando com %1...").arg(QDir::toNativeSeparators(earlierPath)));
    setRunning(true);

    Edition* current = &context_.edition;
    const QString currentPath = current->db().path();
    // The worker holds its own copy of the shared pointer, so the flag lives as long as the thread
    // needs it.
    auto cancelled = cancelled_;
    worker_ = QThread::create([this, earlierPath, currentPath, request, current, cancelled] {
        std::optional<variation::VariationResult> result;
        QString failure;
        try {
            // Opening the earlier edition checks the flag too, and a cancellation there throws
            // Cancelled, which leaves both result and failure empty.
            variation::EarlierEdition earlier(earlierPath, currentPath, [cancelled] { return cancelled->load(); });
            result = variation::compareEditions(
                earlier.edition(), *current, request, [this, cancelled](qint64 done, qint64 total) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, done, total] {
                            // Rows read so far while the total is not known.
                            if (total > 0) {
                                progress->setRange(0, 1000);
                                // Example: 3,000 rows done of 12,000 gives 250 of 1000; min keeps
                                // the value within the range.
                                progress->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
                            } else {
                                progress->setRange(0, 0);
                                progress->setFormat(QStringLiteral("%1 linhas lidas").arg(done));
                            }
                        },
                        Qt::QueuedConnection);
                    return !cancelled->load();
                });
        } catch (const variation::EarlierEdition::Cancelled&) {
        } catch (const Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QStringLiteral("erro inesperado: ") + QString::fromLocal8Bit(e.what());
        }
        // The result is moved into a queued call, so finished runs on the window's thread.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), failure]() mutable { finished(std::move(result), failure); },
            Qt::QueuedConnection);
    });
    worker_->start();
}

void TFFarVariacaoPreco::cancel()
{
    // Only sets the flag; the run stops at its next check and finished then reports it as
    // cancelled.
    if (cancelled_)
        cancelled_->store(true);
}

void TFFarVariacaoPreco::finished(std::optional<variation::VariationResult> result, const QString& failure)
{
    if (worker_) {
        // By this point the worker has queued its last call, so the wait is short; clearing
        // worker_ lets compare start again.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    if (result) {
        // The old pointers into result_ are dropped and the model reset before result_ is
        // replaced, since they point into its rows.
        shown_.clear();
        filtered_.clear();
        model_->setRows(&shown_);
        result_ = std::move(result);
        // The laboratories of the rows, by name.
        QStringList labs;
        // Each laboratory name is kept once, then sorted without regard to case for the combo box.
        QSet<QString> seen;
        for (const variation::VariationRow& r : result_->rows)
            if (!seen.contains(r.laboratory)) {
                seen.insert(r.laboratory);
                labs << r.laboratory;
            }
        labs.sort(Qt::CaseInsensitive);
        const QSignalBlocker block(cbLaboratorio);
        cbLaboratorio->clear();
        cbLaboratorio->addItem(QStringLiteral("(todos)"), QString());
        for (const QString& l : labs)
            cbLaboratorio->addItem(l, l);
        applyFilters();
    } else if (failure.isEmpty()) {
        lbResumo->setText(QStringLiteral("Comparação cancelada."));
    }
    // Comes after result_ is set, so the output buttons are enabled for a new result.
    setRunning(false);
    // On a failure any earlier result stays in the grid; the summary line and a message show the
    // error.
    if (!result && !failure.isEmpty()) {
        lbResumo->setText(failure);
        showMessage(failure);
    }
    emit compared();
}

void TFFarVariacaoPreco::applyFilters()
{
    if (!result_)
        return;
    // filtered_ keeps compareEditions' order, and the summary and histogram are built from it;
    // both give the same result in any order.
    filtered_ = variation::filterRows(result_->rows, filter());
    shown_ = filtered_;
    // The heading's column and direction are applied again to the new selection.
    variation::sortByColumn(shown_, sortColumn_, sortOrder_ == Qt::DescendingOrder);
    model_->setRows(&shown_);
    grid->resizeColumnsToContents();
    for (int c = 1; c <= 3; ++c)
        grid->setColumnWidth(c, std::min(grid->columnWidth(c), 320));
    const variation::VariationSummary summary = variation::summarize(filtered_);
    lbResumo->setText(QStringLiteral("%1 — edição %2 contra a anterior %3: %4")
                          .arg(variation::variationTitle(*result_),
                               result_->currentNumber ? QString::number(*result_->currentNumber) : QStringLiteral("?"),
                               result_->earlierNumber ? QString::number(*result_->earlierNumber) : QStringLiteral("?"),
                               variation::summaryLine(summary)));
    histogram->setBins(variation::histogram(filtered_));
}

void TFFarVariacaoPreco::sortGrid(int column, Qt::SortOrder order)
{
    // Kept even without a result, so the next comparison opens in the chosen order.
    sortColumn_ = column;
    sortOrder_ = order;
    if (!result_)
        return;
    // The rows shown keep their filters; only their order changes.
    shown_ = filtered_;
    variation::sortByColumn(shown_, sortColumn_, sortOrder_ == Qt::DescendingOrder);
    model_->setRows(&shown_);
}

void TFFarVariacaoPreco::printRows()
{
    if (!result_)
        return;
    // Printing uses shown_, so it follows the grid's filters and order.
    print::ui::previewJob(variation::variationPrintJob(*result_, shown_, QDate::currentDate()), this,
                          [this](const QString& text) { showMessage(text); });
}

QString TFFarVariacaoPreco::savePdf(const QString& path)
{
    if (!result_)
        return QStringLiteral("Nenhuma comparação foi feita.");
    // The PDF is built from the same print job as printing.
    return print::writePdf(path, variation::variationPrintJob(*result_, shown_, QDate::currentDate()));
}

QString TFFarVariacaoPreco::exportCsv(const QString& path)
{
    if (!result_)
        return QStringLiteral("Nenhuma comparação foi feita.");
    // csvFileBytes takes rows by value, so the rows shown are copied in the grid's order;
    // writeFileAtomically gives back the error text, if any.
    std::vector<variation::VariationRow> rows;
    rows.reserve(shown_.size());
    for (const variation::VariationRow* r : shown_)
        rows.push_back(*r);
    return writeFileAtomically(path, variation::csvFileBytes(rows));
}

} // namespace farq::ui
