#include "widgets/desktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace farq::ui {

QFont menuFont()
{
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                                   {QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    (void)substituted;
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void readableFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(std::max(dialog.width(), 860), std::max(dialog.height(), 520));
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

void limitDropDown(QComboBox* box, int rows)
{
    box->setMaxVisibleItems(rows);
    // Styles that open the list as a menu over the box ignore the number of
    // rows; the list then opens under the box as a plain list.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // The list scrolls with a bar of its own (the menu-like list had arrows).
    box->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Table lists (the states with their rates) get rows of the text's height.
    if (auto* table = qobject_cast<QTableView*>(box->view())) {
        const int line = table->fontMetrics().height() + 6;
        table->verticalHeader()->setMinimumSectionSize(line);
        table->verticalHeader()->setDefaultSectionSize(line);
        table->horizontalHeader()->setStretchLastSection(true);
    }
}

void fillScreen(QWidget* window)
{
    const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen* screen = parent && parent->screen() ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

bool wantsMaximised(const QWidget* window) { return window->windowState() & Qt::WindowMaximized; }

void letWindowsPaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

} // namespace farq::ui
