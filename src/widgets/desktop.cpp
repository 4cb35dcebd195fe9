#include "widgets/desktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace farq::ui {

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
