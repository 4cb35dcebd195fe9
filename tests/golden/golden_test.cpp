// Golden cases: every folder beside this file is one command line, run through
// farq::cli::run (the code of farmaquion-cli itself) on a generated edition,
// and its output compared byte for byte with the folder's `expected`.
// README.md in this folder describes the files of a case.
#include "catalogue/server_rights.h"
#include "cli/cli.h"
#include "shell/codec.h"
#include "shell/database.h"
#include "support/edition_fixture.h"
#include "support/firebird_server.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace farq;

namespace {

// The files a case folder may hold.
const QStringList kCaseFiles = {"args", "edition", "anterior", "env", "exit", "stderr", "expected", "about"};

QString goldenRoot() { return qEnvironmentVariable("FARQ_GOLDEN_DIR", QStringLiteral(FARQ_GOLDEN_DIR)); }

bool regenerating() { return qEnvironmentVariableIntValue("FARQ_REGENERATE_GOLDEN") == 1; }

// FARQ_GOLDEN_SERVIDOR=1: every case runs on its edition served by a Firebird
// server of the test's own, as a user granted only the programs' rights, and
// must give the same bytes.
bool throughServer() { return qEnvironmentVariableIntValue("FARQ_GOLDEN_SERVIDOR") == 1; }

test::FirebirdServer* server()
{
    static std::unique_ptr<test::FirebirdServer> s;
    static QString error;
    if (!s && error.isEmpty()) {
        s = std::make_unique<test::FirebirdServer>();
        if (!s->start(&error)) {
            s.reset();
            if (error.isEmpty())
                error = QStringLiteral("the server did not start");
        }
    }
    EXPECT_TRUE(s) << qPrintable(error);
    return s.get();
}

// The edition as the case's command line names it: its path, or the server's
// notation with the reader's rights granted on it.
QString servedEdition(const QString& edition)
{
    if (!throughServer())
        return edition;
    test::FirebirdServer* s = server();
    if (!s)
        return QString();
    const QString remote = s->remote(edition);
    EditionDatabase admin;
    admin.connect(remote,
                  {QLatin1String(test::FirebirdServer::kAdmin), QLatin1String(test::FirebirdServer::kAdminPassword)});
    rights::applyGrants(admin, QLatin1String(test::FirebirdServer::kReader));
    admin.disconnect();
    return remote;
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const QString& d : QDir(goldenRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(d.toStdString());
    return names;
}

std::optional<QByteArray> readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Lines of a text file; a final line feed ends the last line, it does not
// start another one.
QStringList lines(const QByteArray& bytes)
{
    QStringList l = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// key=value lines; blank lines and lines starting with '#' say nothing.
std::vector<std::pair<QString, QString>> keyValues(const QByteArray& bytes, QString* error)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString& line : lines(bytes)) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            *error = QStringLiteral("not a key=value line: ") + line;
            return {};
        }
        out.emplace_back(t.left(eq).trimmed(), t.mid(eq + 1).trimmed());
    }
    return out;
}

// The generator's options from the `edition` file: the fields of
// gen::GeneratorOptions by name.
std::optional<gen::GeneratorOptions> editionOptions(const QByteArray& bytes, QString* error)
{
    gen::GeneratorOptions o;
    for (const auto& [key, value] : keyValues(bytes, error)) {
        bool ok = true;
        auto boolean = [&] {
            ok = value == QLatin1String("true") || value == QLatin1String("false");
            return value == QLatin1String("true");
        };
        if (key == QLatin1String("edition"))
            o.edition = value.toInt(&ok);
        else if (key == QLatin1String("priceRows"))
            o.priceRows = value.toInt(&ok);
        else if (key == QLatin1String("seed"))
            o.seed = value.toUInt(&ok);
        else if (key == QLatin1String("state"))
            o.state = value;
        else if (key == QLatin1String("oldLayout"))
            o.oldLayout = boolean();
        else if (key == QLatin1String("bigProductPresentations"))
            o.bigProductPresentations = value.toInt(&ok);
        else if (key == QLatin1String("layoutBoundaryRows"))
            o.layoutBoundaryRows = boolean();
        else if (key == QLatin1String("codeRows"))
            o.codeRows = boolean();
        else if (key == QLatin1String("hierarchyRows"))
            o.hierarchyRows = boolean();
        else if (key == QLatin1String("reportRows"))
            o.reportRows = boolean();
        else if (key == QLatin1String("changeListCases"))
            o.changeListCases = boolean();
        else if (key == QLatin1String("laboratorySubstanceRows"))
            o.laboratorySubstanceRows = boolean();
        else if (key == QLatin1String("earlier"))
            o.earlier = boolean();
        else if (key == QLatin1String("sharedEan"))
            o.sharedEan = boolean();
        else {
            *error = QStringLiteral("unknown edition option: ") + key;
            return std::nullopt;
        }
        if (!ok) {
            *error = QStringLiteral("bad value for %1: %2").arg(key, value);
            return std::nullopt;
        }
    }
    if (!error->isEmpty())
        return std::nullopt;
    return o;
}

// The environment of one case, put back when the case ends. Every case starts
// from LC_ALL=C.UTF-8, so numbers do not depend on the machine; QLocale's
// default follows the variables as the program's QLocale::system() does.
class CaseEnvironment {
public:
    explicit CaseEnvironment(const std::vector<std::pair<QString, QString>>& variables)
    {
        set(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        for (const auto& [name, value] : variables)
            set(name, value);
        QString locale;
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            locale = qEnvironmentVariable(name);
            if (!locale.isEmpty())
                break;
        }
        locale = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        QLocale::setDefault(locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX")
                                ? QLocale::c()
                                : QLocale(locale));
    }
    ~CaseEnvironment() { QLocale::setDefault(previous_); }
    CaseEnvironment(const CaseEnvironment&) = delete;
    CaseEnvironment& operator=(const CaseEnvironment&) = delete;

private:
    void set(const QString& name, const QString& value) { variables_.set(name.toLocal8Bit(), value.toLocal8Bit()); }

    test::ScopedEnvironment variables_;
    QLocale previous_;
};

// A line for a failure message: UTF-8 when it is, Windows-1252 otherwise (the
// files the program writes), with the invisible characters shown.
QString shown(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(line);
    if (utf8.hasError())
        text = fromCp1252(line);
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Where two outputs first differ, line by line, with the lines before it.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual)
{
    const QList<QByteArray> e = expected.split('\n');
    const QList<QByteArray> a = actual.split('\n');
    qsizetype i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i])
        ++i;
    QString m = QStringLiteral("expected %1 bytes, %2 lines; got %3 bytes, %4 lines\n")
                    .arg(expected.size())
                    .arg(expected.count('\n'))
                    .arg(actual.size())
                    .arg(actual.count('\n'));
    m += QStringLiteral("first difference at line %1").arg(i + 1);
    if (i < e.size() && i < a.size()) {
        qsizetype c = 0;
        while (c < e[i].size() && c < a[i].size() && e[i][c] == a[i][c])
            ++c;
        m += QStringLiteral(", byte %1 of the line").arg(c + 1);
    }
    m += QLatin1Char('\n');
    for (qsizetype k = std::max<qsizetype>(0, i - 2); k < i; ++k)
        m += QStringLiteral("    same:     %1\n").arg(shown(e[k]));
    m += QStringLiteral("    expected: %1\n").arg(i < e.size() ? shown(e[i]) : QStringLiteral("(end of output)"));
    m += QStringLiteral("    actual:   %1\n").arg(i < a.size() ? shown(a[i]) : QStringLiteral("(end of output)"));
    return m.toStdString();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST(GoldenCases, TheFolderHoldsCases)
{
    EXPECT_FALSE(caseNames().empty()) << "no case folders in " << qPrintable(goldenRoot());
}

TEST_P(GoldenCase, OutputIsTheExpectedBytes)
{
    const QDir dir(goldenRoot() + QLatin1Char('/') + QString::fromStdString(GetParam()));
    for (const QString& f : dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(kCaseFiles.contains(f)) << "unknown file in the case: " << qPrintable(f);

    const std::optional<QByteArray> argsFile = readFile(dir.filePath(QStringLiteral("args")));
    ASSERT_TRUE(argsFile) << "the case has no args file";
    QString error;
    const std::optional<gen::GeneratorOptions> options =
        editionOptions(readFile(dir.filePath(QStringLiteral("edition"))).value_or(QByteArray()), &error);
    ASSERT_TRUE(options) << "edition: " << qPrintable(error);
    const auto variables = keyValues(readFile(dir.filePath(QStringLiteral("env"))).value_or(QByteArray()), &error);
    ASSERT_TRUE(error.isEmpty()) << "env: " << qPrintable(error);
    int expectedExit = 0;
    if (const auto exit = readFile(dir.filePath(QStringLiteral("exit")))) {
        bool ok = false;
        expectedExit = QString::fromUtf8(*exit).trimmed().toInt(&ok);
        ASSERT_TRUE(ok) << "exit: not a number";
    }

    const QStringList argLines = lines(*argsFile);
    // Installing needs the edition's disk: through a server the command only
    // says how (tested on its own).
    if (throughServer() && !argLines.isEmpty() && argLines.first() == QLatin1String("nova-edicao"))
        GTEST_SKIP() << "nova-edicao installs on the server machine only";
    // A price variation compares the served edition with an earlier one read
    // as a file of this machine: the one named, or the backup beside the
    // served file (this machine is the server's).

    const QString file = test::editionCopy(*options);
    const QString edition = servedEdition(file);
    ASSERT_FALSE(edition.isEmpty());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString outFile = work.filePath(QStringLiteral("out"));

    // An earlier edition: at {anterior} when the arguments name it, otherwise
    // beside the edition as the backup of an installation.
    QString earlier;
    if (const auto earlierFile = readFile(dir.filePath(QStringLiteral("anterior")))) {
        const std::optional<gen::GeneratorOptions> earlierOptions = editionOptions(*earlierFile, &error);
        ASSERT_TRUE(earlierOptions) << "anterior: " << qPrintable(error);
        earlier = test::editionCopy(*earlierOptions);
        if (!argsFile->contains("{anterior}")) {
            const QString beside = QFileInfo(file).absoluteDir().filePath(QStringLiteral("FARQDB.anterior.GDB"));
            ASSERT_TRUE(QFile::rename(earlier, beside));
            earlier = beside;
        }
    }

    bool writesFile = false;
    QStringList args{QStringLiteral("--banco"), edition};
    for (QString a : argLines) {
        writesFile = writesFile || a.contains(QLatin1String("{out}"));
        a.replace(QLatin1String("{out}"), outFile).replace(QLatin1String("{banco}"), edition);
        if (!earlier.isEmpty())
            a.replace(QLatin1String("{anterior}"), earlier);
        args << a;
    }

    QByteArray out;
    QByteArray err;
    int code = -1;
    std::vector<std::pair<QString, QString>> environmentOfCase = variables;
    if (throughServer()) {
        environmentOfCase.emplace_back(QStringLiteral("FARQ_USUARIO"), QLatin1String(test::FirebirdServer::kReader));
        environmentOfCase.emplace_back(QStringLiteral("FARQ_SENHA"),
                                       QLatin1String(test::FirebirdServer::kReaderPassword));
    }
    {
        const CaseEnvironment environment(environmentOfCase);
        QTextStream outStream(&out, QIODevice::WriteOnly);
        QTextStream errStream(&err, QIODevice::WriteOnly);
        outStream.setEncoding(QStringConverter::Utf8);
        errStream.setEncoding(QStringConverter::Utf8);
        code = cli::run(args, outStream, errStream);
    }
    // Paths that change from run to run read as their placeholders.
    err.replace(outFile.toUtf8(), "{out}").replace(edition.toUtf8(), "{banco}").replace(file.toUtf8(), "{banco}");
    if (!earlier.isEmpty())
        err.replace(earlier.toUtf8(), "{anterior}");
    // The folder of the edition, for the files beside it (for a served
    // edition written as the edition is: SERVIDOR/PORTA:PASTA).
    const QString folder = QFileInfo(file).absolutePath();
    err.replace((edition.left(edition.size() - file.size()) + folder).toUtf8(), "{pasta}");
    err.replace(folder.toUtf8(), "{pasta}");

    ASSERT_EQ(code, expectedExit) << "stderr: " << err.constData();
    QByteArray actual = out;
    if (writesFile) {
        EXPECT_EQ(out, QByteArray()) << "a command that writes a file writes nothing on stdout";
        actual = readFile(outFile).value_or(QByteArray());
    }

    const QString expectedPath = dir.filePath(QStringLiteral("expected"));
    const QString stderrPath = dir.filePath(QStringLiteral("stderr"));
    if (regenerating() && !throughServer()) {
        ASSERT_TRUE(writeFile(expectedPath, actual)) << qPrintable(expectedPath);
        if (QFile::exists(stderrPath)) {
            ASSERT_TRUE(writeFile(stderrPath, err)) << qPrintable(stderrPath);
        }
        std::fprintf(stderr, "rewrote %s\n", qPrintable(expectedPath));
        return;
    }
    const std::optional<QByteArray> expected = readFile(expectedPath);
    ASSERT_TRUE(expected) << "no expected file; FARQ_REGENERATE_GOLDEN=1 writes it";
    if (*expected != actual)
        ADD_FAILURE() << "output differs from " << qPrintable(expectedPath) << "\n"
                      << firstDifference(*expected, actual);
    const std::optional<QByteArray> expectedErr = readFile(stderrPath);
    if (expectedErr && *expectedErr != err)
        ADD_FAILURE() << "stderr differs from " << qPrintable(stderrPath) << "\n" << firstDifference(*expectedErr, err);
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Folders, GoldenCase, ::testing::ValuesIn(caseNames()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenCase);

} // namespace

int main(int argc, char** argv)
{
    // Printed pages need a GUI application; it runs offscreen.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QGuiApplication app(argc, argv);
    EditionDatabase::prepareClientEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
