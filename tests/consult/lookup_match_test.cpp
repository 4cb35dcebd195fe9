// How typed text finds the entries of a search field's list: accents and case
// aside, the names that begin with it first, then those that contain it.
#include "consult/lookup_match.h"

#include <gtest/gtest.h>

using namespace farq::consult;

namespace {

const std::vector<QString> kNames = {
    QStringLiteral("Captopril 119"),           // 0
    QStringLiteral("Cisplatina 10"),           // 1
    QStringLiteral("Ácido Acetilsalicílico"),  // 2
    QStringLiteral("Amoxicilina Triidratada"), // 3
    QStringLiteral("Acetilcisteína"),          // 4
    QStringLiteral("Vitamina C com ÁCIDO"),    // 5
    QStringLiteral("Cisplatina 10"),           // 6: the same name as 1
    QStringLiteral("  Dipirona Sódica "),      // 7: blanks around it
};

} // namespace

TEST(LookupMatch, FoldedKeysIgnoreAccentsCaseAndSurroundingBlanks)
{
    struct Case {
        const char* a;
        const char* b;
    } same[] = {
        {"Ácido", "acido"}, {"AÇÚCAR", "acucar"}, {"Sódica", "SODICA"}, {"  Dipirona ", "dipirona"},
        {"Pó", "po"},       {"Ênfase", "enfase"}, {"ãõâêô", "AOAEO"},
    };
    for (const Case& c : same)
        EXPECT_EQ(foldedKey(QString::fromUtf8(c.a)), foldedKey(QString::fromUtf8(c.b))) << c.a;
    EXPECT_NE(foldedKey(QStringLiteral("Captopril")), foldedKey(QStringLiteral("Captopril 1")));
    EXPECT_EQ(foldedKey(QStringLiteral("Vitamina C 500")), QStringLiteral("vitamina c 500"));
}

TEST(LookupMatch, BeginningsComeFirstThenNamesThatContainTheText)
{
    const LookupIndex index(kNames);
    struct Case {
        const char* typed;
        std::vector<int> shown;
    } cases[] = {
        {"C", {0, 1, 6, 2, 3, 4, 5, 7}}, // begins with C, then contains a c
        {"Ci", {1, 6, 2, 3, 4, 5}},      // the "C", "i": no Captopril
        {"Cis", {1, 6, 4}},              // Acetilcisteína contains "cis"
        {"amoxi", {3}},                  // case aside
        {"acido", {2, 5}},               // accents aside, the beginning first
        {"ÁCIDO ACETIL", {2}},
        {"dipi", {7}}, // blanks around the name do not hide it
        {"zzz", {}},
        {"", {}}, // nothing typed: nothing dropped down
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.matches(QString::fromUtf8(c.typed)), c.shown) << c.typed;
}

TEST(LookupMatch, TextNamesAnEntryOnlyWhenItIsItsName)
{
    const LookupIndex index(kNames);
    EXPECT_EQ(index.entryNamed(QStringLiteral("A")), -1);
    EXPECT_EQ(index.entryNamed(QStringLiteral("Amoxicilina")), -1); // a beginning, not a name
    EXPECT_EQ(index.entryNamed(QStringLiteral("amoxicilina triidratada")), 3);
    EXPECT_EQ(index.entryNamed(QStringLiteral("acido acetilsalicilico")), 2);
    EXPECT_EQ(index.entryNamed(QStringLiteral("Dipirona Sódica")), 7);
    EXPECT_EQ(index.entryNamed(QString()), -1);
    // Two entries of the same name: the one chosen wins, else the first.
    EXPECT_EQ(index.entryNamed(QStringLiteral("Cisplatina 10")), 1);
    EXPECT_EQ(index.entryNamed(QStringLiteral("Cisplatina 10"), 6), 6);
    EXPECT_EQ(index.entryNamed(QStringLiteral("Cisplatina 10"), 3), 1); // 3 has another name
    EXPECT_EQ(index.entryNamed(QStringLiteral("Cisplatina 10"), 99), 1);
}
