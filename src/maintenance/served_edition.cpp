/*
 * Helps decide how an edition served by a Firebird server gets a new edition: the message for a
 * workstation, whether the server is this machine, and who else is attached. attachedThroughServer
 * opens a connection of its own, reads the other user attachments from the server's monitoring
 * table and disconnects again; attachedRefusal turns that list into the text of the refusal.
 */
#include "maintenance/served_edition.h"

#include "shell/database.h"

#include <QFileInfo>
#include <QSysInfo>

namespace farq::maintenance {

QString servedEditionInstallMessage(const EditionLocation& where)
{
    return QStringLiteral("A edição está no servidor %1 (%2) e esta estação não alcança o disco dele: a nova "
                          "edição é instalada na máquina do servidor, com farmaquion-cli --banco %2 nova-edicao "
                          "ARQUIVO.")
        .arg(where.server, where.path);
}

bool servedFromThisMachine(const EditionLocation& where)
{
    // The file check only means something when the server is this machine, so the host test comes
    // first.
    return servedByThisMachine(where) && QFileInfo(where.path).isFile();
}

bool servedByThisMachine(const EditionLocation& where)
{
    if (!where.remote())
        return false;
    QString host = where.server;
    // A bracketed IPv6 host such as [::1] loses its brackets so that it compares as ::1.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // Any address beginning 127. counts as loopback; other hosts must match localhost or this
    // machine's host name, in either case.
    const bool loopback = host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1");
    return loopback || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

QStringList attachedThroughServer(const EditionLocation& where, const ServerLogin& login)
{
    EditionDatabase db;
    db.connect(where.text, login);
    // This connection and the server's system attachments are left out, and the order by
    // attachment id keeps the list the same from one call to the next.
    const DataSet rows = db.query(QStringLiteral(
        "select MON$USER, MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS from MON$ATTACHMENTS "
        "where MON$ATTACHMENT_ID <> CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0 order by MON$ATTACHMENT_ID"));
    QStringList attached;
    for (const Row row : rows) {
        QString who = row.text(QStringLiteral("MON$USER")).trimmed();
        const QString address = row.text(QStringLiteral("MON$REMOTE_ADDRESS")).trimmed();
        const QString program = row.text(QStringLiteral("MON$REMOTE_PROCESS")).trimmed();
        // An empty remote address is shown as this machine, e.g. "USER em esta máquina" followed
        // by the program in brackets when one is known.
        who += QStringLiteral(" em ") + (address.isEmpty() ? QStringLiteral("esta máquina") : address);
        if (!program.isEmpty())
            who += QStringLiteral(" (") + program + QLatin1Char(')');
        attached << who;
    }
    // A failure to disconnect is swallowed so the list already read still reaches the caller.
    try {
        db.disconnect();
    } catch (const DatabaseError&) {
        // Detached all the same.
    }
    return attached;
}

QString attachedRefusal(const EditionLocation& where, const QStringList& attached)
{
    // The count is filled in first, so %1 takes it and %2 and %3 take the path and the list joined
    // by semicolons.
    return QStringLiteral("a nova edição não foi instalada: %1 programa(s) usam a edição %2 pelo servidor: %3. "
                          "Feche-os (ou espere que terminem) e instale de novo; a edição em uso ficou como estava.")
        .arg(attached.size())
        .arg(where.path, attached.join(QStringLiteral("; ")));
}

} // namespace farq::maintenance
