#pragma once
// A change another program holds on an edition: the rows it changed stay
// locked until it is committed, rolled back, or the object goes (rolled
// back).
#include "catalogue/edition.h"
#include "shell/database.h"

#include <QString>

#include <optional>

namespace farq::test {

// The parameters row changed to another state and held.
inline const QString kHeldStateChange = QStringLiteral("UPDATE FARPARAMETROS SET FARPARAESTADO = 'RJ'");

class HeldChange {
public:
    HeldChange(const QString& edition, const QString& statement)
    {
        holder_.open(edition);
        hold_.emplace(holder_.db().begin(EditionDatabase::Transaction::Kind::ReadWrite));
        hold_->execute(statement);
    }
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;

    // The holder's own connection, for looking at the edition meanwhile.
    EditionDatabase& db() { return holder_.db(); }
    void commit() { hold_->commit(); }
    void rollback() { hold_->rollback(); }

private:
    Edition holder_;
    std::optional<EditionDatabase::Transaction> hold_;
};

// The generics rate of the edition emptied, for its next start to fill.
inline QString withGenericRateToFill(const QString& edition)
{
    Edition e;
    e.open(edition);
    e.db().execute(QStringLiteral("UPDATE FARESTADOS SET ALIQUOTAGENERICO = NULL"));
    return edition;
}

// An edition whose next start waits: the generics rate is still to be
// filled (which a start does) while a state row is held changed.
class HeldStartUpgrade : public HeldChange {
public:
    explicit HeldStartUpgrade(const QString& edition)
        : HeldChange(withGenericRateToFill(edition),
                     QStringLiteral("UPDATE FARESTADOS SET DESCRICAO = DESCRICAO WHERE ESTADO = 'MG'"))
    {}
};

} // namespace farq::test
