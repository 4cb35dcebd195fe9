/*
 * Builds the server login dialog and drives the opening of an edition through it.
 * openEditionInWindow sends a local path straight to FormCreate. For a served edition it starts
 * from the environment's user and password, and asks through loginAsker when either is missing.
 * After each refused login it retries FormCreate, with the refusal shown above the fields. The
 * default asker runs ServerLoginDialog modally and reads it with take, which empties the password
 * field.
 */
#include "app/login_dialog.h"

#include "app/UFarmaquiMenu.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace farq::ui {

ServerLoginDialog::ServerLoginDialog(const EditionLocation& where, const QString& user, const QString& problem,
                                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerLoginDialog"));
    setWindowTitle(QStringLiteral("Conectar ao servidor"));
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* about = new QLabel(QStringLiteral("A edição está no servidor <b>%1</b>:<br>%2")
                                 .arg(where.serverForMessages().toHtmlEscaped(), where.path.toHtmlEscaped()),
                             this);
    about->setObjectName(QStringLiteral("lbEdicao"));
    about->setWordWrap(true);
    root->addWidget(about);
    lbProblema = new QLabel(problem, this);
    lbProblema->setObjectName(QStringLiteral("lbProblema"));
    lbProblema->setWordWrap(true);
    lbProblema->setStyleSheet(QStringLiteral("color: #b00000;"));
    // The red line takes no room when there is no problem to report.
    lbProblema->setVisible(!problem.isEmpty());
    root->addWidget(lbProblema);

    auto* form = new QFormLayout;
    edUsuario = new QLineEdit(user, this);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    edSenha = new QLineEdit(this);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Usuário:"), edUsuario);
    form->addRow(QStringLiteral("&Senha:"), edSenha);
    root->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    btnConectar = buttons->addButton(QStringLiteral("&Conectar"), QDialogButtonBox::AcceptRole);
    btnConectar->setObjectName(QStringLiteral("btnConectar"));
    btnCancelar = buttons->addButton(QStringLiteral("C&ancelar"), QDialogButtonBox::RejectRole);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnConectar->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
    // Conectar stays disabled while the user name is blank or only spaces; it is run once so the
    // starting state matches the given user.
    auto enable = [this] { btnConectar->setEnabled(!edUsuario->text().trimmed().isEmpty()); };
    connect(edUsuario, &QLineEdit::textChanged, this, enable);
    enable();
    (user.isEmpty() ? edUsuario : edSenha)->setFocus();
    setMinimumWidth(420);
}

ServerLogin ServerLoginDialog::take()
{
    // The user is trimmed, as the enable check does; the password is kept as typed.
    ServerLogin login{edUsuario->text().trimmed(), edSenha->text()};
    edSenha->clear();
    return login;
}

LoginAsker& loginAsker()
{
    // Built once on the first call; the returned reference lets tests put their own asker in its
    // place.
    static LoginAsker asker = [](const EditionLocation& where, const QString& user,
                                 const QString& problem) -> std::optional<ServerLogin> {
        ServerLoginDialog dialog(where, user, problem);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.take();
    };
    return asker;
}

bool openEditionInWindow(TFFarmaquiMenu& window, const QString& path, QString* error)
{
    const EditionLocation where = parseEditionLocation(path);
    if (!where.remote())
        return window.FormCreate(path, error);
    ServerLogin login{serverUser(), QString()};
    const std::optional<QString> fromEnvironment = serverPasswordFromEnvironment();
    QString problem;
    // The dialog is skipped only when the environment gives both a user and a password; when it
    // asks, the typed login replaces the environment's password too.
    bool ask = !fromEnvironment || login.user.isEmpty();
    if (fromEnvironment)
        login.password = *fromEnvironment;
    for (;;) {
        if (ask) {
            const std::optional<ServerLogin> typed = loginAsker()(where, login.user, problem);
            if (!typed) {
                // An empty reason tells the caller that the user cancelled rather than failed.
                if (error)
                    error->clear();
                return false;
            }
            login = *typed;
        }
        bool refused = false;
        if (window.FormCreate(path, error, login, &refused))
            return true;
        // Only a refused login loops; any other failure ends with FormCreate's reason.
        if (!refused)
            return false;
        // Asked again, with the reason, until the user cancels.
        problem = error ? *error : QString();
        // The refused password is not offered again, and every later round asks.
        login.password.clear();
        ask = true;
    }
}

} // namespace farq::ui
