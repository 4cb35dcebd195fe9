/*
 * Builds the parameters window: a combo box whose drop-down is a four-column table of the
 * edition's states, filled from a ParametersEditor made at construction, and a save button.
 * Choosing a row hands its state code to the editor; the button asks the editor to save, shows the
 * engine's reason when that fails, and otherwise emits saved and closes the window.
 */
#include "maintenance/ui/UfrmParametros.h"

#include "shell/database.h"
#include "widgets/desktop.h"
#include "widgets/gradient_panel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

TfrmParametros::TfrmParametros(farq::Edition& edition, QWidget* parent)
    : QDialog(parent), editor_(std::make_unique<farq::ParametersEditor>(edition))
{
    setObjectName(QStringLiteral("frmParametros"));
    setWindowTitle(QStringLiteral("Paramêtros"));
    setFont(QFont(QStringLiteral("MS Sans Serif")));
    setFixedSize(477, 195);

    auto* background = new farq::ui::GradientPanel(this);
    background->setGeometry(0, 0, 477, 195);

    RzGroupBox1 = new QGroupBox(QStringLiteral("Estado"), background);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzGroupBox1->setStyleSheet(QStringLiteral("QGroupBox { color: white; font: bold 10pt \"Verdana\"; "
                                              "background: transparent; border: 1px solid white; margin-top: 14px; }"
                                              "QGroupBox::title { subcontrol-origin: margin; left: 8px; }"));
    RzGroupBox1->setGeometry(16, 16, 445, 96);

    // The chooser: only list values, four titled columns with grid lines.
    wwDBLookupCombo1 = new QComboBox(RzGroupBox1);
    wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    wwDBLookupCombo1->setEditable(false);
    wwDBLookupCombo1->setGeometry(16, 36, 413, 26);
    // One model column per column title; the first cell of each row is the state code, which the
    // closed combo shows and which pick receives.
    auto* model = new QStandardItemModel(0, 4, wwDBLookupCombo1);
    model->setHorizontalHeaderLabels(farq::ParametersEditor::columnTitles());
    const farq::DataSet& states = editor_->states();
    int currentRow = -1;
    for (const farq::Row r : states) {
        QList<QStandardItem*> cells;
        for (const QString& t : farq::ParametersEditor::columnTexts(r))
            cells << new QStandardItem(t);
        // The matching row is found before it is appended, so rowCount is its index; with no match
        // currentRow stays -1 and the combo starts with nothing selected.
        if (cells.first()->text() == editor_->current())
            currentRow = model->rowCount();
        model->appendRow(cells);
    }
    auto* view = new QTableView(wwDBLookupCombo1);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setMinimumWidth(520);
    wwDBLookupCombo1->setModel(model);
    wwDBLookupCombo1->setView(view);
    // Every column title reads whole ("ALIQUOTA GENÉRICO" too).
    const QFontMetrics titles(view->horizontalHeader()->font());
    const int widths[] = {60, 220, 90, 90};
    int total = 0;
    for (int c = 0; c < 4; ++c) {
        // Each column gets its default width or its title's width plus 24 pixels, whichever is
        // larger; e.g. a title 150 pixels wide makes the fourth column 174 instead of 90.
        const int title = titles.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 24;
        view->setColumnWidth(c, std::max(widths[c], title));
        total += view->columnWidth(c);
    }
    // The minimum width then covers every column, a vertical scroll bar and 4 pixels, and is never
    // below 520.
    view->setMinimumWidth(std::max(520, total + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4));
    wwDBLookupCombo1->setModelColumn(0);
    farq::ui::limitDropDown(wwDBLookupCombo1);
    wwDBLookupCombo1->setCurrentIndex(currentRow);
    // activated fires only on the user's choice, not on the setCurrentIndex above, so opening the
    // window does not mark an edit.
    connect(wwDBLookupCombo1, &QComboBox::activated, this,
            [this](int row) { editor_->pick(wwDBLookupCombo1->itemText(row)); });

    RzBitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Salvar Alterações"),
                                background);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setGeometry(160, 136, 157, 34);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TfrmParametros::RzBitBtn1Click);
}

TfrmParametros::~TfrmParametros() = default;

void TfrmParametros::RzBitBtn1Click()
{
    try {
        // save returns false when no pick differs from the stored state; the window then stays
        // open and emits nothing.
        if (!editor_->save())
            return;
    } catch (const farq::Error& e) {
        // The engine's refusal, an edition that may only be read, a missing
        // parameters row: each with its reason.
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Não foi possível salvar o estado.\n\n%1").arg(e.message()));
        return;
    }
    emit saved();
    accept();
}
