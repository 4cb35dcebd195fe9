#pragma once
// The login of a served edition: the window asks the server's user and
// password in a dialog of its own (the password never leaves the dialog but
// to the connection).
#include "shell/edition_location.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TFFarmaquiMenu;

namespace farq::ui {

class ServerLoginDialog : public QDialog {
    Q_OBJECT
public:
    // `problem` is said above the fields (a refused login), in red.
    ServerLoginDialog(const EditionLocation& where, const QString& user, const QString& problem,
                      QWidget* parent = nullptr);

    // The login typed; the password field is emptied as it is read.
    ServerLogin take();

    QLineEdit* edUsuario = nullptr;
    QLineEdit* edSenha = nullptr;
    QLabel* lbProblema = nullptr;
    QPushButton* btnConectar = nullptr;
    QPushButton* btnCancelar = nullptr;
};

// How the window asks for a login: nothing when the user cancels. Tests put
// their own asking here.
using LoginAsker = std::function<std::optional<ServerLogin>(const EditionLocation& where, const QString& user,
                                                            const QString& problem)>;
LoginAsker& loginAsker();

// Opens the edition in the window: a served edition with the user and
// password of the environment, or asked in the dialog, again after a refused
// login, until it opens or the user cancels. False with the reason (empty
// when the user cancelled).
bool openEditionInWindow(TFFarmaquiMenu& window, const QString& path, QString* error);

} // namespace farq::ui
