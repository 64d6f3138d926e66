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
}  // namespace

void SetMessageBoxHookForTesting(std::function<void(BoxKind, const std::string&)> hook) { Hook() = std::move(hook); }

void ShowErrorBox(const std::string& message) {
    const std::string text = WithFullStop(message);
    if (Hook()) return Hook()(BoxKind::Error, text);
    QMessageBox::critical(nullptr, Title(), QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
}

void ShowMessage(const std::string& text) {
    if (Hook()) return Hook()(BoxKind::Message, text);
    QMessageBox::information(nullptr, Title(), QString::fromLocal8Bit(text.c_str()), QMessageBox::Ok);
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
