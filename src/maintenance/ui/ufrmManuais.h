#pragma once
// "Farmaquion - Manuais": one button per manual, each opening its PDF from
// the program's folder with the desktop's viewer.
#include "maintenance/manuals.h"

#include <QDialog>

#include <functional>

class QPushButton;

class TfrmManuais : public QDialog {
    Q_OBJECT
public:
    explicit TfrmManuais(QWidget* parent = nullptr);
    ~TfrmManuais() override;

    QPushButton* Button1 = nullptr; // "1) INSTALAÇÃO"
    QPushButton* Button2 = nullptr; // "2) UTILIZAÇÃO"
    QPushButton* Button3 = nullptr; // "3) EXPORTAÇÃO TXT"

    void Button1Click();
    void Button2Click();
    void Button3Click();

    // The folder the manuals are read from: the program's own.
    QString programFolder;
    // Hands a document to the desktop (QDesktopServices by default);
    // replaceable for tests.
    farq::maintenance::DocumentOpener openDocument;
    // A message of this window; replaceable for tests.
    std::function<void(const QString& text)> showMessage;

private:
    void open(int index);
};
