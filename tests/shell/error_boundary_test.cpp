// The windows' one error boundary: a failure raised by an event handler is
// shown with its message and the program goes on; the consultation page on an
// edition that lacks a price column is the drill.
#include "app/application.h"
#include "catalogue/edition.h"
#include "consult/page_catalogue.h"
#include "consult/ui/consult_page.h"
#include "shell/cipher.h"
#include "support/boundary_messages.h"
#include "support/edition_fixture.h"
#include "support/undecodable_names.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace farq;

namespace {

// A button that runs whatever the test gives it.
struct FailingButton {
    FailingButton()
    {
        QObject::connect(&button, &QPushButton::clicked, [this] {
            ++clicks;
            if (fail)
                fail();
        });
        button.show();
    }
    QPushButton button{QStringLiteral("Executar")};
    std::function<void()> fail;
    int clicks = 0;
};

} // namespace

TEST(ErrorBoundary, ShowsTheMessageOfAFailedHandlerAndTheProgramGoesOn)
{
    struct Case {
        const char* thrown;
        std::function<void()> fail;
        QString shown;
    };
    const Case cases[] = {
        {.thrown = "Error",
         .fail = [] { throw Error(QStringLiteral("Não foi possível gravar o arquivo")); },
         .shown = QStringLiteral("Não foi possível gravar o arquivo")},
        {.thrown = "DatabaseError",
         .fail = [] { throw DatabaseError(QStringLiteral("lock conflict on no wait transaction")); },
         .shown = QStringLiteral("lock conflict on no wait transaction")},
        {.thrown = "NoSuchColumn",
         .fail = [] { throw NoSuchColumn(QStringLiteral("FARPREALIQ2")); },
         .shown = QStringLiteral("A coluna FARPREALIQ2 não existe nesta edição")},
        {.thrown = "a standard exception",
         .fail = [] { throw std::length_error("vector::reserve"); },
         .shown = QStringLiteral("Erro inesperado: vector::reserve")},
    };
    FailingButton b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thrown);
        test::BoundaryMessages shown;
        b.fail = c.fail;
        QTest::mouseClick(&b.button, Qt::LeftButton);
        EXPECT_EQ(shown.texts, QStringList{c.shown});
        EXPECT_EQ(shown.titles, QStringList{ui::kErrorTitle});
        // The button answers the next click as before.
        EXPECT_FALSE(b.button.isDown());
        b.fail = nullptr;
        const int before = b.clicks;
        QTest::mouseClick(&b.button, Qt::LeftButton);
        EXPECT_EQ(b.clicks, before + 1);
        EXPECT_EQ(shown.texts.size(), 1);
    }
}

TEST(ErrorBoundary, CatchesQueuedCallsAndKeysToo)
{
    test::BoundaryMessages shown;
    QTimer::singleShot(0, [] { throw DatabaseError(QStringLiteral("na fila")); });
    QTest::qWait(20);
    QLineEdit field;
    field.show();
    QObject::connect(&field, &QLineEdit::returnPressed, [] { throw Error(QStringLiteral("ao teclar Enter")); });
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(shown.texts, (QStringList{QStringLiteral("na fila"), QStringLiteral("ao teclar Enter")}));
}

TEST(ErrorBoundary, AFailureWhileOneIsShownDoesNotOpenAnother)
{
    // A window that fails again while the message box runs its own event
    // loop (painting behind the box, say) gives one box, not a cascade.
    QStringList texts;
    const ui::Application::ErrorHandler previous =
        std::exchange(ui::Application::errorHandler(), [&texts](const QString&, const QString& text) {
            texts << text;
            if (texts.size() > 1)
                return;
            QTimer::singleShot(0, [] { throw Error(QStringLiteral("de novo")); });
            QTest::qWait(20); // the box's event loop
        });
    FailingButton b;
    b.fail = [] { throw Error(QStringLiteral("primeira")); };
    QTest::mouseClick(&b.button, Qt::LeftButton);
    EXPECT_EQ(texts, QStringList{QStringLiteral("primeira")});
    // Once the box is closed the next failure is shown again.
    ui::Application::errorHandler() = [&texts](const QString&, const QString& text) { texts << text; };
    QTest::mouseClick(&b.button, Qt::LeftButton);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("primeira"), QStringLiteral("primeira")}));
    ui::Application::errorHandler() = previous;
}

TEST(ErrorBoundary, PageOnAnEditionWithoutAPriceColumnShowsWhichAndTheWindowGoesOn)
{
    const QString path = test::editionCopy(test::clearEdition());
    Edition edition;
    edition.open(path);
    edition.db().execute(QStringLiteral("ALTER TABLE FARPRECOS DROP FARPREALIQ1")); // the 18 % consumer price

    ui::SharedValues shared;
    ui::WindowContext context{edition, shared};
    ui::ConsultPage form(context, consult::medicinesByProduct());
    form.resize(1100, 700);
    form.show();
    for (std::size_t i = 0; i < form.entries().size(); ++i)
        if (form.entries()[i].code.trimmed() == QLatin1String(gen::known::kProductMulti))
            form.selectEntry(int(i));
    ASSERT_EQ(form.stateField()->currentText(), QStringLiteral("São Paulo")); // 18 %
    QToolButton* execute = form.findChild<QToolButton*>(QStringLiteral("SpeedButton6"));
    ASSERT_NE(execute, nullptr);

    test::BoundaryMessages shown;
    QTest::mouseClick(execute, Qt::LeftButton);
    EXPECT_EQ(shown.texts, QStringList{QStringLiteral("A coluna FARPREALIQ1 não existe nesta edição")});
    EXPECT_EQ(shown.titles, QStringList{ui::kErrorTitle});
    EXPECT_TRUE(form.editor()->isHidden());
    EXPECT_TRUE(form.editor()->toPlainText().isEmpty());

    // A 17 % state reads another column: the same window writes its page.
    form.stateField()->setCurrentIndex(form.stateField()->findText(QStringLiteral("Mato Grosso do Sul")));
    QTest::mouseClick(execute, Qt::LeftButton);
    EXPECT_EQ(shown.texts.size(), 1);
    EXPECT_FALSE(form.editor()->isHidden());
    EXPECT_TRUE(form.editor()->toPlainText().startsWith(QStringLiteral("Laboratório ( ICMS 17")))
        << form.editor()->toPlainText().left(80).toStdString();
}

// Names that cannot be decoded: one message per operation with their number
// (opening the page, running it), not one box per name, and the page is
// still written with those names empty.
TEST(ErrorBoundary, UndecodableNamesAreReportedOncePerOperationWithTheirCount)
{
    Edition edition;
    edition.open(test::undecodableNamesEdition());
    ui::SharedValues shared;
    ui::WindowContext context{edition, shared};
    const QRegularExpression once(QStringLiteral(
        "^Decrypt error: ([1-9][0-9]*) descrições codificadas não puderam ser decodificadas e ficaram em branco\\.$"));

    test::BoundaryMessages shown;
    std::unique_ptr<ui::ConsultPage> form;
    FailingButton open; // the menu command that opens the page
    open.fail = [&] { form = std::make_unique<ui::ConsultPage>(context, consult::medicinesByProduct()); };
    QTest::mouseClick(&open.button, Qt::LeftButton);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(shown.texts.size(), 1) << qPrintable(shown.texts.join('\n').left(2000));
    EXPECT_TRUE(once.match(shown.texts.first()).hasMatch()) << qPrintable(shown.texts.first());

    form->resize(1100, 700);
    form->show();
    for (std::size_t i = 0; i < form->entries().size(); ++i)
        if (form->entries()[i].code.trimmed() == QLatin1String(gen::known::kProductMulti))
            form->selectEntry(int(i));
    QToolButton* execute = form->findChild<QToolButton*>(QStringLiteral("SpeedButton6"));
    ASSERT_NE(execute, nullptr);
    QTest::mouseClick(execute, Qt::LeftButton);
    ASSERT_EQ(shown.texts.size(), 2) << qPrintable(shown.texts.join('\n').left(2000));
    EXPECT_TRUE(once.match(shown.texts.last()).hasMatch()) << qPrintable(shown.texts.last());
    // The page is written: its rows with their prices, the names empty.
    EXPECT_FALSE(form->editor()->isHidden());
    const QString page = form->editor()->toPlainText();
    EXPECT_TRUE(page.startsWith(QStringLiteral("Laboratório ( ICMS 18"))) << qPrintable(page.left(200));
    EXPECT_TRUE(page.contains(QStringLiteral("   .........."))) << qPrintable(page.left(400));
    EXPECT_GT(page.count(QStringLiteral("812....")), 1);
}
