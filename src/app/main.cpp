// The reader's window.
#include "shell/ui/UFarmaquiMenu.h"
#include "shell/ui/application.h"
#include "shell/ui/desktop.h"
#include "shell/ui/language.h"

#include <QMessageBox>

int main(int argc, char** argv)
{
    farq::ui::Application app(argc, argv);
    farq::ui::Application::setApplicationName(QStringLiteral("Revista Eletrônica"));
    farq::ui::installToolkitTranslation();
    farq::EditionDatabase::prepareClientEnvironment();

    TFFarmaquiMenu window;
    QString error;
    if (!window.FormCreate(QString(), &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Revista Eletrônica"), error);
        return 1;
    }
    // Maximised, and filling the screen where no window manager maximises it.
    farq::ui::fillScreen(&window);
    window.show();
    return app.exec();
}
