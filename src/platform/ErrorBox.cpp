#include "platform/ErrorBox.h"

#include "platform/Exceptions.h"

#include <QApplication>
#include <QMessageBox>

namespace qmo {
namespace {
std::function<void(BoxKind, const std::string&)>& Hook() {
    static std::function<void(BoxKind, const std::string&)> hook;
    return hook;
}
QString Title() { return QCoreApplication::applicationName(); }

void ShowBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, Title(), QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
    // The model view stays on top; a box in the normal layer would open behind it and
    // the program would look hung.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}
}  // namespace

void SetMessageBoxHookForTesting(std::function<void(BoxKind, const std::string&)> hook) { Hook() = std::move(hook); }

void ShowErrorBox(const std::string& message) {
    const std::string text = WithFullStop(message);
    if (Hook()) return Hook()(BoxKind::Error, text);
    ShowBox(QMessageBox::Critical, text);
}

void ShowMessage(const std::string& text) {
    if (Hook()) return Hook()(BoxKind::Message, text);
    ShowBox(QMessageBox::NoIcon, text);
}

namespace {
// Runs f; the message of what it raises goes to show.
bool RunShowing(const std::function<void()>& f, const std::function<void(const std::string&)>& show) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        show(MessageOf(e));
    } catch (...) {
        show("Unknown error");
    }
    return false;
}
}  // namespace

bool Guarded(const std::function<void()>& f) { return RunShowing(f, ShowErrorBox); }

bool OncePerCause::Guarded(const std::function<void()>& f) {
    return RunShowing(f, [this](const std::string& message) {
        if (shown_.insert(message).second) ShowErrorBox(message);
    });
}

}  // namespace qmo
