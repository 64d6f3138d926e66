// The floor bench_startup measures the viewer against: what any Qt program with the
// viewer's two windows pays, a bare widget main window and a GL window with the
// viewer's surface format that clears and swaps when it is exposed, nothing else.
// With --lines it also draws one triangle as outlines, as the viewer's first frame
// draws its model: the driver's cost of the first drawing (llvmpipe compiles its
// shaders then) is in that floor too. With --turn SECONDS it clears and swaps on the
// viewer's animation timer at 20 ms instead, and after half a second of warming up
// prints the frames and the process CPU (all threads) of the next SECONDS, then ends:
// the floor of a turning frame.
#include <QApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include "platform/ThreadedTimer.h"

#include <QTimer>
#include <GL/gl.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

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

    void Frame() {
        if (!context_.makeCurrent(this)) return;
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
        ++frames;
    }

    long frames = 0;

protected:
    void exposeEvent(QExposeEvent*) override {
        if (isExposed()) Frame();
    }

private:
    QOpenGLContext context_;
    bool lines_;
};

double CpuSeconds() {
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget main;  // the viewer's default placements
    main.setGeometry(60, 200, 463, 294);
    main.show();
    const bool turn = argc > 2 && QByteArray(argv[1]) == "--turn";
    FloorGlWindow gl(argc > 1 && QByteArray(argv[1]) == "--lines");
    gl.setGeometry(540, 100, 220, 220);
    gl.show();
    qmo::TThreadedTimer timer;
    if (turn) {
        const int ms = int(std::atof(argv[2]) * 1000);
        timer.SetInterval(20);
        timer.SetOnTimer([&] { gl.Frame(); });
        long frames0 = 0;
        double cpu0 = 0;
        QTimer::singleShot(500, [&] {
            frames0 = gl.frames;
            cpu0 = CpuSeconds();
        });
        QTimer::singleShot(500 + ms, [&] {
            std::printf("%ld %.6f\n", gl.frames - frames0, CpuSeconds() - cpu0);
            std::fflush(stdout);
            timer.Stop();
            QCoreApplication::exit(0);
        });
    }
    return app.exec();
}
