#pragma once
// Installation of a new edition file in place of the edition in use, for the
// "Leitura Nova Edição" window and the command line alike.
//
// The edition is the user's one copy, so nothing touches it until the new one
// is known to be good: the chosen file is copied to a temporary file beside
// the edition, opened, checked to be an edition this engine reads (its
// tables, a parameters row, every table readable to its last row), upgraded
// to the current layout and given the user's state there. Only then is the
// edition's connection closed and the new file put in its place by one
// atomic rename; the previous edition stays beside it as one backup file.
// Any failure before the rename leaves the edition as it was, still open,
// and removes the temporary file.
#include "catalogue/edition.h"
#include "shell/errors.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QFile;

namespace farq::maintenance {

// The steps the installation goes through, in order.
enum class InstallStep {
    Checking,  // the file is checked, copied, opened and checked as an edition
    Compiling, // the copy's layout is upgraded
    Updating,  // the user's state goes into the copy, which replaces the edition
    Installed, // the new edition is in place
    Testing,   // the new edition is opened
    Connected, // and is open
};

// What the window shows for a step: the step text (empty: the text stays as
// it was) and the gauge's position, from 0 to 4.
struct InstallStepView {
    InstallStep step;
    const char* text;
    int gauge;
};
const InstallStepView& stepView(InstallStep step);

inline constexpr int kGaugeMaximum = 4;
inline const QString kCheckingText = QStringLiteral("Verificando arquivo...");
inline const QString kCancelledReason =
    QStringLiteral("Leitura cancelada pelo usuário; a edição em uso não foi alterada.");
inline const QString kNoFileWarning = QStringLiteral("Não foi informado o arquivo da nova versão!");
inline const QString kInstalledMessage =
    QStringLiteral("Leitura efetuada. O sistema será fechado para concluir a atualização por favor inicie o "
                   "aplicativo novamente.");
// The window's message for a failure: the fixed text, a carriage return and
// the reason.
QString installFailureText(const QString& reason);

// The statement that gives every parameters row of the new edition the
// user's state.
QString restoreStateStatement(const QString& state);

// The file cannot be installed; message() is the reason, in Portuguese. The
// edition in use is as it was and open.
class InstallError : public Error {
public:
    explicit InstallError(const QString& reason) : Error(reason) {}
};

struct InstallRequest {
    QString source;          // the chosen file
    QString state;           // lbEstado: written into every parameters row of the new edition
    bool allowOlder = false; // install an edition numbered below the one in use without asking
    // Where the edition goes when none is open (the first edition of a user):
    // the new file keeps its own state, and there is nothing to back up.
    QString target;
};

struct InstallHooks {
    // Each step as it begins (the window moves its text and gauge).
    std::function<void(InstallStep)> step;
    // Now and then during the copy (the window lets its events run).
    std::function<void()> pulse;
    // The chosen file holds an older edition than the one in use: true
    // installs it. Without it, such a file is refused.
    std::function<bool(int current, int incoming)> confirmOlder;
    // How the copy writes a block to the temporary file; returns the bytes
    // written, or -1 with errno set. The file's own write when empty (tests
    // put failing writes here).
    std::function<qint64(QFile& target, const char* data, qint64 size)> write;
    // How long the writes other programs had begun on the edition may take
    // to end before the installation gives up.
    std::chrono::milliseconds writersPatience{10000};
};

struct InstallResult {
    enum class Outcome {
        Installed,
        Declined, // an older edition, and the user said no: nothing changed
    };
    Outcome outcome = Outcome::Installed;
    std::optional<int> currentNumber;  // the edition in use before
    std::optional<int> incomingNumber; // the chosen file's
    QString backup;                    // the previous edition, kept beside the new one
    QString backupProblem;             // why no backup was kept (the installation went on)
};

// Installs request.source in place of the edition open in `edition` (or at
// request.target when `edition` is not open), which is open on the new
// edition afterwards (its parameters read again). Throws
// InstallError with the reason when the file cannot be installed; the
// edition is then as it was, and open. Declined: nothing changed.
InstallResult installNewEdition(Edition& edition, const InstallRequest& request, const InstallHooks& hooks = {});

// A new edition replaced the edition open in `edition` (a write was refused
// with EditionReplaced, or edition.db().replaced() said so): opens the
// edition's path again, waiting at most `patience` while an installation is
// still under way there. Throws InstallError when the path holds no edition
// free of the mark by then.
void followNewEdition(Edition& edition, std::chrono::milliseconds patience = std::chrono::seconds(30));

// An installation killed between its mark and the swap leaves the edition
// marked as replaced: with no installation running on it, the mark goes.
// True when it took one away.
bool clearStaleMark(Edition& edition);

// Removes the hidden files that installations killed half way left beside
// the edition, when no installation runs on it (every program at its start).
void removeInstallLeftovers(const QString& editionPath);

// The text the windows show when they follow a new edition.
inline const QString kNewEditionInstalled =
    QStringLiteral("Uma nova edição foi instalada e foi aberta no lugar da anterior.");

// The files an installation leaves beside an edition: the backup of the
// previous edition, and the prefix of its temporary files.
QString backupPathFor(const QString& editionPath);
QString temporaryPrefixFor(const QString& editionPath);

// Whether two paths name the same file (the same file reached by another
// name, a link or a hard link among them); false when either is missing.
bool sameFile(const QString& a, const QString& b);

} // namespace farq::maintenance
