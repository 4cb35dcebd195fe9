#pragma once
// The "Código" field of the main window: what a bar-code scanner types (an
// EAN and Enter), a TISS code or a catalogue code LLL.PPPPP.AAAA, answered at
// once with the presentation(s) and their PMC and PFAB for the saved state,
// and a button that opens the product page of the chosen one.
#include "variation/counter_price.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace farq {
class Edition;
}

namespace farq::ui {

class CounterPanel : public QWidget {
    Q_OBJECT
public:
    explicit CounterPanel(Edition& edition, QWidget* parent = nullptr);

    // Looks the field's code up and shows what it names.
    void lookUp();
    // Puts the cursor in the field, its text selected for the next code.
    void focusField();
    // The state the prices are for: the saved one.
    std::function<QString()> state;

    const std::vector<variation::CounterPresentation>& found() const { return found_; }

    QLineEdit* edtCodigo = nullptr;
    QTableWidget* grdCodigo = nullptr;
    QLabel* lbCodigo = nullptr;
    QPushButton* btnAbrir = nullptr;

signals:
    // "Abrir página do produto" for a presentation found.
    void openProductPage(const variation::CounterPresentation& presentation);

private:
    Edition& edition_;
    std::vector<variation::CounterPresentation> found_;
};

} // namespace farq::ui
