#pragma once
// How a window waits for long work: the work runs on the window's Worker;
// the busy cursor shows at once; the user's clicks and keys are held (the
// windows keep painting); and once the wait has gone on for a moment, a
// progress window says what is being done and offers "Cancelar", which asks
// the work to stop at its next step. Every long wait of the windows (a page,
// a report, a preview) goes through here.
#include "widgets/worker.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace farq::ui {

// How long a wait goes on before the progress window shows (ms).
inline constexpr int kProgressDelayMs = 1500;
// The delay in force; tests set it to 0 to see the window at once.
int& progressDelayMs();

// What the progress window says.
struct WorkTexts {
    QString title; // the window's title
    // The text while the work runs, from how far it got (total 0: unknown).
    std::function<QString(qint64 done, qint64 total)> label;
};

// The progress window: a text, a bar (moving without an end when the total
// is unknown) and "Cancelar". Its object name is "WorkProgress", its button's
// "btnCancelar".
class WorkProgress : public QDialog {
    Q_OBJECT
public:
    WorkProgress(const WorkTexts& texts, QWidget* parent);
    // How far the work got (total 0: unknown).
    void setProgress(qint64 done, qint64 total);
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelled();

protected:
    void reject() override; // Esc and the window's close box cancel too

private:
    WorkTexts texts_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shown every wait's worker as its work starts (tests hold the work or
// cancel it there); empty by default.
std::function<void(Worker& worker)>& workObserver();

// Runs `work` on `worker` as a window waits for it (see above); `parent` is the
// window that waits. Returns false when the user cancelled (the work itself
// says what it left undone); a failure of the work is thrown here.
bool runWithProgress(Worker& worker, QWidget* parent, const WorkTexts& texts,
                     const std::function<void(Worker& work)>& work);

} // namespace farq::ui
