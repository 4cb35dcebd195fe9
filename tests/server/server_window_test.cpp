// The window on an edition served by a Firebird server of the test's own: the
// login dialog, a page read while command lines use the same edition, and
// "Leitura Nova Edição" on a workstation.
#include "app/UFarmaquiMenu.h"
#include "app/login_dialog.h"
#include "catalogue/edition.h"
#include "catalogue/server_rights.h"
#include "consult/ui/consult_page.h"
#include "support/edition_fixture.h"
#include "support/firebird_server.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace farq;
using test::FirebirdServer;

namespace {

// Drives the main window against a copy of a clear edition served by the test's own Firebird
// server, which the window reaches as a remote location on 127.0.0.1. The ServedWindow fixture
// serves the copy, grants the reader login its rights over an admin connection, clears login
// variables from the environment and restores the global login asker after each test. Most tests
// set ui::loginAsker() to a lambda that returns a login or nothing, then call
// ui::openEditionInWindow, which asks only when the environment holds no password. Other tests
// check the dialog's fields directly, compare a page's result with command-line runs on the same
// edition, and read the message a menu action shows.
QString reader() { return QLatin1String(FirebirdServer::kReader); }
QString readerPassword() { return QLatin1String(FirebirdServer::kReaderPassword); }

// The environment without a password, so the window asks.
struct NoPasswordInEnvironment {
    NoPasswordInEnvironment()
    {
        // All four variables are removed, so a login in the test's environment cannot let the
        // window skip the asker.
        for (const char* n : {"FARQ_SENHA", "ISC_PASSWORD", "FARQ_USUARIO", "ISC_USER"})
            qunsetenv(n);
    }
};

class ServedWindow : public test::ServedSuite {
protected:
    void SetUp() override
    {
        ServedSuite::SetUp();
        // When the suite's SetUp has already failed fatally, the copy and the grants are skipped,
        // since both need the server.
        if (HasFatalFailure())
            return;
        remote = server_->remote(test::editionCopy(test::clearEdition()));
        EditionDatabase db;
        // The grants are given over an admin connection, so the reader login the tests use can
        // open the edition.
        db.connect(remote, {QLatin1String(FirebirdServer::kAdmin), QLatin1String(FirebirdServer::kAdminPassword)});
        rights::applyGrants(db, reader());
    }
    // Puts back the asker saved at construction, so a lambda capturing one test's locals does not
    // outlive that test.
    void TearDown() override { ui::loginAsker() = saved; }

    QString remote;
    // Built with the fixture, before SetUp and the test body, so every test starts with no login
    // in the environment.
    NoPasswordInEnvironment clean;
    // Captured before any test body assigns its own asker.
    ui::LoginAsker saved = ui::loginAsker();
};

TEST_F(ServedWindow, TheLoginDialogAsksAgainAfterARefusedLogin)
{
    QStringList problems;
    QStringList users;
    int asked = 0;
    // The first call returns a wrong password and the second, made after the server refuses it,
    // the right one, so asked ends at 2.
    ui::loginAsker() = [&](const EditionLocation& where, const QString& user,
                           const QString& problem) -> std::optional<ServerLogin> {
        EXPECT_EQ(where.server, QStringLiteral("127.0.0.1"));
        problems << problem;
        users << user;
        ++asked;
        return ServerLogin{reader(), asked == 1 ? QStringLiteral("errada") : readerPassword()};
    };
    TFFarmaquiMenu window;
    QString error;
    ASSERT_TRUE(ui::openEditionInWindow(window, remote, &error)) << error.toStdString();
    ASSERT_EQ(asked, 2);
    EXPECT_EQ(problems.first(), QString());
    EXPECT_EQ(problems.last(), QStringLiteral("usuário ou senha recusados pelo servidor 127.0.0.1"));
    // The user typed the first time is offered again.
    EXPECT_EQ(users.last(), reader());
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Revista Eletrônica Versão 8.1 - Edição 811")));
    EXPECT_TRUE(window.edition().db().isRemote());
}

TEST_F(ServedWindow, ACancelledLoginEndsQuietly)
{
    ui::loginAsker() = [](const EditionLocation&, const QString&, const QString&) -> std::optional<ServerLogin> {
        return std::nullopt;
    };
    TFFarmaquiMenu window;
    // Preset to a non-empty text, so the check below shows that a cancelled login clears it.
    QString error = QStringLiteral("x");
    EXPECT_FALSE(ui::openEditionInWindow(window, remote, &error));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ServedWindow, ThePasswordOfTheEnvironmentNeedsNoDialog)
{
    qputenv("FARQ_USUARIO", reader().toUtf8());
    qputenv("FARQ_SENHA", readerPassword().toUtf8());
    int asked = 0;
    // Each call is counted; with both variables set, the window must log in without asking.
    ui::loginAsker() = [&](const EditionLocation&, const QString&, const QString&) -> std::optional<ServerLogin> {
        ++asked;
        return std::nullopt;
    };
    TFFarmaquiMenu window;
    QString error;
    EXPECT_TRUE(ui::openEditionInWindow(window, remote, &error)) << error.toStdString();
    EXPECT_EQ(asked, 0);
    // Unset by hand, since the fixture clears the environment only when it is constructed.
    qunsetenv("FARQ_USUARIO");
    qunsetenv("FARQ_SENHA");
}

TEST_F(ServedWindow, TheDialogHidesThePasswordAndGivesItOnce)
{
    ui::ServerLoginDialog dialog(parseEditionLocation(remote), reader(), QString());
    EXPECT_EQ(dialog.edSenha->echoMode(), QLineEdit::Password);
    // No problem text was given, so the problem label stays hidden.
    EXPECT_FALSE(dialog.lbProblema->isVisibleTo(&dialog));
    dialog.edSenha->setText(QStringLiteral("segredo"));
    // take() hands over the typed user and password and empties the password field.
    const ServerLogin login = dialog.take();
    EXPECT_EQ(login.user, reader());
    EXPECT_EQ(login.password, QStringLiteral("segredo"));
    EXPECT_TRUE(dialog.edSenha->text().isEmpty());
    dialog.edUsuario->clear();
    EXPECT_FALSE(dialog.btnConectar->isEnabled());
}

// A page in the window while command lines read and write the same served
// edition.
TEST_F(ServedWindow, AWindowAndCommandLinesAtOnce)
{
    ui::loginAsker() = [](const EditionLocation&, const QString&, const QString&) -> std::optional<ServerLogin> {
        return ServerLogin{reader(), readerPassword()};
    };
    TFFarmaquiMenu window;
    QString error;
    ASSERT_TRUE(ui::openEditionInWindow(window, remote, &error)) << error.toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FARQ_USUARIO"), reader());
    env.insert(QStringLiteral("FARQ_SENHA"), readerPassword());
    // The window's numbers are Brazilian here.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    // The command lines start before the page runs its query, so they read the served edition
    // while the window holds its own connection.
    std::vector<std::unique_ptr<QProcess>> clis;
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(qEnvironmentVariable("FARQ_CLI"),
                 {"--banco", remote, "consulta", "medicamentos-produto", "--produto", "00001", "--estado", "SP"});
        clis.push_back(std::move(p));
    }
    auto* page = qobject_cast<ui::ConsultPage*>(
        window.OpenInTab(QStringLiteral("TFFarConsMedi"), QStringLiteral("Medicamentos-Medicamento")));
    ASSERT_TRUE(page);
    int entry = -1;
    // The loop keeps the last entry whose trimmed code is 00001; entry stays -1 when none matches.
    for (std::size_t i = 0; i < page->entries().size(); ++i)
        if (page->entries()[i].code.trimmed() == QLatin1String("00001"))
            entry = int(i);
    ASSERT_GE(entry, 0);
    // São Paulo matches the --estado SP given to the command lines.
    page->stateField()->setCurrentIndex(page->stateField()->findText(QStringLiteral("São Paulo")));
    page->selectEntry(entry);
    page->execute();
    const QString shown = page->editor()->toPlainText();
    EXPECT_FALSE(shown.isEmpty());
    for (auto& p : clis) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        QString out = QString::fromUtf8(p->readAllStandardOutput());
        // chop(1) drops the last character of each command line's output before it is compared
        // with the editor's text as it stands.
        out.chop(1);
        EXPECT_EQ(out, shown);
    }
}

TEST_F(ServedWindow, LeituraNovaEdicaoOnAWorkstationSaysHowEditionsAreInstalled)
{
    qputenv("FARQ_USUARIO", reader().toUtf8());
    qputenv("FARQ_SENHA", readerPassword().toUtf8());
    TFFarmaquiMenu window;
    QString error;
    ASSERT_TRUE(ui::openEditionInWindow(window, remote, &error)) << error.toStdString();
    // Unset right after opening, so the variables do not reach later tests.
    qunsetenv("FARQ_USUARIO");
    qunsetenv("FARQ_SENHA");
    QString said;
    // A zero-delay timer fires only when an event loop runs; a modal message box shown by
    // trigger() runs one, so this lambda finds the visible box, keeps its text and accepts it, and
    // trigger() can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                said = box->text();
                box->accept();
            }
    });
    QAction* item = nullptr;
    // A menu text may carry an ampersand for its shortcut, so it is removed before comparing.
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Leitura Nova Edição"))
            item = a;
    ASSERT_TRUE(item);
    item->trigger();
    // On an edition opened from a workstation, the message must name the server's machine and the
    // farmaquion-cli --banco command.
    EXPECT_TRUE(said.contains(QStringLiteral("máquina do servidor"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("farmaquion-cli --banco"))) << said.toStdString();
}

} // namespace
