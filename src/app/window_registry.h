#pragma once
// Every window the main menu opens, by class name: how it is hosted and how
// it is made from the shared context. One row per window.
#include "widgets/window_context.h"

#include <QString>

class QWidget;

namespace farq::ui {

enum class Hosting {
    Tab,   // a consultation or list, in a new closable tab
    Modal, // a modal window, discarded when it closes
};

struct WindowEntry {
    const char* className;
    Hosting hosting;
    // How the window is made; none: a consultation page made from its
    // description alone.
    QWidget* (*create)(WindowContext& context, QWidget* parent);
};

// The window of that class, or nullptr while it is not built.
const WindowEntry* findWindow(const QString& className);
QWidget* createWindow(const WindowEntry& entry, WindowContext& context, QWidget* parent = nullptr);

} // namespace farq::ui
