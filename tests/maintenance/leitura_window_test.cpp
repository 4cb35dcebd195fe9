// "Leitura da nova edição": the window's look, its messages and step texts in
// order, the main window's edition and title after an installation and after
// a failure, and the program ending only after a success.
#include "app/UFarmaquiMenu.h"
#include "app/window_registry.h"
#include "maintenance/ui/UfrmLeitura.h"
#include "support/edition_fixture.h"
#include "support/window_ticks.h"
#include "widgets/worker.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

using namespace farq;
using maintenance::installFailureText;

namespace {

class LeituraWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The edition the main window opens for every test; expectEditionAsBefore later requires
        // its folder to hold only FARQDB.GDB and its number to read 811.
        path = test::editionCopy(test::clearEdition(80));
        main = std::make_unique<TFFarmaquiMenu>();
        // Messages from the main window are swallowed so no message box stops the test.
        main->showMessage = [](const QString&, const QString&) {};
        QString error;
        // An ASSERT in SetUp ends the test here, so no test body runs against a window that failed
        // to open.
        ASSERT_TRUE(main->FormCreate(path, &error)) << qPrintable(error);
        ASSERT_TRUE(main->FormShow(&error)) << qPrintable(error);
        // The state RJ is saved before the title is captured, so titleBefore already carries it
        // and a later install can be checked to keep it.
        main->edition().saveState(QStringLiteral("RJ"));
        main->context().paramsChanged();
        titleBefore = main->windowTitle();

        // The window is looked up by its registry name and must be hosted modally; qobject_cast
        // yields null if the created window is not a TfrmLeitura, which the ASSERT_TRUE(form)
        // below catches.
        const ui::WindowEntry* entry = ui::findWindow(QStringLiteral("TfrmLeitura"));
        ASSERT_TRUE(entry);
        ASSERT_EQ(entry->hosting, ui::Hosting::Modal);
        form.reset(qobject_cast<TfrmLeitura*>(ui::createWindow(*entry, main->context(), main.get())));
        ASSERT_TRUE(form);
        // The file dialog is replaced: it records the previous choice it is offered and returns
        // `chosen`, so an empty `chosen` stands for no file picked.
        form->OpenDialog1 = [this](QWidget*, const QString& last) {
            lastChoices << last;
            return chosen;
        };
        // Recorded as "icon|text", the same format message() builds, so whole lists compare with
        // EXPECT_EQ.
        form->showMessage = [this](QMessageBox::Icon icon, const QString& text) {
            messages << QStringLiteral("%1|%2").arg(int(icon)).arg(text);
        };
        // Every confirmation is recorded and answered with `answer`, which tests set before each
        // click.
        form->askConfirmation = [this](const QString& text) {
            questions << text;
            return answer;
        };
        // Ending the program only counts, so the test process keeps running and can check that it
        // ended exactly once.
        form->endProgram = [this] { ++ended; };
        // Each step is recorded as "gauge text", e.g. "1 Verificando arquivo...", so order and
        // gauge value are checked together.
        QObject::connect(form.get(), &TfrmLeitura::stepShown, form.get(), [this](const QString& text, int gauge) {
            steps << QStringLiteral("%1 %2").arg(gauge).arg(text);
        });
    }

    // Moves a generated edition into the incoming temporary folder under a new name: the first
    // call gives "Nova Edição 1.gdb", the next "Nova Edição 2.gdb", so files from one test never
    // collide and the path has a space and an accented letter.
    QString newEdition(const gen::GeneratorOptions& options)
    {
        const QString copy = test::editionCopy(options);
        const QString target = incoming.filePath(QStringLiteral("Nova Edição %1.gdb").arg(++made));
        EXPECT_TRUE(QFile::rename(copy, target));
        return target;
    }

    static QString message(QMessageBox::Icon icon, const QString& text)
    {
        return QStringLiteral("%1|%2").arg(int(icon)).arg(text);
    }

    // The look of the window when nothing is running: after a failure, a refusal or no choice it
    // must be back to this.
    void expectIdle()
    {
        EXPECT_EQ(form->Gauge1->value(), 0);
        EXPECT_EQ(form->lbLeitura->text(), QStringLiteral("Verificando arquivo..."));
        EXPECT_TRUE(form->Gauge1->isHidden());
        EXPECT_TRUE(form->lbLeitura->isHidden());
        EXPECT_TRUE(form->RzBitBtn2->isEnabled());
        EXPECT_EQ(ended, 0);
        // A result of 0 means the dialog was neither accepted nor rejected.
        EXPECT_EQ(form->result(), 0);
    }

    // Checks that the edition in use was left alone: still connected, same title, still number
    // 811.
    void expectEditionAsBefore()
    {
        EXPECT_TRUE(main->edition().db().isConnected());
        EXPECT_EQ(main->windowTitle(), titleBefore);
        EXPECT_EQ(readParams(main->edition().db()).number, 811);
        // Hidden files are listed too, so any temporary copy left beside the edition makes this
        // fail.
        EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("FARQDB.GDB")});
    }

    QString path;
    QString titleBefore;
    std::unique_ptr<TFFarmaquiMenu> main;
    // Declared after main, so it is destroyed first and never outlives its parent window.
    std::unique_ptr<TfrmLeitura> form;
    // Removed with the fixture, taking every file made by newEdition with it.
    QTemporaryDir incoming;
    int made = 0;
    QString chosen;
    bool answer = false;
    QStringList lastChoices, messages, questions, steps;
    int ended = 0;
};

} // namespace

TEST_F(LeituraWindowTest, LooksAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Leitura da nova edição"));
    EXPECT_EQ(form->size(), QSize(489, 163));
    EXPECT_EQ(form->font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("Leitura da nova edição."));
    EXPECT_TRUE(form->Label2->font().bold());
    EXPECT_TRUE(form->Label2->font().underline());
    EXPECT_EQ(form->Image1->pixmap().size(), QSize(128, 128));
    EXPECT_EQ(form->RzBitBtn2->text(), QStringLiteral("Atualizar para nova edição"));
    EXPECT_EQ(form->Gauge1->minimum(), 0);
    EXPECT_EQ(form->Gauge1->maximum(), 4);
    EXPECT_TRUE(form->edtPath->isReadOnly());
    EXPECT_TRUE(form->edtPath->isHidden());
    EXPECT_TRUE(form->Label1->isHidden());
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Caminho do arquivo de atualização"));
    expectIdle();
}

// A successful install: gauge 2 appears twice because two steps share it, and no question is asked
// since 812 is newer than the 811 in use.
TEST_F(LeituraWindowTest, InstallsShowsEveryStepInOrderAndEndsTheProgram)
{
    chosen = newEdition(test::codedEdition(80));
    form->RzBitBtn2->click();
    EXPECT_EQ(steps,
              (QStringList{"1 Verificando arquivo...", "2 Compilando novas informações...",
                           "2 Atualizando informações...", "3 Atualizando informações...",
                           "4 Testando conexão com as novas informações...", "4 Conexão efetuada com sucesso..."}));
    EXPECT_EQ(messages, QStringList{message(QMessageBox::Information,
                                            QStringLiteral("Leitura efetuada. O sistema será fechado para concluir a "
                                                           "atualização por favor inicie o aplicativo novamente."))});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    // The chosen path is shown in the read-only field.
    EXPECT_EQ(form->edtPath->text(), chosen);
    EXPECT_TRUE(questions.isEmpty());
    // The title shows the new edition with the state the user had.
    EXPECT_TRUE(main->windowTitle().contains(QStringLiteral(" - Edição 812 - Atualizada em ")))
        << qPrintable(main->windowTitle());
    // Two spaces after "Estado" are part of the title's format.
    EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" - Estado  RJ"))) << qPrintable(main->windowTitle());
    EXPECT_EQ(readParams(main->edition().db()).state, QStringLiteral("RJ"));
    EXPECT_TRUE(main->edition().coded());
}

TEST_F(LeituraWindowTest, NoFileChosenWarnsAndChangesNothing)
{
    chosen.clear();
    // Calls the slot directly; with `chosen` empty the dialog behaves as if the user picked
    // nothing.
    form->RzBitBtn2Click();
    EXPECT_EQ(messages, QStringList{message(QMessageBox::Warning, QStringLiteral("Não foi informado o arquivo da nova "
                                                                                 "versão!"))});
    EXPECT_TRUE(steps.isEmpty());
    expectIdle();
    expectEditionAsBefore();
}

TEST_F(LeituraWindowTest, FailuresShowTheReasonKeepTheEditionAndLetTheUserTryAgain)
{
    QTemporaryDir scratch;
    const QString text = scratch.filePath(QStringLiteral("leia-me.gdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A hundred plain-text lines, large enough to be read but not a database.
        f.write(QByteArray("isto não é uma edição\n").repeated(100));
    }
    struct Attempt {
        const char* name;
        QString source;
        QString reason;
        // Only the disk-full attempt sets this; the others use the window's normal writer.
        bool failingWrites = false;
    };
    const Attempt attempts[] = {
        {"a text file", text, QStringLiteral("não começa como um banco Firebird")},
        {"the edition itself", path, QStringLiteral("é a própria edição em uso")},
        {"the disk fills up", newEdition(test::clearEdition(1500)), QStringLiteral("disco cheio"), true},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        messages.clear();
        steps.clear();
        chosen = a.source;
        // Reset on each pass, so the failing writer of one attempt never leaks into the next.
        form->copyWrite = {};
        if (a.failingWrites)
            form->copyWrite = [](QFile& target, const char* data, qint64 size) -> qint64 {
                if (target.size() > 0) {
                    errno = ENOSPC;
                    return -1;
                }
                return target.write(data, size / 2);
            };
        form->RzBitBtn2->click();
        // Each failure gives exactly one warning, and the reason follows the fixed prefix, which
        // ends with "\r".
        ASSERT_EQ(messages.size(), 1);
        const QString prefix =
            message(QMessageBox::Warning, QStringLiteral("Aconteceu um erro ao tentar atualizar o sistema\r"));
        EXPECT_TRUE(messages.first().startsWith(prefix)) << qPrintable(messages.first());
        EXPECT_TRUE(messages.first().contains(a.reason)) << qPrintable(messages.first());
        // Every attempt gets at least as far as the first step before failing.
        EXPECT_EQ(steps.first(), QStringLiteral("1 Verificando arquivo..."));
        expectIdle();
        expectEditionAsBefore();
    }
    // The window stays; a good file then goes in.
    form->copyWrite = {};
    messages.clear();
    // After three failures the same window still installs a good file.
    chosen = newEdition(test::codedEdition(80));
    form->RzBitBtn2->click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(main->edition().params().number, 812);
}

TEST_F(LeituraWindowTest, AnOlderEditionAsksFirst)
{
    // The edition in use becomes 812; then an 811 file is offered.
    chosen = newEdition(test::codedEdition(80));
    form->RzBitBtn2->click();
    // ASSERT because the rest of the test relies on 812 being the edition in use.
    ASSERT_EQ(main->edition().params().number, 812);
    ended = 0;
    // The first install's accepted result and end count are cleared so the second one is judged on
    // its own.
    form->setResult(0);
    messages.clear();
    titleBefore = main->windowTitle();

    // This file carries edition 811, older than the 812 now in use.
    chosen = newEdition(test::clearEdition(80));
    answer = false;
    form->RzBitBtn2->click();
    // The question is built from the edition in use first (812), then the offered one (811).
    EXPECT_EQ(questions, QStringList{TfrmLeitura::olderEditionQuestion(812, 811)});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(main->edition().params().number, 812);
    EXPECT_EQ(main->windowTitle(), titleBefore);
    // Refusing stops before any step: nothing shown, nothing ended, edition and title unchanged.
    EXPECT_TRUE(form->Gauge1->isHidden());

    answer = true;
    form->RzBitBtn2->click();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(main->edition().params().number, 811);
    // The dialog offers the last choice's folder next time.
    EXPECT_EQ(lastChoices.last(), chosen);
}

TEST_F(LeituraWindowTest, TheMenuOpensItModally)
{
    QString opened;
    // Records the class of the dialog instead of running it, so the test does not block.
    main->runModal = [&](QDialog* d) { opened = QLatin1String(d->metaObject()->className()); };
    // The menu action is found by its object name.
    auto* item = main->findChild<QAction*>(QStringLiteral("LeituraNovaEdio1Click"));
    ASSERT_TRUE(item);
    item->trigger();
    EXPECT_EQ(opened, QStringLiteral("TfrmLeitura"));
}

// Another window has the edition open when a new edition is installed (by
// this window, by the command line, or on the server): before its next page
// run or window it finds the new edition, opens it, closes the consultations
// of the old one and says so.
TEST_F(LeituraWindowTest, AnotherWindowWithTheEditionOpenFollowsTheNewEdition)
{
    // A second main window on the same edition file, standing for another window that has it open.
    TFFarmaquiMenu other;
    QStringList said;
    other.showMessage = [&](const QString&, const QString& text) { said << text; };
    QString error;
    ASSERT_TRUE(other.FormCreate(path, &error)) << qPrintable(error);
    ASSERT_TRUE(other.FormShow(&error)) << qPrintable(error);
    // With the new tab the window has two pages; only the consultation page is expected to close.
    other.OpenInTab(new QWidget, QStringLiteral("Medicamentos-Medicamento"));
    ASSERT_EQ(other.RzPageControl1->count(), 2);
    // Nothing has been installed yet, so there is nothing to follow.
    EXPECT_FALSE(other.followNewEdition());

    chosen = newEdition(test::codedEdition(80));
    form->RzBitBtn2->click();
    ASSERT_EQ(ended, 1) << qPrintable(messages.join(" / "));

    EXPECT_TRUE(other.followNewEdition());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Uma nova edição foi instalada"))) << qPrintable(said[0]);
    EXPECT_EQ(other.edition().params().number, 812);
    EXPECT_TRUE(other.windowTitle().contains(QStringLiteral("Edição 812"))) << qPrintable(other.windowTitle());
    EXPECT_TRUE(other.edition().coded());
    // The tab count drops only after posted events and deferred deletions have run.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(other.RzPageControl1->count(), 1);
    // Once only: the new edition is the one open now.
    EXPECT_FALSE(other.followNewEdition());
    EXPECT_EQ(said.size(), 1);
    // A state saved through the other window shows in the main window's database, so both now use
    // the same edition.
    other.edition().saveState(QStringLiteral("SP"));
    EXPECT_EQ(readParams(main->edition().db()).state, QStringLiteral("SP"));
}

// The installation runs on the window's worker: the window goes on with its
// events while the file is copied, "Cancelar" takes the place of the button,
// and a cancel during the copy stops it with the edition in use untouched
// and no copy left behind.
TEST_F(LeituraWindowTest, CancelDuringTheCopyStopsAndKeepsTheEdition)
{
    chosen = newEdition(test::clearEdition(1500));
    test::WindowTicks ticks;
    bool cancelOffered = false;
    bool windowRanMeanwhile = false;
    int writes = 0;
    // Only the first write waits; later writes go through whole.
    form->copyWrite = [&](QFile& target, const char* data, qint64 size) -> qint64 {
        if (writes++ == 0) {
            // The window's timer fires while the work is inside the copy.
            windowRanMeanwhile = ticks.waitFor(2);
            // The button checks and the click run on the window's thread; the copy then goes on
            // and the cancel must stop it.
            form->worker->onWindowThread([&] {
                cancelOffered =
                    form->btnCancelar->isVisible() && form->btnCancelar->isEnabled() && form->RzBitBtn2->isHidden();
                form->btnCancelar->click();
            });
        }
        return target.write(data, size);
    };
    // Shown so that isVisible reports the buttons' real state.
    form->show();
    form->RzBitBtn2->click();
    EXPECT_TRUE(windowRanMeanwhile);
    EXPECT_GE(ticks.count, 2);
    EXPECT_TRUE(cancelOffered);
    EXPECT_EQ(messages, QStringList{message(QMessageBox::Warning, installFailureText(maintenance::kCancelledReason))});
    // The cancel stops the work inside step 1; no later step is announced.
    EXPECT_EQ(steps, QStringList{QStringLiteral("1 Verificando arquivo...")});
    // After the cancel the buttons swap back.
    EXPECT_TRUE(form->btnCancelar->isHidden());
    EXPECT_FALSE(form->RzBitBtn2->isHidden());
    expectIdle();
    expectEditionAsBefore();
}

// Once the new edition starts to take the edition's place the installation
// goes to its end: "Cancelar" no longer takes a click.
TEST_F(LeituraWindowTest, NoCancelOnceTheEditionIsBeingReplaced)
{
    chosen = newEdition(test::codedEdition(80));
    bool enabledWhileUpdating = true;
    // This handler reads the label and gauge as they stand when a step is announced, and acts only
    // on the first "Atualizando informações..." step, the one at gauge 2.
    QObject::connect(form.get(), &TfrmLeitura::stepShown, form.get(), [&](const QString&, int) {
        if (form->lbLeitura->text() == QStringLiteral("Atualizando informações...") && form->Gauge1->value() == 2) {
            enabledWhileUpdating = form->btnCancelar->isEnabled();
            form->btnCancelar->click(); // too late: ignored
        }
    });
    form->RzBitBtn2->click();
    EXPECT_FALSE(enabledWhileUpdating);
    // The ignored click leaves the install to finish: the program ends and 812 is in use.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(main->edition().params().number, 812);
}
