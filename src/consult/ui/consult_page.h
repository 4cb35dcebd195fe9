#pragma once
// The consultation page shared by every consultation form: the search panel
// on its green gradient with the page's search fields, state list and price
// boxes, the toolbar, the read-only text page in the fixed-width font, the
// find dialog and the print preview. A form is a page description (core) and
// its window facts (page_windows.h); this class binds them to widgets.
#include "consult/page_description.h"
#include "consult/page_lines.h"
#include "consult/page_runner.h"
#include "consult/ui/page_windows.h"
#include "consult/ui/state_list.h"
#include "print/print_job.h"
#include "widgets/window_context.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QToolButton;

namespace farq::ui {

class GradientPanel;
class LookupField;
class Worker;

class ConsultPage : public QWidget {
    Q_OBJECT
public:
    ConsultPage(WindowContext& context, const consult::PageDescription& page, QWidget* parent = nullptr);
    ~ConsultPage() override;

    // Operations of the page.
    void execute();                     // "Executar"
    void writePage();                   // the page writer
    void clearSelection();              // "Limpar seleção"
    void stepBack();                    // "Retrocede"
    void stepForward();                 // "Avança"
    void openFind();                    // "Localizar"
    bool findNext(const QString& text); // a find-next request of the find dialog
    void printPage();                   // "Relatório"
    // What "Relatório" previews: the page as it shows now, with its headings.
    print::PrintJob printJob();
    // Puts a written page on the text page, shown once.
    void showPage(const consult::Page& page);

    // The page's request from the search panel as it is now.
    consult::PageRequest currentRequest() const;
    // Puts an entry of the main field's list into the field.
    void selectEntry(int index);
    int currentEntry() const;
    bool resultScreen() const;
    // The product family of the page: its own, or the one of the TISS or TUSS
    // menu item that opened it.
    QChar family() const;

    // The request of the last page written (none before the first).
    const std::optional<consult::PageRequest>& lastWritten() const { return lastWritten_; }

    const consult::PageDescription& page() const { return page_; }
    const PageWindow& window() const { return window_; }
    WindowContext& context() { return context_; }
    Edition& edition() { return context_.edition; }

    QPlainTextEdit* editor() const { return editor_; }
    LookupField* field(int i) const { return fields_.at(std::size_t(i)); }
    LookupField* mainField() const;
    QComboBox* searchField() const; // the main field's list
    QComboBox* stateField() const { return states_; }
    QCheckBox* pmcBox() const { return pmc_; }
    QCheckBox* pfabBox() const { return pfab_; }
    QWidget* searchPanel() const;
    QWidget* resultPanel() const { return resultPanel_; }
    QWidget* toolbar() const { return toolbar_; }
    QDialog* findDialog() const { return findDialog_; }
    QCheckBox* findMatchCase() const { return matchCase_; }
    // "Estado RJ - Preço PMC": the state and price type of the page on show.
    QLabel* priceBasisLabel() const { return priceBasis_; }
    // Adds a button at the end of the toolbar (the materials page's "Hierarquia").
    QToolButton* addToolbarButton(const QString& objectName, const QString& text, const QString& hint);
    const std::vector<consult::ListEntry>& entries() const; // the main field's list

    // A simple message box; replaceable for tests.
    std::function<void(const QString& text)> showMessage;
    // Writes the pages on a thread of its own (progress, cancel).
    Worker* worker = nullptr;

private:
    // A page's document, built as the page was written.
    void showPage(bool caretToStart, std::unique_ptr<QTextDocument> document);
    void buildSearchPanel();
    void buildResultPanel();
    void buildFindDialog();
    void fillStates();
    void boxClicked(QCheckBox* box);
    void showResultScreen();
    // The text of a list field that names no entry (empty: none).
    QString unknownSearchText() const;
    void refreshSavedState();
    void showPriceBasis();
    void keepFindDialogBesideMatch();

    WindowContext& context_;
    const consult::PageDescription& page_;
    const PageWindow& window_;
    consult::PageData data_;
    std::optional<consult::PageRequest> lastWritten_;
    QChar family_;

    GradientPanel* searchPanel_ = nullptr;
    std::vector<LookupField*> fields_;
    StateList* states_ = nullptr;
    QCheckBox* pmc_ = nullptr;
    QCheckBox* pfab_ = nullptr;
    QToolButton* execute_ = nullptr;
    QWidget* resultPanel_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QDialog* findDialog_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QLabel* priceBasis_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
};

} // namespace farq::ui
