// capturar-telas: the pictures of our windows that the daily-use manual shows
// (docs/manuais/imagens), taken from the program's own windows on a
// demonstration edition. Run by hand when the windows change:
//     build/bin/capturar-telas docs/manuais/imagens
#include "app/UFarmaquiMenu.h"
#include "app/application.h"
#include "consult/ui/consult_page.h"
#include "edition_generator.h"
#include "export/ui/UFarmaquiExporta.h"
#include "maintenance/ui/UfrmLeitura.h"
#include "maintenance/ui/UfrmParametros.h"
#include "maintenance/ui/change_list_page.h"
#include "maintenance/ui/ufrmManuais.h"
#include "shell/database.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QString outDir;

void settle(QWidget* w)
{
    w->show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A window's picture with a plain title bar over it, as a desktop frames it.
QPixmap framed(const QPixmap& content, const QString& title)
{
    constexpr int bar = 26;
    QPixmap out(content.width() + 2, content.height() + bar + 1);
    out.fill(QColor(60, 60, 60));
    QPainter p(&out);
    QLinearGradient g(0, 0, 0, bar);
    g.setColorAt(0, QColor(70, 90, 110));
    g.setColorAt(1, QColor(40, 55, 70));
    p.fillRect(QRect(1, 0, content.width(), bar), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Liberation Sans"), 9, QFont::Bold);
    p.setFont(f);
    p.drawText(QRect(10, 0, content.width() - 20, bar), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.drawPixmap(1, bar, content);
    return out;
}

void save(const QPixmap& pixmap, const char* name)
{
    const QString path = QDir(outDir).filePath(QLatin1String(name));
    QTextStream(stderr) << (pixmap.save(path) ? "gravada " : "FALHOU ") << path << "\n";
}

void saveWindow(QWidget* w, const char* name)
{
    settle(w);
    save(framed(w->grab(), w->windowTitle()), name);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    farq::ui::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    farq::EditionDatabase::prepareClientEnvironment();
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "uso: capturar-telas PASTA\n";
        return 2;
    }
    outDir = app.arguments().at(1);
    QDir().mkpath(outDir);

    // A demonstration edition, with the lists' rows.
    QTemporaryDir work;
    const QString edition = work.filePath(QStringLiteral("FARQDB.GDB"));
    farq::gen::GeneratorOptions o;
    o.edition = 811;
    o.priceRows = 600;
    o.changeListCases = true;
    farq::gen::generateEdition(edition, o);

    TFFarmaquiMenu main;
    QString error;
    if (!main.FormCreate(edition, &error)) {
        QTextStream(stderr) << error << "\n";
        return 1;
    }
    main.resize(1000, 620);
    saveWindow(&main, "principal.png");

    // The "Manutenção" menu open over the window.
    {
        QMenu* menu = main.findChild<QMenu*>(QStringLiteral("Manutenção"));
        QAction* top = menu ? menu->menuAction() : nullptr;
        if (menu && top) {
            const QRect at = main.menuBar()->actionGeometry(top);
            menu->popup(main.menuBar()->mapToGlobal(at.bottomLeft()));
            settle(menu);
            QPixmap shot = main.grab();
            QPainter p(&shot);
            const QPoint origin = main.menuBar()->mapTo(&main, at.bottomLeft());
            p.drawPixmap(origin, menu->grab());
            p.end();
            menu->hide();
            save(framed(shot, main.windowTitle()), "menu_manutencao.png");
        }
    }

    // A consultation: Medicamentos › Medicamento, first product, Executar.
    if (auto* page = qobject_cast<farq::ui::ConsultPage*>(
            main.OpenInTab(QStringLiteral("TFFarConsMedi"), QStringLiteral("Medicamentos-Medicamento")))) {
        page->selectEntry(0);
        page->execute();
        saveWindow(&main, "consulta_medicamento.png");
    }

    // The list of excluded items, in its tab.
    main.OpenInTab(QStringLiteral("TFfarexcluidos"), QStringLiteral("Manutenção-Excluídos"));
    saveWindow(&main, "excluidos.png");

    {
        TfrmParametros form(main.edition());
        saveWindow(&form, "parametros.png");
    }
    {
        TFFarExporta form(main.edition(), QLatin1Char('M'), QChar());
        // The program opens it maximised; the picture keeps its options and
        // buttons, not the empty room below them.
        form.setWindowState(Qt::WindowNoState);
        form.resize(form.sizeHint().width() + 40, form.sizeHint().height() + 40);
        saveWindow(&form, "exportacao.png");
    }
    {
        TfrmLeitura form(main.context());
        saveWindow(&form, "leitura.png");
        form.lbLeitura->setText(QStringLiteral("Compilando novas informações..."));
        form.Gauge1->setValue(2);
        form.lbLeitura->show();
        form.Gauge1->show();
        saveWindow(&form, "leitura_andamento.png");
    }
    {
        TfrmManuais form;
        saveWindow(&form, "manuais.png");
    }
    return 0;
}
