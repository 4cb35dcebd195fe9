// The reader's window.
#include "app/UFarmaquiMenu.h"
#include "app/application.h"
#include "app/language.h"
#include "app/login_dialog.h"
#include "shell/interruption.h"
#include "widgets/desktop.h"

#include <QMessageBox>

namespace {

// The edition: --banco (a file, or SERVIDOR[/PORTA]:CAMINHO), else the
// user's "banco" setting, else the file beside the program.
QString chosenEdition(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--banco") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(QLatin1String("--banco=")))
            return arguments[i].mid(8);
    }
    return farq::userSetting(QStringLiteral("banco"));
}

} // namespace

int main(int argc, char** argv)
{
    // SIGTERM (a session's logout) and Ctrl-C end the program as closing its
    // window does, from the first moment.
    farq::ui::Application::endOnSignals();
    farq::ui::Application app(argc, argv);
    farq::ui::Application::setApplicationName(QStringLiteral("Revista Eletrônica"));
    farq::ui::installToolkitTranslation();
    farq::EditionDatabase::prepareClientEnvironment();

    TFFarmaquiMenu window;
    QString error;
    // A served edition asks its login in a dialog when the environment
    // gives no password; a cancelled login ends the program quietly.
    if (!farq::ui::openEditionInWindow(window, chosenEdition(app.arguments()), &error)) {
        if (farq::interruption::requested() || error.isEmpty())
            return 0;
        QMessageBox::critical(nullptr, QStringLiteral("Revista Eletrônica"), error);
        if (farq::engineAbandoned())
            farq::quickExit(1);
        return 1;
    }
    if (farq::interruption::requested())
        return 0;
    // Maximised, and filling the screen where no window manager maximises it.
    farq::ui::fillScreen(&window);
    window.show();
    const int code = app.exec();
    if (farq::engineAbandoned())
        farq::quickExit(code);
    return code;
}
