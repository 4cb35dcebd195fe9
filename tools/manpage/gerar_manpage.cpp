// Writes the manual pages of the programs: farmaquion-cli.1 from the command
// table that its --help prints (so the two never tell different things), and
// farmaquion.1 for the window.
//   gerar-manpage VERSAO farmaquion-cli.1 farmaquion.1
#include "cli/cli.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

using farq::cli::Command;
using farq::cli::OptionSpec;

// Text as troff reads it: backslashes and hyphens escaped, and a line never
// starting with a control character.
QString roff(const QString& text)
{
    // Backslashes must be escaped before hyphens: done the other way, the backslash added in front
    // of each hyphen would itself become \e. For example a-b\c becomes a\-b\ec.
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    t.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // Control characters only matter at the start of a line, so each line is checked on its own
    // and a leading . or ' gets the zero-width \& in front.
    QStringList lines = t.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    return lines.join(QLatin1Char('\n'));
}

// Paragraphs split by an empty line; lines inside a paragraph kept apart.
QString paragraphs(const QString& text)
{
    // Paragraphs are split on a blank line and joined with .PP; the newlines inside a paragraph
    // become .br breaks. For example "a\nb\n\nc" becomes "a\n.br\nb\n.PP\nc\n".
    QString t;
    const QStringList parts = text.split(QStringLiteral("\n\n"));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            t += QStringLiteral(".PP\n");
        // Escaping runs before the .br lines are inserted, so the inserted requests themselves
        // stay unescaped.
        t += roff(parts.at(i)).replace(QStringLiteral("\n"), QStringLiteral("\n.br\n")) + QLatin1Char('\n');
    }
    return t;
}

QString header(const QString& name, const QString& version)
{
    // The .TH line carries the upper-cased name, section 1, an empty date field and the version in
    // the footer; name and version are escaped like any other text.
    return QStringLiteral(".TH %1 1 \"\" \"Farmaquion %2\" \"Comandos do usuário\"\n")
        .arg(roff(name.toUpper()), roff(version));
}

// Plain text, not troff: it goes through `paragraphs`, so its hyphens are escaped there, and each
// blank line starts a new .PP paragraph.
const char kEditionLookup[] = "A edição aberta é a primeira destas que existir:\n\n"
                              "1. a da opção --banco, ou a da configuração \"banco\" do usuário, no "
                              "arquivo ~/.config/Farmaquion/farmaquion.ini (seção [General]); uma e outra podem "
                              "nomear uma edição servida por um servidor Firebird, SERVIDOR:CAMINHO ou "
                              "SERVIDOR/PORTA:CAMINHO;\n\n"
                              "2. FARQDB.GDB ao lado do programa (uma pasta do programa levada de um computador "
                              "a outro);\n\n"
                              "3. FARQDB.GDB na pasta de dados do usuário, ~/.local/share/farmaquion "
                              "($XDG_DATA_HOME/farmaquion).\n\n"
                              "Sem nenhuma delas, nova-edicao instala a edição recebida na pasta de dados do "
                              "usuário; os outros comandos terminam com o código 1 e dizem onde procuraram. A cópia "
                              "da edição anterior (FARQDB.anterior.GDB) fica ao lado da edição. Os programas nunca "
                              "gravam na pasta em que foram instalados.\n";

// Already troff, inserted as it stands: hyphens and quotes are written escaped by hand and must
// stay so when this text is edited.
const char kFiles[] = ".TP\n~/.config/Farmaquion/farmaquion.ini\n"
                      "Configuração do usuário (chave \\(lqbanco\\(rq: a edição).\n"
                      ".TP\n~/.local/share/farmaquion/FARQDB.GDB\n"
                      "A edição do usuário, e FARQDB.anterior.GDB, a anterior.\n"
                      ".TP\n/tmp/farmaquion\\-firebird\\-UID\n"
                      "Arquivos de trava do Firebird, uma pasta por usuário dono da edição (UID é o número "
                      "dele), comum à janela e ao farmaquion\\-cli.\n";

// Also raw troff, shared by both pages; each .TP entry is an environment variable followed by its
// meaning.
const char kEnvironment[] = ".TP\n.B FIREBIRD_LOCK\n"
                            "Outra pasta para os arquivos de trava do Firebird.\n"
                            ".TP\n.B FARQ_USUARIO, ISC_USER\n"
                            "O usuário de uma edição servida, sem \\-\\-usuario.\n"
                            ".TP\n.B FARQ_SENHA, ISC_PASSWORD\n"
                            "A senha de uma edição servida; sem ela, é pedida no terminal (sem eco).\n"
                            ".TP\n.B LC_ALL, LC_NUMERIC, LANG\n"
                            "Separadores dos números das páginas.\n";

// The general options and command sections are built from `generalOptions()` and `commands()`, the
// same tables the command-line help uses, so editing a command's help changes both.
QString cliPage(const QString& version)
{
    QString t = header(QStringLiteral("farmaquion-cli"), version);
    t += QStringLiteral(".SH NOME\nfarmaquion\\-cli \\- páginas, exportações e relatórios da Revista Eletrônica "
                        "Farmaquion num terminal\n");
    t +=
        QStringLiteral(".SH SINOPSE\n.B farmaquion\\-cli\n[\\fB\\-\\-banco\\fR \\fIARQUIVO\\fR] [\\fB\\-\\-usuario\\fR "
                       "\\fINOME\\fR] \\fICOMANDO\\fR [\\fIopções\\fR]\n");
    t += QStringLiteral(".SH DESCRIÇÃO\nO companheiro de linha de comando do leitor da revista eletrônica de preços "
                        "Farmaquion: cada página, exportação e relatório da janela sai também no terminal, com os "
                        "mesmos bytes. O resultado do comando vai para a saída padrão (UTF\\-8); mensagens, avisos e "
                        "progresso vão para a saída de erros.\n");
    t += QStringLiteral(".SH OPÇÕES GERAIS\n");
    // Newlines in a general option's help become spaces, keeping each entry one tagged .TP
    // paragraph.
    for (const farq::cli::GeneralOption& o : farq::cli::generalOptions())
        t += QStringLiteral(".TP\n.B %1\n%2\n")
                 .arg(roff(o.synopsis), roff(o.help).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    t += QStringLiteral(".SH COMANDOS\n");
    for (const Command& c : farq::cli::commands()) {
        t += QStringLiteral(".SS %1\n").arg(roff(c.usage));
        t += paragraphs(c.help);
        // The VALOR placeholder is added after escaping because it is already a troff font
        // sequence; only options with `takesValue` get it.
        for (const OptionSpec& o : c.options)
            t += QStringLiteral(".TP\n.B %1%2\n%3\n")
                     .arg(roff(o.name), o.takesValue ? QStringLiteral(" \\fIVALOR\\fR") : QString(), roff(o.help));
    }
    t += QStringLiteral(".SH EDIÇÃO\n") + paragraphs(QString::fromUtf8(kEditionLookup));
    t += QStringLiteral(".SH CÓDIGOS DE SAÍDA\n.TP\n0\nsucesso\n.TP\n1\nqualquer outra falha (edição ausente ou "
                        "ilegível, arquivo que não pôde ser gravado); nada fica gravado pela metade\n.TP\n2\nuso ou "
                        "dado incorreto (a mensagem nomeia a opção)\n");
    t += QStringLiteral(".SH AMBIENTE\n") + QString::fromUtf8(kEnvironment);
    t += QStringLiteral(".SH ARQUIVOS\n") + QString::fromUtf8(kFiles);
    t += QStringLiteral(".SH VEJA TAMBÉM\n.BR farmaquion (1)\n");
    return t;
}

// Shares the edition, environment and files sections with `cliPage`, so the two pages describe
// those the same way.
QString windowPage(const QString& version)
{
    QString t = header(QStringLiteral("farmaquion"), version);
    t += QStringLiteral(".SH NOME\nfarmaquion \\- a Revista Eletrônica Farmaquion: preços de medicamentos, materiais "
                        "hospitalares e soluções parenterais\n");
    t += QStringLiteral(".SH SINOPSE\n.B farmaquion\n[\\fB\\-\\-banco\\fR \\fIARQUIVO\\fR]\n");
    t += QStringLiteral(".SH DESCRIÇÃO\nA janela do leitor da revista eletrônica de preços Farmaquion: consultas, "
                        "impressão, relatório de preços, exportação de arquivos de preços e leitura de nova edição, "
                        "pelo menu. Sem nenhuma edição, a janela abre e oferece a Leitura Nova Edição, que guarda a "
                        "edição recebida na pasta de dados do usuário. Os manuais em PDF abrem pelo menu Manuais.\n");
    t += QStringLiteral(".SH EDIÇÃO\n") + paragraphs(QString::fromUtf8(kEditionLookup));
    t += QStringLiteral(".SH AMBIENTE\n") + QString::fromUtf8(kEnvironment);
    t += QStringLiteral(".SH ARQUIVOS\n") + QString::fromUtf8(kFiles);
    t += QStringLiteral(".SH VEJA TAMBÉM\n.BR farmaquion\\-cli (1)\n");
    return t;
}

// `QSaveFile` writes to a temporary file and `commit` replaces the target only if every step
// succeeded, so a failed run leaves any previous page unchanged.
bool write(const QString& path, const QString& text)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The argument list includes the program name, so four entries are: program, version, CLI page
    // path, window page path.
    if (args.size() != 4) {
        std::fprintf(stderr, "uso: gerar-manpage VERSAO farmaquion-cli.1 farmaquion.1\n");
        return 2;
    }
    // The `||` short-circuits: if the first page cannot be written, the second is not attempted.
    if (!write(args.at(2), cliPage(args.at(1))) || !write(args.at(3), windowPage(args.at(1)))) {
        std::fprintf(stderr, "gerar-manpage: não foi possível gravar as páginas\n");
        return 1;
    }
    return 0;
}
