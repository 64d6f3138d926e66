#pragma once
// The error box and the plain message box. Every event handler runs through Guarded,
// so no exception ever reaches Qt's event loop.
#include <functional>
#include <string>

namespace qmo {

// Shows the error's message (with its full stop) in a modal box titled with the
// application title.
void ShowErrorBox(const std::string& message);
// A plain message box with an OK button.
void ShowMessage(const std::string& text);

// Runs f; an exception ends it there and is shown in the error box. Returns false then.
bool Guarded(const std::function<void()>& f);

// Tests observe the boxes without a modal loop: while a hook is set it receives the
// text that would be shown (the error box's text with its full stop) instead.
enum class BoxKind { Error, Message };
void SetMessageBoxHookForTesting(std::function<void(BoxKind, const std::string&)> hook);

}  // namespace qmo
