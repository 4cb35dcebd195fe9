#include "shell/cipher.h"

#include "shell/codec.h"

#include <QRandomGenerator>
#include <QVarLengthArray>

#include <array>
#include <type_traits>

namespace farq {
namespace {

constexpr int kKeyLength = 13;

constexpr std::array<signed char, 256> makeHexTable()
{
    std::array<signed char, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] = static_cast<signed char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = static_cast<signed char>(c - 'a' + 10);
    return t;
}
constexpr std::array<signed char, 256> kHex = makeHexTable();
constexpr char kDigits[] = "0123456789ABCDEF";

// The value of the hex pair at p, or -1 (past the end, or not two hex
// digits). Characters beyond ASCII are no hex digits.
template <typename Char>
inline int pairAt(const Char* s, qsizetype p, qsizetype size)
{
    if (p + 1 >= size)
        return -1;
    const auto hi = static_cast<std::make_unsigned_t<Char>>(s[p]);
    const auto lo = static_cast<std::make_unsigned_t<Char>>(s[p + 1]);
    if (hi > 0xFF || lo > 0xFF)
        return -1;
    const int h = kHex[hi];
    const int l = kHex[lo];
    return (h < 0 || l < 0) ? -1 : (h << 4) | l;
}

// Decodes size characters of s into out, which has room for size / 2
// bytes; the number of bytes, or -1 when s is not a coded description.
template <typename Char>
qsizetype decodeInto(const Char* s, qsizetype size, char* out)
{
    if (size == 0)
        return 0;
    int o = pairAt(s, 0, size);
    if (o < 0)
        return -1;
    qsizetype n = 0;
    qsizetype p = 2; // zero-based position of the next pair
    int k = 0;
    // The loop body runs at least once and reads the pair at p, so a value
    // of length 2 fails here; an odd last character is never read.
    do {
        const int b = pairAt(s, p, size);
        if (b < 0)
            return -1;
        const int t = b ^ static_cast<unsigned char>(kCipherKey[k]);
        k = k + 1 == kKeyLength ? 0 : k + 1;
        const int code = o < t ? t - o : t + 255 - o;
        out[n++] = static_cast<char>(code);
        o = b;
        p += 2;
    } while (p + 1 < size);
    return n;
}

} // namespace

QByteArray encodeDescription(const QByteArray& plain, int start)
{
    if (plain.isEmpty())
        return {};
    QByteArray out;
    out.resize(2 * plain.size() + 2);
    char* dst = out.data();
    int o = start & 0xFF;
    *dst++ = kDigits[o >> 4];
    *dst++ = kDigits[o & 15];
    int k = 0;
    for (char ch : plain) {
        const int code = static_cast<unsigned char>(ch);
        const int v = ((o + code) % 255) ^ static_cast<unsigned char>(kCipherKey[k]);
        k = (k + 1) % kKeyLength;
        *dst++ = kDigits[v >> 4];
        *dst++ = kDigits[v & 15];
        o = v;
    }
    return out;
}

bool decodeDescription(const char* s, qsizetype size, QByteArray& out)
{
    out.resize(size / 2);
    const qsizetype n = decodeInto(s, size, out.data());
    out.resize(n < 0 ? 0 : n);
    return n >= 0;
}

bool Crypt::tryDecode(const QString& coded, QString& plain)
{
    // Straight from the text's characters to the plain characters, through
    // bytes on the stack for the descriptions of usual length.
    QVarLengthArray<char, 512> bytes(coded.size() / 2);
    const qsizetype n = decodeInto(coded.utf16(), coded.size(), bytes.data());
    if (n < 0) {
        plain.clear();
        return false;
    }
    plain = fromCp1252(bytes.data(), n);
    return true;
}

QString Crypt::encode(const QString& plain)
{
    const int start = static_cast<int>(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(encodeDescription(toCp1252(plain), start));
}

QString Crypt::decode(const QString& source) const
{
    if (!coded_)
        return source;
    if (source.isEmpty())
        return {};
    QString plain;
    if (!tryDecode(source, plain)) {
        ++failures_;
        return {};
    }
    return plain;
}

QString Crypt::operator()(const QString& action, const QString& source) const
{
    if (!coded_)
        return source;
    if (source.isEmpty())
        return {};
    const QString a = action.toUpper();
    if (a == QLatin1String("C"))
        return encode(source);
    if (a == QLatin1String("D"))
        return decode(source);
    return {};
}

QString decodeFailureMessage(qint64 count)
{
    return kDecryptError + QStringLiteral(": ")
           + (count == 1
                  ? QStringLiteral("1 descrição codificada não pôde ser decodificada e ficou em branco.")
                  : QStringLiteral("%1 descrições codificadas não puderam ser decodificadas e ficaram em branco.")
                        .arg(count));
}

} // namespace farq
