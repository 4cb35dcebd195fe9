/*
 * Builds the query and the bytes of the substance page's text file. substanceListQuery appends
 * optional product and substance conditions to a fixed select. substanceListBytes then walks the
 * resulting rows in kFields order, reading each field as stored, decoded through the crypt, or
 * assembled as the catalogue code. It writes one quoted, semicolon-separated line per row and
 * converts the whole text to Windows-1252.
 */
#include "consult/substance_list.h"

#include "catalogue/edition.h"
#include "shell/cipher.h"
#include "shell/codec.h"

#include <array>

namespace farq::consult {
namespace {

// The TISS code and the substance name come from correlated subselects matched on the row's codes,
// and the text ends inside the last join's ON clause.
QString listSelect()
{
    return QStringLiteral(
        " SELECT       farprecossubstancias.farprelabor,       farlaboratorios.farlabdescricao,      "
        "farprecossubstancias.farpremedic,      farmedicamentos.farmeddescricao,       "
        "farprecossubstancias.farpreapre,       farapresentacoes.faraprdescricao,        "
        "farprecossubstancias.farpreean,       (            select farprecos.farprestiss from farprecos where     "
        "      farprecos.farprelabor = farprecossubstancias.farprelabor           and farprecos.farpremedic = "
        "farprecossubstancias.farpremedic            and farprecos.farpreapre = farprecossubstancias.farpreapre    "
        "   )  as farprestiss,  (  SELECT farsubstancias.farsubdescricao  FROM farsubstancias WHERE "
        "farsubstancias.farsubcodigo = farprecossubstancias.farmedsubcodigosub   ) AS SUBSTANCIA FROM "
        "farprecossubstancias INNER join farmedicamentos   ON farprecossubstancias.farpremedic = "
        "farmedicamentos.farmedcodigo INNER JOIN farapresentacoes   ON farprecossubstancias.farpreapre = "
        "farapresentacoes.faraprcodigo INNER JOIN farlaboratorios  ON farprecossubstancias.farprelabor = "
        "farlaboratorios.farlabcodigo ");
}

// What a field of the file holds, in the file's order.
enum class From { Stored, Decoded, CatalogueCode };
// column is null only for the catalogue code, which is assembled from three other columns.
struct FileField {
    const char* column;
    From from;
};
// The array order is the file's field order; changing it reorders every line.
constexpr std::array<FileField, 10> kFields{{
    {"FARPRELABOR", From::Stored},
    {"FARLABDESCRICAO", From::Decoded},
    {"FARPREMEDIC", From::Stored},
    {"FARMEDDESCRICAO", From::Decoded},
    {"SUBSTANCIA", From::Stored},
    {"FARPREAPRE", From::Stored},
    {"FARAPRDESCRICAO", From::Decoded},
    {nullptr, From::CatalogueCode},
    {"FARPREEAN", From::Stored},
    {"FARPRESTISS", From::Stored},
}};

} // namespace

QString substanceListQuery(const FieldChoice& product, const FieldChoice& substance)
{
    QStringList lines{listSelect()};
    // The filters extend the last join's condition: the query has no WHERE.
    if (!product.text.isEmpty())
        lines << QStringLiteral(" and farprecossubstancias.farpremedic = ") + sqlQuote(product.code);
    if (!substance.text.isEmpty())
        lines << QStringLiteral(" and farprecossubstancias.farmedsubcodigosub = ") + sqlQuote(substance.code);
    lines << QStringLiteral(" order by farmedicamentos.farmeddescricao");
    return lines.join(QStringLiteral("\r\n"));
}

QByteArray substanceListBytes(const DataSet& rows, const Crypt& crypt)
{
    // Column indices are resolved once per call. -1 marks a column the result lacks, or the
    // computed catalogue code, and such a column writes an empty field.
    std::array<int, kFields.size()> columns{};
    for (std::size_t i = 0; i < kFields.size(); ++i)
        columns[i] = kFields[i].column ? rows.columnIndex(QLatin1String(kFields[i].column)) : -1;
    // Looks its column up again on every call, which means three lookups per row for the catalogue
    // code.
    auto stored = [&](std::size_t row, const char* column) {
        const int c = rows.columnIndex(QLatin1String(column));
        return c < 0 ? QString() : rows.at(row, c).toText();
    };

    QString text;
    QString line;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        line.clear();
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            QString value;
            switch (kFields[i].from) {
            case From::Stored: value = columns[i] < 0 ? QString() : rows.at(r, columns[i]).toText(); break;
            case From::Decoded:
                value = columns[i] < 0 ? QString() : crypt.decode(rows.at(r, columns[i]).toText());
                break;
            case From::CatalogueCode:
                value = stored(r, "FARPRELABOR") + QLatin1Char('.') + stored(r, "FARPREMEDIC") + QLatin1Char('.')
                        + stored(r, "FARPREAPRE");
                break;
            }
            if (i > 0)
                line += QLatin1Char(';');
            line += QLatin1Char('"') + value + QLatin1Char('"');
        }
        // Every row ends in CR LF, the last one included; a result with no rows gives empty text.
        text += line + QStringLiteral("\r\n");
    }
    return toCp1252(text);
}

} // namespace farq::consult
