// Prints what the static Qt found; exits non-zero when a part is missing.
#include <QApplication>
#include <QImage>
#include <QLocalServer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    // Counts failed checks and ends up in the exit status, so later checks still run and print
    // after one fails.
    int missing = 0;
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    // The comparison adds 1 when true: any platform plugin other than "windows" counts as missing.
    missing += QGuiApplication::platformName() != QLatin1String("windows");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const bool png = image.save(QString::fromLocal8Bit(argv[1]), "PNG");
    std::printf("png %s\n", png ? "written" : "not written");
    missing += !png;
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    // glGetString needs a current context, so the functions are reached only once both calls
    // succeed.
    if (context.create() && context.makeCurrent(&surface)) {
        std::printf("GL %s\n", reinterpret_cast<const char*>(context.functions()->glGetString(GL_VERSION)));
    } else {
        std::printf("GL none\n");
        ++missing;
    }
    QLocalServer server;
    const bool pipe = server.listen(QStringLiteral("qmoview-qt-smoke"));
    std::printf("local socket %s\n", pipe ? "listening" : "refused");
    missing += !pipe;
    QWidget window;
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    window.show();
    // Ends the event loop after 300 ms. quit() makes exec() return 0, so two failed checks give
    // status 2.
    QTimer::singleShot(300, &app, &QApplication::quit);
    return app.exec() + missing;
}
