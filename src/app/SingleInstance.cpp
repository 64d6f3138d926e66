#include "app/SingleInstance.h"

#include "platform/Paths.h"
#include "platform/Process.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>
#include <memory>

namespace qmo {
namespace {

QString ServerName() { return QString::fromStdString(InstanceKey(DriveCRoot(), static_cast<unsigned>(UserId()))); }

bool Send(QLocalSocket& socket, const std::string& bytes) {
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (!socket.waitForBytesWritten(5000)) return false;
    socket.disconnectFromServer();
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000);
}

}  // namespace

std::optional<int> HandOverToRunningInstance(const std::string& argument) {
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    // A live server accepts at once (the kernel queues the connection); a socket file
    // left by a crash refuses it.
    if (!socket.waitForConnected(1000)) return std::nullopt;
    Handoff h;
    int status = 0;
    if (!argument.empty()) {
        h.open = OpenRequestForPath(argument);
        if (!h.open) {
            // The running viewer comes to the front all the same; the argument is not for it.
            if (LooksLikePath(argument)) {
                std::fprintf(stderr, "qmoview: File not found: %s\n", argument.c_str());
                status = 1;
            } else {
                std::fprintf(stderr, "qmoview: already running; an index is read at the first start only\n");
            }
        }
    }
    if (!Send(socket, EncodeHandoff(h))) {
        std::fprintf(stderr, "qmoview: the running viewer did not take the request\n");
        return 1;
    }
    return status;
}

InstanceServer::InstanceServer(std::function<void(const Handoff&)> received) : received_(std::move(received)) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName();
    if (!server_->listen(name)) {
        // Only a socket nobody answers on is left here (HandOverToRunningInstance found none).
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::Accept);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Listening() const { return server_->isListening(); }

void InstanceServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<std::string>();
        auto take = [this, socket, buffer] {
            const QByteArray bytes = socket->readAll();
            if (buffer->size() + static_cast<size_t>(bytes.size()) > kMaxHandoffBytes) {
                buffer->clear();
                socket->abort();  // no message is that long
                return;
            }
            buffer->append(bytes.constData(), static_cast<size_t>(bytes.size()));
        };
        auto finish = [this, socket, buffer, take] {
            take();
            if (const std::optional<Handoff> h = DecodeHandoff(*buffer)) received_(*h);
            buffer->clear();
            socket->deleteLater();
        };
        connect(socket, &QLocalSocket::readyRead, this, take);
        connect(socket, &QLocalSocket::disconnected, this, finish);
        if (socket->state() != QLocalSocket::ConnectedState) finish();  // all of it came already
    }
}

}  // namespace qmo
