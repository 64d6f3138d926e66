#pragma once
// The error box and the plain message box. Every event handler runs through Guarded,
// so no exception ever reaches Qt's event loop.
#include <functional>
#include <set>
#include <string>

namespace qmo {

// Shows the error's message (with its full stop) in a modal box titled with the
// application title.
void ShowErrorBox(const std::string& message);
// A plain message box with an OK button.
void ShowMessage(const std::string& text);

// Runs f; an exception ends it there and is shown in the error box. Returns false then.
bool Guarded(const std::function<void()>& f);

// Guarded for handlers that run on every frame, where an error would otherwise come
// back many times a second: each cause (message) gets one box, and is recorded before
// the box opens, so frames drawn while it is open show none. Forget() allows every
// cause again (a new model, another drawing mode).
class OncePerCause {
public:
    bool Guarded(const std::function<void()>& f);
    void Forget() { shown_.clear(); }

private:
    std::set<std::string> shown_;
};

// Tests observe the boxes without a modal loop: while a hook is set it receives the
// text that would be shown (the error box's text with its full stop) instead.
enum class BoxKind { Error, Message };
void SetMessageBoxHookForTesting(std::function<void(BoxKind, const std::string&)> hook);

}  // namespace qmo
