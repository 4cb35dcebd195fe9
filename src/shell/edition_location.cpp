#include "shell/edition_location.h"

#include "shell/edition_lookup.h"

#include <QRegularExpression>

#include <algorithm>

namespace farq {

QString EditionLocation::serverForMessages() const
{
    return port.isEmpty() ? server : QStringLiteral("%1, porta %2").arg(server, port);
}

QString EditionLocation::effectivePort() const { return port.isEmpty() ? QStringLiteral("3050") : port; }

EditionLocation parseEditionLocation(const QString& text)
{
    EditionLocation l;
    l.text = text;
    l.path = text;
    // An IPv6 address in brackets holds colons of its own.
    const qsizetype from =
        text.startsWith(QLatin1Char('[')) ? std::max<qsizetype>(text.indexOf(QLatin1Char(']')), 0) : 0;
    const qsizetype colon = text.indexOf(QLatin1Char(':'), from);
    if (colon <= 1 || colon + 1 >= text.size())
        return l; // no colon, a drive letter, or nothing after the colon
    const QString head = text.left(colon);
    // A host name or IPv4 address, or an IPv6 address in brackets, then an
    // optional /PORT number.
    static const QRegularExpression server(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9][A-Za-z0-9._-]*)(?:/([0-9]{1,5}))?$"));
    const QRegularExpressionMatch m = server.match(head);
    if (!m.hasMatch())
        return l;
    l.server = m.captured(1);
    l.port = m.captured(2);
    l.path = text.mid(colon + 1);
    return l;
}

QString userSetting(const QString& key) { return readUserSetting(key); }

QString serverUser(const QString& given)
{
    if (!given.isEmpty())
        return given;
    for (const char* name : {"FARQ_USUARIO", "ISC_USER"})
        if (!qEnvironmentVariableIsEmpty(name))
            return qEnvironmentVariable(name);
    return userSetting(QStringLiteral("usuario"));
}

std::optional<QString> serverPasswordFromEnvironment()
{
    for (const char* name : {"FARQ_SENHA", "ISC_PASSWORD"})
        if (qEnvironmentVariableIsSet(name))
            return qEnvironmentVariable(name);
    return std::nullopt;
}

} // namespace farq
