// The table of print forms: each form's header texts and page layout, and
// the rules that pick a page's subtitle.
#include "print/print_form.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace farq::print;

namespace {

// Looks a form up by name and throws when it is absent, so a wrong name is reported by gtest as a
// failure instead of dereferencing a null pointer.
const PrintForm& form(const char* name)
{
    const PrintForm* f = findPrintForm(QString::fromLatin1(name));
    if (!f)
        throw std::runtime_error(std::string("no print form ") + name);
    return *f;
}

} // namespace

TEST(PrintForms, SubtitleFollowsTheCallersTag)
{
    // Each case gives the form, the caller's tag, the caller's subtitle and the expected result.
    // The tag "EAN" selects "EAN / TISS" only for TFFarConsMediRel, and "TISS" selects "CONSULTA
    // TISS" only for the materials and solutions lists. Forms with no subtitle of their own, such
    // as QRP and qrpZF, return the caller's subtitle unchanged.
    struct Case {
        const char* form;
        const char* tag;
        const char* callerSubtitle;
        const char* subtitle;
    } cases[] = {
        {"TFFarConsMediRel", "", "", "Medicamentos"},
        {"TFFarConsMediRel", "EAN", "", "EAN / TISS"},
        {"TFFarConsMediRel", "TUSS", "", "Medicamentos"}, // any other tag: the form's own
        {"TFFarConsMediRel", "TISS", "", "Medicamentos"},
        {"TFFarConsMediRel", "ean", "", "Medicamentos"}, // the tag is matched exactly
        {"TFFarConsMateRel", "TISS", "", "CONSULTA TISS"},
        {"TFFarConsMateRel", "EAN", "", "Materiais"},
        {"TFFarConsSolRel", "TISS", "", "CONSULTA TISS"},
        {"TFFarConsSolRel", "", "", "Soluções"},
        {"TFFarConsMedLabRel", "TISS", "", "Medicamentos por Laboratório"},
        {"TFFarConsMatLabRel", "", "", "Materiais por Laboratório"},
        {"TFFarConsSolLabRel", "", "", "Soluções por Laboratório"},
        {"TFFarConsMedSubsRel", "", "", "Medicamentos por Substâncias"},
        {"TFFarConsMediCodRel", "", "", "Medicamentos (Códigos)"},
        {"TFFarConsMateCodRel", "", "", "Materiais (Códigos)"},
        {"TFFarConsSolCodRel", "", "", "Soluções  (Códigos)"},
        // A form with a subtitle of its own keeps it; the report's layouts print the caller's title.
        {"TFFarConsSolCodRel", "", "outro", "Soluções  (Códigos)"},
        {"QRP", "", "Relatório de Preços ( Medicamentos ) SP 18%", "Relatório de Preços ( Medicamentos ) SP 18%"},
        {"qrpZF", "", "Soluções - Preços PFAB", "Soluções - Preços PFAB"},
        {"TFRELEXCLUIDOS", "", "", "Excluídos"},
        {"TFincluidos", "", "", "Incluídos"},
    };
    // The tag is pure ASCII and is read as Latin-1, while subtitles carry accents and are read as
    // UTF-8. The form name and tag are streamed so a failure shows which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(printSubtitle(form(c.form), QString::fromLatin1(c.tag), QString::fromUtf8(c.callerSubtitle)),
                  QString::fromUtf8(c.subtitle))
            << c.form << " tag " << c.tag;
}

TEST(PrintForms, TitleAndLayoutOfEveryForm)
{
    using enum Orientation;
    // Titles are compared character for character, so the exact spelling and accent position of
    // each form's prefix is part of what is checked.
    struct Case {
        const char* form;
        const char* title; // with the edition 812
        Orientation orientation;
        double detailPoints;
    } cases[] = {
        {"TFFarConsMediRel", "Farmáquion - Edição 812", Portrait, 9},
        {"TFFarConsMateRel", "Farmáquion - Edição 812", Portrait, 9},
        {"TFFarConsSolRel", "Farmáquion - Edição 812", Portrait, 9},
        {"TFFarConsMedLabRel", "Farmáquion - Edição 812", Portrait, 9},
        {"TFFarConsMatLabRel", "Farmáquion - Edição 812", Portrait, 8},
        {"TFFarConsSolLabRel", "Farmáquion - Edição 812", Portrait, 9},
        {"TFFarConsMedSubsRel", "Farmáquion - Edição 812", Portrait, 9},
        {"TFFarConsMediCodRel", "Farmáquion - Edição 812", Portrait, 9},
        {"TFFarConsMateCodRel", "Farmaquíon - Edição 812", Portrait, 9},
        {"TFFarConsSolCodRel", "Farmáquion - Edição 812", Portrait, 9},
        {"QRP", "Farmáquion - Edição 812", Portrait, 9},    // 12 pixels
        {"qrpZF", "Farmáquion - Edição 812", Landscape, 9}, // 12 pixels
        {"TFRELEXCLUIDOS", "Farmaquion - Revista Eletrônica Edição 812", Landscape, 8},
        {"TFincluidos", "Farmaquion - Revista Eletrônica Edição 812", Landscape, 8},
        {"TFFarVariacaoPrecoRel", "Farmáquion - Edição 812", Landscape, 8},
    };
    // form() throws for a listed name missing from the table. Equal sizes plus every table name
    // being found here then prove the table holds exactly these fifteen forms.
    QSet<QString> listed;
    for (const Case& c : cases) {
        const PrintForm& f = form(c.form);
        EXPECT_EQ(printTitle(f, 812), QString::fromUtf8(c.title)) << c.form;
        EXPECT_EQ(f.layout.orientation, c.orientation) << c.form;
        // Paper, detail font family and the 7 mm side margins are shared by every form; only the
        // orientation and the 8 or 9 point detail size vary.
        EXPECT_EQ(f.layout.paper, QPageSize::A4) << c.form;
        EXPECT_DOUBLE_EQ(f.layout.detail.pointSize(), c.detailPoints) << c.form;
        EXPECT_STREQ(f.layout.detail.family, "Courier New") << c.form;
        EXPECT_DOUBLE_EQ(f.layout.marginsMm.left(), 7.0) << c.form;
        EXPECT_DOUBLE_EQ(f.layout.marginsMm.right(), 7.0) << c.form;
        listed.insert(QString::fromLatin1(c.form));
    }
    // Every form of the table is one of those above, under a name of its own.
    EXPECT_EQ(printForms().size(), std::size(cases));
    for (const PrintForm& f : printForms())
        EXPECT_TRUE(listed.contains(QString::fromLatin1(f.name))) << f.name;
    // Lookup is by exact name: an unknown name and a lower-cased real one both give null.
    EXPECT_EQ(findPrintForm(u"TFFarNada"), nullptr);
    EXPECT_EQ(findPrintForm(u"tffarconsmedirel"), nullptr);
    // Without an edition number the title is the prefix alone.
    EXPECT_EQ(printTitle(form("TFFarConsMediRel"), std::nullopt), QStringLiteral("Farmáquion - Edição "));
}

TEST(PrintForms, HeaderTexts)
{
    // "Página" is followed by three blanks and the number, with no padding to a fixed width, so
    // page 12 also gets three blanks.
    EXPECT_EQ(printPageText(1), QStringLiteral("Página   1"));
    EXPECT_EQ(printPageText(12), QStringLiteral("Página   12"));
    // The print date in the program's own regional settings, whatever the machine's.
    const QLocale before;
    for (const QLocale& system : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        QLocale::setDefault(system);
        // 1 November 2026 must print as day/month/year, 01/11/2026, whether the default locale is
        // C, United States English or Brazilian Portuguese.
        EXPECT_EQ(printDateText(QDate(2026, 11, 1)), QStringLiteral("Data     01/11/2026"))
            << qPrintable(system.name());
    }
    QLocale::setDefault(before);
}
