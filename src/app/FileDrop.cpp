/*
 * Turns drag and drop events on the target into open requests. Each drag step and the final drop
 * go through the same test of the carried data, so a drop is judged as the drag was. An accepted
 * drop reaches the callback given at construction.
 */
#include "app/FileDrop.h"

#include "platform/QtText.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace qmo {

FileDrop::FileDrop(QObject* target, Open open) : QObject(target), open_(std::move(open)) {
    // A target that is not a widget gives null here and just gets the filter.
    if (auto* w = qobject_cast<QWidget*>(target)) w->setAcceptDrops(true);
    target->installEventFilter(this);
}

std::optional<OpenRequest> FileDrop::RequestOf(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    // URLs after the first are not looked at.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return std::nullopt;
    return OpenRequestForDrop(SystemText(urls.front().toLocalFile()));
}

bool FileDrop::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (RequestOf(d->mimeData())) d->acceptProposedAction();
        else d->ignore();
        // True keeps the event from the target's own handlers, refused drags included.
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const std::optional<OpenRequest> r = RequestOf(d->mimeData());
        if (!r) {
            d->ignore();
            return true;
        }
        d->acceptProposedAction();
        open_(*r);
        return true;
    }
    default: return QObject::eventFilter(watched, e);
    }
}

}  // namespace qmo
