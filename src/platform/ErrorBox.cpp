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

bool Guarded(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(MessageOf(e));
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
    return false;
}

}  // namespace qmo
