/*
 * Builds the page that lists the changed items of one ChangeList description: a gradient panel
 * with three filter fields and a run button, a bar of action buttons, and a read-only five-column
 * grid. Running the list (btn6Click) fills rows_ from maintenance::readChangeList with the typed
 * filters and rebuilds model_ from it. The report and the text file both work from rows_, so they
 * show the last run, not what the fields hold now. The constructor runs the list once, so the page
 * opens filled. Messages and the save dialog go through the replaceable showMessage and
 * chooseTextFile members.
 */
#include "maintenance/ui/change_list_page.h"

#include "print/ui/print_preview.h"
#include "shell/output_file.h"
#include "widgets/desktop.h"
#include "widgets/error_display.h"
#include "widgets/gradient_panel.h"

#include <QDate>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace farq::ui {
namespace {

// A bold Arial label with its WindowText palette role set to white, which is the colour QLabel
// paints its text in.
QLabel* whiteLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f(QStringLiteral("Arial"), 10, QFont::Bold);
    f.setStyleHint(QFont::SansSerif);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

// Sets the object name, so the button can be looked up by it, and a 30-pixel minimum height.
QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(30);
    return b;
}

// What is typed turns to upper case, the cursor where it was.
void typeInUpperCase(QLineEdit* edit)
{
    // textEdited fires only on user edits and not on setText, so the setText below does not call
    // this slot again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        // Text that is already in upper case is left alone, so ordinary typing never resets the
        // line edit.
        if (upper == text)
            return;
        // setText moves the cursor to the end, so it is saved here and put back after the text is
        // replaced.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

} // namespace

ChangeListPage::ChangeListPage(WindowContext& context, const maintenance::ChangeList& list, QWidget* parent)
    : QWidget(parent), context_(context), list_(list)
{
    // The twin pages differ only in their list description, and this gives each of them its own
    // object name.
    setObjectName(QLatin1String(list.formClass));
    showMessage = [this](const QString& text) {
        QMessageBox::information(this, QStringLiteral("Revista Eletrônica"), text, QMessageBox::Ok);
    };
    // Returns an empty path when the dialog is cancelled or nothing is selected. The default
    // suffix adds ".txt" to a name typed without one.
    chooseTextFile = [](QWidget* owner) {
        QFileDialog dialog(owner, QStringLiteral("Gerar .txt"), QString(), QStringLiteral("*.txt"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        readableFileDialog(dialog);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = new GradientPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* fields = new QGridLayout(panel);
    fields->setContentsMargins(12, 10, 12, 10);
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(2);
    // Puts the label in row 0 and the edit in row 1 of the given column. Pressing Return in any
    // field runs the list, just like "Executar".
    auto field = [&](const char* name, const QString& label, int column) {
        fields->addWidget(whiteLabel(label, panel), 0, column);
        auto* e = new QLineEdit(panel);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(220);
        fields->addWidget(e, 1, column);
        connect(e, &QLineEdit::returnPressed, this, &ChangeListPage::btn6Click);
        return e;
    };
    edt1 = field("edt1", QStringLiteral("Medicamento"), 0);
    edt2 = field("edt2", QStringLiteral("Laboratório"), 1);
    edt3 = field("edt3", QStringLiteral("Apresentação"), 2);
    // Only the first two fields are forced to upper case; edt3 keeps the text as typed.
    typeInUpperCase(edt1);
    typeInUpperCase(edt2);

    btn6 = button("btn6", QStringLiteral("Executar"), panel);
    btn6->setToolTip(QStringLiteral("Clique aqui para Obter resultado da sua Pesquisa"));
    QFont bold(QStringLiteral("Tahoma"), 9, QFont::Bold);
    btn6->setFont(bold);
    fields->addWidget(btn6, 1, 3);
    // Column 4 is empty and takes all the spare width, which keeps the fields and the button
    // packed to the left.
    fields->setColumnStretch(4, 1);
    layout->addWidget(panel);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel2"));
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 4, 8, 4);
    btn1 = button("btn1", QStringLiteral("Limpar seleção"), bar);
    btn5 = button("btn5", QStringLiteral("Relatório"), bar);
    btn2 = button("btn2", QStringLiteral("Gerar .txt"), bar);
    btnSBT_SAIR = button("btnSBT_SAIR", QStringLiteral("Sair"), bar);
    // The button is hidden but still connected to close (see the connections below).
    btnSBT_SAIR->hide();
    for (QPushButton* b : {btn1, btn5, btn2, btnSBT_SAIR})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addWidget(bar);

    model_ = new QStandardItemModel(0, 5, this);
    model_->setHorizontalHeaderLabels(maintenance::gridTitles(list_));
    dbgrd1 = new QTableView(this);
    dbgrd1->setObjectName(QStringLiteral("dbgrd1"));
    dbgrd1->setModel(model_);
    dbgrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrd1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrd1->setAlternatingRowColors(true);
    dbgrd1->verticalHeader()->hide();
    dbgrd1->verticalHeader()->setDefaultSectionSize(22);
    // The names share the room; the codes take their own width (and their
    // titles').
    QHeaderView* header = dbgrd1->horizontalHeader();
    // The first three columns share the free width. Columns 3 and 4 get a fixed width: the wider
    // of the sample code in the cell font and the column title in the header font, plus 24 pixels.
    // For example, a sample 100 px wide and a title 120 px wide give a 144 px column.
    header->setStretchLastSection(false);
    for (int i = 0; i < 3; ++i)
        header->setSectionResizeMode(i, QHeaderView::Stretch);
    const QFontMetrics cells(dbgrd1->font());
    const QFontMetrics titles(header->font());
    const QString codeSamples[] = {QStringLiteral("000.00000.0000"), QStringLiteral("0000000000")};
    for (int i = 3; i < 5; ++i) {
        const int width = std::max(cells.horizontalAdvance(codeSamples[i - 3]),
                                   titles.horizontalAdvance(model_->headerData(i, Qt::Horizontal).toString()));
        header->setSectionResizeMode(i, QHeaderView::Fixed);
        dbgrd1->setColumnWidth(i, width + 24);
    }
    layout->addWidget(dbgrd1, 1);

    connect(btn6, &QPushButton::clicked, this, &ChangeListPage::btn6Click);
    connect(btn1, &QPushButton::clicked, this, &ChangeListPage::btn1Click);
    connect(btn5, &QPushButton::clicked, this, &ChangeListPage::btn5Click);
    connect(btn2, &QPushButton::clicked, this, &ChangeListPage::btn2Click);
    connect(btnSBT_SAIR, &QPushButton::clicked, this, &QWidget::close);

    // Opening: the parameters row, then the whole list.
    editionNumber_ = maintenance::listEditionNumber(context_.edition);
    // Every field is empty at this point, so the first run uses no filters. editionNumber_ is set
    // first because only the report reads it.
    btn6Click();
}

ChangeListPage::~ChangeListPage() = default;

void ChangeListPage::btn6Click()
{
    // The list closes before the new statement runs: a failure leaves it empty.
    rows_.clear();
    // Rows are dropped before the read, so the grid never shows rows from the previous run next to
    // the new ones.
    model_->removeRows(0, model_->rowCount());
    qint64 undecodable = 0;
    // readChangeList adds to undecodable the rows it could not decode, and reportUndecodable
    // reports that count once the grid is filled.
    rows_ = maintenance::readChangeList(
        context_.edition, list_, maintenance::typedFilters(edt1->text(), edt2->text(), edt3->text()), &undecodable);
    for (const maintenance::ChangeRow& r : rows_) {
        QList<QStandardItem*> cells;
        // gridCells gives the texts of one row, and each text becomes one cell. The model takes
        // ownership of the items when the row is appended.
        for (const QString& text : maintenance::gridCells(r))
            cells << new QStandardItem(text);
        model_->appendRow(cells);
    }
    ui::reportUndecodable(undecodable);
}

void ChangeListPage::btn1Click()
{
    // Clears only the filters; the grid and rows_ keep the last run until the list is run again.
    edt1->clear();
    edt2->clear();
    edt3->clear();
}

void ChangeListPage::btn5Click()
{
    // The print job is built from rows_, the edition number read at opening and today's date. The
    // preview reports its messages through showMessage.
    print::ui::previewJob(maintenance::listPrintJob(list_, rows_, editionNumber_, QDate::currentDate()), this,
                          showMessage);
}

void ChangeListPage::btn2Click()
{
    const QString path = chooseTextFile(this);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    // The grid is hidden while the file is written and shown again whatever the result.
    dbgrd1->hide();
    const QString error = writeFileAtomically(path, maintenance::textFileBytes(rows_));
    dbgrd1->show();
    // An empty error text means the file was written.
    showMessage(error.isEmpty() ? maintenance::kTextFileDone : error);
}

} // namespace farq::ui
