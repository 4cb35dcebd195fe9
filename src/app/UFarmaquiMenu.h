#pragma once
// The main window: the menu, the tabs of consultations, the edition title and
// the small values it hands the windows it opens.
#include "catalogue/edition.h"
#include "widgets/window_context.h"

#include <QLabel>
#include <QMainWindow>
#include <QString>

#include <functional>

class QTabWidget;
class QMenu;
class QAction;
class QDialog;

namespace farq::ui {
class GradientPanel;
class CounterPanel;
} // namespace farq::ui
namespace farq::variation {
struct CounterPresentation;
}

class TFFarmaquiMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TFFarmaquiMenu(QWidget* parent = nullptr);
    ~TFFarmaquiMenu() override;

    // Connects to the edition (the file beside the executable when path is
    // empty) and sets the title and the saved state. Returns false with the
    // reason (naming the file) when the edition cannot be opened.
    // A served edition connects with `login`; a login the server refuses
    // sets *loginRefused, with the reason alone in *error.
    bool FormCreate(const QString& path, QString* error, const farq::ServerLogin& login = {},
                    bool* loginRefused = nullptr);
    // No edition was found: the window opens all the same with what works
    // without one (Leitura Nova Edição, which puts the first edition at
    // firstEdition, the manuals, Sair) and says so on the main page.
    void FormCreateWithoutEdition(const QString& firstEdition);
    bool hasEdition() { return edition_.db().isConnected(); }
    // Schema check and upgrade, run once when the window is first shown.
    // Returns false with the reason when the edition cannot be upgraded.
    bool FormShow(QString* error);
    void FormResize();

    // Hosts a new consultation form in a new tab (always a new tab); a class
    // not built yet gets a tab that says so.
    QWidget* OpenInTab(const QString& className, const QString& caption);
    void OpenInTab(QWidget* form, const QString& caption);
    // Closes the active tab; "Principal" never closes.
    void RzPageControl1Close();

    // The edition title, from the parameters row as it is now.
    void refreshTitle();
    // When a new edition has replaced the open one: opens it, closes the
    // consultations (their lists are the old edition's), says so and returns
    // true.
    bool followNewEdition();

    farq::Edition& edition() { return edition_; }
    // The values shared with the windows this one opens, and the context
    // they are handed.
    farq::ui::SharedValues& shared() { return shared_; }
    farq::ui::WindowContext& context() { return context_; }

    QTabWidget* RzPageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    // The "Código" field always at hand above the tabs (Ctrl+L or F2).
    farq::ui::CounterPanel* pnlCodigo = nullptr;
    void focusCodeField();
    // Opens the product page of a presentation found by its code, with that
    // product written and the presentation selected.
    QWidget* openProductPage(const farq::variation::CounterPresentation& presentation);
    QWidget* pnlSemEdicao = nullptr; // the word on the main page while there is no edition

    struct MenuItem;

    // Runs a modal window; replaceable so tests can look at it instead of
    // waiting for a user (the window is destroyed after it returns).
    std::function<void(QDialog* window)> runModal;

    // Shows a message box; replaceable so tests can record what a user would see.
    std::function<void(const QString& title, const QString& text)> showMessage;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    // F10 opens the menu bar; Ctrl+W closes the tab, Ctrl+Tab and
    // Ctrl+Shift+Tab go to the next and the previous tab; Ctrl+L and F2 put
    // the cursor in the "Código" field.
    void buildShortcuts();
    void openMenuBar();
    void nextTab();
    void previousTab();
    void run(const MenuItem& item);
    void notAvailable(const QString& caption);
    void prepareExport(QChar kind);
    void openModal(const QString& className, const QString& caption);

    farq::Edition edition_;
    farq::ui::SharedValues shared_;
    farq::ui::WindowContext context_;
    bool shown_ = false;
};
