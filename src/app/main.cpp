// The reader's window.
#include "app/UFarmaquiMenu.h"
#include "app/application.h"
#include "app/language.h"
#include "shell/interruption.h"
#include "widgets/desktop.h"

#include <QMessageBox>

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
    if (!window.FormCreate(QString(), &error)) {
        if (farq::interruption::requested())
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
