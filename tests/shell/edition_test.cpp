/*
 * Checks the edition layer on fixture databases copied by test::editionCopy. It covers the title
 * built by editionTitle with its fixed date format, which edition numbers count as coded, and
 * opening clear and coded editions. It also covers saving the state column, quoting text into SQL,
 * the parameters editor, and the ORDER BY clause each list uses. Edition::open comes before db(),
 * params(), saveState() or title() are used. Saved state is checked by reading it back from the
 * database, not only from memory.
 */
#include "catalogue/edition.h"
#include "maintenance/parameters.h"
#include "shell/ordering.h"
#include "support/edition_fixture.h"

#include <gtest/gtest.h>

using namespace farq;

TEST(EditionTitle, JoinsThePiecesWithTwoBlanksAfterEstado)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    EditionParams p;
    p.number = 812;
    p.date = QDate(2026, 11, 1);
    p.state = QStringLiteral("MG");
    // Pieces joined with " - "; the state follows "Estado" after two blanks, and the date comes
    // from br's short format.
    EXPECT_EQ(editionTitle(p, br),
              QStringLiteral("Revista Eletrônica Versão 8.1 - Edição 812 - Atualizada em %1 - Estado  MG")
                  .arg(br.toString(QDate(2026, 11, 1), QLocale::ShortFormat)));
}

// The title's date follows the program's own regional settings, not the
// machine's: a Brazilian user reads 01/11/2026 whatever the system says.
TEST(EditionTitle, DateReadsTheSameUnderEverySystemLocale)
{
    EditionParams p;
    p.number = 812;
    p.date = QDate(2026, 11, 1);
    p.state = QStringLiteral("SP");
    // The default locale is saved and put back at the end so later tests in the process see the
    // one they started with.
    const QLocale before;
    for (const QLocale& system : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::German)}) {
        // Each pass changes the process default locale; neither the title nor shortDate may move
        // with it.
        QLocale::setDefault(system);
        EXPECT_EQ(editionTitle(p),
                  QStringLiteral("Revista Eletrônica Versão 8.1 - Edição 812 - Atualizada em 01/11/2026 - Estado  SP"))
            << qPrintable(system.name());
        // Day and month are padded to two digits: 9 March 2027 gives 09/03/2027.
        EXPECT_EQ(shortDate(QDate(2027, 3, 9)), QStringLiteral("09/03/2027")) << qPrintable(system.name());
    }
    QLocale::setDefault(before);
}

TEST(EditionTitle, NullPiecesAreEmpty)
{
    // A default EditionParams has no number, date or state. Each becomes empty while separators
    // and blanks stay, hence "Edição  -" with two blanks and a title ending in "Estado  ".
    EXPECT_EQ(editionTitle(EditionParams{}),
              QStringLiteral("Revista Eletrônica Versão 8.1 - Edição  - Atualizada em  - Estado  "));
}

TEST(EditionCoding, EditionsAfter811AreCoded)
{
    // The cut lies between 811 and 812: numbers above 811 are coded, 811 and below are not, and a
    // missing number counts as clear.
    struct Case {
        std::optional<int> number;
        bool coded;
    } cases[] = {{811, false}, {812, true}, {700, false}, {900, true}, {std::nullopt, false}};
    for (const Case& c : cases) {
        EditionParams p;
        p.number = c.number;
        // value_or(-1) labels the missing-number row in a failure message.
        EXPECT_EQ(isCodedEdition(p), c.coded) << c.number.value_or(-1);
    }
}

TEST(Edition, OpensClearAndCodedEditions)
{
    for (int number : {811, 812}) {
        // The same generated content under numbers 811 and 812, so only the number decides
        // coded().
        gen::GeneratorOptions o = test::clearEdition(80);
        o.edition = number;
        Edition e;
        e.open(test::editionCopy(o));
        EXPECT_EQ(e.coded(), number == 812);
        EXPECT_EQ(e.savedState(), QStringLiteral("SP"));
        EXPECT_TRUE(e.title().startsWith(
            QStringLiteral("Revista Eletrônica Versão 8.1 - Edição %1 - Atualizada em ").arg(number)));
        EXPECT_TRUE(e.title().endsWith(QStringLiteral(" - Estado  SP")));
        // Names decode to the same clear text in both.
        const DataSet labs =
            e.db().query(QStringLiteral("select FARLABDESCRICAO from FARLABORATORIOS where FARLABCODIGO = '001'"));
        EXPECT_EQ(e.crypt().decode(labs.row(0).text(QStringLiteral("FARLABDESCRICAO"))),
                  QStringLiteral("Laboratório D'Ávila Ltda."));
    }
}

TEST(Edition, SavingTheStateWritesOnlyThatColumn)
{
    Edition e;
    e.open(test::editionCopy(test::codedEdition(80)));
    const EditionParams before = e.params();
    QStringList sent;
    // Only statements of kind Statement are recorded, so the check sees exactly what saveState
    // sent.
    e.db().setStatementObserver([&](EditionDatabase::Sent kind, const QString& sql) {
        if (kind == EditionDatabase::Sent::Statement)
            sent << sql;
    });
    e.saveState(QStringLiteral("MG"));
    // One UPDATE of the state column on the parameters row with ID 1, the value quoted.
    EXPECT_EQ(sent, QStringList{QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'MG' WHERE ID = 1")});
    EXPECT_EQ(e.savedState(), QStringLiteral("MG"));
    // Number and date keep their values across the save, while the title picks up the new state.
    EXPECT_EQ(e.params().number, before.number);
    EXPECT_EQ(e.params().date, before.date);
    EXPECT_TRUE(e.title().endsWith(QStringLiteral(" - Estado  MG")));
}

TEST(Edition, UnknownStateIsRefusedAndNothingChanges)
{
    Edition e;
    e.open(test::editionCopy(test::clearEdition(80)));
    // An unknown code, an empty text and a text holding a quote are each refused with
    // DatabaseError.
    for (const char* bad : {"XX", "", "S'P"})
        EXPECT_THROW(e.saveState(QString::fromLatin1(bad)), DatabaseError) << bad;
    // Reading the parameters again from the database shows nothing was written, not just that a
    // cached value held.
    e.reloadParams();
    EXPECT_EQ(e.savedState(), QStringLiteral("SP"));
}

// The user's text in a statement: one literal, whatever it holds. A null
// character would end the statement where the engine reads it.
TEST(SqlQuote, TheTextStaysOneLiteral)
{
    struct Case {
        QString text;
        QString literal;
    };
    // Each text with the literal sqlQuote must make. Quotes inside are doubled and a null QString
    // gives ''. A null character becomes U+FFFD, so the text after it stays inside the quotes.
    const Case cases[] = {
        {QStringLiteral("SP"), QStringLiteral("'SP'")},
        {QString(), QStringLiteral("''")},
        {QStringLiteral("D'Ávila"), QStringLiteral("'D''Ávila'")},
        {QStringLiteral("' or ''='"), QStringLiteral("''' or ''''='''")},
        {QStringLiteral("S") + QChar(u'\0') + QStringLiteral("' --"), QStringLiteral("'S\uFFFD'' --'")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqlQuote(c.text), c.literal) << qPrintable(c.text);

    // The same literals run against FARESTADOS. Only "SP" counts one row, and the quote-laden
    // texts match none, so none of them changed the statement's shape.
    Edition e;
    e.open(test::editionCopy(test::clearEdition(40)));
    for (const Case& c : cases) {
        const DataSet ds =
            e.db().query(QStringLiteral("select count(*) N from FARESTADOS where ESTADO = ") + sqlQuote(c.text));
        EXPECT_EQ(ds.row(0).integer(QStringLiteral("N")), c.text == QLatin1String("SP") ? 1 : 0) << qPrintable(c.text);
    }
}

TEST(ParametersEditor, SavesOnlyAfterAChange)
{
    Edition e;
    e.open(test::editionCopy(test::clearEdition(80)));
    ParametersEditor editor(e);
    // The state list comes from the edition; the fixture holds more than 20.
    EXPECT_GT(editor.states().size(), 20u);
    EXPECT_EQ(editor.current(), QStringLiteral("SP"));
    // save returns false when nothing was picked.
    EXPECT_FALSE(editor.save()); // nothing picked: nothing written
    // Picking the state already saved does not count as an edit.
    editor.pick(QStringLiteral("SP"));
    EXPECT_FALSE(editor.editing());
    editor.pick(QStringLiteral("ZF"));
    EXPECT_TRUE(editor.editing());
    // After a real change, save returns true and writes it.
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(e.savedState(), QStringLiteral("ZF"));
    // The four column headings of the state list, in this order.
    EXPECT_EQ(ParametersEditor::columnTitles(), (QStringList{"ESTADO", "DESCRICAO", "ALIQUOTA", "ALIQUOTA GENÉRICO"}));
}

TEST(ParametersEditor, PickWithoutSaveWritesNothing)
{
    // One path for two openings: the first Edition and its editor are destroyed at the end of the
    // block with the pick unsaved.
    const QString path = test::editionCopy(test::clearEdition(80));
    {
        Edition e;
        e.open(path);
        ParametersEditor editor(e);
        editor.pick(QStringLiteral("RJ"));
    }
    Edition again;
    again.open(path);
    EXPECT_EQ(again.savedState(), QStringLiteral("SP"));
}

TEST(Ordering, CodedEditionsOrderBySortPosition)
{
    using ordering::List;
    struct Case {
        List list;
        const char* coded;
        const char* clear;
    } cases[] = {
        {List::MediPrices, " ORDER BY NOVA_ORDEM", " order by FarPreMedic, FarLabDescricao, FarAprDescricao"},
        {List::EanResults, " ORDER BY NOVA_ORDEM ", " ORDER BY farmeddescricao "},
        {List::MatLabPrices, " ORDER BY NOVA_ORDEM", "  order by FarPreLabor, FarMedDescricao, FarAprDescricao"},
        {List::ExportProducts, "   order by NOVA_ORDEM ", "   order by FARMEDDESCRICAO "},
        {List::MateTissLaboratories, " ORDER BY NOVA_ORDEM", " Order by A.farlabdescricao"},
        {List::ReportProducts, " order by FarMedicamentos.NOVA_ORDEM", " order by farmedicamentos.FarMedDescricao"},
    };
    for (const Case& c : cases) {
        // Clauses are compared exactly, blanks and letter case included: "S" gives the NOVA_ORDEM
        // form and "N" the clear one.
        EXPECT_EQ(ordering::orderBy(c.list, QStringLiteral("S")), QLatin1String(c.coded));
        EXPECT_EQ(ordering::orderBy(c.list, QStringLiteral("N")), QLatin1String(c.clear));
        // Only "N" means clear.
        EXPECT_EQ(ordering::orderBy(c.list, QString()), QLatin1String(c.coded));
    }
}
