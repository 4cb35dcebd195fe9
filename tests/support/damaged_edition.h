#pragma once
// An edition damaged as a bad disk or a bad download damages it: bytes of
// the records inside a table's data pages overwritten, every page header and
// every page count left as they were (the row counts still read).
#include "shell/database.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>

namespace farq::test {

// Overwrites the middle of the records of up to `pages` data pages of the
// table (a Firebird data page: type 5 in its first byte, the relation at
// byte 20, the count of its records at byte 22 and their offset and length
// from byte 24). Returns the number of records damaged.
inline int damageDataPages(const QString& path, const QString& table, int pages = 3)
{
    int relation = -1;
    {
        EditionDatabase db;
        db.connect(path);
        const DataSet r = db.query(
            QStringLiteral("select RDB$RELATION_ID ID from RDB$RELATIONS where RDB$RELATION_NAME = '%1'").arg(table));
        EXPECT_EQ(r.size(), 1u);
        if (r.empty())
            return 0;
        relation = int(r.row(0).integer(QStringLiteral("ID")));
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    auto u16 = [&](qsizetype at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    const int pageSize = u16(16);
    EXPECT_GE(pageSize, 1024);
    QRandomGenerator random(19);
    int damaged = 0;
    int pagesDamaged = 0;
    for (qsizetype page = 1; page * pageSize < bytes.size() && pagesDamaged < pages; ++page) {
        const qsizetype base = page * pageSize;
        if (bytes[base] != 5 || u16(base + 20) != relation)
            continue;
        const int records = u16(base + 22);
        for (int k = 0; k < records; ++k) {
            const int offset = u16(base + 24 + 4 * k);
            const int length = u16(base + 24 + 4 * k + 2);
            if (offset == 0 || length < 24 || offset + length > pageSize)
                continue;
            for (int b = 16; b < length - 4; ++b)
                bytes[base + offset + b] = char(random.bounded(256));
            ++damaged;
        }
        ++pagesDamaged;
    }
    f.seek(0);
    EXPECT_EQ(f.write(bytes), bytes.size());
    return damaged;
}

} // namespace farq::test
