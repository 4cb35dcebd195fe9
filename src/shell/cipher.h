#pragma once
// The cipher of coded descriptions: a keyed, chained hexadecimal code with a
// random start value. Texts are handled as Windows-1252 characters.
#include <QByteArray>
#include <QString>

namespace farq {

inline constexpr char kCipherKey[] = "QUOLTRAVIMESK";

// Encodes bytes with the given start value (0..255): 2n + 2 upper-case hex
// digits. An empty text gives an empty value.
QByteArray encodeDescription(const QByteArray& plain, int start);
// Decodes a coded value. Returns false on a non-hex digit or a missing pair
// (a value of length 2 among them); `out` is then empty.
bool decodeDescription(const char* coded, qsizetype size, QByteArray& out);

// The program's Crypt: decodes or encodes when the edition is coded, returns
// the source unchanged otherwise.
//
// A description that cannot be decoded reads as an empty text, and the
// failure is counted by the Crypt that met it rather than reported on the
// spot: one operation (a page, an export, a list, a report) may meet
// thousands of them. Each operation decodes with a Crypt of its own
// (Edition::crypt gives a new one) and hands the count back in its result;
// whoever runs the operation reports it once (decodeFailureMessage).
class Crypt {
public:
    explicit Crypt(bool coded = false) : coded_(coded) {}
    void setCoded(bool coded) { coded_ = coded; }
    bool coded() const { return coded_; }

    // action "C" encodes, "D" decodes (case-insensitive), anything else gives
    // an empty text; with a clear edition the source comes back unchanged.
    QString operator()(const QString& action, const QString& source) const;
    QString decode(const QString& source) const;

    // The descriptions this Crypt could not decode so far.
    qint64 failures() const { return failures_; }

    // Decoding that reports failure to its caller instead of counting it.
    static bool tryDecode(const QString& coded, QString& plain);
    static QString encode(const QString& plain);

private:
    bool coded_;
    mutable qint64 failures_ = 0; // one operation's, on one thread
};

inline const QString kDecryptError = QStringLiteral("Decrypt error");

// "Decrypt error" and how many descriptions it left empty.
QString decodeFailureMessage(qint64 count);

} // namespace farq
