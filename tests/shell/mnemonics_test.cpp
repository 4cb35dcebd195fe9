// Menu accelerators: one letter per caption of a menu, the captions shown as
// written.
#include "shell/mnemonics.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace farq;

// Each menu must come back the same size, show every caption unchanged once the markup is
// stripped, and give every caption a distinct ASCII letter.
TEST(Mnemonics, EveryCaptionGetsALetterOfItsOwnAndShowsAsWritten)
{
    const QStringList menus[] = {
        {"Medicamentos", "Materiais", "Soluções", "Manutenção", "Manuais", "Sair"},
        {"Laboratório", "Medicamento", "Substância", "Código Farmaquion", "Código EAN/TISS", "Consulta por Código TISS",
         "Consulta código TUSS", "Consulta por Código TUSS", "Relatório de Preços"},
        {"Leitura Nova Edição", "Paramêtros", "Exportação Medicamentos", "Exportação Solução", "Exportação Material",
         "Excluídos", "Incluídos"},
    };
    for (const QStringList& captions : menus) {
        const QStringList marked = withMnemonics(captions);
        ASSERT_EQ(marked.size(), captions.size());
        // The set is rebuilt for each menu, so the same letter may serve in two menus; letters
        // only have to differ within one menu.
        QSet<QChar> letters;
        for (qsizetype i = 0; i < marked.size(); ++i) {
            EXPECT_EQ(shownCaption(marked[i]), captions[i]);
            const QChar letter = mnemonicOf(marked[i]);
            EXPECT_FALSE(letter.isNull()) << qPrintable(marked[i]);
            EXPECT_LT(letter.unicode(), 128) << qPrintable(marked[i]); // a key types it as it is
            EXPECT_FALSE(letters.contains(letter)) << qPrintable(marked[i]);
            letters.insert(letter);
        }
    }
}

// In the first case, "Medicamentos" takes M, "Materiais" finds M used and takes a, "Manutenção"
// skips M and a for n, "Sair" takes S, and "Soluções" falls to o.
TEST(Mnemonics, InitialsFirstThenAnyFreeLetter)
{
    struct Case {
        QStringList captions;
        QStringList marked;
    } cases[] = {
        {{"Medicamentos", "Materiais", "Manutenção", "Sair", "Soluções"},
         {"&Medicamentos", "M&ateriais", "Ma&nutenção", "&Sair", "S&oluções"}},
        {{"Código Farmaquion", "Código EAN/TISS"}, {"&Código Farmaquion", "Código &EAN/TISS"}},
        // Accented letters never serve: "Ó" is passed over for the "t".
        {{"Ótimo", "O"}, {"Ó&timo", "&O"}},
        // A caption with no free letter stays without one; "&" shows as written.
        {{"A", "A", "P&D"}, {"&A", "A", "&P&&D"}},
    };
    // Every marked caption must also show as one of the input captions, so "&P&&D" displays as
    // "P&D".
    for (const Case& c : cases) {
        EXPECT_EQ(withMnemonics(c.captions), c.marked) << qPrintable(c.captions.join('|'));
        for (const QString& m : c.marked)
            EXPECT_TRUE(c.captions.contains(shownCaption(m))) << qPrintable(m);
    }
    // A doubled ampersand is a literal character, not a marker, so "P&&D" carries no letter and
    // yields a null QChar.
    EXPECT_EQ(mnemonicOf(QStringLiteral("&P&&D")), QLatin1Char('P'));
    EXPECT_EQ(mnemonicOf(QStringLiteral("P&&D")), QChar());
    EXPECT_EQ(shownCaption(QStringLiteral("P&&D")), QStringLiteral("P&D"));
}
