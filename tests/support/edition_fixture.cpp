/*
 * Builds generated editions for tests and hands out fresh copies of them. editionCopy generates a
 * template database once per distinct set of generator options and caches its path in a map. Each
 * later call with the same options only copies that template into a new numbered folder, so a test
 * can change its copy without touching any other test's copy. The three presets fill only the
 * edition number, the layout flag and the row count, leaving every other option at its default.
 */
#include "support/edition_fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace farq::test {
namespace {

// One folder shared by every template and copy for the whole run; as a QTemporaryDir it is removed
// with its contents when the program ends.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/farq-test-XXXXXX"));
    return dir;
}

QString key(const gen::GeneratorOptions& o)
{
    // Every option goes into the name, so two option sets that differ in any field never share a
    // template file.
    return QStringLiteral("e%1-o%2-s%3-r%4-%5-b%6-L%7-C%8-H%9-R%10-X%11-S%12-A%13-E%14")
        .arg(o.edition)
        .arg(o.oldLayout)
        .arg(o.seed)
        .arg(o.priceRows)
        .arg(o.state)
        .arg(o.bigProductPresentations)
        .arg(o.layoutBoundaryRows)
        .arg(o.codeRows)
        .arg(o.hierarchyRows)
        .arg(o.reportRows)
        .arg(o.changeListCases)
        .arg(o.laboratorySubstanceRows)
        .arg(o.earlier)
        .arg(o.sharedEan);
}

} // namespace

QString editionCopy(const gen::GeneratorOptions& options)
{
    static QMap<QString, QString> templates;
    static int copies = 0;
    const QString k = key(options);
    if (!templates.contains(k)) {
        const QString path = workDir().path() + QStringLiteral("/template-") + k + QStringLiteral(".gdb");
        gen::generateEdition(path, options);
        templates.insert(k, path);
    }
    // The counter only grows, so each copy gets a folder of its own, e.g. copy1/FARQDB.GDB, then
    // copy2/FARQDB.GDB.
    const QString dir = workDir().path() + QStringLiteral("/copy%1").arg(++copies);
    QDir().mkpath(dir);
    const QString target = dir + QStringLiteral("/FARQDB.GDB");
    if (!QFile::copy(templates.value(k), target))
        throw std::runtime_error("cannot copy the generated edition");
    // The copy is left writable by its owner, so the test can change it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

gen::GeneratorOptions clearEdition(int rows)
{
    gen::GeneratorOptions o;
    o.edition = 811;
    o.priceRows = rows;
    return o;
}

gen::GeneratorOptions codedEdition(int rows)
{
    gen::GeneratorOptions o;
    o.edition = 812;
    o.priceRows = rows;
    return o;
}

gen::GeneratorOptions oldLayoutEdition(int edition)
{
    gen::GeneratorOptions o;
    o.edition = edition;
    o.oldLayout = true;
    o.priceRows = 120;
    return o;
}

} // namespace farq::test
