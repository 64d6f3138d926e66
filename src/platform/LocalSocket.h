#pragma once
// A local socket one process serves to others of the same user, by name: on POSIX a
// Unix domain socket in the temporary directory at the path QLocalServer gives a plain
// name (so builds that still use it find this one, and the other way round), user
// access only; on Windows QLocalServer's named pipe itself. The server runs on the
// event loop of the thread that made it (QtCore), never blocking it.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qmo {

// A connection to the server of `name`, made within `timeoutMs` or not at all.
class LocalClient {
public:
    LocalClient(const std::string& name, int timeoutMs);
    ~LocalClient();
    LocalClient(const LocalClient&) = delete;
    LocalClient& operator=(const LocalClient&) = delete;

    bool Connected() const;
    // Writes all of `bytes`, then ends the connection, each step within `timeoutMs`;
    // false when either does not happen.
    bool SendAndClose(const std::string& bytes, int timeoutMs);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Serves `name` while it lives: each connection's bytes, up to the client's end, go
// to `received`. A connection that sends more than `maxBytes` is dropped unread. A
// socket left at the name by a process that ended without removing it is replaced;
// Listening() is false when the name cannot be served (a path too long for a socket
// address, say), and the process then serves nobody.
class LocalServer {
public:
    LocalServer(const std::string& name, size_t maxBytes, std::function<void(const std::string&)> received);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool Listening() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qmo
