#include "app/application.h"
#include "shell/database.h"

#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    farq::ui::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    farq::EditionDatabase::prepareClientEnvironment();
    // A failure that reaches the error boundary where a test does not wait
    // for one (test::BoundaryMessages) fails that test instead of waiting on
    // a message box nobody closes.
    farq::ui::Application::errorHandler() = [](const QString& title, const QString& text) {
        ADD_FAILURE() << "error boundary: " << title.toStdString() << ": " << text.toStdString();
    };
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
