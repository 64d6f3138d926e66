#pragma once
// One viewer per drive C: a second start hands its file or directory to the running
// one over a local socket (a named pipe on Windows) and ends.
#include "app/Handoff.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

class QLocalServer;

namespace qmo {

// When another instance serves this drive C: passes the argument over (a file or
// directory to open; otherwise it only comes to the front) and gives the exit status.
// Nothing when none is running.
std::optional<int> HandOverToRunningInstance(const std::string& argument);

// Serves later starts while it lives; each message received goes to `received`.
class InstanceServer : public QObject {
public:
    explicit InstanceServer(std::function<void(const Handoff&)> received);
    ~InstanceServer() override;
    bool Listening() const;

private:
    void Accept();
    QLocalServer* server_ = nullptr;
    std::function<void(const Handoff&)> received_;
};

}  // namespace qmo
