#pragma once
// The product's three manuals: PDF files in the program's folder, each
// opened by its button of "Farmaquion - Manuais" with the desktop's viewer.
#include <QString>
#include <QUrl>

#include <functional>
#include <span>

namespace farq::maintenance {

struct Manual {
    const char* button;   // Button1
    const char* caption;  // "1) INSTALAÇÃO"
    const char* fileName; // "Farmaquion_Instalação.pdf"
};

std::span<const Manual> manuals();

// The manual's file in the program's folder.
QString manualPath(const QString& programFolder, const Manual& manual);

// Hands a document to the desktop; false when nothing can open it.
using DocumentOpener = std::function<bool(const QUrl& url)>;

// Asks the desktop to open the manual at path. Returns an empty text when
// the request was made, else the message for the user (the file is missing,
// or no program opens PDF files).
QString openManual(const QString& path, const DocumentOpener& open);

} // namespace farq::maintenance
