#pragma once
// A Firebird server of the test's own: the server program of the
// distribution's firebird3.0-server, run on a private root (links to the
// engine's files, its own firebird.conf listening on a free loopback port,
// its own lock folder and its own copy of the security database, whose users
// and passwords are set through the embedded engine). Never the machine's
// service; stopped when the object goes.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace farq::test {

struct ServerOptions {
    // The server's WireCrypt: Required, Enabled or Disabled.
    QString wireCrypt = QStringLiteral("Required");
};

class FirebirdServer {
public:
    // The users of the security database, with their passwords.
    static constexpr const char* kAdmin = "SYSDBA";
    static constexpr const char* kAdminPassword = "servidor-teste";
    static constexpr const char* kReader = "LEITOR"; // granted the programs' rights
    static constexpr const char* kReaderPassword = "leitor-senha";
    static constexpr const char* kReadOnly = "CONSULTA"; // granted SELECT only
    static constexpr const char* kReadOnlyPassword = "consulta-senha";

    explicit FirebirdServer(ServerOptions options = {});
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Lays out the root and starts the server; false with the reason when
    // it could not (the server's own log among it).
    bool start(QString* error);
    // Ends the server as its service would (SIGTERM), or at once (SIGKILL).
    void stop();
    void kill();
    // Stops the server's process where it is (SIGSTOP), as a machine that
    // hangs: connections stay open, nothing answers; thaw() lets it go on.
    void freeze();
    void thaw();
    bool running() const;

    int port() const { return port_; }
    // The edition at path as the programs write a served edition:
    // 127.0.0.1/PORT:PATH.
    QString remote(const QString& path) const;

    // The server program, found in the firebird3.0-server package.
    static QString serverProgram();
    // A loopback port nothing listens on now.
    static int freePort();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int port_ = 0;
};

// One server for a suite of cases: started before the first, ended after the
// last; each case fails at once, with the reason, when it could not start.
class ServedSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server_ = new FirebirdServer;
        QString error;
        if (!server_->start(&error)) {
            delete server_;
            server_ = nullptr;
            startError_ = error;
        }
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server_) << qPrintable(startError_); }

    static inline FirebirdServer* server_ = nullptr;
    static inline QString startError_;
};

// Runs one isql script through the embedded engine on the private root
// (creating users and such); the script goes by stdin, never by the command
// line.
bool runIsql(const QString& root, const QString& database, const QString& script, QString* output);

} // namespace farq::test
