#pragma once
// What the windows' error boundary would show, recorded for as long as the
// recorder lives (window tests only).
#include "app/application.h"

#include <QStringList>

#include <utility>

namespace farq::test {

class BoundaryMessages {
public:
    BoundaryMessages()
        : previous_(std::exchange(ui::Application::errorHandler(), [this](const QString& title, const QString& text) {
              titles << title;
              texts << text;
          }))
    {}
    ~BoundaryMessages() { ui::Application::errorHandler() = std::move(previous_); }
    BoundaryMessages(const BoundaryMessages&) = delete;
    BoundaryMessages& operator=(const BoundaryMessages&) = delete;

    QStringList titles;
    QStringList texts;

private:
    ui::Application::ErrorHandler previous_;
};

} // namespace farq::test
