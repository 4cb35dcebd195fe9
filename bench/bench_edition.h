#pragma once
// The edition a benchmark measures: a copy of an edition given by the user
// (the original is never upgraded nor written), or one generated with the
// benchmark's options. Either way it lives in the benchmark's own folder.
#include "edition_generator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdlib>

namespace farq::bench {

inline QString benchEdition(const QTemporaryDir& dir, const QString& given, const gen::GeneratorOptions& options)
{
    const QString path = dir.filePath(QStringLiteral("FARQDB.GDB"));
    QTextStream err(stderr);
    if (!given.isEmpty()) {
        if (!QFile::copy(given, path)) {
            err << "não foi possível copiar a edição " << given << " para " << path << Qt::endl;
            std::exit(2);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    QElapsedTimer t;
    t.start();
    gen::generateEdition(path, options);
    err << "edição " << options.edition << " de " << options.priceRows << " linhas de preço gerada em " << t.elapsed()
        << " ms\n";
    return path;
}

// A generated coded edition (812) of so many price rows, or the copy of the
// one FARQ_BENCH_EDITION names.
inline QString codedBenchEdition(const QTemporaryDir& dir, int priceRows)
{
    gen::GeneratorOptions o;
    o.edition = 812;
    o.priceRows = priceRows;
    return benchEdition(dir, qEnvironmentVariable("FARQ_BENCH_EDITION"), o);
}

} // namespace farq::bench
