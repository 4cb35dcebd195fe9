/*
 * Builds the print job of a written page from its print form, the caller's tag, the main field's
 * text when the page prints it, a price basis line, the edition number, the date and the page
 * text. priceBasisText makes that basis line from the request's state and price type, and gives an
 * empty string for a page without prices.
 */
#include "consult/page_print.h"

namespace farq::consult {

QString priceBasisText(const PageDescription& page, const PageRequest& request)
{
    if (!page.prices)
        return QString();
    const QString code = request.state.estado.trimmed();
    const QString name = request.state.descricao.trimmed();
    // A blank code gives "Estado não cadastrado" and leaves the name out; code RJ with a name
    // gives "Estado RJ - Rio de Janeiro".
    QString text = code.isEmpty() ? QStringLiteral("Estado não cadastrado") : QStringLiteral("Estado ") + code;
    if (!code.isEmpty() && !name.isEmpty())
        text += QStringLiteral(" - ") + name;
    switch (request.type) {
    case price::PriceType::PMC: return text + QStringLiteral(" - Preço PMC");
    case price::PriceType::PFAB: return text + QStringLiteral(" - Preço PFAB");
    case price::PriceType::None: break;
    }
    return text + QStringLiteral(" - sem tipo de preço");
}

print::PrintJob pagePrintJob(const PageDescription& page, const PageRequest& request, const QString& pageText,
                             std::optional<int> editionNumber, const QDate& date)
{
    print::PrintJob job;
    job.form = print::findPrintForm(QString::fromLatin1(page.print.form));
    job.tag = page.print.tag;
    job.searchText = page.print.searchText == PrintSearchText::MainField ? request.main(page).text : QString();
    job.priceBasis = priceBasisText(page, request);
    job.editionNumber = editionNumber;
    job.date = date;
    job.setText(pageText);
    return job;
}

} // namespace farq::consult
