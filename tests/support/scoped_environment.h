#pragma once
// Environment variables set for what a test runs (the programs it starts
// inherit them), each restored when the object goes: its value before, or
// unset when it had none.
#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace farq::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const QByteArray& name, const QByteArray& value) { set(name, value); }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const QByteArray& name, const QByteArray& value)
    {
        keep(name);
        qputenv(name.constData(), value);
    }
    void unset(const QByteArray& name)
    {
        keep(name);
        qunsetenv(name.constData());
    }

private:
    void keep(const QByteArray& name)
    {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name.constData())
                                      ? std::optional<QByteArray>(qgetenv(name.constData()))
                                      : std::nullopt);
    }

    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

} // namespace farq::test
