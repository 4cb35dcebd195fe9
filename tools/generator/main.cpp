// gerar-edicao: writes a synthetic edition database.
#include "edition_generator.h"

#include "shell/database.h"
#include "shell/interruption.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv)
{
    // SIGTERM and Ctrl-C stop the generation; the file being built goes.
    farq::interruption::install();
    // The interruption handler is installed before anything else, so a signal arriving during
    // setup is also caught; `prepareClientEnvironment` runs before `generateEdition` opens any
    // database.
    QCoreApplication app(argc, argv);
    farq::EditionDatabase::prepareClientEnvironment();
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Gera uma edição sintética da revista (banco Firebird)."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("arquivo"), QStringLiteral("Arquivo .GDB a criar (sobrescrito)."));
    // Numeric defaults are given as strings, so defaults and user values both pass through the
    // same `toInt`/`toUInt` checks below.
    QCommandLineOption edition(QStringLiteral("edicao"), QStringLiteral("Número da edição (812 ou mais: codificada)."),
                               QStringLiteral("N"), QStringLiteral("811"));
    QCommandLineOption rows(QStringLiteral("linhas"), QStringLiteral("Linhas de preço aproximadas."),
                            QStringLiteral("N"), QStringLiteral("400"));
    QCommandLineOption seed(QStringLiteral("semente"), QStringLiteral("Semente."), QStringLiteral("N"),
                            QStringLiteral("1"));
    QCommandLineOption state(QStringLiteral("estado"), QStringLiteral("Estado dos parâmetros."), QStringLiteral("UF"),
                             QStringLiteral("SP"));
    // Options built without a value name are switches: they are read with `isSet`, never with
    // `value`.
    QCommandLineOption old(QStringLiteral("antiga"), QStringLiteral("Layout antigo (sem as colunas da atualização)."));
    QCommandLineOption big(QStringLiteral("apresentacoes-grande"),
                           QStringLiteral("Apresentações do produto 00006 (página longa)."), QStringLiteral("N"),
                           QStringLiteral("0"));
    QCommandLineOption codes(QStringLiteral("codigos"),
                             QStringLiteral("Linhas para as páginas de códigos (códigos curtos, EAN, TISS, TUSS)."));
    QCommandLineOption hierarchy(QStringLiteral("hierarquia"),
                                 QStringLiteral("Materiais no nó de nível 4 da hierarquia (página da hierarquia)."));
    QCommandLineOption report(QStringLiteral("linhas-relatorio"),
                              QStringLiteral("Medicamentos do relatório de preços (nome de 70 caracteres, "
                                             "apresentações longas, apóstrofo)."));
    QCommandLineOption changeLists(QStringLiteral("casos-listas"),
                                   QStringLiteral("Linhas de casos das listas de excluídos e incluídos."));
    QCommandLineOption earlier(QStringLiteral("anterior"),
                               QStringLiteral("A edição anterior à das mesmas opções: alguns preços diferentes, "
                                              "linhas ainda não listadas e linhas que a outra não lista mais."));
    p.addOptions({edition, rows, seed, state, old, big, codes, hierarchy, report, changeLists, earlier});
    // `process` handles `--help` itself and stops the program on an unknown option, so the code
    // below only sees accepted options.
    p.process(app);
    QTextStream err(stderr);
    // Exactly one positional argument, the output file; none or several stop with exit code 2
    // before anything is created.
    if (p.positionalArguments().size() != 1) {
        err << "uso: gerar-edicao [opções] ARQUIVO\n";
        return 2;
    }
    farq::gen::GeneratorOptions o;
    // Each number is converted separately, and all four flags are checked together: for example
    // `--linhas abc` leaves ok2 false and the program exits with 2 without touching the file.
    bool ok1, ok2, ok3, ok4;
    o.edition = p.value(edition).toInt(&ok1);
    o.priceRows = p.value(rows).toInt(&ok2);
    o.seed = p.value(seed).toUInt(&ok3);
    o.bigProductPresentations = p.value(big).toInt(&ok4);
    if (!ok1 || !ok2 || !ok3 || !ok4) {
        err << "gerar-edicao: valor numérico inválido\n";
        return 2;
    }
    o.state = p.value(state);
    o.oldLayout = p.isSet(old);
    o.codeRows = p.isSet(codes);
    o.hierarchyRows = p.isSet(hierarchy);
    o.reportRows = p.isSet(report);
    o.changeListCases = p.isSet(changeLists);
    o.earlier = p.isSet(earlier);
    QElapsedTimer t;
    t.start();
    // Only `DatabaseError` is caught here; any other exception leaves `main` unhandled.
    try {
        farq::gen::generateEdition(p.positionalArguments().first(), o);
    } catch (const farq::DatabaseError& e) {
        // An interrupted generation reports the signal's name instead of the database message,
        // since the database failure is only a consequence of the interruption.
        if (farq::interruption::requested())
            err << "gerar-edicao: interrompido pelo sinal "
                << farq::interruption::signalName(farq::interruption::signalNumber())
                << "; nenhum arquivo foi gravado\n";
        else
            err << "gerar-edicao: " << e.message() << "\n";
        return 1;
    }
    // The elapsed time covers only `generateEdition`; like every message here it goes to stderr.
    err << "edição " << o.edition << " gerada em " << t.elapsed() << " ms\n";
    return 0;
}
