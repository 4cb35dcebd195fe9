/*
 * Shows a delayed, cancellable progress window while a Worker runs long work, and holds back the
 * user's input meanwhile. runWithProgress sets the busy cursor, builds the hidden WorkProgress,
 * installs an application-wide InputHold filter and relays the worker's progressed signal into the
 * window. A single-shot timer shows the window only after progressDelayMs, and the window's
 * cancelled signal sets the worker's cancel flag. On the way out, objects go in reverse order of
 * construction: the relay is disconnected and the window deleted first, then the input hold is
 * lifted and the cursor restored.
 */
#include "widgets/work_progress.h"

#include "widgets/desktop.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace farq::ui {

// A function-local static, so tests can overwrite the delay through the returned reference before
// a wait starts.
int& progressDelayMs()
{
    static int delay = kProgressDelayMs;
    return delay;
}

std::function<void(Worker&)>& workObserver()
{
    static std::function<void(Worker&)> observer;
    return observer;
}

WorkProgress::WorkProgress(const WorkTexts& texts, QWidget* parent) : QDialog(parent), texts_(texts)
{
    setObjectName(QStringLiteral("WorkProgress"));
    setWindowTitle(texts_.title);
    setWindowModality(Qt::WindowModal);
    // A title and a close box (which cancels), nothing to minimise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lbProgresso"));
    label_->setMinimumWidth(360);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("Gauge1"));
    bar_->setTextVisible(false);
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel_->setObjectName(QStringLiteral("btnCancelar"));
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        cancel_->setEnabled(false); // once: the work stops at its next step
        label_->setText(QStringLiteral("Cancelando..."));
        emit cancelled();
    });
    // The window starts with an endless bar and a label built from (0, 0), before any report
    // arrives.
    setProgress(0, 0);
}

void WorkProgress::setProgress(qint64 done, qint64 total)
{
    // After a click the button stays disabled, so later reports no longer overwrite
    // "Cancelando..." or move the bar.
    if (!cancel_->isEnabled())
        return; // "Cancelando..." stays
    if (texts_.label)
        label_->setText(texts_.label(done, total));
    if (total > 0) {
        bar_->setRange(0, 1000);
        // The bar runs from 0 to 1000 so that 64-bit counts fit its int range, and a done above
        // total is clamped. For example, done 3 and total 8 give 3000 / 8 = 375.
        bar_->setValue(int(std::min<qint64>(done, total) * 1000 / total));
    } else {
        bar_->setRange(0, 0); // busy, without an end
    }
}

void WorkProgress::reject()
{
    // Esc and the close box go through the button's click, so cancelling happens at most once and
    // the dialog is not closed here.
    if (cancel_->isEnabled())
        cancel_->click();
}

namespace {

// The user's input while the work runs: held back everywhere but in the
// progress window; a window's close box waits too.
class InputHold : public QObject {
public:
    explicit InputHold(const QPointer<WorkProgress>& progress) : progress_(progress) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }

protected:
    // The listed input events, and Close, are swallowed unless they target the visible progress
    // window or one of its children. Every other event passes, so painting and timers go on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close: break;
        default: return false;
        }
        if (progress_ && progress_->isVisible()) {
            // The progress window's own events go through.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == progress_ || progress_->isAncestorOf(widget)))
                return false;
            auto* window = qobject_cast<QWindow*>(watched);
            // Some events arrive on the native QWindow rather than on a widget, so the progress
            // window's handle is matched as well.
            if (window && progress_->windowHandle() == window)
                return false;
        }
        event->ignore();
        return true;
    }

private:
    QPointer<WorkProgress> progress_;
};

} // namespace

bool runWithProgress(Worker& worker, QWidget* parent, const WorkTexts& texts,
                     const std::function<void(Worker& work)>& work)
{
    const BusyCursor busy;
    QPointer<WorkProgress> progress = new WorkProgress(texts, parent);
    const InputHold hold(progress);
    qint64 done = 0, total = 0;
    QObject::connect(progress, &WorkProgress::cancelled, &worker, &Worker::cancel);
    const QMetaObject::Connection shown =
        QObject::connect(&worker, &Worker::progressed, progress, [&](qint64 d, qint64 t) {
            done = d;
            total = t;
            progress->setProgress(done, total);
        });
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, progress, [&] {
        progress->setProgress(done, total);
        progress->show();
        progress->raise();
    });
    // A negative delay is treated as 0, which shows the window on the first pass of the event
    // loop.
    later.start(std::max(0, progressDelayMs()));
    struct Cleanup {
        QPointer<WorkProgress>& progress;
        QMetaObject::Connection shown;
        ~Cleanup()
        {
            QObject::disconnect(shown);
            // If the window was already deleted elsewhere, the QPointer is null and this delete
            // does nothing.
            delete progress.data();
        }
    } cleanup{progress, shown};
    if (workObserver())
        workObserver()(worker);
    worker.run(work);
    // A cancel requested during the run, whether by the button or by Worker::run itself, makes the
    // result false. A failure of the work has already been rethrown by run.
    return !worker.cancelRequested();
}

} // namespace farq::ui
