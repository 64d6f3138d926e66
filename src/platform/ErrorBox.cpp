#include "platform/ErrorBox.h"

#include "platform/Exceptions.h"
#include "platform/LineSink.h"
#include "platform/QtText.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace qmo {
namespace {
std::function<void(BoxKind, const std::string&)>& Hook() {
    static std::function<void(BoxKind, const std::string&)> hook;
    return hook;
}
QString Title() { return QCoreApplication::applicationName(); }

// A window manager shortens a title that does not fit beside its icon and buttons
// ("qm...ew" above a short message): the box is made wide enough for it.
constexpr int kTitleBarAllowance = 128;
int WidthForTitle(const QWidget& box) {
    QFont bold = box.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarAllowance;
}

void ShowBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, Title(), ShownText(text), QMessageBox::Ok);
    // The model view stays on top; a box in the normal layer would open behind it and
    // the program would look hung.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(WidthForTitle(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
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
bool RunShowing(const std::function<void()>& f, const TextSink& show) {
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
