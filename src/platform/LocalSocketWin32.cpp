// QLocalServer's named pipes: QtNetwork is linked statically on Windows, and a pipe
// has no file in the temporary directory to get right by hand.
#include "platform/LocalSocket.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

namespace qmo {

struct LocalClient::Impl {
    QLocalSocket socket;
    bool connected = false;
};

LocalClient::LocalClient(const std::string& name, int timeoutMs) : impl_(std::make_unique<Impl>()) {
    impl_->socket.connectToServer(QString::fromStdString(name));
    impl_->connected = impl_->socket.waitForConnected(timeoutMs);
}

LocalClient::~LocalClient() = default;

bool LocalClient::Connected() const { return impl_->connected; }

bool LocalClient::SendAndClose(const std::string& bytes, int timeoutMs) {
    QLocalSocket& socket = impl_->socket;
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(timeoutMs);
}

struct LocalServer::Impl {
    size_t maxBytes = 0;
    std::function<void(const std::string&)> received;
    QLocalServer server;  // last: its connections end before the members they use
    void Accept();
};

void LocalServer::Impl::Accept() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        struct Message {
            std::string bytes;
            bool dropped = false;
        };
        auto message = std::make_shared<Message>();
        auto take = [this, socket, message] {
            const QByteArray bytes = socket->readAll();
            if (message->dropped) return;
            if (message->bytes.size() + static_cast<size_t>(bytes.size()) > maxBytes) {
                message->bytes.clear();
                message->dropped = true;
                socket->abort();  // no message is that long
                return;
            }
            message->bytes.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        };
        auto finish = [this, socket, message, take] {
            take();
            socket->deleteLater();
            if (message->dropped) return;
            message->dropped = true;  // once, whichever of the two calls comes first
            const std::string bytes = std::move(message->bytes);
            received(bytes);
        };
        QObject::connect(socket, &QLocalSocket::readyRead, &server, take);
        QObject::connect(socket, &QLocalSocket::disconnected, &server, finish);
        if (socket->state() != QLocalSocket::ConnectedState) finish();  // all of it came already
    }
}

LocalServer::LocalServer(const std::string& name, size_t maxBytes, std::function<void(const std::string&)> received)
    : impl_(std::make_unique<Impl>()) {
    impl_->maxBytes = maxBytes;
    impl_->received = std::move(received);
    QLocalServer& server = impl_->server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString qname = QString::fromStdString(name);
    if (!server.listen(qname)) {
        // Only a socket nobody answers on is left here (no client got an answer).
        QLocalServer::removeServer(qname);
        server.listen(qname);
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [impl = impl_.get()] { impl->Accept(); });
}

LocalServer::~LocalServer() = default;

bool LocalServer::Listening() const { return impl_->server.isListening(); }

}  // namespace qmo
