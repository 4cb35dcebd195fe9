/*
 * Adds a "Hierarquia" toolbar button to the materials-by-product consult page. The button shows a
 * green panel over the bottom of the page. The panel holds a title and eight lines that show the
 * hierarchy chain of the first price row of the last page written. While the panel is up, the
 * search panel is disabled; the panel's own back button hides it and enables the search panel
 * again. The panel is a child of the page but is not in its layout, so placePanel positions it by
 * hand and resizeEvent repeats that on every resize.
 */
#include "consult/ui/UFarmaquiConsMate.h"

#include "consult/material_hierarchy.h"
#include "consult/page_catalogue.h"
#include "shell/database.h"
#include "widgets/gradient_panel.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace farq;

namespace {

// The panel's height in pixels; placePanel shrinks it to the page height when the page is shorter.
constexpr int kPanelHeight = 305;

} // namespace

TFFarConsMate::TFFarConsMate(ui::WindowContext& context, QWidget* parent)
    : ConsultPage(context, consult::materialsByProduct(), parent)
{
    SpeedButton15 =
        addToolbarButton(QStringLiteral("SpeedButton15"), QStringLiteral("Hierarquia"), QStringLiteral("Hierarquia"));
    // The toolbar button named SpeedButton15 runs SpeedButton5Click.
    connect(SpeedButton15, &QToolButton::clicked, this, &TFFarConsMate::SpeedButton5Click);

    auto* panel = new ui::GradientPanel(this, QColor(0, 164, 0), Qt::black);
    // The panel keeps the base's own parent and is never added to the page layout, so its place
    // comes only from placePanel.
    Panel4 = panel;
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* v = new QVBoxLayout(Panel4);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(4);
    auto makeLabel = [this](const QString& name, int points) {
        auto* l = new QLabel(Panel4);
        l->setObjectName(name);
        QFont f(QStringLiteral("Arial"), points, QFont::Bold);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        return l;
    };
    Titulo = makeLabel(QStringLiteral("Titulo"), 14);
    v->addWidget(Titulo);
    // Eight labels, named Label2 to Label9, so the numbering is the index plus 2: Labels[0] is
    // "Label2".
    for (int i = 0; i < 8; ++i) {
        Labels[i] = makeLabel(QStringLiteral("Label%1").arg(i + 2), 10);
        v->addWidget(Labels[i]);
    }
    auto* back = new QToolButton(Panel4);
    back->setObjectName(QStringLiteral("SpeedButton6"));
    back->setText(QStringLiteral("Retornar a Tela Anterior"));
    back->setToolTip(QStringLiteral("Retornar a Tela Anterior"));
    v->addWidget(back, 0, Qt::AlignHCenter);
    connect(back, &QToolButton::clicked, this, &TFFarConsMate::SpeedButton6Click);
    // The panel stays hidden until SpeedButton5Click fills it.
    Panel4->hide();
}

void TFFarConsMate::SpeedButton5Click()
{
    // The hierarchy describes the first price row of the last page written;
    // a database failure reaches the application's error boundary.
    QStringList chain;
    // When no page has been written yet, the chain stays empty and the message below is shown.
    if (lastWritten())
        chain = consult::firstRowHierarchy(edition(), page(), *lastWritten());
    if (chain.isEmpty()) {
        showMessage(consult::kNoHierarchyMessage);
        return;
    }
    Titulo->setText(QStringLiteral("Hierarquia"));
    for (int i = 0; i < 8; ++i)
        Labels[i]->setText(i < chain.size() ? chain[i] : QString());
    placePanel();
    Panel4->show();
    Panel4->raise();
    // The search panel stays disabled until SpeedButton6Click enables it again.
    searchPanel()->setEnabled(false);
}

void TFFarConsMate::SpeedButton6Click()
{
    Panel4->hide();
    searchPanel()->setEnabled(true);
}

void TFFarConsMate::placePanel()
{
    // The panel is anchored to the bottom edge. For example, a page 600 high puts it at y 295 with
    // height 305, and a page 200 high gives it all 200 from y 0.
    const int h = std::min(kPanelHeight, height());
    Panel4->setGeometry(0, height() - h, width(), h);
}

void TFFarConsMate::resizeEvent(QResizeEvent* event)
{
    ConsultPage::resizeEvent(event);
    // Panel4 is null until the constructor has created it, so a resize before then places nothing.
    if (Panel4)
        placePanel();
}
