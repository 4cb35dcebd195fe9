/*
 * Turns a command's argument list into named option values and positional arguments, checked
 * against the command's OptionSpec list, and builds the command's --help text. The Args
 * constructor walks argv once, left to right, and throws UsageError on the first problem it finds,
 * so a command's run never sees a bad option. The later accessors, including oneOf for mutually
 * exclusive groups, only read the map and list that the constructor filled.
 */
#include "cli/command.h"

namespace farq::cli {

Args::Args(const QString& command, const QStringList& argv, const std::vector<OptionSpec>& specs) : command_(command)
{
    auto find = [&](const QString& name) -> const OptionSpec* {
        for (const OptionSpec& s : specs)
            if (s.name == name)
                return &s;
        return nullptr;
    };
    for (int i = 0; i < argv.size(); ++i) {
        const QString& a = argv[i];
        // Anything not starting with "--" is stored as a positional, and so is a bare "--", which
        // does not end option parsing.
        if (!a.startsWith(QLatin1String("--")) || a == QLatin1String("--")) {
            if (a.size() > kMaxValueLength)
                throw UsageError(QStringLiteral("%1: o argumento %2 é longo demais (%3 caracteres; no máximo %4)")
                                     .arg(command_)
                                     .arg(positional_.size() + 1)
                                     .arg(a.size())
                                     .arg(kMaxValueLength));
            positional_ << a;
            continue;
        }
        QString name = a;
        QString value;
        bool inlineValue = false;
        // Because a starts with "--", an '=' can only be found at index 2 or later. "--estado=SP"
        // becomes name "--estado" and value "SP"; "--estado=" gives an empty inline value, which
        // still counts as given.
        const int eq = a.indexOf(QLatin1Char('='));
        if (eq > 0) {
            name = a.left(eq);
            value = a.mid(eq + 1);
            inlineValue = true;
        }
        const OptionSpec* spec = find(name);
        if (!spec)
            throw UsageError(QStringLiteral("%1: opção desconhecida: %2").arg(command_, name));
        if (spec->takesValue) {
            if (!inlineValue) {
                if (i + 1 >= argv.size())
                    throw UsageError(QStringLiteral("%1: a opção %2 exige um valor").arg(command_, name));
                // The next argument is always taken as the value, even when it looks like an
                // option: "--txt --pdf" gives --txt the value "--pdf".
                value = argv[++i];
            }
        } else if (inlineValue) {
            throw UsageError(QStringLiteral("%1: a opção %2 não aceita valor").arg(command_, name));
        }
        // Longer than any path or name the edition holds: a mistake, said
        // here instead of by the engine, which refuses long texts in English.
        if (value.size() > kMaxValueLength)
            throw UsageError(QStringLiteral("%1: o valor da opção %2 é longo demais (%3 caracteres; no máximo %4)")
                                 .arg(command_, name)
                                 .arg(value.size())
                                 .arg(kMaxValueLength));
        // A repeat is refused for flags too, since a flag is stored with an empty value.
        if (values_.contains(name))
            throw UsageError(QStringLiteral("%1: a opção %2 foi dada mais de uma vez").arg(command_, name));
        values_.insert(name, value);
    }
}

// For example, names {--pmc, --pfab, --sem-tipo} with only --pfab given returns "--pfab"; with
// none given it returns fallback; with two given it throws on the second. This relies on option
// names never being empty.
QString Args::oneOf(const QStringList& names, const QString& fallback) const
{
    QString chosen;
    for (const QString& n : names) {
        if (!has(n))
            continue;
        if (!chosen.isEmpty())
            throw UsageError(
                QStringLiteral("%1: as opções %2 e %3 não podem ser usadas juntas").arg(command_, chosen, n));
        chosen = n;
    }
    return chosen.isEmpty() ? fallback : chosen;
}

QString helpText(const Command& c)
{
    QString t = QStringLiteral("uso: farmaquion-cli [--banco ARQUIVO] %1\n\n%2\n").arg(c.usage, c.help);
    if (!c.options.empty()) {
        t += QStringLiteral("\nopções:\n");
        for (const OptionSpec& o : c.options)
            t += QStringLiteral("  %1%2\n      %3\n")
                     .arg(o.name, o.takesValue ? QStringLiteral(" VALOR") : QString(), o.help);
    }
    // --help is always listed, though it is in no OptionSpec list: dispatch answers it before Args
    // is ever built.
    t += QStringLiteral("  --help\n      mostra esta ajuda\n");
    return t;
}

} // namespace farq::cli
