// Unix domain sockets by hand: QtNetwork and what it loads (Kerberos, the proxy
// library) cost the viewer's start more than the whole of this file.
#include "platform/LocalSocket.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace qmo {
namespace {

using Clock = std::chrono::steady_clock;

// QLocalServer's path for a plain name.
QByteArray SocketPath(const std::string& name) {
    return QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + u'/' + QString::fromStdString(name));
}

// False when the path does not fit. Qt leaves room for the two zeros of an abstract
// name on Linux, so a path one byte shorter than the field is refused there too.
#ifdef __linux__
constexpr size_t kAddressSpare = 2;
#else
constexpr size_t kAddressSpare = 1;
#endif
bool MakeAddress(const QByteArray& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const auto size = static_cast<size_t>(path.size());
    if (size + kAddressSpare > sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.constData(), size);
    return true;
}

const sockaddr* Raw(const sockaddr_un& addr) { return reinterpret_cast<const sockaddr*>(&addr); }

int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` can be written to; false at the deadline or on an error.
bool WaitWritable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd p {fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, MsLeft(deadline));
        if (n > 0) return (p.revents & POLLOUT) != 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
        if (n == 0 || errno != EINTR) return false;
    }
}

void Close(int& fd) {
    if (fd >= 0) ::close(fd);  // nothing to do about a failing close of a socket
    fd = -1;
}

}  // namespace

struct LocalClient::Impl {
    int fd = -1;
};

LocalClient::LocalClient(const std::string& name, int timeoutMs) : impl_(std::make_unique<Impl>()) {
    sockaddr_un addr;
    if (!MakeAddress(SocketPath(name), addr)) return;
    int fd = NewSocket();
    if (fd < 0) return;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::connect(fd, Raw(addr), sizeof addr) == 0) {
            impl_->fd = fd;
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN && MsLeft(deadline) > 0) {
            // The server's queue is full; a Unix socket says nothing when it has room.
            ::poll(nullptr, 0, std::min(10, MsLeft(deadline)));
            continue;
        }
        if (errno == EINPROGRESS && WaitWritable(fd, deadline)) {
            int err = 0;
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
                impl_->fd = fd;
                return;
            }
        }
        break;  // refused (a socket file nobody serves), missing, not ours, or too slow
    }
    Close(fd);
}

LocalClient::~LocalClient() { Close(impl_->fd); }

bool LocalClient::Connected() const { return impl_->fd >= 0; }

bool LocalClient::SendAndClose(const std::string& bytes, int timeoutMs) {
    if (impl_->fd < 0) return false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(impl_->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n >= 0) {
            done += static_cast<size_t>(n);
        } else if (errno != EINTR && !((errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(impl_->fd, deadline))) {
            Close(impl_->fd);
            return false;
        }
    }
    // What was sent stays queued for the server after the close: nothing to wait for.
    return ::close(std::exchange(impl_->fd, -1)) == 0;
}

struct LocalServer::Impl {
    size_t maxBytes = 0;
    std::function<void(const std::string&)> received;
    QByteArray path;
    int fd = -1;
    QObject notifiers;  // parent of every notifier below
    QSocketNotifier* listener = nullptr;
    struct Connection {
        QSocketNotifier* notifier = nullptr;
        std::string bytes;
    };
    std::map<int, Connection> connections;

    bool Listen(const std::string& name);
    void StopListening();
    void Accept();
    void Read(int c);
    void Drop(std::map<int, Connection>::iterator it);
};

bool LocalServer::Impl::Listen(const std::string& name) {
    path = SocketPath(name);
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) return false;
    // Bound in a fresh directory only this user may enter, given its mode there and
    // renamed to its place: no other user can reach it or put something in its way,
    // and the rename replaces a socket file left by a crash.
    QByteArray dir = QFile::encodeName(QDir::cleanPath(QDir::tempPath())) + "/qmoview-XXXXXX";
    if (!::mkdtemp(dir.data())) return false;
    const QByteArray bound = dir + "/s";
    sockaddr_un boundAddr;
    int s = MakeAddress(bound, boundAddr) ? NewSocket() : -1;
    const bool ok = s >= 0 && ::bind(s, Raw(boundAddr), sizeof boundAddr) == 0 && ::listen(s, 50) == 0 &&
                    ::chmod(bound.constData(), S_IRWXU) == 0 && ::rename(bound.constData(), path.constData()) == 0;
    if (!ok) {
        Close(s);
        ::unlink(bound.constData());  // fails when never bound: nothing there then
    }
    ::rmdir(dir.constData());  // empty now; one left by a failure here is harmless
    if (!ok) return false;
    fd = s;
    listener = new QSocketNotifier(fd, QSocketNotifier::Read, &notifiers);
    QObject::connect(listener, &QSocketNotifier::activated, &notifiers, [this] { Accept(); });
    return true;
}

void LocalServer::Impl::StopListening() {
    if (fd < 0) return;
    listener->setEnabled(false);
    listener->deleteLater();
    listener = nullptr;
    Close(fd);
    ::unlink(path.constData());  // as QLocalServer does at its close
}

void LocalServer::Impl::Accept() {
    for (;;) {
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors, say: the queue would wake the loop again at once,
            // for ever. QLocalServer stops serving then, and so does this.
            StopListening();
            return;
        }
        auto* n = new QSocketNotifier(c, QSocketNotifier::Read, &notifiers);
        connections[c].notifier = n;
        QObject::connect(n, &QSocketNotifier::activated, &notifiers, [this, c] { Read(c); });
    }
}

void LocalServer::Impl::Read(int c) {
    const auto it = connections.find(c);
    if (it == connections.end()) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(c, buffer, sizeof buffer);
        if (n > 0) {
            if (it->second.bytes.size() + static_cast<size_t>(n) > maxBytes) {
                Drop(it);  // no message is that long
                return;
            }
            it->second.bytes.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // more to come
        } else {
            // The client's end (or a broken connection): its message is what came. The
            // connection is gone before `received` runs, which may open a box and
            // serve the loop meanwhile.
            const std::string message = std::move(it->second.bytes);
            Drop(it);
            const auto deliver = received;  // `received` may end this server
            deliver(message);
            return;
        }
    }
}

void LocalServer::Impl::Drop(std::map<int, Connection>::iterator it) {
    it->second.notifier->setEnabled(false);
    it->second.notifier->deleteLater();  // it may be the one whose signal runs now
    ::close(it->first);
    connections.erase(it);
}

LocalServer::LocalServer(const std::string& name, size_t maxBytes, std::function<void(const std::string&)> received)
    : impl_(std::make_unique<Impl>()) {
    impl_->maxBytes = maxBytes;
    impl_->received = std::move(received);
    impl_->Listen(name);
}

LocalServer::~LocalServer() {
    impl_->StopListening();
    while (!impl_->connections.empty()) impl_->Drop(impl_->connections.begin());
}

bool LocalServer::Listening() const { return impl_->fd >= 0; }

}  // namespace qmo
