#pragma once
// A coded edition whose names cannot all be decoded, as a damaged edition
// arrives: the presentations and product names of one product's price rows
// and every name of the product list. Two faults: a letter that is no
// hexadecimal digit, and a value of the start pair alone.
#include "catalogue/edition.h"
#include "support/edition_fixture.h"

namespace farq::test {

inline QString undecodableNamesEdition()
{
    const QString path = editionCopy(codedEdition());
    Edition e;
    e.open(path);
    e.db().execute(QStringLiteral("UPDATE FARPRECOS SET FARAPRDESCRICAO = 'Z' || FARAPRDESCRICAO, "
                                  "FARMEDDESCRICAO = SUBSTRING(FARMEDDESCRICAO FROM 1 FOR 2) WHERE FARPREMEDIC = ")
                   + sqlQuote(QLatin1String(gen::known::kProductMulti)));
    e.db().execute(
        QStringLiteral("UPDATE FARMEDICAMENTOS SET FARMEDDESCRICAO = SUBSTRING(FARMEDDESCRICAO FROM 1 FOR 2)"));
    return path;
}

} // namespace farq::test
