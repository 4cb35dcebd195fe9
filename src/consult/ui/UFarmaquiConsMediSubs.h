#pragma once
// Medicines by substance: the substance and product fields, the saved state,
// and "Gerar .txt", which writes the selection with its codes to a text file.
#include "consult/ui/consult_page.h"

#include <QString>

#include <functional>

class QToolButton;

class TFFarConsMedSubs : public farq::ui::ConsultPage {
    Q_OBJECT
public:
    TFFarConsMedSubs(farq::ui::WindowContext& context, QWidget* parent = nullptr);

    // "Gerar .txt": asks for the file, writes it whole and says so; a
    // cancelled dialog writes nothing and says nothing. A failure reaches the
    // application's error boundary with its reason.
    void btn2Click();

    // The save dialog dlgSave1 ("*.txt", extension "txt"): the chosen path,
    // empty when cancelled. Replaceable for tests.
    std::function<QString()> chooseTextFile;

    QToolButton* btn2 = nullptr;
};
