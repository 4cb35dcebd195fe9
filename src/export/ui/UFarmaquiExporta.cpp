#include "export/ui/UFarmaquiExporta.h"

#include "export/export_writer.h"

#include "catalogue/edition.h"
#include "shell/interruption.h"
#include "shell/text_fold.h"
#include "widgets/desktop.h"
#include "widgets/error_display.h"
#include "widgets/worker.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace farq;
using namespace farq::exporter;

// ---------------------------------------------------------------- radio group

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    // Each item's button gets its position as its id, so itemIndex and setItemIndex speak in item
    // positions; itemIndex gives -1 while no button is checked.
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        group_->addButton(b, i);
        layout->addWidget(b);
    }
}

int TRadioGroup::itemIndex() const { return group_->checkedId(); }

// An index with no button is ignored, and the current choice is kept.
void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = group_->button(index))
        b->setChecked(true);
}

// The cast holds because every button of the group is a QRadioButton made in the constructor; an
// unknown index gives null.
QRadioButton* TRadioGroup::button(int index) const { return static_cast<QRadioButton*>(group_->button(index)); }

// ---------------------------------------------------------------- selection grid

// One list of the grid: the mark as a check box, the code, the decoded name.
// A mark is the window's own (onMark keeps it); nothing is written.
class ExportSelectionModel : public QAbstractTableModel {
public:
    // One row of the grid: the code as the list's key column holds it, the decoded name, and
    // whether marks_ holds the code.
    struct Item {
        QString code;
        QString name;
        bool marked;
    };

    explicit ExportSelectionModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Called with the list, the code and the new state, only when the state really changes and
    // before the row's own flag changes; the window uses it to keep marks_.
    std::function<void(SelectionList, const QString&, bool)> onMark;

    // Swaps the whole list inside a model reset, so the view drops its rows, selection and current
    // index instead of mapping old rows onto new ones.
    void reset(SelectionList list, std::vector<Item> items, const QString& title)
    {
        beginResetModel();
        list_ = list;
        items_ = std::move(items);
        title_ = title;
        endResetModel();
    }

    // A flat table with three columns (box, code, name) and no children under any row.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(items_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const Item& it = items_[size_t(index.row())];
        // Column 0 carries only the check state and no text; codes and names are display only.
        if (index.column() == 0 && role == Qt::CheckStateRole)
            return it.marked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole) {
            if (index.column() == 1)
                return it.code;
            if (index.column() == 2)
                return it.name;
        }
        return {};
    }

    // Column 0 is checkable and nothing is editable, so a click on the box reaches setData with
    // CheckStateRole and no editor ever opens.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // Only the check state of column 0 can change. Setting the state a row already has returns
    // true without calling onMark, so marks_ never sees a repeated insert or erase. onMark runs
    // before the flag and dataChanged, so marks_ already agrees when the view repaints.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        Item& it = items_[size_t(index.row())];
        const bool marked = value.toInt() == Qt::Checked;
        if (marked == it.marked)
            return true;
        if (onMark)
            onMark(list_, it.code, marked);
        it.marked = marked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    // The first row from `from` on (going round past the end) whose code or
    // name holds the text, case and accents aside; -1 when none does.
    int find(const QString& text, int from) const
    {
        const FoldedFilter filter(text.trimmed());
        const int n = int(items_.size());
        // A blank search text or an empty list finds nothing.
        if (filter.empty() || n == 0)
            return -1;
        for (int k = 0; k < n; ++k) {
            // The start is taken modulo n and each row is tried once from there. With n = 5 and
            // from = 7 the rows tried are 2, 3, 4, 0 and 1, and from = 5 (one past the last row)
            // starts again at 0.
            const int r = ((from % n) + n + k) % n;
            const Item& it = items_[size_t(r)];
            if (filter.matches(it.code) || filter.matches(it.name))
                return r;
        }
        return -1;
    }

    // Ticks or clears the box of a row (as a click on it).
    void toggle(int row)
    {
        if (row < 0 || row >= int(items_.size()))
            return;
        // Goes through setData, so a keyboard toggle updates marks_ and the view exactly as a
        // mouse click does.
        const QModelIndex box = index(row, 0);
        setData(box, items_[size_t(row)].marked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Column 0's caption is blank spaces, and column 2 takes the title of the list shown, as
        // reset set it.
        switch (section) {
        case 0: return QStringLiteral("    ");
        case 1: return QStringLiteral("Código");
        default: return title_;
        }
    }

private:
    // Passed to onMark, so each mark is filed under the list the grid shows.
    SelectionList list_ = SelectionList::Products;
    std::vector<Item> items_;
    QString title_;
};

// ---------------------------------------------------------------- window

TFFarExporta::TFFarExporta(Edition& edition, QChar exportKind, QChar freeTradeZoneFlag, QWidget* parent)
    : QDialog(parent), edition_(edition), kind_(exportKind), freeTradeZone_(freeTradeZoneFlag == QLatin1Char('Z'))
{
    setObjectName(QStringLiteral("TFFarExporta"));
    setModal(true);
    auto* root = new QVBoxLayout(this);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label2 = new QLabel(QStringLiteral("Informe as condições para geração do Arquivo e clique em confirma."), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    QFont headerFont = Label2->font();
    headerFont.setBold(true);
    Label2->setFont(headerFont);
    // Label2 is placed by hand in FormResize rather than by a layout, so Panel1 reserves its
    // height here.
    Panel1->setMinimumHeight(Label2->sizeHint().height() + 8);
    root->addWidget(Panel1);

    auto* options = new QHBoxLayout;
    RadioGroup1 = new TRadioGroup(
        QStringLiteral("Gerar arquivo com "),
        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Código e Descrição")}, this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup2 = new TRadioGroup(QStringLiteral("Tipo de Arquivo"),
                                  {QStringLiteral("Delimitado"), QStringLiteral("Tamanho Fixo")}, this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    options->addWidget(RadioGroup1);
    options->addWidget(RadioGroup2);

    auto* lists = new QGroupBox(this);
    auto* listsLayout = new QVBoxLayout(lists);
    CheckBox1 = new QCheckBox(QStringLiteral("Medicamento"), lists);
    CheckBox2 = new QCheckBox(QStringLiteral("Laboratório"), lists);
    CheckBox3 = new QCheckBox(QStringLiteral("Apresentação"), lists);
    CheckBox4 = new QCheckBox(QStringLiteral("Todos"), lists);
    CheckBox4->setChecked(true);
    int n = 1;
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
        c->setObjectName(QStringLiteral("CheckBox%1").arg(n++));
        listsLayout->addWidget(c);
    }
    options->addWidget(lists);

    grp1 = new QGroupBox(QStringLiteral(" Opção "), this);
    grp1->setObjectName(QStringLiteral("grp1"));
    auto* grp1Layout = new QVBoxLayout(grp1);
    chk_ean = new QCheckBox(QStringLiteral("Código EAN"), grp1);
    chk_ean->setObjectName(QStringLiteral("chk_ean"));
    // EAN, TISS and TUSS start checked. FormCreate unchecks EAN when it is hidden, and request
    // ignores any hidden box.
    chk_ean->setChecked(true);
    chk_tiss = new QCheckBox(QStringLiteral("Código TISS"), grp1);
    chk_tiss->setObjectName(QStringLiteral("chk_tiss"));
    chk_tiss->setChecked(true);
    chkTUSS = new QCheckBox(QStringLiteral("Código TUSS"), grp1);
    chkTUSS->setObjectName(QStringLiteral("chkTUSS"));
    chkTUSS->setChecked(true);
    chkHierarquia = new QCheckBox(QStringLiteral("Hierarquia"), grp1);
    chkHierarquia->setObjectName(QStringLiteral("chkHierarquia"));
    chkGenerico = new QCheckBox(QStringLiteral("Genérico S/N"), grp1);
    chkGenerico->setObjectName(QStringLiteral("chkGenerico"));
    for (QCheckBox* c : {chk_ean, chk_tiss, chkTUSS, chkHierarquia, chkGenerico})
        grp1Layout->addWidget(c);
    options->addWidget(grp1);

    RadioGroup3 = new TRadioGroup(QStringLiteral("Tipo"), {QStringLiteral("PMC"), QStringLiteral("PFB")}, this);
    RadioGroup3->setObjectName(QStringLiteral("RadioGroup3"));
    options->addWidget(RadioGroup3);

    grp2 = new QGroupBox(QStringLiteral("Filtros"), this);
    grp2->setObjectName(QStringLiteral("grp2"));
    auto* grp2Layout = new QVBoxLayout(grp2);
    chkRestritoHosp = new QCheckBox(QStringLiteral("Restrito Hospitalar"), grp2);
    chkRestritoHosp->setObjectName(QStringLiteral("chkRestritoHosp"));
    chkOncologico = new QCheckBox(QStringLiteral("Oncológico"), grp2);
    chkOncologico->setObjectName(QStringLiteral("chkOncologico"));
    chkParenteral = new QCheckBox(QStringLiteral("Nutrição Parenteral"), grp2);
    chkParenteral->setObjectName(QStringLiteral("chkParenteral"));
    chkLiberado = new QCheckBox(QStringLiteral("Liberado"), grp2);
    chkLiberado->setObjectName(QStringLiteral("chkLiberado"));
    for (QCheckBox* c : {chkRestritoHosp, chkOncologico, chkParenteral, chkLiberado})
        grp2Layout->addWidget(c);
    options->addWidget(grp2);
    options->addStretch(1); // the groups keep their widths, the room goes to the right
    root->addLayout(options);

    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Confirma"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Seleciona Arquivo / Confirma Exportação"));
    SpeedButton1->setAutoDefault(false);
    Sbt_Sair = new QPushButton(QStringLiteral("Sair"), this);
    Sbt_Sair->setObjectName(QStringLiteral("Sbt_Sair"));
    Sbt_Sair->setToolTip(QStringLiteral("Sair"));
    Sbt_Sair->setAutoDefault(false);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(Sbt_Sair);
    buttons->addStretch();
    root->addLayout(buttons);

    // The list area takes the room the window grows by, shown or not, so the
    // options above keep their places.
    auto* listArea = new QWidget(this);
    listArea->setObjectName(QStringLiteral("listArea"));
    auto* listLayout = new QVBoxLayout(listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // Over the grid: its caption and the search field (a code or a part of a
    // name, case and accents aside; Enter or "Próximo" finds the next row).
    Panel3 = new QWidget(listArea);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* p3 = new QHBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    Label3 = new QLabel(QStringLiteral("Selecione os itens para geração :"), Panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    p3->addWidget(Label3);
    p3->addStretch(1);
    auto* findLabel = new QLabel(QStringLiteral("Localizar"), Panel3);
    p3->addWidget(findLabel);
    edtLocalizar = new QLineEdit(Panel3);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->setPlaceholderText(QStringLiteral("código ou nome"));
    edtLocalizar->setClearButtonEnabled(true);
    // The search field is sized for about 30 digits of the current font.
    edtLocalizar->setMinimumWidth(edtLocalizar->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30);
    findLabel->setBuddy(edtLocalizar);
    p3->addWidget(edtLocalizar);
    btnProximo = new QPushButton(QStringLiteral("Próximo"), Panel3);
    btnProximo->setObjectName(QStringLiteral("btnProximo"));
    btnProximo->setToolTip(QStringLiteral("Localiza o próximo item (Enter)"));
    btnProximo->setAutoDefault(false);
    p3->addWidget(btnProximo);
    lbLocalizar = new QLabel(Panel3);
    lbLocalizar->setObjectName(QStringLiteral("lbLocalizar"));
    lbLocalizar->setStyleSheet(QStringLiteral("color: #b00000;"));
    p3->addWidget(lbLocalizar);
    listLayout->addWidget(Panel3);
    wwDBGrid1 = new QTableView(listArea);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setToolTip(QStringLiteral("selecione os Medicamentos para geração"));
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    model_ = new ExportSelectionModel(this);
    // marks_ keeps one set per list, so a code is held at most once and ticks survive switching
    // between lists; showList reads them back.
    model_->onMark = [this](SelectionList list, const QString& code, bool marked) {
        if (marked)
            marks_[list].insert(code);
        else
            marks_[list].erase(code);
    };
    wwDBGrid1->setModel(model_);
    // Column widths follow the width of the digit '0': 4 for the box, 6 for the code and 73 for
    // the name, with padding added to the first two.
    const int charWidth = wwDBGrid1->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    wwDBGrid1->setColumnWidth(0, charWidth * 4 + 16);
    wwDBGrid1->setColumnWidth(1, charWidth * 6 + 8);
    wwDBGrid1->setColumnWidth(2, charWidth * 73);
    listLayout->addWidget(wwDBGrid1, 1);
    root->addWidget(listArea, 1);
    // Space ticks the box of the row under the cursor, whatever its column.
    wwDBGrid1->installEventFilter(this);
    // Typing searches from the current row, so a row that still matches stays found; Enter and
    // Próximo move past it.
    connect(edtLocalizar, &QLineEdit::textEdited, this, [this] { findRow(false); });
    connect(edtLocalizar, &QLineEdit::returnPressed, this, [this] { findRow(true); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { findRow(true); });
    Panel3->hide();
    wwDBGrid1->hide();

    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* p4 = new QHBoxLayout(Panel4);
    auto* request = new QLabel(QStringLiteral("sua solicitação ...."), Panel4);
    Gauge1 = new QProgressBar(Panel4);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), Panel4);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    p4->addWidget(request);
    p4->addWidget(Gauge1, 1);
    p4->addWidget(btnCancelar);
    root->addWidget(Panel4);
    Panel4->hide();

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* p2 = new QHBoxLayout(Panel2);
    Label1 = new QLabel(QStringLiteral("Executando a geração"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    p2->addWidget(Label1);
    root->addWidget(Panel2);
    Label1->hide();

    // chooseFile, showInformation and showError are assignable callables. SpeedButton1Click checks
    // chooseFile before calling it and treats an empty path as nothing chosen.
    chooseFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Salvar arquivo"), QString(), QStringLiteral("*.txt"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        // The weekly file is written over the last one without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        farq::ui::readableFileDialog(dialog);
        // An empty string stands for a cancelled dialog or for no selected file.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    showInformation = [this](const QString& text) {
        QMessageBox::information(this, windowTitle(), text, QMessageBox::Ok);
    };
    showError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text, QMessageBox::Ok); };

    connect(CheckBox1, &QCheckBox::clicked, this, &TFFarExporta::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TFFarExporta::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TFFarExporta::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::clicked, this, &TFFarExporta::CheckBox4Click);
    connect(chkOncologico, &QCheckBox::clicked, this, &TFFarExporta::chkOncologicoClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFFarExporta::SpeedButton1Click);
    connect(Sbt_Sair, &QPushButton::clicked, this, &TFFarExporta::Sbt_SairClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFFarExporta::btnCancelarClick);
    worker = new farq::ui::Worker(this);
    // A positive total sets the gauge's range, clamped to the largest int, and clamps done to the
    // total; with total 1200 and done 500 the bar shows 500 of 1200. A total of 0, when counting
    // was skipped or failed, sets the range 0..0, which QProgressBar shows as a busy indicator.
    connect(worker, &farq::ui::Worker::progressed, this, [this](qint64 done, qint64 total) {
        if (total > 0) {
            Gauge1->setRange(0, int(std::min<qint64>(total, std::numeric_limits<int>::max())));
            Gauge1->setValue(int(std::min(done, total)));
        } else {
            Gauge1->setRange(0, 0);
        }
    });

    // FormCreate runs last because it sets the radio choices, creates the job and hides options on
    // the widgets built above.
    FormCreate();
    farq::ui::fillScreen(this);
}

TFFarExporta::~TFFarExporta() = default;

void TFFarExporta::FormCreate()
{
    // Content and file type get fixed defaults, and RadioGroup3 follows the job's default price
    // type: index 1 for PFAB, 0 for PMC.
    RadioGroup1->setItemIndex(int(Content::CodigoDescricao));
    RadioGroup2->setItemIndex(int(FileType::Delimitado));
    // The job is created here, and every later use of job_ (request, visibility, the run) depends
    // on it.
    job_ = std::make_unique<ExportJob>(edition_, kind_, freeTradeZone_);
    const ExportRequest defaults = job_->defaults();
    RadioGroup3->setItemIndex(defaults.priceType == price::PriceType::PFAB ? 1 : 0);

    // An edition without a number passes an empty number to the caption.
    const QString number = edition_.params().number ? QString::number(*edition_.params().number) : QString();
    setWindowTitle(windowCaption(kind_, number));
    // A kind without a profile keeps the caption "Medicamento".
    if (const KindProfile* p = kindProfile(kind_))
        CheckBox1->setText(QString::fromUtf8(p->listCaption));

    // Every option the kind, the edition or the state does not offer is
    // hidden and unchecked.
    const OptionVisibility v = job_->visibility();
    const std::pair<QWidget*, bool> shown[] = {
        {RadioGroup3, v.priceType},
        {chk_ean, v.ean},
        {chk_tiss, v.tiss},
        {chkTUSS, v.tuss},
        {chkHierarquia, v.hierarquia},
        {chkGenerico, v.generico},
        {grp2, v.filters},
        {chkRestritoHosp, v.restrito},
        {chkOncologico, v.oncologico},
        {chkParenteral, v.parenteral},
        {chkLiberado, v.liberado},
    };
    // Hidden boxes are unchecked, except EAN, TISS and TUSS. EAN is unchecked below when hidden,
    // while hidden TISS and TUSS keep their check, which request ignores because it reads only
    // visible boxes. Group boxes in the table are only hidden, since qobject_cast gives null for
    // them.
    for (const auto& [w, visible] : shown) {
        w->setVisible(visible);
        if (!visible)
            if (auto* box = qobject_cast<QCheckBox*>(w); box && box != chk_ean && box != chk_tiss && box != chkTUSS)
                box->setChecked(false);
    }
    if (!v.ean)
        chk_ean->setChecked(false);
}

// Stretches Label2 over the window's width at Panel1's height, so the centred header stays centred
// at any size.
void TFFarExporta::FormResize() { Label2->setGeometry(0, 0, width(), Panel1->height()); }

void TFFarExporta::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

ExportRequest TFFarExporta::request() const
{
    // A box counts only when it is checked and visible to the window, so an option that FormCreate
    // hid never reaches the request, whatever its check state.
    auto on = [this](const QCheckBox* box) { return box->isChecked() && box->isVisibleTo(this); };
    ExportRequest r = job_->defaults();
    // itemIndex is -1 while nothing is checked, and max turns that into the first item.
    r.content = Content(std::max(0, RadioGroup1->itemIndex()));
    r.fileType = FileType(std::max(0, RadioGroup2->itemIndex()));
    r.priceType = RadioGroup3->itemIndex() == 1 ? price::PriceType::PFAB : price::PriceType::PMC;
    r.ean = on(chk_ean);
    r.tiss = on(chk_tiss);
    r.tuss = on(chkTUSS);
    r.hierarquia = on(chkHierarquia);
    r.generico = on(chkGenerico);
    r.restrito = on(chkRestritoHosp);
    r.oncologico = on(chkOncologico);
    r.parenteral = on(chkParenteral);
    r.liberado = on(chkLiberado);
    r.todos = CheckBox4->isChecked();
    // effective puts the job's kind and free-trade-zone flag on the request and normalises it.
    return job_->effective(r);
}

RunMarks TFFarExporta::runMarks() const
{
    // "Todos" exports every row; otherwise exactly this window's marks, every
    // other mark cleared in the export's own transaction.
    RunMarks marks;
    if (CheckBox4->isChecked())
        return marks;
    // Every list is sent, even an empty one, and its codes come in the set's order. For example,
    // two ticked products give Products with those 2 codes and Laboratories and Presentations with
    // none.
    for (SelectionList list : {SelectionList::Products, SelectionList::Laboratories, SelectionList::Presentations}) {
        QStringList codes;
        if (const auto it = marks_.find(list); it != marks_.end())
            for (const QString& code : it->second)
                codes << code;
        marks.lists.emplace_back(list, codes);
    }
    return marks;
}

// Keeps the four list boxes exclusive: every box but the chosen one is unchecked with its signals
// blocked.
void TFFarExporta::chooseList(QCheckBox* chosen)
{
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        if (c != chosen) {
            const QSignalBlocker block(c);
            c->setChecked(false);
        }
}

// Reads the list with the given statement, decodes each name and ticks the rows whose code marks_
// holds for that list, then shows the grid. A database error is shown and leaves the grid and
// shownList_ as they were. marks_[list] creates an empty set on the first visit to a list.
void TFFarExporta::showList(SelectionList list, const QString& sql)
{
    const ListColumns c = listColumns(list);
    const farq::ui::BusyCursor busy;
    std::vector<ExportSelectionModel::Item> items;
    const Crypt crypt = edition_.crypt();
    try {
        const DataSet rows = edition_.db().query(sql);
        items.reserve(rows.size());
        const std::set<QString>& marked = marks_[list];
        for (const Row r : rows) {
            const QString code = r.text(QLatin1String(c.key));
            items.push_back({code, crypt.decode(r.text(QLatin1String(c.description))), marked.contains(code)});
        }
    } catch (const DatabaseError& e) {
        showError(e.message());
        return;
    }
    // Undecodable names are reported once for each load of a list.
    ui::reportUndecodable(crypt.failures());
    QString title;
    switch (list) {
    case SelectionList::Products:
        if (const KindProfile* p = kindProfile(kind_))
            title = QString::fromUtf8(p->gridTitle);
        break;
    case SelectionList::Laboratories: title = QStringLiteral("Descrição Laboratório"); break;
    case SelectionList::Presentations: title = QStringLiteral("Descrição Apresentação"); break;
    }
    model_->reset(list, std::move(items), title);
    shownList_ = list;
    // A search message left over from another list is cleared.
    lbLocalizar->clear();
    wwDBGrid1->show();
    Panel3->show();
}

// A click that unchecks the box returns here without touching the grid; only a newly checked box
// switches the list.
void TFFarExporta::CheckBox1Click()
{
    if (!CheckBox1->isChecked())
        return;
    chooseList(CheckBox1);
    // The product list follows the Restrito Hospitalar and Oncológico boxes as they stand when the
    // list is opened.
    showList(SelectionList::Products,
             productListQuery(kind_, chkRestritoHosp->isChecked(), chkOncologico->isChecked(), edition_.coded()));
}

void TFFarExporta::CheckBox2Click()
{
    if (!CheckBox2->isChecked())
        return;
    chooseList(CheckBox2);
    showList(SelectionList::Laboratories, laboratoryListQuery(edition_.coded()));
}

void TFFarExporta::CheckBox3Click()
{
    if (!CheckBox3->isChecked())
        return;
    chooseList(CheckBox3);
    showList(SelectionList::Presentations, presentationListQuery(edition_.coded()));
}

void TFFarExporta::CheckBox4Click()
{
    if (!CheckBox4->isChecked())
        return;
    chooseList(CheckBox4);
    wwDBGrid1->hide();
    Panel3->hide();
    shownList_.reset();
}

void TFFarExporta::chkOncologicoClick()
{
    // Reloads the product list only for medicines whose product list is on screen, and the ticks
    // survive the reload through marks_.
    if (kind_ != QLatin1Char('M') || !CheckBox1->isChecked() || shownList_ != SelectionList::Products)
        return;
    showList(SelectionList::Products,
             productListQuery(kind_, chkRestritoHosp->isChecked(), chkOncologico->isChecked(), edition_.coded(), true));
}

// While writing, every control that could change the request, start another run or close the
// window is disabled, and only Cancelar is enabled.
void TFFarExporta::setWriting(bool on)
{
    writing_ = on;
    for (QWidget* w :
         std::initializer_list<QWidget*>{RadioGroup1, RadioGroup2, CheckBox1, CheckBox2, CheckBox3, CheckBox4, grp1,
                                         RadioGroup3, grp2, SpeedButton1, Sbt_Sair, wwDBGrid1})
        w->setEnabled(!on);
    btnCancelar->setEnabled(on);
    Panel4->setVisible(on);
}

void TFFarExporta::SpeedButton1Click()
{
    // A second Confirma while a run is going does nothing.
    if (writing_)
        return;
    // Options the window hides never act.
    for (QCheckBox* c : {chk_ean, chk_tiss, chkHierarquia})
        if (!c->isVisibleTo(this))
            c->setChecked(false);
    if (kind_ != QLatin1Char('M'))
        chkRestritoHosp->setChecked(false);
    // The presentation list on screen is read again before the run, with its ticks taken back from
    // marks_.
    if (shownList_ == SelectionList::Presentations)
        showList(SelectionList::Presentations, presentationListQuery(edition_.coded()));

    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty())
        return;

    Label1->setText(path);
    Label1->show();
    // Whether the grid was showing is kept, so a cancelled or failed run can bring it back.
    const bool gridWasShown = wwDBGrid1->isVisibleTo(this);
    wwDBGrid1->hide();
    Panel3->hide();
    // The gauge restarts at 0 of 100 until the first progress report sets the real range.
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    setWriting(true);

    // The file is written on the worker's thread; the window shows its
    // progress and answers "Cancelar" meanwhile.
    const ExportRequest asked = request();
    const auto marks = runMarks();
    ExportOutcome outcome;
    try {
        // The lambda captures outcome, path and marks by reference, and outcome is read right
        // after, so run must return only once the job has ended.
        worker->run([&](farq::ui::Worker& work) {
            outcome = job_->writeFile(
                asked, path,
                [&work](qint64 done, qint64 total) {
                    work.report(done, total);
                    return !work.cancelRequested() && !interruption::requested();
                },
                marks);
        });
    } catch (...) {
        setWriting(false);
        throw;
    }
    setWriting(false);

    switch (outcome.status) {
    case ExportOutcome::Status::Written: {
        wwDBGrid1->hide();
        Panel3->hide();
        // Names that could not be decoded were written empty: said in the
        // one message of the export.
        const qint64 undecodable = outcome.undecodable;
        showInformation(undecodable == 0
                            ? kSuccessMessage
                            : kSuccessMessage + QStringLiteral("\n\n") + decodeFailureMessage(undecodable));
        // A written file closes the window, which drops the marks through FormClose.
        close();
        return;
    }
    case ExportOutcome::Status::Cancelled:
        Label1->setText(QStringLiteral("Geração cancelada: nenhum arquivo foi gravado."));
        break;
    case ExportOutcome::Status::Failed:
        Label1->setText(QStringLiteral("Geração não concluída: nenhum arquivo foi gravado."));
        showError(outcome.message + QStringLiteral("\n\nNenhum arquivo foi gravado."));
        break;
    }
    // After a cancel or a failure the window stays open with its options, and the grid comes back
    // with its marks if it was shown.
    if (gridWasShown) {
        wwDBGrid1->show();
        Panel3->show();
    }
}

void TFFarExporta::btnCancelarClick()
{
    // Cancelar only asks the worker; the run notices at its next progress call, which comes once
    // per batch.
    if (writing_)
        worker->cancel();
}

void TFFarExporta::Sbt_SairClick() { close(); }

// Runs once per window, whether it closes through done or through closeEvent, because closed_
// stops a second call.
void TFFarExporta::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    // Empties the grid and forgets which list is shown.
    model_->reset(SelectionList::Products, {}, QString());
    shownList_.reset();
    // The marks were never written: they go with the window.
    marks_.clear();
    chkRestritoHosp->setChecked(false);
}

void TFFarExporta::closeEvent(QCloseEvent* event)
{
    // Closing while a file is written stops the writing first.
    if (writing_) {
        // Closing during a run cancels the run and refuses this close, so the window stays open.
        worker->cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

// Accept, reject and Esc come here. During a run they only cancel it and the window stays open;
// otherwise the marks are dropped before the dialog ends.
void TFFarExporta::done(int result)
{
    if (writing_) {
        worker->cancel();
        return;
    }
    FormClose();
    QDialog::done(result);
}

bool TFFarExporta::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wwDBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space with no modifier toggles the current row from any column and is consumed even
        // without a current row, so the view never handles it. While the grid is disabled during a
        // run, the key goes on as usual.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && wwDBGrid1->isEnabled()) {
            if (const QModelIndex current = wwDBGrid1->currentIndex(); current.isValid())
                model_->toggle(current.row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Searches the grid for the field's text and makes the row it finds current, selected and centred;
// a blank field only clears the message.
void TFFarExporta::findRow(bool next)
{
    const QString text = edtLocalizar->text();
    if (text.trimmed().isEmpty()) {
        lbLocalizar->clear();
        return;
    }
    // Typing keeps the row found while it still matches; the next one starts
    // after it.
    const QModelIndex current = wwDBGrid1->currentIndex();
    // With row 3 current, typing starts at 3 and keeps it if it still matches, and Enter starts at
    // 4; with no current row, both start at 0.
    const int from = current.isValid() ? current.row() + (next ? 1 : 0) : 0;
    const int row = model_->find(text, from);
    if (row < 0) {
        // The message shows the trimmed text, and the current row stays where it was.
        lbLocalizar->setText(QStringLiteral("\"%1\" não foi encontrado.").arg(text.trimmed()));
        return;
    }
    lbLocalizar->clear();
    // The column of the current cell is kept, and with none the name column is used.
    const QModelIndex found = model_->index(row, current.isValid() ? current.column() : 2);
    wwDBGrid1->setCurrentIndex(found);
    wwDBGrid1->selectRow(row);
    wwDBGrid1->scrollTo(found, QAbstractItemView::PositionAtCenter);
}
