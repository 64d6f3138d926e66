// The floor bench_startup measures the viewer against: what any Qt program with the
// viewer's two windows pays, a bare widget main window and a GL window with the
// viewer's surface format that clears and swaps when it is exposed, nothing else.
// With --lines it also draws one triangle as outlines, as the viewer's first frame
// draws its model: the driver's cost of the first drawing (llvmpipe compiles its
// shaders then) is in that floor too.
#include <QApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>

namespace {

class FloorGlWindow : public QWindow {
public:
    explicit FloorGlWindow(bool lines) : lines_(lines) {
        QSurfaceFormat f;
        f.setRenderableType(QSurfaceFormat::OpenGL);
        f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        f.setRedBufferSize(8);
        f.setGreenBufferSize(8);
        f.setBlueBufferSize(8);
        f.setDepthBufferSize(32);
        f.setSwapInterval(0);
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(f);
        create();
        context_.setFormat(f);
        context_.create();
    }

protected:
    void exposeEvent(QExposeEvent*) override {
        if (!isExposed() || !context_.makeCurrent(this)) return;
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (lines_) {
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glBegin(GL_TRIANGLES);
            glVertex3f(-0.5f, -0.5f, 0);
            glVertex3f(0.5f, -0.5f, 0);
            glVertex3f(0, 0.5f, 0);
            glEnd();
        }
        context_.swapBuffers(this);
    }

private:
    QOpenGLContext context_;
    bool lines_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget main;  // the viewer's default placements
    main.setGeometry(60, 200, 463, 294);
    main.show();
    FloorGlWindow gl(argc > 1 && QByteArray(argv[1]) == "--lines");
    gl.setGeometry(540, 100, 220, 220);
    gl.show();
    return app.exec();
}
