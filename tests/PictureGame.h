#pragma once
// A small game directory for the picture tests: models as the viewer would show them.
#include "TestUtil.h"

#include <string>

namespace testutil {

class PictureGame {
public:
    PictureGame();  // writes every model and texture below
    const std::string& Dir() const { return dir_.Path(); }
    std::string File(const std::string& name) const { return dir_.File(name); }

    // multi.qmo: two boxes, materials 22000 (LZ), 22001 (zlib), 22002 (stored), all .gct.
    // bitmap.qmo: a box whose only texture is 00022005.bmp.
    // lost.qmo: a box whose texture 22009 has no file.
    // 00022000.gct: the first texture, 64 x 32, as a file of its own.

private:
    TempDir dir_;
};

}  // namespace testutil

// qmotool's render and thumbnail draw with GL, so a build without the GUI has neither;
// a test of them says so and skips there.
#ifdef QMOTOOL_PICTURES
#define QMO_SKIP_WITHOUT_PICTURES() static_cast<void>(0)
#else
#define QMO_SKIP_WITHOUT_PICTURES() GTEST_SKIP() << "qmotool is built without render and thumbnail (QMO_GUI=OFF)"
#endif
