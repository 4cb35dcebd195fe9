#include "maintenance/ui/UfrmLeitura.h"

#include "widgets/desktop.h"
#include "widgets/worker.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <optional>

namespace {

using farq::maintenance::InstallStep;

const QString kTitle = QStringLiteral("Informação");

// The window's picture: an edition (a database drum) receiving the new one.
QPixmap editionPicture()
{
    QPixmap pm(128, 128);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0, 128, 0);
    const QColor light(120, 200, 120);
    for (int i = 2; i >= 0; --i) {
        const double top = 44 + i * 22;
        QPainterPath side;
        side.addRect(QRectF(20, top, 72, 22));
        p.fillPath(side, i % 2 ? light : green);
        p.setBrush(i % 2 ? green : light);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(20, top - 9, 72, 18));
    }
    p.setBrush(light);
    p.drawEllipse(QRectF(20, 44 - 9, 72, 18));
    p.setBrush(QColor(0, 100, 0));
    p.drawEllipse(QRectF(20, 44 + 66 - 9, 72, 18));
    // The arrow of the new edition coming in.
    p.setBrush(QColor(230, 140, 0));
    QPainterPath arrow;
    arrow.moveTo(100, 8);
    arrow.lineTo(116, 8);
    arrow.lineTo(116, 40);
    arrow.lineTo(126, 40);
    arrow.lineTo(108, 62);
    arrow.lineTo(90, 40);
    arrow.lineTo(100, 40);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pm;
}

} // namespace

TfrmLeitura::TfrmLeitura(farq::ui::WindowContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("frmLeitura"));
    setWindowTitle(QStringLiteral("Leitura da nova edição"));
    setFont(QFont(QStringLiteral("Verdana")));
    setFixedSize(489, 163);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 18, 128, 128);
    Image1->setPixmap(editionPicture());

    Label2 = new QLabel(QStringLiteral("Leitura da nova edição."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont title(QStringLiteral("Verdana"), 12, QFont::Bold);
    title.setUnderline(true);
    Label2->setFont(title);
    Label2->setGeometry(156, 14, 320, 26);

    RzBitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                QStringLiteral("Atualizar para nova edição"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setGeometry(156, 52, 300, 38);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TfrmLeitura::RzBitBtn2Click);
    // In the button's place while the file is copied and checked.
    btnCancelar =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setGeometry(RzBitBtn2->geometry());
    btnCancelar->hide();
    worker = new farq::ui::Worker(this);
    connect(btnCancelar, &QPushButton::clicked, worker, &farq::ui::Worker::cancel);

    lbLeitura = new QLabel(farq::maintenance::kCheckingText, this);
    lbLeitura->setObjectName(QStringLiteral("lbLeitura"));
    lbLeitura->setGeometry(156, 100, 320, 20);
    lbLeitura->hide();

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, farq::maintenance::kGaugeMaximum);
    Gauge1->setValue(0);
    Gauge1->setGeometry(156, 124, 300, 20);
    Gauge1->hide();

    edtPath = new QLineEdit(this);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    edtPath->setReadOnly(true);
    edtPath->hide();
    Label1 = new QLabel(QStringLiteral("Caminho do arquivo de atualização"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();

    OpenDialog1 = [](QWidget* owner, const QString& lastChoice) {
        QFileDialog dialog(owner, QStringLiteral("Abrir"), lastChoice, QStringLiteral("Arquivo Atualização (*.gdb)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        farq::ui::readableFileDialog(dialog);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    showMessage = [this](QMessageBox::Icon icon, const QString& text) {
        // A lone carriage return breaks the line where the message means it.
        QMessageBox box(icon, kTitle, QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), QMessageBox::Ok,
                        this);
        box.exec();
    };
    askConfirmation = [this](const QString& text) {
        return QMessageBox::question(this, kTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    endProgram = [] { QCoreApplication::exit(0); };
}

TfrmLeitura::~TfrmLeitura() = default;

QString TfrmLeitura::olderEditionQuestion(int current, int incoming)
{
    return QStringLiteral("O arquivo escolhido traz a edição %1, anterior à edição %2 em uso.\n\nDeseja instalá-la "
                          "mesmo assim?")
        .arg(incoming)
        .arg(current);
}

void TfrmLeitura::showStep(InstallStep step)
{
    const farq::maintenance::InstallStepView& view = farq::maintenance::stepView(step);
    if (*view.text)
        lbLeitura->setText(QString::fromUtf8(view.text));
    Gauge1->setValue(view.gauge);
    lbLeitura->show();
    Gauge1->show();
    // From the new edition's state on, the installation goes to its end.
    if (step >= InstallStep::Updating)
        btnCancelar->setEnabled(false);
    emit stepShown(lbLeitura->text(), Gauge1->value());
}

void TfrmLeitura::done(int result)
{
    // Closing while the edition is being installed asks it to stop, as
    // "Cancelar" does, and the window stays until it has.
    if (worker->running()) {
        worker->cancel();
        return;
    }
    QDialog::done(result);
}

void TfrmLeitura::resetSteps()
{
    Gauge1->setValue(0);
    lbLeitura->setText(farq::maintenance::kCheckingText);
    Gauge1->hide();
    lbLeitura->hide();
}

void TfrmLeitura::RzBitBtn2Click()
{
    // A cancelled dialog chooses nothing, whatever was chosen before.
    const QString chosen = OpenDialog1(this, lastChoice_);
    if (!chosen.isEmpty())
        lastChoice_ = chosen;
    edtPath->setText(chosen);
    if (edtPath->text().isEmpty()) {
        showMessage(QMessageBox::Warning, farq::maintenance::kNoFileWarning);
        return;
    }

    // The installation runs on the worker's thread: the windows paint, and
    // "Cancelar" stops it until the new edition starts to take the edition's
    // place (nothing of the edition in use has changed until then).
    std::optional<farq::ui::BusyCursor> busy;
    const auto stopWhenCancelled = [this] {
        if (worker->cancelRequested())
            throw farq::maintenance::InstallError(farq::maintenance::kCancelledReason);
    };
    farq::maintenance::InstallHooks hooks;
    hooks.step = [this, stopWhenCancelled](InstallStep s) {
        // Shown first: from "Updating" on the button no longer takes a click,
        // so a cancel the check below does not see was never offered.
        worker->onWindowThread([this, s] { showStep(s); });
        if (s <= InstallStep::Updating)
            stopWhenCancelled();
    };
    hooks.pulse = stopWhenCancelled;
    hooks.confirmOlder = [this, &busy](int current, int incoming) {
        bool yes = false;
        worker->onWindowThread([&] {
            busy.reset();
            yes = askConfirmation(olderEditionQuestion(current, incoming));
            busy.emplace();
        });
        return yes;
    };
    hooks.write = copyWrite;
    // Without an edition open the new one becomes the user's first, in the
    // user's data folder, with its own state.
    const farq::maintenance::InstallRequest request{
        .source = edtPath->text(), .state = context_.edition.params().state, .target = context_.firstEdition};

    RzBitBtn2->hide();
    btnCancelar->setEnabled(true);
    btnCancelar->show();
    struct Restore {
        TfrmLeitura* w;
        ~Restore()
        {
            w->btnCancelar->hide();
            w->RzBitBtn2->show();
        }
    } restore{this};
    farq::maintenance::InstallResult result;
    try {
        busy.emplace();
        worker->run([&](farq::ui::Worker&) {
            result = farq::maintenance::installNewEdition(context_.edition, request, hooks);
        });
        busy.reset();
    } catch (const farq::Error& e) {
        busy.reset();
        showMessage(QMessageBox::Warning, farq::maintenance::installFailureText(e.message()));
        resetSteps();
        return;
    }
    if (result.outcome == farq::maintenance::InstallResult::Outcome::Declined) {
        resetSteps();
        return;
    }
    // The title shows the new edition with the user's state.
    if (context_.paramsChanged)
        context_.paramsChanged();
    showMessage(QMessageBox::Information, farq::maintenance::kInstalledMessage);
    accept();
    endProgram();
}
