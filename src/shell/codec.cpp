/*
 * Converts between Windows-1252 bytes and QString one character at a time, with one output byte or
 * character per input. Bytes below 0x80 and from 0xA0 up keep their number as the character code;
 * the 32 bytes 0x80..0x9F go through kHigh, and encoding searches kHigh back. Every encoder shares
 * cp1252Byte's rule, writing '?' where a character has no byte.
 */
#include "shell/codec.h"

#include <array>

namespace farq {
namespace {

// 0x80..0x9F of Windows-1252; undefined slots keep their own code.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString fromCp1252(const char* data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // Example: byte 0xE9 becomes U+00E9 as it is, while byte 0x85 reads kHigh[5].
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

int cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // A match at index i is byte 0x80 + i.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return 0x80 + i;
    return -1;
}

void appendCp1252(QByteArray& out, QStringView text)
{
    const qsizetype at = out.size();
    // Grown first, so writeCp1252 finds exactly text.size() bytes of room past the old end.
    out.resize(at + text.size());
    writeCp1252(out.data() + at, text);
}

char* writeCp1252(char* dst, QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Skips the table search for the directly mapped ranges; the bytes match toCp1252's.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            dst[i] = static_cast<char>(u);
        } else {
            const int b = cp1252Byte(text[i]);
            dst[i] = static_cast<char>(b < 0 ? '?' : b);
        }
    }
    return dst + text.size();
}

QByteArray toCp1252(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = cp1252Byte(text[i]);
        dst[i] = static_cast<char>(b < 0 ? '?' : b);
    }
    return out;
}

} // namespace farq
