#include "maintenance/served_edition.h"

namespace farq::maintenance {

QString servedEditionInstallMessage(const EditionLocation& where)
{
    return QStringLiteral("A edição está no servidor %1 (%2) e esta estação não alcança o disco dele: a nova "
                          "edição é instalada na máquina do servidor, com farmaquion-cli --banco %2 nova-edicao "
                          "ARQUIVO.")
        .arg(where.server, where.path);
}

} // namespace farq::maintenance
