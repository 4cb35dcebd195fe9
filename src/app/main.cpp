// The reader's window.
#include "app/UFarmaquiMenu.h"
#include "app/application.h"
#include "app/language.h"
#include "app/login_dialog.h"
#include "shell/edition_lookup.h"
#include "shell/interruption.h"
#include "widgets/desktop.h"

#include <QMessageBox>

namespace {

// --banco ARQUIVO (or --banco=ARQUIVO), as the command line takes it.
QString bancoOption(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.startsWith(QLatin1String("--banco=")))
            return a.mid(8);
        if (a == QLatin1String("--banco") && i + 1 < arguments.size())
            return arguments.at(i + 1);
    }
    return QString();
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
    const farq::EditionChoice choice = farq::lookUpEdition(bancoOption(QCoreApplication::arguments()));
    if (choice.found()) {
        // The engine's lock folder follows the edition, before it is opened.
        farq::EditionDatabase::prepareClientEnvironment(choice.text);
        QString error;
        // A served edition asks its login in a dialog when the environment
        // gives no password; a cancelled login ends the program quietly.
        if (!farq::ui::openEditionInWindow(window, choice.text, &error)) {
            if (farq::interruption::requested() || error.isEmpty())
                return 0;
            QMessageBox::critical(nullptr, QStringLiteral("Revista Eletrônica"), error);
            if (farq::engineAbandoned())
                farq::quickExit(1);
            return 1;
        }
    } else {
        // A first start: the window offers the installation of the edition.
        try {
            const QString first = farq::firstEditionPath();
            farq::EditionDatabase::prepareClientEnvironment(first);
            window.FormCreateWithoutEdition(first);
        } catch (const farq::Error& e) {
            QMessageBox::critical(nullptr, QStringLiteral("Revista Eletrônica"), e.message());
            return 1;
        }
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
