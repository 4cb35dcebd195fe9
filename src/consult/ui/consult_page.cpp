/*
 * ConsultPage is the shared base of the consult pages. Above the results it has a search panel
 * with lookup fields from the page description, a state list, PMC/PFAB boxes and "Executar". The
 * result panel has a toolbar and a text page, and a modeless find dialog belongs to the page. The
 * constructor fixes the family, loads the lists and states for it, builds the panels, and opens
 * either on the result screen or on the search screen alone. execute switches to the result screen
 * and calls writePage. writePage turns the fields, state and boxes into a request through
 * currentRequest, builds the document on a Worker with progress, and then shows it. It records the
 * request in lastWritten_, which the price basis label and printJob read. Subclasses add their own
 * buttons with addToolbarButton.
 */
#include "consult/ui/consult_page.h"

#include "catalogue/edition.h"
#include "catalogue/state_rules.h"
#include "consult/page_document.h"
#include "consult/page_pipeline.h"
#include "consult/page_print.h"
#include "consult/ui/lookup_field.h"
#include "consult/ui/text_page.h"
#include "print/ui/print_preview.h"
#include "shell/database.h"
#include "shell/interruption.h"
#include "shell/regional.h"
#include "widgets/desktop.h"
#include "widgets/error_display.h"
#include "widgets/gradient_panel.h"
#include "widgets/work_progress.h"
#include "widgets/worker.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace farq::ui {
namespace {

const QColor kFormColour(113, 185, 170); // 11188593
const QColor kPageColour(251, 255, 251); // 16515067

QFont labelFont()
{
    QFont f(QStringLiteral("Arial"), 10, QFont::Bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QLabel* whiteLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(labelFont());
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

// Like whiteLabel, but the box also gets an object name.
QCheckBox* whiteBox(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QCheckBox(text, parent);
    b->setObjectName(name);
    b->setFont(labelFont());
    QPalette p = b->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    b->setPalette(p);
    return b;
}

// Text-only buttons that stay flat until hovered, through autoRaise.
QToolButton* toolButton(const char* name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// window_ is looked up by the page's form class, and its flags decide the toolbar, the start
// screen and how pages are rewritten.
ConsultPage::ConsultPage(WindowContext& context, const consult::PageDescription& page, QWidget* parent)
    : QWidget(parent), context_(context), page_(page), window_(pageWindow(QLatin1String(page.formClass)))
{
    // A page opened by a TISS or TUSS menu item keeps the family of that
    // item for as long as it lives.
    switch (page_.familySource) {
    case consult::FamilySource::TissMenu: family_ = context_.shared.tissFamily; break;
    case consult::FamilySource::TussMenu: family_ = context_.shared.tussFamily; break;
    case consult::FamilySource::Page: family_ = page_.family; break;
    }
    setObjectName(QLatin1String(page.formClass));
    showMessage = [this](const QString& text) {
        QMessageBox::information(this, QStringLiteral("Informação"), text, QMessageBox::Ok);
    };
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFormColour);
    setPalette(pal);

    // The worker is a child of the page and runs writePage's document builds.
    worker = new Worker(this);

    // FormCreate: the lists (of the family the page is opened for), the
    // states and the saved state.
    data_ = consult::loadPageData(context_.edition, page_, family());
    reportUndecodable(data_.undecodable);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSearchPanel();
    buildResultPanel();
    buildFindDialog();
    // Both panels start with equal stretch; showResultScreen later fixes the search panel's height
    // and gives the space to the results.
    layout->addWidget(searchPanel_, 1);
    layout->addWidget(resultPanel_, 1);
    if (window_.resultFromStart)
        showResultScreen(); // the empty text page below the strip
    else
        resultPanel_->hide(); // the search screen
}

QChar ConsultPage::family() const { return family_; }

ConsultPage::~ConsultPage() = default;

QWidget* ConsultPage::searchPanel() const { return searchPanel_; }

LookupField* ConsultPage::mainField() const
{
    // page_.mainField indexes fields_. at() throws when it is out of range, and a page without
    // fields has no main field.
    return fields_.empty() ? nullptr : fields_.at(std::size_t(page_.mainField));
}

QComboBox* ConsultPage::searchField() const { return mainField() ? mainField()->combo() : nullptr; }

const std::vector<consult::ListEntry>& ConsultPage::entries() const
{
    // A static empty list, so the returned reference stays valid when there is no main field.
    static const std::vector<consult::ListEntry> none;
    return mainField() ? mainField()->entries() : none;
}

void ConsultPage::buildSearchPanel()
{
    searchPanel_ = new GradientPanel(this, QColor(0, 164, 0), Qt::black);
    searchPanel_->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(searchPanel_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    for (std::size_t i = 0; i < page_.lookups.size(); ++i) {
        auto* field = new LookupField(page_.lookups[i], searchPanel_);
        field->label()->setText(consult::fieldLabel(page_.lookups[i], family()));
        field->setEntries(data_.lists[i]);
        fields_.push_back(field);
        row->addWidget(field);
        // Each connection captures whether its own field is the main one. On a rewriteOnChange
        // window, choosing an entry in the main field, or emptying it, rewrites the page; the
        // other fields never do.
        const bool main = int(i) == page_.mainField;
        connect(field, &LookupField::entryChosen, this, [this, main] {
            if (main && window_.rewriteOnChange)
                writePage();
        });
        connect(field, &LookupField::emptied, this, [this, main] {
            if (main && window_.rewriteOnChange)
                writePage(); // a silent stop
        });
        // Enter in any search field runs the page.
        connect(field, &LookupField::enterPressed, this, &ConsultPage::execute);
    }

    // The state list is always created and filled, even when hidden, because currentRequest reads
    // its index on every page.
    const bool stateList = consult::stateSource(page_) == price::StateKind::Chosen;
    auto* stateBox = new QVBoxLayout;
    stateBox->setSpacing(2);
    auto* stateLabel = whiteLabel(QStringLiteral("Estado"), searchPanel_);
    stateBox->addWidget(stateLabel);
    states_ = new StateList(searchPanel_);
    // A page without the state list may give the name to a field of its own.
    if (stateList)
        states_->setObjectName(QStringLiteral("wwDBLookupCombo3"));
    stateBox->addWidget(states_);
    row->addLayout(stateBox);
    stateLabel->setVisible(stateList);
    states_->setVisible(stateList);
    fillStates();

    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(2);
    pmc_ = whiteBox(QStringLiteral("CheckBox1"), QStringLiteral("PMC"), searchPanel_);
    pfab_ = whiteBox(QStringLiteral("CheckBox2"), QStringLiteral("PFAB"), searchPanel_);
    boxes->addWidget(pmc_);
    boxes->addWidget(pfab_);
    row->addLayout(boxes);
    // PMC is checked at creation where the page has the boxes.
    const bool priceBoxes = consult::offersPriceBoxes(page_);
    // Pages without the boxes leave both unchecked, so typeOfBoxes gets false and false for them.
    pmc_->setChecked(priceBoxes);
    pmc_->setVisible(priceBoxes);
    pfab_->setVisible(priceBoxes);
    connect(pmc_, &QCheckBox::clicked, this, [this] { boxClicked(pmc_); });
    connect(pfab_, &QCheckBox::clicked, this, [this] { boxClicked(pfab_); });

    execute_ = toolButton(window_.executeName, QStringLiteral("Executar"),
                          QStringLiteral("Clique aqui para Obter resultado da sua Pesquisa"), searchPanel_);
    QFont tf(QStringLiteral("Tahoma"), 9, QFont::Bold);
    execute_->setFont(tf);
    // Unlike the toolbar buttons, "Executar" keeps its raised look.
    execute_->setAutoRaise(false);
    execute_->setMinimumHeight(36);
    row->addWidget(execute_, 0, Qt::AlignBottom);
    connect(execute_, &QToolButton::clicked, this, &ConsultPage::execute);
    row->addStretch(1);
}

void ConsultPage::buildResultPanel()
{
    resultPanel_ = new QWidget(this);
    resultPanel_->setObjectName(QStringLiteral("Panel3"));
    resultPanel_->setAutoFillBackground(true);
    QPalette p = resultPanel_->palette();
    p.setColor(QPalette::Window, Qt::white);
    resultPanel_->setPalette(p);
    auto* v = new QVBoxLayout(resultPanel_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    toolbar_ = new QWidget(resultPanel_);
    toolbar_->setObjectName(QStringLiteral("Panel2"));
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(4);
    const ToolbarNames& n = window_.toolbar;
    struct Button {
        const char* name;
        QString text;
        QString hint;
        void (ConsultPage::*action)();
    } buttons[] = {
        {n.clear, QStringLiteral("Limpar seleção"), QStringLiteral("Limpar seleção"), &ConsultPage::clearSelection},
        {n.back, QStringLiteral("Retrocede"), QStringLiteral("Retrocede"), &ConsultPage::stepBack},
        {n.forward, QStringLiteral("Avança"), QStringLiteral("Avança"), &ConsultPage::stepForward},
        {n.report, QStringLiteral("Relatório"), QStringLiteral("Relatório"), &ConsultPage::printPage},
        {n.find, QStringLiteral("Localizar"), QString::fromUtf8(window_.findHint), &ConsultPage::openFind},
    };
    // A toolbar that is not Full gets only the report button; the other four are skipped.
    const bool full = window_.toolbarKind == ToolbarKind::Full;
    for (const Button& b : buttons) {
        if (!full && b.action != &ConsultPage::printPage)
            continue;
        QToolButton* t = toolButton(b.name, b.text, b.hint, toolbar_);
        connect(t, &QToolButton::clicked, this, b.action);
        bar->addWidget(t);
    }
    // The usual keys of finding and printing act like the buttons.
    // (A strip with the report button alone has no "Localizar".)
    for (const auto& [name, key] : {std::pair{n.find, QKeySequence::Find}, std::pair{n.report, QKeySequence::Print}})
        if (auto* t = toolbar_->findChild<QToolButton*>(QLatin1String(name)))
            t->setShortcut(key);
    // "Sair" is created on every toolbar but hidden, and it closes the page only on a Full
    // toolbar.
    QToolButton* quit = toolButton(n.quit, QStringLiteral("Sair"), QStringLiteral("Sair"), toolbar_);
    quit->hide();
    if (full)
        connect(quit, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(quit);
    // The stretch pushes the price basis label to the right end; addToolbarButton inserts just
    // before that label.
    bar->addStretch(1);
    // The state and price type the page on show was written with.
    priceBasis_ = new QLabel(toolbar_);
    priceBasis_->setObjectName(QStringLiteral("lbPrecoUsado"));
    QFont basisFont(QStringLiteral("Arial"), 9, QFont::Bold);
    basisFont.setStyleHint(QFont::SansSerif);
    priceBasis_->setFont(basisFont);
    priceBasis_->hide();
    bar->addWidget(priceBasis_);
    v->addWidget(toolbar_);

    // Whether the page text is editable comes from the window description.
    editor_ = newTextPage(resultPanel_, kPageColour, window_.editablePage);
    v->addWidget(editor_, 1);
}

void ConsultPage::buildFindDialog()
{
    findDialog_ = new QDialog(this);
    findDialog_->setObjectName(QStringLiteral("FindDialog1"));
    findDialog_->setWindowTitle(QStringLiteral("Localizar"));
    findDialog_->setModal(false);
    auto* grid = new QVBoxLayout(findDialog_);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Localizar:"), findDialog_));
    findText_ = new QLineEdit(findDialog_);
    findText_->setObjectName(QStringLiteral("FindText"));
    line->addWidget(findText_, 1);
    auto* next = new QPushButton(QStringLiteral("Localizar próxima"), findDialog_);
    next->setObjectName(QStringLiteral("FindNext"));
    next->setDefault(true);
    line->addWidget(next);
    grid->addLayout(line);
    auto* options = new QHBoxLayout;
    matchCase_ = new QCheckBox(QStringLiteral("Diferenciar maiúsculas e minúsculas"), findDialog_);
    matchCase_->setObjectName(QStringLiteral("FindMatchCase"));
    options->addWidget(matchCase_);
    options->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), findDialog_);
    options->addWidget(cancel);
    grid->addLayout(options);
    // Empty text searches for nothing. A search that fails shows a message and leaves the
    // selection as it was.
    connect(next, &QPushButton::clicked, this, [this] {
        const QString text = findText_->text();
        if (!text.isEmpty() && !findNext(text))
            showMessage(QStringLiteral("\"%1\" não foi encontrado.").arg(text));
    });
    // Cancel only hides the dialog, so the text and the match case box keep their values for next
    // time.
    connect(cancel, &QPushButton::clicked, findDialog_, &QDialog::hide);
}

void ConsultPage::fillStates() { states_->setStates(data_.states, data_.savedCode); }

void ConsultPage::selectEntry(int index)
{
    if (LookupField* f = mainField())
        f->select(index);
}

int ConsultPage::currentEntry() const { return mainField() ? mainField()->current() : 0; }

// clicked arrives after the box has toggled, and setChecked emits no clicked, so nothing runs
// twice. For example, with PMC checked, a click on PFAB checks PFAB and unchecks PMC. A click on
// the checked PMC unchecks it, and the code checks it again.
void ConsultPage::boxClicked(QCheckBox* box)
{
    // Checking one box unchecks the other. One price type stays chosen:
    // clicking the checked box leaves it checked (with neither, every price
    // would read 0,00).
    if (box->isChecked())
        (box == pmc_ ? pfab_ : pmc_)->setChecked(false);
    else
        box->setChecked(true);
}

// Each field's current choice goes in, in fields_ order. A state index of -1 or past the list
// leaves the state code unset. resolveRequest turns these inputs into the request.
consult::PageRequest ConsultPage::currentRequest() const
{
    consult::PageInputs inputs;
    for (const LookupField* f : fields_)
        inputs.fields.push_back(f->choice());
    const int i = states_->currentIndex();
    if (i >= 0 && i < int(data_.states.size()))
        inputs.stateCode = data_.states[std::size_t(i)].estado;
    inputs.boxes = price::typeOfBoxes(pmc_->isChecked(), pfab_->isChecked());
    inputs.family = family(); // read at every run
    return consult::resolveRequest(page_, data_, inputs);
}

bool ConsultPage::resultScreen() const { return !resultPanel_->isHidden(); }

void ConsultPage::showResultScreen()
{
    // The cast relies on the page's layout being the QVBoxLayout made in the constructor.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // A fixed height and a stretch of 0 give the result panel all the remaining space.
    searchPanel_->setFixedHeight(window_.panelHeight);
    layout->setStretchFactor(searchPanel_, 0);
    resultPanel_->show();
}

void ConsultPage::execute()
{
    showResultScreen();
    if (window_.paintBeforeQuery)
        QCoreApplication::processEvents(); // the new layout paints before the page is written
    writePage();
}

// Returns the trimmed text of the first field, in order, that was not typed, names no list entry
// and is not blank. For example, "  abc " gives "abc". An empty result means every field is
// acceptable.
QString ConsultPage::unknownSearchText() const
{
    for (const LookupField* f : fields_)
        if (!f->typed() && !f->namesEntry() && !f->choice().text.trimmed().isEmpty())
            return f->choice().text.trimmed();
    return QString();
}

void ConsultPage::writePage()
{
    // When the context switches to a new edition, the page is not written.
    if (context_.followNewEdition && context_.followNewEdition())
        return;
    // Text that names no entry of its list finds no product: said, instead
    // of a page that would look like one without prices.
    if (const QString unknown = unknownSearchText(); !unknown.isEmpty()) {
        showMessage(consult::noProductMessage(unknown));
        return;
    }
    // The busy cursor lasts for the rest of the method, through the worker run.
    const BusyCursor busy;
    std::optional<consult::DocumentPage> page;
    // Pages on the saved state read it as they run (Paramêtros may have
    // saved another since the page opened).
    if (consult::stateSource(page_) == price::StateKind::Saved)
        refreshSavedState();
    const consult::PageRequest request = currentRequest();
    // A typed code shows what is searched (the TISS code with its zeros).
    for (std::size_t i = 0; i < fields_.size() && i < request.fields.size(); ++i)
        fields_[i]->setText(request.fields[i].text);
    // The rows are read and the page written on the worker; a long page
    // shows its progress and may be cancelled (the page on show stays).
    QThread* const windowThread = thread();
    const QLocale locale;
    try {
        const bool done = runWithProgress(*worker, QWidget::window(),
                                          {.title = QStringLiteral("Consulta"),
                                           .label =
                                               [](qint64 rows, qint64) {
                                                   return QStringLiteral("Lendo os preços da consulta: %1 linhas")
                                                       .arg(farq::programLocale().toString(rows));
                                               }},
                                          [&](Worker& work) {
                                              page = consult::runPageDocument(
                                                  context_.edition, page_, request, locale, {}, prepareTextPage,
                                                  consult::kPageBatchRows, [&work](qint64 rows) {
                                                      work.report(rows, 0);
                                                      return !work.cancelRequested() && !interruption::requested();
                                                  });
                                              // The window's from now on.
                                              if (page && page->document)
                                                  page->document->moveToThread(windowThread);
                                          });
        // A cancelled run returns here, and the page on show stays as it was.
        if (!done)
            return;
    } catch (const Error&) {
        // The page stays hidden and empty; the application's error boundary
        // shows the message.
        editor_->hide();
        editor_->clear();
        throw;
    }
    // A run that produced no page leaves the editor, lastWritten_ and the price basis label
    // unchanged.
    if (!page)
        return; // an empty search field: nothing changes
    // Recorded before showPriceBasis, which reads it.
    lastWritten_ = request;
    showPage(page->caretToStart, std::move(page->document));
    reportUndecodable(page->undecodable);
    showPriceBasis();
}

void ConsultPage::refreshSavedState()
{
    // The parameters are reloaded before the saved state record and code are read from them.
    context_.edition.reloadParams();
    data_.saved = price::savedStateRecord(context_.edition.db());
    data_.savedCode = context_.edition.savedState();
}

void ConsultPage::showPriceBasis()
{
    // Before the first page, or when priceBasisText gives nothing, the label is hidden.
    const QString text = lastWritten_ ? consult::priceBasisText(page_, *lastWritten_) : QString();
    priceBasis_->setText(text);
    priceBasis_->setVisible(!text.isEmpty());
}

// Builds the document on the calling thread, prepared the same way the worker prepares it.
void ConsultPage::showPage(const consult::Page& page)
{
    auto document = std::make_unique<QTextDocument>();
    prepareTextPage(*document);
    consult::fillPageDocument(*document, page);
    showPage(page.caretToStart, std::move(document));
}

void ConsultPage::showPage(bool caretToStart, std::unique_ptr<QTextDocument> document)
{
    // The editor is hidden while its document is replaced and shown again once it is whole.
    editor_->hide();
    putDocument(*editor_, std::move(document));
    editor_->show();
    // Every page opens at its top, headings in view.
    if (caretToStart)
        setFocus();
    editor_->moveCursor(QTextCursor::Start);
    // The scroll bar is also set to its minimum, so the top is in view whatever the caret move
    // left.
    editor_->verticalScrollBar()->setValue(editor_->verticalScrollBar()->minimum());
}

void ConsultPage::clearSelection()
{
    // On windows that clear only the main field, the other fields keep their text.
    for (LookupField* f : fields_)
        if (!window_.clearsMainFieldOnly || f == mainField())
            f->clear();
    if (LookupField* f = mainField())
        f->input()->setFocus();
    // Only the text goes; lastWritten_ and the price basis label stay.
    editor_->clear();
}

void ConsultPage::stepBack()
{
    // A typed code has no list to move in: the page is written again.
    if (mainField() && mainField()->typed()) {
        writePage();
        return;
    }
    if (entries().empty())
        return;
    // Clamped at the first entry: at entry 0 the page is written again for entry 0.
    selectEntry(std::max(0, currentEntry() - 1));
    writePage();
}

void ConsultPage::stepForward()
{
    if (mainField() && mainField()->typed()) {
        writePage();
        return;
    }
    if (entries().empty())
        return;
    // Clamped at the last entry: with 5 entries and entry 4 current, entry 4 is written again.
    selectEntry(std::min(int(entries().size()) - 1, currentEntry() + 1));
    writePage();
}

void ConsultPage::openFind()
{
    findDialog_->show();
    findDialog_->raise();
    findText_->setFocus();
}

bool ConsultPage::findNext(const QString& text)
{
    const QTextCursor c = editor_->textCursor();
    // A search starts after the current selection, so repeated searches move past each match. With
    // no selection it starts at the top of the page, not at the caret.
    const int start = c.hasSelection() ? c.selectionEnd() : 0;
    const Qt::CaseSensitivity cs = matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const std::optional<qsizetype> at = consult::findInPage(editor_->document()->toPlainText(), text, start, cs);
    if (!at)
        return false; // the dialog says so
    QTextCursor found(editor_->document());
    // The anchor goes on the match start and the cursor moves by the text's length, which selects
    // the match.
    found.setPosition(int(*at));
    found.setPosition(int(*at + text.size()), QTextCursor::KeepAnchor);
    editor_->setFocus();
    editor_->setTextCursor(found);
    editor_->ensureCursorVisible();
    keepFindDialogBesideMatch();
    return true;
}

void ConsultPage::keepFindDialogBesideMatch()
{
    if (!findDialog_->isVisible())
        return;
    // The match on the screen, and the dialog moved off it: below the line
    // when there is room, else above.
    const QRect line = editor_->cursorRect();
    // The caret rectangle is in viewport coordinates, so it is mapped to global coordinates to
    // compare with the dialog frame.
    const QRect match(editor_->viewport()->mapToGlobal(line.topLeft()), line.size());
    const QRect frame = findDialog_->frameGeometry();
    const QRect matchLine(editor_->viewport()->mapToGlobal(QPoint(0, line.top())),
                          QSize(editor_->viewport()->width(), line.height()));
    // The dialog moves only when it covers the match's line, measured across the full viewport
    // width.
    if (!frame.intersects(matchLine))
        return;
    const QRect screen = findDialog_->screen() ? findDialog_->screen()->availableGeometry() : QRect();
    QPoint to(frame.left(), match.bottom() + line.height());
    if (screen.isValid() && to.y() + frame.height() > screen.bottom())
        to.setY(match.top() - line.height() - frame.height());
    findDialog_->move(to);
}

QToolButton* ConsultPage::addToolbarButton(const QString& objectName, const QString& text, const QString& hint)
{
    auto* bar = static_cast<QHBoxLayout*>(toolbar_->layout());
    // The object name is converted to Latin-1 for toolButton.
    QToolButton* b = toolButton(objectName.toLatin1().constData(), text, hint, toolbar_);
    // Inserted before the last item, the price basis label, so added buttons sit after the
    // stretch, next to the label.
    bar->insertWidget(bar->count() - 1, b);
    return b;
}

print::PrintJob ConsultPage::printJob()
{
    context_.edition.reloadParams(); // the title from the parameters row as it is now
    // The search text is what the main field shows now; text that names no
    // entry of its list is no product and is not printed as one.
    consult::PageRequest request = currentRequest();
    if (LookupField* f = mainField(); f && !f->namesEntry())
        request.fields[std::size_t(page_.mainField)].text.clear();
    // The print takes the editor's text as it is now, the parameters' number and today's date.
    print::PrintJob job = consult::pagePrintJob(page_, request, editor_->toPlainText(),
                                                context_.edition.params().number, QDate::currentDate());
    // The print says whose prices it shows: those the page was written with.
    job.priceBasis = lastWritten_ ? consult::priceBasisText(page_, *lastWritten_) : QString();
    return job;
}

void ConsultPage::printPage()
{
    const print::PrintJob job = printJob();
    // A job without a form prints nothing.
    if (!job.form)
        return;
    print::ui::previewJob(job, this, showMessage);
    QWidget::window()->activateWindow(); // the keyboard comes back, with or without a window manager
}

} // namespace farq::ui
