#pragma once
// An earlier edition, opened only to be read: the file chosen is copied to a
// private temporary folder (a name of plain letters, which the engine's
// connection string always takes) and the copy is what the engine opens (opening a
// file, even to read it, lets the engine write to it). The copy is never
// upgraded, whatever its layout, and it is gone when the object goes.
#include "catalogue/edition.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace farq::variation {

// The file chosen cannot serve as the earlier edition: missing, the edition in
// use itself, not an edition, unreadable. The message says which, in
// Portuguese.
class EarlierEditionError : public Error {
public:
    explicit EarlierEditionError(const QString& message) : Error(message) {}
};

// The backup that an installation keeps beside the edition
// (FARQDB.anterior.GDB beside FARQDB.GDB).
inline const QString kEarlierBackupName = QStringLiteral("FARQDB.anterior.GDB");
// For a served edition, the backup beside its file on the server machine,
// written as the edition is (SERVIDOR/PORTA:PASTA/FARQDB.anterior.GDB).
QString defaultEarlierPath(const QString& editionPath);

// Whether two paths name one file (however they are spelt: links, "..").
bool sameFile(const QString& a, const QString& b);

class EarlierEdition {
public:
    // Checks the file and opens its private copy. currentPath is the edition
    // in use (refused as the earlier one). cancelled, when given, is asked
    // during the copy; a cancel throws Cancelled.
    EarlierEdition(const QString& path, const QString& currentPath, const std::function<bool()>& cancelled = {});
    ~EarlierEdition();
    EarlierEdition(const EarlierEdition&) = delete;
    EarlierEdition& operator=(const EarlierEdition&) = delete;

    Edition& edition() { return *edition_; }
    const QString& path() const { return path_; }

    class Cancelled : public Error {
    public:
        Cancelled() : Error(QStringLiteral("cancelado")) {}
    };

private:
    QString path_;
    QTemporaryDir dir_;
    std::unique_ptr<Edition> edition_;
};

} // namespace farq::variation
