#pragma once
// Hand-made rows and states for the page writers' tests: a state record, and
// a data set made of rows given as column -> value maps.
#include "catalogue/state_rules.h"
#include "shell/dataset.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace farq::test {

using Fields = std::map<QString, Value>;

// A row of FARESTADOS: its code (also its name), ICMS rate, generic rate and
// oncological exemption.
inline price::StateRecord state(const char* uf, double rate, double generic = 0, const char* onco = "N")
{
    price::StateRecord s;
    s.estado = QString::fromLatin1(uf);
    s.descricao = s.estado;
    s.aliquota = rate;
    s.aliquotaGenerico = generic;
    s.icmsOncologico = QString::fromLatin1(onco);
    return s;
}

// The rows as a query would give them, with those columns in that order;
// every row holds a value for each of them.
inline DataSet rowsOf(const QStringList& columns, const std::vector<Fields>& rows)
{
    DataSet ds(columns);
    for (const Fields& r : rows) {
        std::vector<Value> v;
        for (const QString& c : columns)
            v.push_back(r.at(c));
        ds.appendRow(v);
    }
    return ds;
}

// The columns of a row, in name order.
inline QStringList columnsOf(const Fields& row)
{
    QStringList columns;
    for (const auto& [name, value] : row)
        columns << name;
    return columns;
}

} // namespace farq::test
