/*
 * Holds the data behind the parameters window's state chooser: the list of states, read once at
 * construction, the state stored in the edition, and the one last picked. pick marks an edit only
 * when the choice differs from the stored state, and save writes through the edition only then.
 */
#include "maintenance/parameters.h"

#include "catalogue/edition.h"
#include "catalogue/schema_upgrade.h"
#include "catalogue/state_rules.h"

#include <QLocale>

namespace farq {

ParametersEditor::ParametersEditor(Edition& edition) : edition_(edition)
{
    states_ = edition_.db().query(price::kStatesQuery);
    // The parameters are read again so that stored_ starts from the edition's current row.
    edition_.reloadParams();
    stored_ = edition_.params().state.trimmed();
    current_ = stored_;
}

QStringList ParametersEditor::columnTitles()
{
    return {QStringLiteral("ESTADO"), QStringLiteral("DESCRICAO"), QStringLiteral("ALIQUOTA"),
            QStringLiteral("ALIQUOTA GENÉRICO")};
}

QStringList ParametersEditor::columnTexts(const Row& s)
{
    auto number = [&](const char* column) {
        if (!s.has(QLatin1String(column)) || s.isNull(QLatin1String(column)))
            return QString();
        // Numbers follow the system locale with up to six significant digits, e.g. 0.18 shows as
        // 0,18 under a comma locale; a missing or null column shows as an empty text.
        return QLocale().toString(s.number(QLatin1String(column)), 'g', 6);
    };
    return {s.text(QStringLiteral("ESTADO")).trimmed(), s.text(QStringLiteral("DESCRICAO")).trimmed(),
            number("ALIQUOTA"), number("ALIQUOTAGENERICO")};
}

void ParametersEditor::pick(const QString& state)
{
    current_ = state.trimmed();
    if (current_ != stored_)
        editing_ = true;
}

bool ParametersEditor::save()
{
    if (!editing_)
        return false;
    edition_.saveState(current_);
    // stored_ takes what the edition reports as saved, so later picks are compared against that.
    stored_ = edition_.savedState();
    editing_ = false;
    return true;
}

} // namespace farq
