/*
 * Shows the material hierarchy as a grid and, on request, the materials page of one node.
 * HierarchyGridModel holds the paths and the ids of nodes that have materials. A cell's column
 * selects the level of its path, and that node decides the cell's text and colour. The window
 * loads its states and saved state, and builds a green strip with state, keyword, "Pesquisar" and
 * "Voltar ". Below that, the grid and a text page overlap in one cell of the layout. The set of
 * nodes with materials is read once; the paths are read again at every keyword change. Double
 * click, Enter on the grid, or "Pesquisar" runs the current cell's node page and swaps the grid
 * for the text page; "Voltar " swaps them back.
 */
#include "consult/ui/UFarmaquiHierarquia.h"

#include "catalogue/edition.h"
#include "consult/ui/state_list.h"
#include "consult/ui/text_page.h"
#include "shell/database.h"
#include "widgets/error_display.h"
#include "widgets/gradient_panel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace farq;

namespace {

const QColor kFormColour(113, 185, 170);      // 11188593
const QColor kFirstPageColour(121, 196, 175); // 11519097, until the first page is shown
const QColor kWithMaterials(164, 255, 209);   // 13762468: a cell whose node has materials
const QColor kTitleColour(0, 0, 128);         // navy
const QString kGridHint = QStringLiteral("Duplo clique para visualizar Materiais");
constexpr int kPanelHeight = 100;
constexpr int kNameWidth = 50; // characters of a level column

// The SansSerif hint gives a sans-serif fallback where Arial is missing.
QFont arial(int points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"), points, bold ? QFont::Bold : QFont::Normal);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QLabel* whiteLabel(const QString& name, const QString& text, int points, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(arial(points, true));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

} // namespace

// ---------------------------------------------------------------- grid

namespace farq::ui {

// Begin and end reset around the swap, so attached views drop their old indexes before the rows
// change.
void HierarchyGridModel::reset(std::vector<consult::HierarchyPath> paths, QSet<qint64> nodesWithMaterials)
{
    beginResetModel();
    paths_ = std::move(paths);
    withMaterials_ = std::move(nodesWithMaterials);
    endResetModel();
}

// Columns start at 0 and levels at 1, so column 0 asks nodeAt for level 1. An invalid index, or a
// row past the end, gives no node.
std::optional<consult::HierarchyNode> HierarchyGridModel::node(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return std::nullopt;
    return consult::nodeAt(path(index.row()), index.column() + 1);
}

// A cell counts as marked only when it has a node and that node's id is in the set.
bool HierarchyGridModel::hasMaterials(const QModelIndex& index) const
{
    const std::optional<consult::HierarchyNode> n = node(index);
    return n && withMaterials_.contains(n->id);
}

// A flat table: any valid parent has no children.
int HierarchyGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(paths_.size()); }

int HierarchyGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : consult::kHierarchyLevels;
}

// Every cell shows the same tooltip. Marked cells get the light green background and black text
// together; other cells return nothing, so the view's palette applies.
QVariant HierarchyGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    // names is indexed by column directly, unlike node, which adds 1 to get the level.
    case Qt::DisplayRole: return path(index.row()).names[std::size_t(index.column())];
    case Qt::ToolTipRole: return kGridHint;
    case Qt::BackgroundRole: return hasMaterials(index) ? QVariant(kWithMaterials) : QVariant();
    case Qt::ForegroundRole: return hasMaterials(index) ? QVariant(QColor(Qt::black)) : QVariant();
    default: return {};
    }
}

// Only the column headers have text: section 0 reads "Nivel 1". The vertical header is hidden
// anyway.
QVariant HierarchyGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole: return QStringLiteral("Nivel %1").arg(section + 1);
    case Qt::ForegroundRole: return kTitleColour;
    default: return {};
    }
}

} // namespace farq::ui

// ---------------------------------------------------------------- window

TFFarHierarquia::TFFarHierarquia(ui::WindowContext& context, QWidget* parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("TFFarHierarquia"));
    // The default message box; tests may replace it.
    showMessage = [this](const QString& text) {
        QMessageBox::information(this, QStringLiteral("Informação"), text, QMessageBox::Ok);
    };
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColour);
    setPalette(pal);

    // FormCreate: the states and the saved state.
    data_ = consult::loadPageData(context_.edition, consult::materialHierarchy());
    ui::reportUndecodable(data_.undecodable);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new ui::GradientPanel(this, QColor(0, 164, 0), Qt::black);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kPanelHeight);
    auto* strip = new QVBoxLayout(Panel1);
    strip->setContentsMargins(12, 6, 12, 8);
    strip->setSpacing(4);
    Label2 =
        whiteLabel(QStringLiteral("Label2"), QStringLiteral("Duplo clique para visualizar os Materiais"), 12, Panel1);
    strip->addWidget(Label2);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    strip->addLayout(row);

    auto* stateBox = new QVBoxLayout;
    stateBox->setSpacing(2);
    Label10 = whiteLabel(QStringLiteral("Label10"), QStringLiteral("Estado"), 10, Panel1);
    // The state list gets the loaded states and the saved state code. chosenState reads its
    // current index back against the same data_.states.
    wwDBLookupCombo3 = new ui::StateList(Panel1);
    wwDBLookupCombo3->setObjectName(QStringLiteral("wwDBLookupCombo3"));
    wwDBLookupCombo3->setStates(data_.states, data_.savedCode);
    stateBox->addWidget(Label10);
    stateBox->addWidget(wwDBLookupCombo3);
    row->addLayout(stateBox);

    auto* keywordBox = new QVBoxLayout;
    keywordBox->setSpacing(2);
    Label1 = whiteLabel(QStringLiteral("Label1"), QStringLiteral("Palavra Chave"), 10, Panel1);
    edtBusca = new QLineEdit(Panel1);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->setMinimumWidth(280);
    keywordBox->addWidget(Label1);
    keywordBox->addWidget(edtBusca);
    row->addLayout(keywordBox);

    SpeedButton8 = new QToolButton(Panel1);
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
    SpeedButton8->setText(QStringLiteral("Pesquisar"));
    SpeedButton8->setToolTip(QStringLiteral("Clique aqui para Obter resultado da sua Pesquisa"));
    SpeedButton8->setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    SpeedButton8->setMinimumHeight(30);
    row->addWidget(SpeedButton8, 0, Qt::AlignBottom);

    BitBtn1 = new QPushButton(QStringLiteral("Voltar "), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setMinimumHeight(30);
    // The button appears only while a page is on show; BitBtn1Click hides it again.
    BitBtn1->hide(); // until a page is shown
    row->addWidget(BitBtn1, 0, Qt::AlignBottom);
    row->addStretch(1);
    layout->addWidget(Panel1);

    // The grid and the text page fill the client panel; the grid lies on top.
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* client = new QGridLayout(Panel3);
    client->setContentsMargins(0, 0, 0, 0);
    // The model is parented to the window, so it lives as long as the window does.
    model_ = new ui::HierarchyGridModel(this);
    wwDBGrid1 = new QTableView(Panel3);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setModel(model_);
    wwDBGrid1->setFont(arial(8));
    wwDBGrid1->horizontalHeader()->setFont(arial(8));
    wwDBGrid1->verticalHeader()->hide();
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    wwDBGrid1->setToolTip(kGridHint);
    // Each level column is wide enough for 50 average characters plus 8 pixels. For example, an
    // average width of 6 gives 308 pixels.
    const int columnWidth = wwDBGrid1->fontMetrics().averageCharWidth() * kNameWidth + 8;
    for (int c = 0; c < consult::kHierarchyLevels; ++c)
        wwDBGrid1->setColumnWidth(c, columnWidth);
    wwDBGrid1->verticalHeader()->setDefaultSectionSize(wwDBGrid1->fontMetrics().height() + 6);
    Editor = ui::newTextPage(Panel3, kFirstPageColour);
    Editor->hide();
    // The grid and the text page share cell (0,0) and overlap. Only one of them is visible at a
    // time.
    client->addWidget(wwDBGrid1, 0, 0);
    client->addWidget(Editor, 0, 0);
    layout->addWidget(Panel3, 1);

    connect(edtBusca, &QLineEdit::textChanged, this, &TFFarHierarquia::edtBuscaChange);
    connect(wwDBGrid1, &QTableView::doubleClicked, this, &TFFarHierarquia::wwDBGrid1DblClick);
    // Enter on a cell does what the double click does.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // WidgetShortcut fires only while the grid has focus, so Enter in the keyword field does
        // not open a page.
        auto* shortcut = new QShortcut(key, wwDBGrid1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, &TFFarHierarquia::wwDBGrid1DblClick);
    }
    // "Pesquisar" does not reread the keyword, which already filters as it is typed; it opens the
    // current cell's node, like a double click.
    connect(SpeedButton8, &QToolButton::clicked, this, &TFFarHierarquia::wwDBGrid1DblClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFFarHierarquia::BitBtn1Click);

    // The nodes with materials, in one query for the window's life: it reads
    // every price row, so it does not run again at every key of the keyword.
    marked_ = consult::nodesWithMaterials(context_.edition.db());
    loadGrid(); // every path
}

// An index of -1 (no state chosen) or one past the list gives an empty state.
QString TFFarHierarquia::chosenState() const
{
    const int i = wwDBLookupCombo3->currentIndex();
    return i >= 0 && i < int(data_.states.size()) ? data_.states[std::size_t(i)].estado : QString();
}

bool TFFarHierarquia::pageShown() const { return !Editor->isHidden(); }

void TFFarHierarquia::loadGrid()
{
    // The current column is kept across reloads; with no current cell the index's column is -1,
    // which becomes 0. After the reset the first row at that column is current, so "Pesquisar"
    // right after typing opens the first path's node.
    const int column = std::max(0, wwDBGrid1->currentIndex().column());
    // The paths are queried again for the keyword, but the marked set is the one read at
    // construction.
    model_->reset(consult::loadPaths(context_.edition.db(), edtBusca->text()), marked_);
    if (model_->rowCount() > 0)
        wwDBGrid1->setCurrentIndex(model_->index(0, column));
}

void TFFarHierarquia::edtBuscaChange() { loadGrid(); }

void TFFarHierarquia::wwDBGrid1DblClick()
{
    // No current cell, or a level below the path's depth, gives no node, and nothing happens.
    const std::optional<consult::HierarchyNode> node = model_->node(wwDBGrid1->currentIndex());
    if (!node)
        return; // a cell without a node
    // A database failure reaches the application's error boundary before
    // anything changes on screen.
    const consult::PageRequest request = consult::nodeRequest(*node, data_, chosenState());
    // An empty result means the node has no materials; the grid stays on show.
    const std::optional<consult::Page> page = consult::runNodePage(context_.edition, *node, request);
    if (!page) {
        showMessage(consult::kNoMaterialsMessage); // the grid stays
        return;
    }
    // The page takes the focus from the grid (a hidden grid would hand it on
    // by moving its own current cell).
    const bool gridFocus = wwDBGrid1->hasFocus();
    Editor->hide();
    // The page is filled while the editor is hidden and then shown whole.
    ui::putPage(*Editor, *page);
    BitBtn1->show();
    Editor->show();
    if (gridFocus)
        Editor->setFocus();
    wwDBGrid1->hide();
    ui::reportUndecodable(page->undecodable);
    // Where the caret lands depends on the page: at its start or at its end.
    Editor->moveCursor(page->caretToStart ? QTextCursor::Start : QTextCursor::End);
    QPalette p = Editor->palette();
    // The base colour set when the page was created lasts only until the first page is shown. From
    // then on, every page is painted in the application's base colour.
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base)); // the system window colour
    Editor->setPalette(p);
    Editor->viewport()->setPalette(p); // also under a style sheet of the main window
    // The request is recorded only after a page has been shown. A node without materials keeps the
    // earlier request.
    lastWritten_ = request;
}

void TFFarHierarquia::BitBtn1Click()
{
    // The grid was never reset, so it comes back with the same rows and current cell. Focus
    // returns to it so Enter works again.
    Editor->hide();
    wwDBGrid1->show();
    BitBtn1->hide();
    wwDBGrid1->setFocus();
}
