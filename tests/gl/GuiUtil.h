#pragma once
#include "TestUtil.h"
#include "platform/Clock.h"
#include "platform/DiagLog.h"
#include "platform/ErrorBox.h"
#include "view/GlUtils.h"
#include "view/MeshView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <GL/gl.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace guiutil {

// Collects the texts of error and message boxes instead of showing them.
struct Boxes {
    std::vector<std::string> errors, messages;
    Boxes() {
        // The hook keeps a pointer to this object, so the destructor has to take it out again.
        qmo::SetMessageBoxHookForTesting([this](qmo::BoxKind k, const std::string& t) {
            (k == qmo::BoxKind::Error ? errors : messages).push_back(t);
        });
    }
    ~Boxes() { qmo::SetMessageBoxHookForTesting(nullptr); }
};

// A clock the test moves by hand.
struct FakeClock {
    uint32_t now = 100000;
    FakeClock() {
        qmo::SetClockForTesting([this] { return now; });
    }
    ~FakeClock() { qmo::SetClockForTesting(nullptr); }
};

inline std::array<float, 16> Matrix(GLenum which = GL_MODELVIEW_MATRIX) {
    std::array<float, 16> m {};
    glGetFloatv(which, m.data());
    return m;
}

inline bool IsIdentity(const std::array<float, 16>& m) {
    // The diagonal of a 4 x 4 matrix is at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m[static_cast<size_t>(i)] - ((i % 5 == 0) ? 1.0f : 0.0f)) > 1e-6f) return false;
    return true;
}

// A shown model view with its context current, writing to the given log.
inline std::unique_ptr<qmo::TfrmMeshView> ShownView(qmo::LineSink& log = qmo::TheLog()) {
    auto v = std::make_unique<qmo::TfrmMeshView>(log);
    v->resize(220, 220);
    v->show();
    if (!QTest::qWaitForWindowExposed(v.get())) ADD_FAILURE() << "the view was never exposed";
    qmo::GlMakeCurrent();
    return v;
}

struct Polygon {
    std::vector<std::array<float, 2>> corners;  // window coordinates
};

// The polygons one frame drew, in order, from GL's feedback mode.
inline std::vector<Polygon> FeedbackFrame(qmo::TfrmMeshView& v) {
    // Static because GL writes into it until feedback mode is left, and a frame may need much
    // room.
    static std::vector<GLfloat> buf(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_2D, buf.data());
    glRenderMode(GL_FEEDBACK);
    v.FormPaint();
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed; the loop then does not run and the result is empty.
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<Polygon> out;
    for (GLint i = 0; i < n;) {
        const GLint token = static_cast<GLint>(buf[static_cast<size_t>(i++)]);
        if (token == GL_POLYGON_TOKEN) {
            const int count = static_cast<int>(buf[static_cast<size_t>(i++)]);
            Polygon p;
            for (int k = 0; k < count; ++k, i += 2)
                p.corners.push_back({buf[static_cast<size_t>(i)], buf[static_cast<size_t>(i + 1)]});
            out.push_back(p);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            // Two corners of two coordinates each; GL_2D gives x and y only.
            i += 4;
        } else if (token == GL_POINT_TOKEN) {
            i += 2;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace guiutil
