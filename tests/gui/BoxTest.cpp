// The real error and message boxes (no test hook): their icon and button, and that
// they open above the always-on-top model view. Run under a window manager too: only
// there can a box open behind the view.
#include "gl/GuiUtil.h"
#include "platform/ErrorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct SeenBox {
    bool found = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    std::string title, text;
    double blackShare = 1;  // of the part of the box the view would cover, as on screen
    int width = 0, titleWidth = 0;  // the box's, and its title's in a bold font
};

// The share of black pixels in `area` of the screen, as it is shown; 1 for no area.
double BlackShare(const QRect& area) {
    if (area.isEmpty()) return 1;
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    int black = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) black += (shot.pixel(x, y) & 0xFFFFFF) == 0;
    return double(black) / (shot.width() * shot.height());
}

// Opens a box through show() and, once it is on screen, looks at it and clicks OK.
SeenBox Watch(const std::function<void()>& show, const QRect& viewFrame) {
    SeenBox seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        if (!QTest::qWaitForWindowExposed(box)) ADD_FAILURE() << "the box was never exposed";
        // The window manager stacks it and it paints: wait until it has shown above the view
        // in a few looks in a row, events handled between them. Where it stays behind, the
        // wait ends without it and the share below says so.
        const auto covered = [&] { return BlackShare(box->frameGeometry().intersected(viewFrame)); };
        int above = 0;
        static_cast<void>(QTest::qWaitFor([&] { return (above = covered() < 0.5 ? above + 1 : 0) == 5; }, 3000));
        seen.found = true;
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.title = box->windowTitle().toStdString();
        seen.text = box->text().toStdString();
        seen.width = box->width();
        QFont bold = box->font();
        bold.setBold(true);
        seen.titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        seen.blackShare = covered();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    show();
    return seen;
}

}  // namespace

TEST(Boxes, EachKindOpensAboveTheModelViewWithItsIconAndAnOkButton) {
    auto view = guiutil::ShownView();
    // The view (black) over the middle of the screen, where a box without a parent opens.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    view->setFramePosition(screen.center() - QPoint(110, 110));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->framePosition() == screen.center() - QPoint(110, 110); }));
    view->Paint();
    const QRect viewFrame(view->framePosition(), view->frameGeometry().size());

    struct Case {
        const char* what;
        std::function<void()> show;
        QMessageBox::Icon icon;
        const char* text;
    } cases[] = {
        {"error", [] { qmo::ShowErrorBox("File not found"); }, QMessageBox::Critical, "File not found."},
        {"message", [] { qmo::ShowMessage("00022000.gct not found"); }, QMessageBox::NoIcon, "00022000.gct not found"},
        {"short error", [] { qmo::ShowErrorBox("No"); }, QMessageBox::Critical, "No."},
        {"short message", [] { qmo::ShowMessage("x"); }, QMessageBox::NoIcon, "x"},
    };
    for (const Case& c : cases) {
        const SeenBox seen = Watch(c.show, viewFrame);
        ASSERT_TRUE(seen.found) << c.what;
        EXPECT_EQ(seen.icon, c.icon) << c.what;
        EXPECT_EQ(seen.buttons, QMessageBox::Ok) << c.what;
        EXPECT_EQ(seen.title, QCoreApplication::applicationName().toStdString()) << c.what;
        EXPECT_EQ(seen.text, c.text) << c.what;
        EXPECT_LT(seen.blackShare, 0.5) << c.what << ": the view covers the box";
        // Room for the whole title beside a title bar's icon and three buttons.
        EXPECT_GE(seen.width, seen.titleWidth + 128) << c.what;
    }
}
