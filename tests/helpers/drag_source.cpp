// A drag source for the drop tests: a window that starts a drag of the files named
// on its command line when the mouse is pressed on it. The drag ends at the drop,
// before the target has fetched the data, so the source serves it a while longer, as
// a file manager would, then exits: with status 0 when the target accepted a copy.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {
class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls_);
        drag->setMimeData(data);
        std::puts("dragging");  // the test moves the pointer on from here
        std::fflush(stdout);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        QTimer::singleShot(1000, [done] { QCoreApplication::exit(done == Qt::CopyAction ? 0 : 1); });
    }

private:
    QList<QUrl> urls_;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    Source w(urls);
    w.setWindowTitle("drag source");
    w.setGeometry(10, 10, 120, 120);
    w.show();
    // Where to press, once a window manager has had time to place the window (the test
    // does not search the display, where other tests' windows come and go).
    QTimer::singleShot(300, [&w] {
        const QPoint c = w.mapToGlobal(w.rect().center());
        std::printf("at %d %d\n", c.x(), c.y());
        std::fflush(stdout);
    });
    return app.exec();
}
