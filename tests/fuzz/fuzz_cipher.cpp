// The decoder of coded descriptions on any bytes an edition may hold: it
// never reads past the value, fails cleanly on what is not a coded value,
// and what it decodes encodes back to a value that decodes the same.
#include "shell/cipher.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that a read past the value is caught.
    char* value = static_cast<char*>(std::malloc(size ? size : 1));
    for (std::size_t i = 0; i < size; ++i)
        value[i] = static_cast<char>(data[i]);
    QByteArray plain;
    const bool ok = farq::decodeDescription(value, qsizetype(size), plain);
    if (!ok && !plain.isEmpty())
        std::abort(); // a failure gives an empty text
    if (ok && size >= 4 && plain.size() != qsizetype((size - 2) / 2))
        std::abort(); // one character per pair after the start pair
    if (ok && !plain.isEmpty()) {
        const int start = static_cast<unsigned char>(data[0]);
        const QByteArray again = farq::encodeDescription(plain, start);
        QByteArray back;
        if (!farq::decodeDescription(again.constData(), again.size(), back))
            std::abort();
        // Decoding a value the program wrote changes nothing more.
        const QByteArray twice = farq::encodeDescription(back, start);
        QByteArray third;
        if (!farq::decodeDescription(twice.constData(), twice.size(), third) || third != back)
            std::abort();
    }
    // The QString path the pages use: the same verdict.
    QString text;
    const bool viaText = farq::Crypt::tryDecode(QString::fromLatin1(value, qsizetype(size)), text);
    std::free(value);
    if (viaText != ok && size > 0) {
        // Bytes above 0x7F are no hex digits either way.
        std::abort();
    }
    farq::Crypt crypt(true);
    (void)crypt(QStringLiteral("D"), text);
    return 0;
}
