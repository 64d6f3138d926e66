// Keys on layouts other than US: the letter keys by their Latin letter, or by their
// place where the layout has none; the menu key.
#include "GuiUtil.h"
#include "platform/Keys.h"

#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

using namespace qmo;
using namespace guiutil;

namespace {

// xkb keycodes (evdev + 8) of some keys of a US keyboard.
enum : quint32 { kQ = 24, kW = 25, kY = 29, kA = 38, kS = 39, kGrave = 49, kX = 53, kC = 54, kM = 58 };

// Built by hand because QTest::keyClick cannot pass a scan code. The native virtual key and native
// modifiers stay 0, so a result can come only from the Qt key, the scan code and the modifiers.
QKeyEvent Press(int key, quint32 scanCode, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    return QKeyEvent(QEvent::KeyPress, key, mods, scanCode, 0, 0, text);
}

}  // namespace

// The Qt key decides first: AZERTY's A sits at kQ and still gives 0x41. The scan code helps only
// for a letter outside the Latin alphabet, so 0x0424 at kA gives 0x41 too, while a comma at kM
// gives 0 and not M.
TEST(Keys, LetterKeysAreTheirLatinLetterOrTheUsLetterAtTheirPlace) {
    const struct {
        const char* what;
        int key;
        quint32 scanCode;
        int want;
    } cases[] = {
        {"Russian A key", 0x0424, kA, 0x41},  // Ф
        {"Russian S key", 0x042B, kS, 0x53},  // Ы
        {"Russian W key", 0x0426, kW, 0x57},  // Ц
        {"Russian Y key", 0x041D, kY, 0x59},  // Н
        {"Russian C key", 0x0421, kC, 0x43},  // С
        {"Russian X key", 0x0427, kX, 0x58},  // Ч
        {"Greek A key", 0x0391, kA, 0x41},    // Α
        {"AZERTY A, at US Q", Qt::Key_A, kQ, 0x41},
        {"AZERTY Q, at US A", Qt::Key_Q, kA, 0x51},
        {"AZERTY comma, at US M", Qt::Key_Comma, kM, 0},  // not a letter: no letter code
        {"Russian letter off the letter rows", 0x0401, kGrave, 0},  // Ё
        {"Russian letter without a scan code", 0x0424, 0, 0},
        {"keypad 8", Qt::Key_8, 80, kVkNumpad8},
        {"menu key", Qt::Key_Menu, 135, kVkApps},
    };
    for (const auto& c : cases) {
        // Qt uses the same key code for both 8 keys; the modifier alone marks the one on the
        // keypad.
        const Qt::KeyboardModifiers mods = c.want == kVkNumpad8 ? Qt::KeypadModifier : Qt::NoModifier;
        EXPECT_EQ(VirtualKeyOf(Press(c.key, c.scanCode, mods)), c.want) << c.what;
    }
}

// Elements 12 and 14 of the matrix are the shifts along x and z. A plain key moves by 0.2 and Ctrl
// triples that, hence 0.6 for the second row.
TEST(Keys, ACyrillicLetterKeyMovesTheModelAsItsUsLetterDoes) {
    auto v = ShownView();
    v->SetAutoRotation(false, false, false);
    const struct {
        int key;
        quint32 scanCode;
        Qt::KeyboardModifiers mods;
        int index;
        float value;
    } cases[] = {
        {0x0424, kA, Qt::NoModifier, 12, -0.2f},
        {0x042B, kS, Qt::ControlModifier, 12, 0.6f},
        {0x0427, kX, Qt::NoModifier, 14, -0.2f},
    };
    for (const auto& c : cases) {
        // Matrix calls act on whichever context is current, so the view's is selected before the
        // reset and again after the event has been handled.
        GlMakeCurrent();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        QKeyEvent e = Press(c.key, c.scanCode, c.mods, QString(QChar(c.key)).toLower());
        QCoreApplication::sendEvent(v.get(), &e);
        GlMakeCurrent();
        EXPECT_NEAR(Matrix()[static_cast<size_t>(c.index)], c.value, 1e-5) << c.key;
    }
}

TEST(Keys, TheMenuKeyOpensThePopupMenuAndDrawsAFrame) {
    auto v = ShownView();
    v->SetAutoRotation(false, false, false);
    const int32_t frames = v->FrameCount();
    QTest::keyClick(v.get(), Qt::Key_Menu);
    // Lets the event loop run so that the menu can appear and the frame can be drawn.
    QTest::qWait(20);
    EXPECT_TRUE(v->PopupMenu1()->isVisible());
    EXPECT_GE(v->FrameCount(), frames + 1);
    v->PopupMenu1()->hide();
}
