#pragma once
// What only the windows of the consultation pages know: the search panel's
// height on the result screen, whether a change of the search field writes
// the page, and the designer names of the buttons. One row per page window.
#include <QString>

namespace farq::ui {

// Object names of the toolbar buttons (some forms number them differently).
struct ToolbarNames {
    const char* clear = "SpeedButton5";
    const char* back = "SpeedButton3";
    const char* forward = "SpeedButton4";
    const char* report = "SpeedButton1";
    const char* find = "SpeedButton2";
    const char* quit = "SBT_SAIR";
};

// Which toolbar the result panel has.
enum class ToolbarKind {
    Full,       // "Limpar seleção", "Retrocede", "Avança", "Relatório", "Localizar" (and the hidden "Sair")
    ReportOnly, // "Relatório" alone (and a hidden "Sair" without action)
};

struct PageWindow {
    const char* formClass = "";
    int panelHeight = 95;         // search panel height on the result screen
    bool rewriteOnChange = false; // choosing an entry in the main field writes the page
    const char* executeName = "SpeedButton6";
    ToolbarNames toolbar{};
    bool editablePage = false; // what the user types on the page is printed
    ToolbarKind toolbarKind = ToolbarKind::Full;
    bool resultFromStart = false; // the text page stands, empty, below the strip from the start
    bool paintBeforeQuery = true; // the new layout paints before the page is written

    // The "Localizar" button's hint.
    const char* findHint = "Localização Rápida de Produtos";
    // "Limpar seleção" empties the main field only, the other fields keep theirs.
    bool clearsMainFieldOnly = false;
};

// The window facts of a page (a default row when the page has none).
const PageWindow& pageWindow(const QString& formClass);

} // namespace farq::ui
