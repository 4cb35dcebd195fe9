#pragma once
// "Leitura da nova edição": installs a new edition file in place of the
// edition in use (maintenance/edition_install.h) and ends the program, which
// the user starts again on the new edition.
#include "maintenance/edition_install.h"
#include "widgets/window_context.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace farq::ui {
class Worker;
}

class TfrmLeitura : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLeitura(farq::ui::WindowContext& context, QWidget* parent = nullptr);
    ~TfrmLeitura() override;

    QLabel* Label2 = nullptr;           // title
    QLabel* Image1 = nullptr;           // decoration
    QPushButton* RzBitBtn2 = nullptr;   // "Atualizar para nova edição"
    QLabel* lbLeitura = nullptr;        // step text
    QProgressBar* Gauge1 = nullptr;     // step counter, 0 to 4
    QLineEdit* edtPath = nullptr;       // the chosen file
    QLabel* Label1 = nullptr;           // "Caminho do arquivo de atualização", not shown
    QPushButton* btnCancelar = nullptr; // stops the installation before the edition is replaced
    // Installs on a thread of its own (steps, cancel).
    farq::ui::Worker* worker = nullptr;

    // The installation.
    void RzBitBtn2Click();

    // The open dialog "Arquivo Atualização|*.gdb": the chosen file, empty
    // when the user cancels. Replaceable for tests.
    std::function<QString(QWidget* parent, const QString& lastChoice)> OpenDialog1;
    // A message box of this window, titled "Informação"; replaceable for tests.
    std::function<void(QMessageBox::Icon icon, const QString& text)> showMessage;
    // The question before an older edition is installed; true: install.
    std::function<bool(const QString& text)> askConfirmation;
    // Ends the program after an installation.
    std::function<void()> endProgram;
    // How the copy writes (tests put failing writes here); the file's own
    // write when empty.
    std::function<qint64(QFile& target, const char* data, qint64 size)> copyWrite;

    static QString olderEditionQuestion(int current, int incoming);

signals:
    // The step text and the gauge as they were just shown.
    void stepShown(const QString& text, int gauge);

protected:
    void done(int result) override;

private:
    void showStep(farq::maintenance::InstallStep step);
    void resetSteps();

    farq::ui::WindowContext& context_;
    QString lastChoice_;
};
