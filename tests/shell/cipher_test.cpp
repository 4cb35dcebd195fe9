/*
 * Checks the description cipher: encodeDescription writes a start value as a hex pair, then one
 * upper-case hex pair per byte, each chained to the pair before it and xored with a repeating key
 * character, while decodeDescription and Crypt::tryDecode read such text back. Table cases fix the
 * rules for odd, short, empty and non-hex input, and loops over random texts and every start value
 * show which bytes come back. Crypt wraps both behind action letters, returns the source unchanged
 * on a clear edition and counts its own failed decodings.
 */
#include "shell/cipher.h"
#include "shell/codec.h"

#include <gtest/gtest.h>

#include <random>

using namespace farq;

namespace {

// Reads the pair at index as a hex number; index 0 is the start value and index n the n-th coded
// byte.
int hexPair(const QByteArray& coded, int index) { return coded.mid(2 * index, 2).toInt(nullptr, 16); }

} // namespace

TEST(CipherEncode, WritesStartValueThenOnePairPerCharacterInUpperCase)
{
    // "A" (65) from start 0: ((0 + 65) mod 255) xor 'Q' (81) = 16.
    EXPECT_EQ(encodeDescription("A", 0), QByteArray("0010"));
    // From start 0xFE: (254 + 65) mod 255 = 64, xor 81 = 17.
    EXPECT_EQ(encodeDescription("A", 0xFE), QByteArray("FE11"));
    const QByteArray coded = encodeDescription(toCp1252(QStringLiteral("Dipirona Sódica")), 171);
    // Dipirona Sódica is 15 characters of one CP1252 byte each, so 15 pairs follow the start pair.
    EXPECT_EQ(coded.size(), 2 * 15 + 2);
    EXPECT_EQ(coded, coded.toUpper());
    // Empty input gives empty output, without even a start pair.
    EXPECT_TRUE(encodeDescription("", 5).isEmpty());
}

TEST(CipherEncode, FourteenthCharacterReusesTheFirstKeyCharacter)
{
    const QByteArray plain(14, 'x');
    const QByteArray coded = encodeDescription(plain, 33);
    // Pairs 1 and 14 use the same key character and pair 13 another, so the key repeats every 13
    // characters.
    const int o13 = hexPair(coded, 13);
    EXPECT_EQ(hexPair(coded, 14), ((o13 + 'x') % 255) ^ 'Q');
    const int o0 = hexPair(coded, 0);
    EXPECT_EQ(hexPair(coded, 1), ((o0 + 'x') % 255) ^ 'Q');
    EXPECT_EQ(hexPair(coded, 13), ((hexPair(coded, 12) + 'x') % 255) ^ 'K');
}

struct DecodeCase {
    const char* name;
    QByteArray coded;
    bool ok;
    QByteArray plain;
};

class CipherDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CipherDecode, FollowsTheRules)
{
    const DecodeCase& c = GetParam();
    // Preset to a stale value, so each case also checks that out is replaced, with empty text on
    // failure.
    QByteArray out("stale");
    EXPECT_EQ(decodeDescription(c.coded.constData(), c.coded.size(), out), c.ok);
    EXPECT_EQ(out, c.plain);
    // The same from the stored text, each byte one character.
    QString plain(QStringLiteral("stale"));
    EXPECT_EQ(Crypt::tryDecode(QString::fromLatin1(c.coded), plain), c.ok);
    EXPECT_EQ(plain, fromCp1252(c.plain));
}

// A trailing odd digit is dropped, but a start pair with no full pair after it fails, as does a
// non-hex byte anywhere; a coded zero byte decodes to 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, CipherDecode,
    ::testing::Values(DecodeCase{"simple", "0010", true, "A"}, DecodeCase{"lowerCaseHex", "fe11", true, "A"},
                      DecodeCase{"oddLengthLosesLastCharacter", "00107", true, "A"}, DecodeCase{"empty", "", true, ""},
                      DecodeCase{"onlyTheStartPair", "00", false, ""},
                      DecodeCase{"startPairAndOneDigit", "001", false, ""},
                      DecodeCase{"nonHexDigit", "00G0", false, ""}, DecodeCase{"nonHexInStart", "Z010", false, ""},
                      DecodeCase{"latinLetterIsNoHexDigit",
                                 "00\xe9"
                                 "10",
                                 false, ""},
                      DecodeCase{"highByteInStart",
                                 "\xc1"
                                 "010",
                                 false, ""},
                      DecodeCase{"codeZeroComesBackAs255", encodeDescription(QByteArray(1, '\0'), 40), true,
                                 QByteArray(1, char(255))}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CipherDecode, RandomTextsRoundTripWhateverTheStartValue)
{
    std::mt19937 rng(12345);
    for (int i = 0; i < 500; ++i) {
        // Lengths run from 1 to 120 and bytes from 1 to 254, leaving out 0 and 255, whose losses
        // the other tests show; the fixed seed makes the run repeatable.
        QByteArray plain(1 + int(rng() % 120), ' ');
        for (char& c : plain)
            c = static_cast<char>(1 + rng() % 254);
        const QByteArray coded = encodeDescription(plain, int(rng() % 256));
        QByteArray out;
        ASSERT_TRUE(decodeDescription(coded.constData(), coded.size(), out));
        ASSERT_EQ(out, plain);
    }
}

TEST(CipherDecode, CodeAfterAPairOf255IsTheOnlyOtherLoss)
{
    // The chained sum is taken modulo 255, so a character 255 right after a
    // pair of value 255 cannot be told from code 0; every other byte from 1
    // to 255 comes back whatever the pair before it.
    for (int start = 0; start < 256; ++start)
        for (int code = 1; code < 256; ++code) {
            const QByteArray plain(1, static_cast<char>(code));
            const QByteArray coded = encodeDescription(plain, start);
            QByteArray out;
            ASSERT_TRUE(decodeDescription(coded.constData(), coded.size(), out));
            if (start == 255 && code == 255)
                EXPECT_EQ(out, QByteArray(1, '\0'));
            else
                ASSERT_EQ(out, plain) << start << " " << code;
        }
}

TEST(Crypt, ClearEditionReturnsTheSourceForEveryAction)
{
    // A clear edition returns the source for any action, even text that is not valid hex, and
    // counts no failure.
    Crypt crypt(false);
    for (const char* action : {"C", "D", "X", ""})
        EXPECT_EQ(crypt(QString::fromLatin1(action), QStringLiteral("Dipirona 500")), QStringLiteral("Dipirona 500"));
    EXPECT_EQ(crypt(QStringLiteral("D"), QStringLiteral("zz")), QStringLiteral("zz"));
    EXPECT_EQ(crypt.failures(), 0);
}

TEST(Crypt, CodedEditionEncodesAndDecodesInEitherCase)
{
    Crypt crypt(true);
    const QString plain = QStringLiteral("Laboratório D'Ávila – “Ltda.” €");
    // Lower-case actions act like upper-case ones and decoding takes hex in either case; every
    // character here, curly quotes, dash and euro sign included, takes one pair.
    for (const char* encodeAction : {"C", "c"}) {
        const QString coded = crypt(QString::fromLatin1(encodeAction), plain);
        EXPECT_EQ(coded.size(), 2 * plain.size() + 2);
        EXPECT_EQ(crypt(QStringLiteral("D"), coded), plain);
        EXPECT_EQ(crypt(QStringLiteral("d"), coded.toLower()), plain);
    }
    // On a coded edition the unknown action X gives empty text, where a clear edition returned the
    // source.
    EXPECT_EQ(crypt(QStringLiteral("X"), plain), QString());
    EXPECT_EQ(crypt(QStringLiteral("D"), QString()), QString());
}

TEST(Crypt, TwoEncodingsOfOneTextUsuallyDiffer)
{
    Crypt crypt(true);
    const QString plain = QStringLiteral("Omeprazol 20 mg");
    int different = 0;
    for (int i = 0; i < 20; ++i)
        different += crypt(QStringLiteral("C"), plain) != crypt(QStringLiteral("C"), plain);
    // More than 10 of the 20 comparisons must differ, not all of them.
    EXPECT_GT(different, 10);
}

TEST(Crypt, FailedDecodingIsCountedByItsCryptAndGivesEmptyText)
{
    Crypt crypt(true);
    EXPECT_EQ(crypt(QStringLiteral("D"), QStringLiteral("AB")), QString());
    EXPECT_EQ(crypt.failures(), 1);
    // The non-hex byte makes this the second failure; decoding empty text succeeds, so the count
    // stays at 2.
    EXPECT_EQ(crypt.decode(QStringLiteral("00ÿ1")), QString());
    EXPECT_EQ(crypt(QStringLiteral("D"), QString()), QString());
    EXPECT_EQ(crypt.failures(), 2);
    const Crypt another(true); // another operation's count starts at 0
    EXPECT_EQ(another.failures(), 0);
    EXPECT_EQ(kDecryptError, QStringLiteral("Decrypt error"));
    // The wording turns plural with the count.
    EXPECT_EQ(decodeFailureMessage(1),
              QStringLiteral("Decrypt error: 1 descrição codificada não pôde ser decodificada e ficou em branco."));
    EXPECT_EQ(decodeFailureMessage(774), QStringLiteral("Decrypt error: 774 descrições codificadas não puderam ser "
                                                        "decodificadas e ficaram em branco."));
}
