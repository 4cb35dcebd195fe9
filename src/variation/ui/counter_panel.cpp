/*
 * Builds the code panel: a line with the field, a status label and an open button, above a hidden
 * read-only grid of matches. Pressing Enter in the field runs lookUp, which passes the trimmed
 * text and the state from the replaceable `state` callback to variation::findByCode. It keeps the
 * matches in found_ and fills one grid row per match, in the same order. Because found_ and the
 * grid rows share indexes, the open action (button or double-click) maps the current row back to
 * found_ and emits openProductPage with that presentation.
 */
#include "variation/ui/counter_panel.h"

#include "catalogue/edition.h"
#include "variation/page_price.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace farq::ui {

namespace {

// The eight grid headings. lookUp builds its cells in this order, so indexes 6 and 7 are the two
// prices.
const QStringList kHeadings = {QStringLiteral("Código"),       QStringLiteral("Produto"), QStringLiteral("Laboratório"),
                               QStringLiteral("Apresentação"), QStringLiteral("EAN"),     QStringLiteral("TISS"),
                               QStringLiteral("PMC"),          QStringLiteral("PFAB")};

} // namespace

CounterPanel::CounterPanel(Edition& edition, QWidget* parent) : QWidget(parent), edition_(edition)
{
    setObjectName(QStringLiteral("pnlCodigo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* line = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Código"), this);
    label->setStyleSheet(QStringLiteral("font: bold 10pt \"Arial\";"));
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setPlaceholderText(QStringLiteral("EAN, TISS ou LLL.PPPPP.AAAA e Enter"));
    edtCodigo->setMinimumWidth(260);
    edtCodigo->setMaximumWidth(320);
    edtCodigo->setClearButtonEnabled(true);
    // The buddy makes the "&Código" mnemonic (Alt+C) move focus to the field.
    label->setBuddy(edtCodigo);
    lbCodigo = new QLabel(this);
    lbCodigo->setObjectName(QStringLiteral("lbCodigo"));
    btnAbrir = new QPushButton(QStringLiteral("Abrir página do produto"), this);
    btnAbrir->setObjectName(QStringLiteral("btnAbrirProduto"));
    // Stays disabled until a lookup finds at least one presentation.
    btnAbrir->setEnabled(false);
    line->addWidget(label);
    line->addWidget(edtCodigo);
    line->addWidget(lbCodigo, 1);
    line->addWidget(btnAbrir);
    layout->addLayout(line);

    grdCodigo = new QTableWidget(0, int(kHeadings.size()), this);
    grdCodigo->setObjectName(QStringLiteral("grdCodigo"));
    grdCodigo->setHorizontalHeaderLabels(kHeadings);
    grdCodigo->verticalHeader()->setVisible(false);
    grdCodigo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCodigo->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCodigo->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCodigo->setVisible(false);
    layout->addWidget(grdCodigo);

    // By default the prices are for the edition's saved state; the callback can be replaced.
    state = [this] { return edition_.savedState(); };
    connect(edtCodigo, &QLineEdit::returnPressed, this, &CounterPanel::lookUp);
    auto open = [this] {
        // The bounds check covers no current row (-1) and a grid whose found_ has since been
        // cleared.
        const int row = grdCodigo->currentRow();
        if (row >= 0 && row < int(found_.size()))
            emit openProductPage(found_[std::size_t(row)]);
    };
    connect(btnAbrir, &QPushButton::clicked, this, open);
    connect(grdCodigo, &QTableWidget::cellDoubleClicked, this, open);
}

void CounterPanel::focusField()
{
    edtCodigo->setFocus(Qt::ShortcutFocusReason);
    edtCodigo->selectAll();
}

void CounterPanel::lookUp()
{
    const QString typed = edtCodigo->text().trimmed();
    // Each lookup starts from an empty result, so an empty field, an error or no match leaves no
    // earlier rows for the open action to use.
    found_.clear();
    grdCodigo->setRowCount(0);
    btnAbrir->setEnabled(false);
    if (typed.isEmpty()) {
        grdCodigo->setVisible(false);
        lbCodigo->clear();
        return;
    }
    const QString uf = state();
    // An Error from findByCode puts its message in the label and hides the grid, leaving found_
    // empty.
    try {
        found_ = variation::findByCode(edition_, typed, uf);
    } catch (const Error& e) {
        lbCodigo->setText(e.message());
        grdCodigo->setVisible(false);
        return;
    }
    if (found_.empty()) {
        // The first character of notFoundMessage is replaced by a capital N, and the label turns
        // red.
        lbCodigo->setText(variation::notFoundMessage(typed).replace(0, 1, QStringLiteral("N")));
        lbCodigo->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); font: bold 10pt \"Arial\";"));
        grdCodigo->setVisible(false);
        edtCodigo->selectAll();
        return;
    }
    lbCodigo->setStyleSheet(QStringLiteral("font: 10pt \"Arial\";"));
    // With 2 matches for state SP this reads "2 apresentação(ões), preços do estado SP".
    lbCodigo->setText(QStringLiteral("%1 apresentação(ões), preços do estado %2").arg(found_.size()).arg(uf));
    const QLocale locale;
    grdCodigo->setRowCount(int(found_.size()));
    for (int i = 0; i < int(found_.size()); ++i) {
        const variation::CounterPresentation& p = found_[std::size_t(i)];
        // PMC is optional and shows as "-" when absent; PFAB is always formatted.
        const QStringList cells = {p.code,
                                   p.product,
                                   p.laboratory,
                                   p.presentation,
                                   p.ean,
                                   p.tiss,
                                   p.pmc ? variation::formatCents(*p.pmc, locale) : QStringLiteral("-"),
                                   variation::formatCents(p.pfab, locale)};
        for (int c = 0; c < int(cells.size()); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 6 and 7, PMC and PFAB, are right-aligned so the amounts line up.
            if (c >= 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdCodigo->setItem(i, c, item);
        }
    }
    grdCodigo->resizeColumnsToContents();
    // After fitting to contents, the presentation column is capped at 420 pixels.
    grdCodigo->setColumnWidth(3, std::min(grdCodigo->columnWidth(3), 420));
    const int rows = std::min<int>(int(found_.size()), 5);
    // The height fits at most five rows: header plus rows times the first row's height plus 4. For
    // example, 7 matches with 22-pixel rows and a 24-pixel header give 24 + 5*22 + 4 = 138, and
    // the other rows scroll.
    grdCodigo->setFixedHeight(grdCodigo->horizontalHeader()->height() + rows * grdCodigo->rowHeight(0) + 4);
    grdCodigo->setVisible(true);
    // Preselecting the first match lets the open button act at once.
    grdCodigo->selectRow(0);
    btnAbrir->setEnabled(true);
    // The next scan replaces this code.
    edtCodigo->selectAll();
}

} // namespace farq::ui
