/*
 * Finds the toolkit's qtbase translation for Brazilian Portuguese and installs it, trying the
 * program's own translations folder before the toolkit's.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace farq::ui {

QTranslator* installToolkitTranslation()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QStringList folders{
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
    };
    auto* translator = new QTranslator(app);
    // The first folder whose file both loads and installs wins; a translator that loads but will
    // not install falls through to the next folder.
    for (const QString& folder : folders)
        if (translator->load(brazil, QStringLiteral("qtbase"), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator))
            return translator;
    delete translator;
    return nullptr;
}

} // namespace farq::ui
