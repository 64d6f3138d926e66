// The second start's hand-over over the local socket, server and clients in one
// process: on POSIX against QtNetwork's QLocalServer and QLocalSocket too, which
// earlier builds serve and reach the same socket with.
#include "TestUtil.h"
#include "app/Handoff.h"
#include "app/SingleInstance.h"
#include "platform/LocalSocket.h"
#include "platform/Process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace qmo;
using testutil::ScopedEnv;
using testutil::TempDir;

namespace {

// An event loop for the servers, drive C and the temporary directory of the test's own.
class SingleInstance : public ::testing::Test {
protected:
    SingleInstance() : tmpEnv_("TMPDIR", tmp_.Path()) {}

    // Runs the event loop until `done` holds (false after five seconds).
    static bool PumpUntil(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 5000) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    // Runs `clients` on a thread of their own while this one serves: a named pipe's
    // client waits on the server's event loop.
    static void WhileServing(const std::function<void()>& clients) {
        std::atomic<bool> done {false};
        std::thread t([&] {
            clients();
            done = true;
        });
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        t.join();
    }
    // Waits on a client thread until `done` holds (false after five seconds).
    static bool AwaitOnClient(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }
    std::string Name() const { return InstanceKey(driveC_.Path(), static_cast<unsigned>(UserId())); }
    std::string SocketFile() const { return tmp_.File(Name()); }

    // A client as an earlier build's second start made it; each write is followed by
    // a pause, so the server reads the pieces apart.
    static bool Connect(QLocalSocket& s, const std::string& name) {
        s.connectToServer(QString::fromStdString(name));
        return s.waitForConnected(1000);
    }
    static bool Write(QLocalSocket& s, const std::string& bytes) {
        s.write(bytes.data(), static_cast<qint64>(bytes.size()));
        const bool written = s.waitForBytesWritten(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return written;
    }

    int argc_ = 1;
    char arg0_[8] = "tests";
    char* argv_[2] = {arg0_, nullptr};
    QCoreApplication app_ {argc_, argv_};
    testutil::DriveC driveC_;
    TempDir tmp_;
    ScopedEnv tmpEnv_;
};

}  // namespace

TEST_F(SingleInstance, ASecondStartsRequestArrivesDecodedAndTheServerStaysForTheNext) {
    TempDir game;
    std::vector<Handoff> got;
    const InstanceServer server([&](const Handoff& h) { got.push_back(h); });
    ASSERT_TRUE(server.Listening());
    const std::string argument = game.Path() + "/";
    std::optional<int> withPath, bare;
    WhileServing([&] {
        withPath = HandOverToRunningInstance(argument);
        bare = HandOverToRunningInstance("");  // only to the front
    });
    EXPECT_EQ(withPath, 0);
    EXPECT_EQ(bare, 0);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
    const std::optional<OpenRequest> expected = OpenRequestForPath(argument);
    ASSERT_TRUE(expected && got[0].open);
    EXPECT_EQ(got[0].open->gameDir, expected->gameDir);
    EXPECT_EQ(got[0].open->modelName, "");
    EXPECT_FALSE(got[1].open);
}

TEST_F(SingleInstance, SeveralClientsAtOnceEachInPiecesWhileOneSendsNothing) {
    std::vector<std::string> got;
    std::atomic<size_t> count {0};
    std::atomic<bool> ending {false};
    bool early = false;
    const LocalServer server(Name(), kMaxHandoffBytes, [&](const std::string& bytes) {
        early = early || !ending;
        got.push_back(bytes);
        ++count;
    });
    ASSERT_TRUE(server.Listening());
    const std::string messages[] = {EncodeHandoff({}), EncodeHandoff({OpenRequest {"/g/", "a.qmo"}}),
                                    std::string(kMaxHandoffBytes, 'x')};
    bool sent = true, idleStayed = false;
    WhileServing([&] {
        QLocalSocket idle;  // connects and never sends: holds up no one
        sent = Connect(idle, Name());
        QLocalSocket clients[std::size(messages)];
        for (QLocalSocket& c : clients) sent = Connect(c, Name()) && sent;
        for (size_t piece = 0; piece < 3; ++piece)
            for (size_t i = 0; i < std::size(messages); ++i) {
                const size_t third = (messages[i].size() + 2) / 3;
                sent = Write(clients[i], messages[i].substr(piece * third, third)) && sent;
            }
        ending = true;
        for (size_t i = std::size(messages); i-- > 0;) clients[i].disconnectFromServer();
        AwaitOnClient([&] { return count == std::size(messages); });
        idleStayed = idle.state() == QLocalSocket::ConnectedState;
    });
    EXPECT_TRUE(sent);
    EXPECT_FALSE(early) << "a message before its client's end";
    EXPECT_TRUE(idleStayed);
    // The idle client's end comes last, as nothing (which DecodeHandoff refuses).
    ASSERT_TRUE(PumpUntil([&] { return got.size() == std::size(messages) + 1; })) << got.size();
    EXPECT_EQ(got.back(), "");
    got.pop_back();
    std::sort(got.begin(), got.end());
    std::vector<std::string> expected(std::begin(messages), std::end(messages));
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(got == expected) << "the messages came back changed";
}

TEST_F(SingleInstance, AMessageLongerThanTheBoundIsDroppedUnreadAndItsConnectionAborted) {
    std::vector<std::string> got;
    std::atomic<size_t> count {0};
    const LocalServer server(Name(), 8, [&](const std::string& bytes) {
        got.push_back(bytes);
        ++count;
    });
    bool sent = false, overEnded = false;
    WhileServing([&] {
        QLocalSocket atBound, over;
        sent = Connect(atBound, Name()) && Connect(over, Name()) && Write(atBound, "12345678") && Write(over, "1234");
        Write(over, "56789");  // the server may have cut it off already
        overEnded = over.state() == QLocalSocket::UnconnectedState || over.waitForDisconnected(1000);
        atBound.disconnectFromServer();
        AwaitOnClient([&] { return count > 0; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    EXPECT_TRUE(sent);
    EXPECT_TRUE(overEnded) << "the connection of a too long message stayed open";
    EXPECT_EQ(got, std::vector<std::string> {"12345678"});
}

TEST_F(SingleInstance, NoRunningInstanceGivesNothingAtOnce) {
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(HandOverToRunningInstance("x.qmo"));
    EXPECT_LT(t.elapsed(), 500) << "no socket file: nothing to wait for";
}

#ifndef _WIN32
namespace {

constexpr mode_t kUserOnlySocket = S_IFSOCK | S_IRWXU;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

}  // namespace

TEST_F(SingleInstance, TheSocketIsQLocalServersFileWithItsUserOnlyModeAndEachSideReachesTheOther) {
    // An earlier build's running viewer: this one's second start reaches it.
    {
        QLocalServer old;
        old.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(old.listen(QString::fromStdString(Name())));
        EXPECT_EQ(ModeOf(SocketFile()), kUserOnlySocket);
        EXPECT_EQ(HandOverToRunningInstance(""), 0);
        ASSERT_TRUE(old.waitForNewConnection(1000));
        QLocalSocket* c = old.nextPendingConnection();
        ASSERT_TRUE(c->waitForDisconnected(1000) || c->state() == QLocalSocket::UnconnectedState);
        EXPECT_EQ(c->readAll().toStdString(), EncodeHandoff({}));
    }
    // This build's server: the same file, the same mode, under a umask that would give
    // others access, and an earlier build's second start reaches it.
    const mode_t umaskBefore = ::umask(0);
    std::vector<Handoff> got;
    const InstanceServer server([&](const Handoff& h) { got.push_back(h); });
    ::umask(umaskBefore);
    ASSERT_TRUE(server.Listening());
    EXPECT_EQ(ModeOf(SocketFile()), kUserOnlySocket);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp_.Path()), {}), 1) << "only the socket is left";
    bool sent = false;
    WhileServing([&] {
        QLocalSocket client;
        sent = Connect(client, Name()) && Write(client, EncodeHandoff({}));
    });
    EXPECT_TRUE(sent);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 1; }));
    EXPECT_FALSE(got[0].open);
}

TEST_F(SingleInstance, ASocketFileNobodyServesIsRefusedAtOnceAndReplaced) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(SocketFile().size(), sizeof addr.sun_path);
    SocketFile().copy(addr.sun_path, SocketFile().size());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);  // as a crash leaves it: the file stays, nobody listens
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(HandOverToRunningInstance(""));
    EXPECT_LT(t.elapsed(), 500) << "a refused connection is not waited for";

    std::vector<Handoff> got;
    const InstanceServer server([&](const Handoff& h) { got.push_back(h); });
    ASSERT_TRUE(server.Listening());
    EXPECT_EQ(HandOverToRunningInstance(""), 0);
    EXPECT_TRUE(PumpUntil([&] { return got.size() == 1; }));
}

TEST_F(SingleInstance, ASocketPathTooLongForAnAddressServesAndReachesNothingAsWithQt) {
    // sun_path holds 108 bytes; Qt keeps two of them spare on Linux.
    for (const size_t length : {size_t {106}, size_t {107}}) {
        const size_t dirLength = length - 1 - Name().size();
        const std::string dir = tmp_.Path() + "/" + std::string(dirLength - tmp_.Path().size() - 1, 'd');
        ASSERT_EQ(dir.size() + 1 + Name().size(), length);
        std::filesystem::create_directory(dir);
        const ScopedEnv tmpdir("TMPDIR", dir);
        const bool fits = length == 106;
        {
            QLocalServer qt;
            qt.setSocketOptions(QLocalServer::UserAccessOption);
            EXPECT_EQ(qt.listen(QString::fromStdString(Name())), fits) << length;
        }
        std::vector<Handoff> got;
        const InstanceServer server([&](const Handoff& h) { got.push_back(h); });
        EXPECT_EQ(server.Listening(), fits) << length;
        EXPECT_EQ(HandOverToRunningInstance("").has_value(), fits) << length;
        EXPECT_EQ(std::filesystem::exists(dir + "/" + Name()), fits) << length;
        if (fits) {
            EXPECT_TRUE(PumpUntil([&] { return got.size() == 1; }));
        }
    }
}
#endif
