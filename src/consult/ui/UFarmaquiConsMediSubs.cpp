/*
 * Adds a "Gerar .txt" button to the medicines-by-substance consult page. The button writes the
 * text list of the current request to a file the user picks. chooseTextFile supplies the path; by
 * default it is a save dialog, and it can be replaced. btn2Click does nothing on an empty path.
 * Otherwise it calls writeTextList, reports the undecodable count, and then turns an error string
 * into a thrown Error, or shows the page's "done" message.
 */
#include "consult/ui/UFarmaquiConsMediSubs.h"

#include "consult/page_catalogue.h"
#include "shell/errors.h"
#include "widgets/desktop.h"
#include "widgets/error_display.h"

#include <QFileDialog>
#include <QToolButton>

using namespace farq;

TFFarConsMedSubs::TFFarConsMedSubs(ui::WindowContext& context, QWidget* parent)
    : ConsultPage(context, consult::medicinesBySubstance(), parent)
{
    btn2 = addToolbarButton(QStringLiteral("btn2"), QStringLiteral("Gerar .txt"), QStringLiteral("Gerar .txt"));
    connect(btn2, &QToolButton::clicked, this, &TFFarConsMedSubs::btn2Click);
    chooseTextFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Gerar .txt"));
        dialog.setObjectName(QStringLiteral("dlgSave1"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setNameFilter(QStringLiteral("*.txt"));
        // An existing file is replaced without asking.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        ui::readableFileDialog(dialog);
        // Either a cancel or an accept with no file gives an empty path, which btn2Click treats as
        // "do nothing".
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
}

void TFFarConsMedSubs::btn2Click()
{
    // With no chooser set, the path is empty and nothing is written.
    const QString path = chooseTextFile ? chooseTextFile() : QString();
    if (path.isEmpty())
        return;
    // The fields as they are now; the page on screen does not change.
    qint64 undecodable = 0;
    const QString error = consult::writeTextList(edition(), page(), currentRequest(), path, &undecodable);
    // The count is reported before the error is checked, so it is shown even when the write fails.
    ui::reportUndecodable(undecodable);
    if (!error.isEmpty())
        throw Error(error);
    showMessage(page().textList.done);
}
