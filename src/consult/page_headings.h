#pragma once
// Heading lines that several pages share: the presentation heading with
// "Edição" at column 83 and "Preço" ending at column 101, its form with the
// three free-trade-zone prices, and the IPI column of the material pages.
// Functions rather than constants: a page may be first asked for while other
// files' statics are being initialised.
#include <QString>

namespace farq::consult {

inline QString presentationHeading()
{
    return QStringLiteral(
        "   Apresentação                                                                   Edição        Preço");
}
inline QString presentationHeadingZf()
{
    return QStringLiteral("   Apresentação                                                                   Edição    "
                          "Preço 17%  Preço 17.5%    Preço 18%");
}
inline QString ipiHeading() { return QStringLiteral("         IPI"); }

} // namespace farq::consult
