#include "shell/database.h"

#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

// Tests that paint (pages, PDFs) without any widget: fonts need a GUI
// application, which runs on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    farq::EditionDatabase::prepareClientEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
