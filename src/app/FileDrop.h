#pragma once
// Drops from a file manager: a model file or a directory dragged onto a window is
// accepted and handed over; anything else is refused and does nothing.
#include "app/LaunchArgs.h"

#include <QObject>

#include <functional>
#include <optional>

class QMimeData;

namespace qmo {

class FileDrop : public QObject {
public:
    using Open = std::function<void(const OpenRequest&)>;

    // Watches `target` (a widget, which is made to accept drops, or a window) and
    // lives as long as it does.
    FileDrop(QObject* target, Open open);

    // What a drag carries: its first URL, when that is a local model file or directory.
    static std::optional<OpenRequest> RequestOf(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Open open_;
};

}  // namespace qmo
