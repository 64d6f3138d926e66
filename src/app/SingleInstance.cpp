#include "app/SingleInstance.h"

#include "platform/Paths.h"
#include "platform/Process.h"

#include <cstdio>

namespace qmo {
namespace {

std::string ServerName() { return InstanceKey(DriveCRoot(), static_cast<unsigned>(UserId())); }

}  // namespace

std::optional<int> HandOverToRunningInstance(const std::string& argument) {
    // A live server accepts at once (the kernel queues the connection); a socket file
    // left by a crash refuses it.
    LocalClient client(ServerName(), 1000);
    if (!client.Connected()) return std::nullopt;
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
    if (!client.SendAndClose(EncodeHandoff(h), 5000)) {
        std::fprintf(stderr, "qmoview: the running viewer did not take the request\n");
        return 1;
    }
    return status;
}

InstanceServer::InstanceServer(std::function<void(const Handoff&)> received)
    : server_(ServerName(), kMaxHandoffBytes, [received = std::move(received)](const std::string& bytes) {
          if (const std::optional<Handoff> h = DecodeHandoff(bytes)) received(*h);
      }) {}

bool InstanceServer::Listening() const { return server_.Listening(); }

}  // namespace qmo
