#pragma once
// One viewer per drive C: a second start hands its file or directory to the running
// one over a local socket (platform/LocalSocket.h) and ends.
#include "app/Handoff.h"
#include "platform/LocalSocket.h"

#include <functional>
#include <optional>
#include <string>

namespace qmo {

// When another instance serves this drive C: passes the argument over (a file or
// directory to open; otherwise it only comes to the front) and gives the exit status.
// Nothing when none is running.
std::optional<int> HandOverToRunningInstance(const std::string& argument);

// Serves later starts while it lives, on the event loop; each message received goes
// to `received`.
class InstanceServer {
public:
    explicit InstanceServer(std::function<void(const Handoff&)> received);
    bool Listening() const;

private:
    LocalServer server_;
};

}  // namespace qmo
