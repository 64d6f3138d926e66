// Frames that replay the recorded faces are the frames that send them one by one: the
// same pixels and the same log lines (the binds among them), frame after frame over a
// turn, through a reload of another model in the same view.
#include "GuiUtil.h"
#include "PictureGame.h"

#include <QAction>
#include <gtest/gtest.h>

#include <regex>

using namespace qmo;
using namespace guiutil;

namespace {

struct Case {
    const char* name;
    std::vector<const char*> models;  // loaded one after the other into the same view
    bool wireframe, axes;
};

struct Turn {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<std::string> log;
    size_t runs = 0, recorded = 0;  // of the last model: its runs, those kept as arrays
};

std::vector<uint8_t> BackBuffer(const TfrmMeshView& v) {
    std::vector<uint8_t> px(static_cast<size_t>(v.width() * v.height() * 4));
    glReadBuffer(GL_BACK);  // Mesa keeps the frame just swapped there
    glReadPixels(0, 0, v.width(), v.height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Each model in a fresh view turning about X and Y, 10 degrees a frame, a full turn.
Turn TurnModels(const testutil::PictureGame& game, const Case& c, bool replay) {
    testutil::VectorSink log;
    FakeClock clock;
    Turn t;
    {
        auto v = ShownView(log);
        v->replayFaces = replay;
        v->SetAutoRotation(false, false, false);
        v->RotateX1->setChecked(true);
        v->RotateY1->setChecked(true);
        v->MaterialDir = game.Dir() + "/mat/";
        v->Wireframe1->setChecked(c.wireframe);
        v->coordinatesystemorigin1->setChecked(c.axes);
        for (const char* model : c.models) {
            v->ClearMesh();
            v->LoadMesh(game.File(model), 22000);
            v->FitAndOrient(true, true);
            t.frames.push_back(BackBuffer(*v));
            for (int i = 0; i < 36; ++i) {
                clock.now += 300;
                v->Paint();
                t.frames.push_back(BackBuffer(*v));
            }
        }
        for (const FaceRecording::Run& r : v->Recording().RunsFor(v->Store())) {
            ++t.runs;
            t.recorded += r.corners > 0;
        }
    }
    t.log = log.lines;
    return t;
}

}  // namespace

TEST(FaceRecording, ReplayedFramesHaveThePixelsAndLogOfFacesSentOneByOne) {
    testutil::PictureGame game;
    const Case cases[] = {
        {"several materials, then the bitmap source", {"multi.qmo", "bitmap.qmo"}, false, false},
        {"wireframe", {"multi.qmo"}, true, false},
        {"axes, then several materials again", {"multi.qmo", "bitmap.qmo", "multi.qmo"}, false, true},
        {"texture missing", {"lost.qmo"}, false, false},
    };
    Boxes boxes;  // the missing texture's message box
    const std::regex bind("-?[0-9]+, -?[0-9]+");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Turn replayed = TurnModels(game, c, true);
        const Turn sent = TurnModels(game, c, false);
        EXPECT_GT(replayed.runs, 0u);
        EXPECT_EQ(replayed.recorded, replayed.runs);  // the faces were replayed, not sent again
        ASSERT_EQ(replayed.frames.size(), sent.frames.size());
        for (size_t i = 0; i < sent.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_TRUE(replayed.frames[i] == sent.frames[i]);
            int lit = 0;
            for (size_t p = 0; p < sent.frames[i].size(); p += 4) lit += sent.frames[i][p] + sent.frames[i][p + 1] > 0;
            EXPECT_GT(lit, 200);  // the model is in the picture, not just the background
        }
        EXPECT_EQ(replayed.log, sent.log);
        if (!c.wireframe && std::string(c.models[0]) == "multi.qmo") {
            int binds = 0;
            for (const std::string& line : sent.log) binds += std::regex_match(line, bind);
            EXPECT_GT(binds, 36);  // several binds a frame
        }
    }
}
