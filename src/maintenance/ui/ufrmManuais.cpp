/*
 * Sets up the fixed-size manuals dialog: a gradient background holding one button per entry of
 * maintenance::manuals(), stacked 72 pixels apart. Each click handler passes its index into that
 * same list to open(). open() builds the file's path under programFolder and hands it to
 * openManual together with openDocument, then shows any problem text that comes back.
 */
#include "maintenance/ui/ufrmManuais.h"

#include "widgets/gradient_panel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

TfrmManuais::TfrmManuais(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmManuais"));
    setWindowTitle(QStringLiteral("Farmaquion - Manuais"));
    setFont(QFont(QStringLiteral("MS Sans Serif")));
    setFixedSize(395, 302);

    auto* background = new farq::ui::GradientPanel(this);
    background->setGeometry(0, 0, 395, 302);

    // The i-th button created below is stored in the i-th of these members, in the list's order.
    QPushButton** buttons[] = {&Button1, &Button2, &Button3};
    const auto list = farq::maintenance::manuals();
    QFont f(QStringLiteral("MS Sans Serif"), 10, QFont::Bold);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* b = new QPushButton(QString::fromUtf8(list[i].caption), background);
        b->setObjectName(QLatin1String(list[i].button));
        b->setFont(f);
        // Buttons sit at y = 48 + i·72, which gives 48, 120 and 192 for the first three.
        b->setGeometry(49, 48 + int(i) * 72, 297, 48);
        *buttons[i] = b;
    }
    connect(Button1, &QPushButton::clicked, this, &TfrmManuais::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmManuais::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmManuais::Button3Click);

    programFolder = QCoreApplication::applicationDirPath();
    openDocument = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    showMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
}

TfrmManuais::~TfrmManuais() = default;

void TfrmManuais::Button1Click() { open(0); }
void TfrmManuais::Button2Click() { open(1); }
void TfrmManuais::Button3Click() { open(2); }

void TfrmManuais::open(int index)
{
    const farq::maintenance::Manual& manual = farq::maintenance::manuals()[std::size_t(index)];
    const QString problem =
        farq::maintenance::openManual(farq::maintenance::manualPath(programFolder, manual), openDocument);
    // An empty text means the manual was opened; nothing is shown.
    if (!problem.isEmpty())
        showMessage(problem);
}
