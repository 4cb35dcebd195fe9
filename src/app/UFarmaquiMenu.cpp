/*
 * Builds the main window: a tab widget whose first tab is a fixed home sheet with the product
 * logo, a docked field for the code at the counter, a menu bar generated from a static table, and
 * window-wide keyboard shortcuts. Each menu action calls run, which first checks whether the
 * edition was replaced, then stores the item's family in the shared state and opens the named
 * window from the registry, either in a new tab (OpenInTab) or as a modal dialog (openModal).
 * FormCreate opens the edition, and the first showEvent then upgrades its structure.
 * FormCreateWithoutEdition is used instead when no edition exists, and leaves only installing, the
 * manuals and quitting enabled.
 */
#include "app/UFarmaquiMenu.h"

#include "app/window_registry.h"
#include "catalogue/schema_upgrade.h"
#include "catalogue/state_rules.h"
#include "consult/ui/consult_page.h"
#include "maintenance/edition_install.h"
#include "maintenance/served_edition.h"
#include "shell/interruption.h"
#include "shell/mnemonics.h"
#include "variation/ui/counter_panel.h"
#include "widgets/desktop.h"
#include "widgets/gradient_panel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// What run does for a menu row.
enum class Act {
    Tab,       // a consultation in a new tab
    TabTiss,   // the TISS family := family, then a tab
    TabTuss,   // the TUSS family := family, then a tab
    Report,    // report kind := family, the price report
    Variation, // variation kind := family, the price variation in a tab
    NewEdition,
    Parameters,
    Export, // export preparation with the family
    // A separator line shown in the menu.
    Separator,
    // Added to the menu but never shown.
    HiddenSeparator,
    // Manuals and Quit are actions placed directly on the menu bar, not menus.
    Manuals,
    Quit,
};

} // namespace

// One row of the menu table. Consecutive rows with the same menu form one menu. handler becomes
// the action's object name, which FormCreateWithoutEdition looks up. form is the class name looked
// up in the window registry. family is 'M', 'I', 'S', or 0 for none.
struct TFFarmaquiMenu::MenuItem {
    const char* menu;
    const char* caption;
    const char* handler;
    Act act;
    const char* form;
    char family;
};

namespace {

using Item = TFFarmaquiMenu::MenuItem;

} // namespace

// The menu tree, in menu order.
static const TFFarmaquiMenu::MenuItem* menuTable(int* count);

// Two passes over the table: the first gathers the menu titles and each menu's captions so
// withMnemonics can give every caption its own accelerator letter; the second builds the menus and
// actions with those marked captions.
void TFFarmaquiMenu::buildMenu()
{
    int n = 0;
    const MenuItem* items = menuTable(&n);
    // Accelerators: a letter of its own for each caption of the menu bar and
    // for each item of a menu; the captions show as written.
    QStringList tops;
    std::vector<QStringList> itemCaptions;
    for (int i = 0; i < n; ++i) {
        const QString top = QString::fromUtf8(items[i].menu);
        // A new group starts whenever the title differs from the previous row's, so a menu's rows
        // must be adjacent; a title that reappears later would form a second menu.
        if (tops.isEmpty() || tops.last() != top) {
            tops << top;
            itemCaptions.emplace_back();
        }
        // Rows without a caption are left out: separators, Manuals and Quit. A menu holding only
        // those gets an empty caption list.
        if (items[i].act != Act::Separator && items[i].act != Act::HiddenSeparator && *items[i].caption)
            itemCaptions.back() << QString::fromUtf8(items[i].caption);
    }
    const QStringList markedTops = farq::withMnemonics(tops);
    std::vector<QStringList> markedItems;
    for (const QStringList& captions : itemCaptions)
        markedItems.push_back(farq::withMnemonics(captions));

    QMenu* current = nullptr;
    QString currentTitle;
    // Starts at -1 so the first row opens group 0.
    qsizetype menuIndex = -1;
    qsizetype itemIndex = 0;
    for (int i = 0; i < n; ++i) {
        const MenuItem& item = items[i];
        const QString top = QString::fromUtf8(item.menu);
        // menuIndex < 0 also starts a group at the first row when its title is empty, since
        // currentTitle starts empty.
        if (currentTitle != top || menuIndex < 0) {
            ++menuIndex;
            itemIndex = 0;
            currentTitle = top;
            current = nullptr;
        }
        const QString markedTop = markedTops.at(menuIndex);
        if (item.act == Act::Manuals || item.act == Act::Quit) {
            QAction* a = menuBar()->addAction(markedTop);
            a->setObjectName(QLatin1String(item.handler));
            // item refers to an element of the static table, which lives for the whole program, so
            // the reference captured by the lambda stays valid.
            connect(a, &QAction::triggered, this, [this, &item] { run(item); });
            continue;
        }
        // A menu is created on its first row that is not a bar action; its object name is the
        // unmarked title.
        if (!current) {
            current = menuBar()->addMenu(markedTop);
            current->setObjectName(top);
        }
        if (item.act == Act::Separator || item.act == Act::HiddenSeparator) {
            QAction* s = current->addSeparator();
            s->setVisible(item.act == Act::Separator);
            continue;
        }
        // itemIndex advances only for captioned rows, as the first pass did, so it lines up with
        // the marked list: in Medicamentos the separator is skipped, so Relatório de Preços takes
        // index 8.
        QAction* a = current->addAction(markedItems.at(std::size_t(menuIndex)).at(itemIndex++));
        a->setObjectName(QLatin1String(item.handler));
        connect(a, &QAction::triggered, this, [this, &item] { run(item); });
    }
}

// Each key becomes an action of the window with WindowShortcut context, so it fires wherever the
// focus is inside this window, tab pages included. Ctrl+Shift+Backtab is listed because Shift+Tab
// is often reported as Backtab.
void TFFarmaquiMenu::buildShortcuts()
{
    struct Key {
        const char* name;
        QList<QKeySequence> keys;
        void (TFFarmaquiMenu::*action)();
    } const keys[] = {
        {"acaoMenu", {QKeySequence(Qt::Key_F10)}, &TFFarmaquiMenu::openMenuBar},
        {"acaoFecharAba",
         {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)},
         &TFFarmaquiMenu::RzPageControl1Close},
        {"acaoProximaAba", {QKeySequence(Qt::CTRL | Qt::Key_Tab)}, &TFFarmaquiMenu::nextTab},
        {"acaoAbaAnterior",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
         &TFFarmaquiMenu::previousTab},
        {"acaoCodigo", {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F2)}, &TFFarmaquiMenu::focusCodeField},
    };
    for (const Key& k : keys) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(k.name));
        a->setShortcuts(k.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, k.action);
        addAction(a);
    }
}

// F10 opens the first item of the menu bar, and does nothing when the bar is empty.
void TFFarmaquiMenu::openMenuBar()
{
    const QList<QAction*> tops = menuBar()->actions();
    if (!tops.isEmpty())
        menuBar()->setActiveAction(tops.first());
}

void TFFarmaquiMenu::focusCodeField()
{
    if (pnlCodigo)
        pnlCodigo->focusField();
}

// Opens the product page of the presentation's family, with the tab caption its menu item would
// give. It then selects the entry whose trimmed code equals the product code, executes it and
// searches for the presentation text. A form that is not a ConsultPage, or a code with no entry,
// leaves the page open without executing.
QWidget* TFFarmaquiMenu::openProductPage(const farq::variation::CounterPresentation& presentation)
{
    // The family's product page, as its menu item opens it.
    struct ProductPage {
        char family;
        const char* menu;
        const char* caption;
        const char* form;
    } const pages[] = {
        {'M', "Medicamentos", "Medicamento", "TFFarConsMedi"},
        {'I', "Materiais", "Material", "TFFarConsMate"},
        {'S', "Soluções", "Solução", "TFFarConsSol"},
    };
    // A family not in the list opens the medicines page.
    const ProductPage* page = &pages[0];
    for (const ProductPage& p : pages)
        if (QLatin1Char(p.family) == presentation.family)
            page = &p;
    QWidget* form = OpenInTab(QLatin1String(page->form),
                              QString::fromUtf8(page->menu) + QLatin1Char('-') + QString::fromUtf8(page->caption));
    auto* consult = qobject_cast<farq::ui::ConsultPage*>(form);
    if (!consult)
        return form;
    const auto& entries = consult->entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].code.trimmed() == presentation.productCode) {
            consult->selectEntry(int(i));
            consult->execute();
            consult->findNext(presentation.presentation);
            break;
        }
    return form;
}

// Wraps around: with 4 tabs, index 3 goes to 0. A single tab stays put.
void TFFarmaquiMenu::nextTab()
{
    const int count = RzPageControl1->count();
    if (count > 1)
        RzPageControl1->setCurrentIndex((RzPageControl1->currentIndex() + 1) % count);
}

void TFFarmaquiMenu::previousTab()
{
    const int count = RzPageControl1->count();
    // Adding count before the modulo keeps the value non-negative: index 0 with 4 tabs gives (0 +
    // 3) % 4 = 3.
    if (count > 1)
        RzPageControl1->setCurrentIndex((RzPageControl1->currentIndex() + count - 1) % count);
}

// Row order sets the menu order and the accelerator letters. The same form appears under several
// families, for example TFFarConsultaTiss with 'M', 'I' and 'S', and run stores the family before
// opening it.
static const TFFarmaquiMenu::MenuItem kMenu[] = {
    {"Medicamentos", "Laboratório", "PorLaboratrio1Click", Act::Tab, "TFFarConsMedLab", 0},
    {"Medicamentos", "Medicamento", "Medicamento1Click", Act::Tab, "TFFarConsMedi", 0},
    {"Medicamentos", "Substância", "Substncias1Click", Act::Tab, "TFFarConsMedSubs", 0},
    {"Medicamentos", "Código Farmaquion", "Cdigo1Click", Act::Tab, "TFFarConsMediCod", 0},
    {"Medicamentos", "Código EAN/TISS", "EAN1Click", Act::Tab, "TFFarConsultaEAN", 0},
    {"Medicamentos", "Consulta por Código TISS", "ConsultaporCdigoTISS1Click", Act::TabTiss, "TFFarConsultaTiss", 'M'},
    {"Medicamentos", "Consulta código TUSS", "ConsultacdigoTUSS1Click", Act::TabTuss, "TfrmConsultaTUSS", 'M'},
    {"Medicamentos", "Consulta por Código TUSS", "ConsultaporCdigoTUSS1Click", Act::TabTuss, "TfrmConsultaPorTuss",
     'M'},
    {"Medicamentos", "", "", Act::Separator, "", 0},
    {"Medicamentos", "Relatório de Preços", "RelatriodePreos1Click", Act::Report, "TFFarRelatorioPreco", 'M'},
    {"Medicamentos", "Variação de Preços", "VariacaodePrecos1Click", Act::Variation, "TFFarVariacaoPreco", 'M'},
    {"Materiais", "Laboratório", "Laboratrio1Click", Act::Tab, "TFFarConsMatLab", 0},
    {"Materiais", "Material", "medicamento2Click", Act::Tab, "TFFarConsMate", 0},
    {"Materiais", "Hierarquia", "Hierarquia1Click", Act::Tab, "TFFarHierarquia", 0},
    {"Materiais", "Código Farmaquion", "Cdigo2Click", Act::Tab, "TFFarConsMateCod", 0},
    {"Materiais", "Código TISS", "ISS1Click", Act::Tab, "TFFarConsMateTiss", 0},
    {"Materiais", "Consulta por Código TISS", "ConsultaporCdigoTISS2Click", Act::TabTiss, "TFFarConsultaTiss", 'I'},
    {"Materiais", "Consulta código TUSS", "ConsultacdigoTUSS2Click", Act::TabTuss, "TfrmConsultaTUSS", 'I'},
    {"Materiais", "Consulta por Código TUSS", "ConsultaporCdigoTUSS2Click", Act::TabTuss, "TfrmConsultaPorTuss", 'I'},
    {"Materiais", "", "", Act::Separator, "", 0},
    {"Materiais", "Relatório de Preços", "RelatriodePreos2Click", Act::Report, "TFFarRelatorioPreco", 'I'},
    {"Materiais", "Variação de Preços", "VariacaodePrecos2Click", Act::Variation, "TFFarVariacaoPreco", 'I'},
    {"Soluções", "Laboratório", "Laboratrio2Click", Act::Tab, "TFFarConsSolLab", 0},
    {"Soluções", "Solução", "Soluo1Click", Act::Tab, "TFFarConsSol", 0},
    {"Soluções", "Código Farmaquion", "Cdigo3Click", Act::Tab, "TFFarConsSolCod", 0},
    {"Soluções", "Código TISS", "iss2Click", Act::Tab, "TFFarConsSolTiss", 0},
    {"Soluções", "Consulta por Código TISS", "lbTissBuscaCaptionM1Click", Act::TabTiss, "TFFarConsultaTiss", 'S'},
    {"Soluções", "Consulta código TUSS", "ConsultacdigoTUSS3Click", Act::TabTuss, "TfrmConsultaTUSS", 'S'},
    {"Soluções", "Consulta por Código TUSS", "ConsultaporCdigoTUSS3Click", Act::TabTuss, "TfrmConsultaPorTuss", 'S'},
    {"Soluções", "", "", Act::Separator, "", 0},
    {"Soluções", "Relatório de Preços", "RelatriodePreos3Click", Act::Report, "TFFarRelatorioPreco", 'S'},
    {"Soluções", "Variação de Preços", "VariacaodePrecos3Click", Act::Variation, "TFFarVariacaoPreco", 'S'},
    {"Manutenção", "Leitura Nova Edição", "LeituraNovaEdio1Click", Act::NewEdition, "TfrmLeitura", 0},
    {"Manutenção", "Paramêtros", "Paramtros1Click", Act::Parameters, "TfrmParametros", 0},
    {"Manutenção", "", "", Act::Separator, "", 0},
    {"Manutenção", "Exportação Medicamentos", "ExportaoMedicamentos1Click", Act::Export, "TFFarExporta", 'M'},
    {"Manutenção", "Exportação Solução", "ExportaoSoluo1Click", Act::Export, "TFFarExporta", 'S'},
    {"Manutenção", "Exportação Material", "ExportaoMaterial1Click", Act::Export, "TFFarExporta", 'I'},
    {"Manutenção", "", "", Act::HiddenSeparator, "", 0},
    {"Manutenção", "Excluídos", "Excludos1Click", Act::Tab, "TFfarexcluidos", 0},
    {"Manutenção", "Incluídos", "Incluidos1Click", Act::Tab, "TFfarincluidos", 0},
    {"Manuais", "", "Manuais1Click", Act::Manuals, "TfrmManuais", 0},
    {"Sair", "", "Sair1Click", Act::Quit, "", 0},
};

static const TFFarmaquiMenu::MenuItem* menuTable(int* count)
{
    *count = int(std::size(kMenu));
    return kMenu;
}

// context_ is given edition_ and shared_; windows made through the registry receive this context.
TFFarmaquiMenu::TFFarmaquiMenu(QWidget* parent) : QMainWindow(parent), context_{edition_, shared_}
{
    setObjectName(QStringLiteral("FFarmaquiMenu"));
    setWindowTitle(QStringLiteral("Revista Eletrônica"));
    setFont(farq::ui::menuFont());
    // A replaceable callback; notAvailable and followNewEdition report through it.
    showMessage = [this](const QString& title, const QString& text) { QMessageBox::information(this, title, text); };

    // Windows holding the context call these: after a change of parameters the title is rebuilt,
    // and before acting they can ask to follow a replaced edition.
    context_.paramsChanged = [this] {
        edition_.reloadParams();
        refreshTitle();
    };
    context_.followNewEdition = [this] { return followNewEdition(); };

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    // Every tab shows a close button, but RzPageControl1Close never closes index 0, the home
    // sheet.
    RzPageControl1->setTabsClosable(true);
    RzPageControl1->setMovable(false);
    RzPageControl1->setDocumentMode(true);
    auto* sheet = new farq::ui::GradientPanel(RzPageControl1);
    sheet->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1 = sheet;
    // Panel1 is not in a layout; FormResize places it by hand.
    Panel1 = new QWidget(TabSheet1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(farq::ui::productLogo());
    Image1->setFixedSize(357, 80);
    // The panel has exactly the logo's size, which FormResize uses for centering.
    Panel1->setFixedSize(Image1->size());
    RzPageControl1->addTab(TabSheet1, QStringLiteral("Principal"));
    connect(RzPageControl1, &QTabWidget::tabCloseRequested, this, [this](int index) {
        // The close button acts on its own tab: make it the active one first.
        RzPageControl1->setCurrentIndex(index);
        RzPageControl1Close();
    });
    setCentralWidget(RzPageControl1);

    // The "Código" field above the tabs, for the code at the counter.
    pnlCodigo = new farq::ui::CounterPanel(edition_, this);
    pnlCodigo->state = [this] { return edition_.savedState(); };
    auto* dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("dckCodigo"));
    // No features and an empty title widget: the code field cannot be moved, floated or closed,
    // and shows no title bar.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setWidget(pnlCodigo);
    addDockWidget(Qt::TopDockWidgetArea, dock);
    // The counter panel asks for a product page and this window opens it as a tab.
    connect(pnlCodigo, &farq::ui::CounterPanel::openProductPage, this,
            [this](const farq::variation::CounterPresentation& p) { openProductPage(p); });
    setStyleSheet(QStringLiteral("QMainWindow { background: white; }"));
    buildMenu();
    buildShortcuts();
}

TFFarmaquiMenu::~TFFarmaquiMenu() = default;

// An empty path means the default edition. loginRefused is reset first so it is true only after a
// refused login. Inside the bound, leftovers of an interrupted install are removed before the
// open; after it a stale mark is cleared, and when the database shows a mark at open the new
// edition is followed, waiting at most 15 seconds.
bool TFFarmaquiMenu::FormCreate(const QString& path, QString* error, const farq::ServerLogin& login, bool* loginRefused)
{
    const QString file = path.isEmpty() ? farq::EditionDatabase::defaultEditionPath() : path;
    if (loginRefused)
        *loginRefused = false;
    try {
        // Never a window that waits silently for an engine that does not answer.
        farq::runWithinBound(
            [&] {
                // What installations killed half way left behind goes first.
                farq::maintenance::removeInstallLeftovers(file);
                edition_.open(file, login);
                farq::maintenance::clearStaleMark(edition_);
                if (!edition_.db().markAtOpen().isEmpty())
                    farq::maintenance::followNewEdition(edition_, std::chrono::seconds(15));
            },
            file);
    } catch (const farq::ServerLoginRefused& e) {
        if (loginRefused)
            *loginRefused = true;
        if (error)
            *error = e.message();
        return false;
    } catch (const farq::Error& e) {
        if (error)
            *error = QStringLiteral("Não foi possível abrir a edição \"%1\".\n\n%2")
                         .arg(QDir::toNativeSeparators(file), e.message());
        return false;
    }
    // Only on success: the title comes from the opened edition.
    refreshTitle();
    FormResize();
    return true;
}

// Disables every menu action except installing a new edition, the manuals and quitting. A panel
// under the logo explains where the edition goes, with a button that triggers the install action.
void TFFarmaquiMenu::FormCreateWithoutEdition(const QString& firstEdition)
{
    context_.firstEdition = firstEdition;
    setWindowTitle(QStringLiteral("Revista Eletrônica Versão %1 - nenhuma edição instalada").arg(farq::kVersionLabel));
    int n = 0;
    const MenuItem* items = menuTable(&n);
    QAction* install = nullptr;
    for (int i = 0; i < n; ++i) {
        QAction* a = findChild<QAction*>(QLatin1String(items[i].handler));
        // Rows with an empty handler are skipped because findChild with an empty name would match
        // any QAction. The keyboard actions of buildShortcuts are not in the table and stay
        // enabled.
        if (!a || !*items[i].handler)
            continue;
        if (items[i].act == Act::NewEdition)
            install = a;
        a->setEnabled(items[i].act == Act::NewEdition || items[i].act == Act::Manuals || items[i].act == Act::Quit);
    }
    // The code at the counter has no edition to look in.
    pnlCodigo->setEnabled(false);
    // Made a child of the home sheet; FormResize places it 40 px below the logo.
    pnlSemEdicao = new QWidget(TabSheet1);
    pnlSemEdicao->setObjectName(QStringLiteral("pnlSemEdicao"));
    auto* layout = new QVBoxLayout(pnlSemEdicao);
    auto* text = new QLabel(QStringLiteral("Nenhuma edição da revista foi encontrada.\n\nInstale o arquivo da edição "
                                           "(FARQDB.GDB) recebido em Manutenção › Leitura Nova Edição.\nEle será "
                                           "guardado em %1.")
                                .arg(QDir::toNativeSeparators(firstEdition)),
                            pnlSemEdicao);
    text->setObjectName(QStringLiteral("lbSemEdicao"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: white; font: bold 12pt \"Arial\";"));
    auto* button = new QPushButton(QStringLiteral("Leitura Nova Edição"), pnlSemEdicao);
    button->setObjectName(QStringLiteral("btnLeituraNovaEdicao"));
    if (install)
        connect(button, &QPushButton::clicked, install, &QAction::trigger);
    layout->addWidget(text);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    pnlSemEdicao->adjustSize();
    FormResize();
}

// Returns false, doing nothing, while the edition is connected and not replaced. Otherwise it
// follows the new edition and upgrades it. It returns true on success and also after a failure,
// whose message is shown, so run opens nothing either way.
bool TFFarmaquiMenu::followNewEdition()
{
    try {
        if (!edition_.db().isConnected() || !edition_.db().replaced())
            return false;
        farq::maintenance::followNewEdition(edition_);
        edition_.upgrade();
    } catch (const farq::Error& e) {
        showMessage(QStringLiteral("Informação"), e.message());
        return true;
    }
    refreshTitle();
    // The consultations hold the old edition's lists: they go, later (one of
    // them may be asking now).
    QTimer::singleShot(0, this, [this] {
        // Removes tabs from the last one down to index 1; the home sheet stays.
        while (RzPageControl1->count() > 1) {
            QWidget* page = RzPageControl1->widget(RzPageControl1->count() - 1);
            RzPageControl1->removeTab(RzPageControl1->count() - 1);
            page->deleteLater();
        }
    });
    showMessage(QStringLiteral("Informação"),
                farq::maintenance::kNewEditionInstalled
                    + QStringLiteral(" As consultas abertas foram fechadas; abra-as de novo para ver a nova edição."));
    return true;
}

void TFFarmaquiMenu::refreshTitle() { setWindowTitle(edition_.title()); }

// Reloads parameters and the title, then upgrades the edition's structure within a bound. On
// failure the message names the database path.
bool TFFarmaquiMenu::FormShow(QString* error)
{
    try {
        edition_.reloadParams();
        refreshTitle();
        farq::runWithinBound([&] { edition_.upgrade(); }, edition_.db().path());
    } catch (const farq::Error& e) {
        if (error)
            *error = QStringLiteral("Não foi possível atualizar a estrutura da edição \"%1\".\n\n%2")
                         .arg(QDir::toNativeSeparators(edition_.db().path()), e.message());
        return false;
    }
    return true;
}

// Only the first show does the upgrade, and only with an edition. On failure the message is
// skipped when an interruption was requested, and the process exits with code 1 when the engine
// was abandoned. Otherwise the close is queued so it runs after this event handler returns.
void TFFarmaquiMenu::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (!hasEdition())
        return; // nothing to upgrade yet
    QString error;
    if (!FormShow(&error)) {
        if (!farq::interruption::requested())
            QMessageBox::critical(this, QStringLiteral("Revista Eletrônica"), error);
        if (farq::engineAbandoned())
            farq::quickExit(1);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// Uses the window's outer frame size. With 1366 × 768 and the 357 × 80 panel: x = 683 − 178 = 505,
// y = 384 − 40 − 100 = 244, so the logo sits 100 px above the centre.
void TFFarmaquiMenu::FormResize()
{
    const QRect outer = frameGeometry();
    const int w = outer.width();
    const int h = outer.height();
    Panel1->move(w / 2 - Panel1->width() / 2, h / 2 - Panel1->height() / 2 - 100);
    if (pnlSemEdicao)
        pnlSemEdicao->move(w / 2 - pnlSemEdicao->width() / 2, Panel1->y() + Panel1->height() + 40);
}

void TFFarmaquiMenu::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

// Wraps the form in a margin-free sheet. setWindowFlags(Qt::Widget) embeds a form built as a
// window, and since changing the flags hides a widget, show() must come after it.
void TFFarmaquiMenu::OpenInTab(QWidget* form, const QString& caption)
{
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setParent(sheet);
    form->setWindowFlags(Qt::Widget);
    layout->addWidget(form);
    const int index = RzPageControl1->addTab(sheet, caption);
    form->show();
    RzPageControl1->setCurrentIndex(index);
    // The keyboard goes to the new page's first field, ready for typing.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && w->isVisibleTo(form) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            break;
        }
}

// Only registry entries hosted in tabs are built; any other class name, or an unknown one, gets a
// panel saying the consultation is not available. The form's object name is set to the class name,
// and the form is returned so callers such as openProductPage can use it.
QWidget* TFFarmaquiMenu::OpenInTab(const QString& className, const QString& caption)
{
    const farq::ui::BusyCursor busy; // a page reads its lists as it is made
    QWidget* form = nullptr;
    const farq::ui::WindowEntry* entry = farq::ui::findWindow(className);
    if (entry && entry->hosting == farq::ui::Hosting::Tab) {
        form = farq::ui::createWindow(*entry, context_);
    } else {
        auto* panel = new farq::ui::GradientPanel;
        auto* l = new QVBoxLayout(panel);
        auto* text =
            new QLabel(QStringLiteral("%1\n\nEsta consulta ainda não está disponível nesta versão.").arg(caption));
        text->setObjectName(QStringLiteral("lbIndisponivel"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: white; font: bold 14pt \"Arial\";"));
        l->addWidget(text);
        form = panel;
    }
    form->setObjectName(className);
    OpenInTab(form, caption);
    return form;
}

// Index 0 (home) and -1 (no tab) are never closed. The tab is removed before its sheet is deleted,
// then the tab to its left is selected: closing 3 shows 2.
void TFFarmaquiMenu::RzPageControl1Close()
{
    const int i = RzPageControl1->currentIndex();
    if (i <= 0)
        return;
    QWidget* sheet = RzPageControl1->widget(i);
    RzPageControl1->removeTab(i);
    delete sheet;
    RzPageControl1->setCurrentIndex(i - 1);
}

void TFFarmaquiMenu::notAvailable(const QString& caption)
{
    showMessage(caption, QStringLiteral("A função \"%1\" ainda não está disponível nesta versão.").arg(caption));
}

// Parameters are reloaded first so the state tested for the free-trade-zone flag is the current
// one. The flag is 'Z' or a null QChar.
void TFFarmaquiMenu::prepareExport(QChar kind)
{
    edition_.reloadParams();
    shared_.exportKind = kind;
    shared_.freeTradeZoneFlag = farq::price::isFreeTradeZone(edition_.params().state) ? QLatin1Char('Z') : QChar();
}

// A failure while a window opens (a database error among them) ends the
// command and reaches the application's error boundary, which shows it; the
// program goes on.
void TFFarmaquiMenu::openModal(const QString& className, const QString& caption)
{
    // Only entries hosted as modal windows open here; anything else is reported as not available.
    const farq::ui::WindowEntry* entry = farq::ui::findWindow(className);
    if (!entry || entry->hosting != farq::ui::Hosting::Modal) {
        notAvailable(caption);
        return;
    }
    // The window is owned here and deleted when openModal returns, after exec or runModal.
    std::unique_ptr<QWidget> made;
    {
        const farq::ui::BusyCursor busy; // a window reads its lists as it is made
        made.reset(farq::ui::createWindow(*entry, context_, this));
    }
    // A made widget that is not a dialog is deleted without being shown.
    auto* form = qobject_cast<QDialog*>(made.get());
    if (!form)
        return;
    // A window that opens maximised fills the screen also where no window
    // manager maximises it.
    if (farq::ui::wantsMaximised(form))
        farq::ui::fillScreen(form);
    // runModal, when set, replaces exec: the caller decides how long the window stays open.
    if (runModal)
        runModal(form);
    else
        form->exec();
    // The keyboard comes back here also where no window manager gives it back.
    activateWindow();
}

// A replaced edition is followed first, and then the chosen item opens nothing. Families are
// stored in shared_ before the window is made, so it reads them when it is built. Manuals uses the
// menu title as caption because its own caption is empty. Installing from a remote database only
// shows where to install on the server.
void TFFarmaquiMenu::run(const MenuItem& item)
{
    const QString menu = QString::fromUtf8(item.menu);
    const QString caption = QString::fromUtf8(item.caption);
    const QChar family = item.family ? QChar(QLatin1Char(item.family)) : QChar();
    const QString tabCaption = menu + QLatin1Char('-') + caption;
    const QString form = QLatin1String(item.form);
    // A window opened now opens on the edition in place.
    if (followNewEdition())
        return;
    switch (item.act) {
    case Act::Tab: OpenInTab(form, tabCaption); break;
    case Act::TabTiss:
        shared_.tissFamily = family;
        OpenInTab(form, tabCaption);
        break;
    case Act::TabTuss:
        shared_.tussFamily = family;
        OpenInTab(form, tabCaption);
        break;
    case Act::Report:
        shared_.reportKind = family;
        openModal(form, caption);
        break;
    case Act::Variation:
        shared_.variationKind = family;
        OpenInTab(form, tabCaption);
        break;
    case Act::NewEdition:
        // A workstation cannot reach the server's disk.
        if (edition_.db().isRemote()) {
            QMessageBox::information(
                this, caption,
                farq::maintenance::servedEditionInstallMessage(farq::parseEditionLocation(edition_.db().path())));
            break;
        }
        openModal(form, caption);
        break;
    case Act::Manuals: openModal(form, menu); break;
    case Act::Parameters: openModal(form, caption); break;
    case Act::Export:
        prepareExport(family);
        openModal(form, caption);
        break;
    case Act::Quit: close(); break;
    case Act::Separator:
    case Act::HiddenSeparator: break;
    }
}
