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

struct PageWindow {
    const char* formClass = "";
    int panelHeight = 95;         // search panel height on the result screen
    bool rewriteOnChange = false; // choosing an entry in the main field writes the page
    const char* executeName = "SpeedButton6";
    ToolbarNames toolbar{};
    bool editablePage = false; // what the user types on the page is printed

    // The "Localizar" button's hint.
    const char* findHint = "Localização Rápida de Produtos";
    // "Limpar seleção" empties the main field only, the other fields keep theirs.
    bool clearsMainFieldOnly = false;
    // "Executar" lets the result screen paint before the page's query runs.
    bool paintsBeforeWriting = true;
};

// The window facts of a page (a default row when the page has none).
const PageWindow& pageWindow(const QString& formClass);

} // namespace farq::ui
