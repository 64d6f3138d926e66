// The two image modules as other programs load them: gdk-pixbuf through the build
// tree's loader cache and MIME database, Qt through its plugin path. Pixels are
// compared with the PNG `qmotool texture` writes; broken files must fail cleanly.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "Fixtures.h"
#include "TestUtil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fixtures::Bytes;

// An image's pixels as tightly packed RGB rows, for exact comparison.
struct Pixels {
    int width = 0, height = 0;
    Bytes rgb;
    bool operator==(const Pixels&) const = default;
};

Pixels FromQImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Pixels p {rgb.width(), rgb.height(), {}};
    for (int y = 0; y < rgb.height(); ++y)
        p.rgb.insert(p.rgb.end(), rgb.constScanLine(y), rgb.constScanLine(y) + rgb.width() * 3);
    return p;
}

Pixels FromPixbuf(GdkPixbuf* pixbuf) {
    Pixels p {gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), {}};
    EXPECT_EQ(gdk_pixbuf_get_n_channels(pixbuf), 3);
    const guchar* px = gdk_pixbuf_read_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < p.height; ++y) p.rgb.insert(p.rgb.end(), px + y * stride, px + y * stride + p.width * 3);
    return p;
}

// What `qmotool texture` writes for the file.
Pixels ToolPixels(const std::string& gct, const testutil::TempDir& dir) {
    const std::string png = dir.File("tool.png");
    const auto run =
        testutil::RunQmotool(QStringList {"texture", QString::fromStdString(gct), QString::fromStdString(png)});
    EXPECT_EQ(run.status, 0) << run.err;
    return FromQImage(QImage(QString::fromStdString(png), "PNG"));
}

// gdk-pixbuf's one-shot load of a file (the module's `load`): the pixels or the error.
struct PixbufResult {
    bool ok = false;
    Pixels pixels;
    std::string error;
};

// gdk-pixbuf puts "Failed to load image “PATH”: " before a file's error.
std::string FileError(const std::string& path, const std::string& error) {
    return error.empty() ? "" : "Failed to load image \u201C" + path + "\u201D: " + error;
}

PixbufResult TakePixbuf(GdkPixbuf* pixbuf, GError* error) {
    PixbufResult r;
    if (pixbuf) {
        r.ok = true;
        r.pixels = FromPixbuf(pixbuf);
        g_object_unref(pixbuf);
    }
    if (error) {
        r.error = error->message;
        g_error_free(error);
    }
    return r;
}

PixbufResult PixbufFromFile(const std::string& path) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    return TakePixbuf(pixbuf, error);
}

// The incremental path (begin_load, load_increment, stop_load), fed `piece` bytes at a
// time as a file manager's loader is.
PixbufResult PixbufIncremental(const Bytes& bytes, size_t piece) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("gct", &error);
    if (!loader) return TakePixbuf(nullptr, error);
    bool written = true;
    for (size_t at = 0; written && at < bytes.size(); at += piece)
        written = gdk_pixbuf_loader_write(loader, bytes.data() + at, std::min(piece, bytes.size() - at), &error);
    GError* closeError = nullptr;
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &closeError : nullptr);
    if (closeError) error = closeError;
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) g_object_ref(pixbuf);
    g_object_unref(loader);
    return TakePixbuf(pixbuf, error);
}

struct QtResult {
    bool ok = false;
    Pixels pixels;
    QByteArray format;
    std::string error;  // what the plugin logged
};

std::string* g_qtMessages = nullptr;

void CatchMessage(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (g_qtMessages && context.category && std::string(context.category) == "qmoview.gct")
        *g_qtMessages += text.toStdString();
}

QtResult QtRead(QImageReader& reader) {
    QtResult r;
    r.format = reader.format();  // the handler's guess, before the device is read
    QImage image;
    g_qtMessages = &r.error;
    const QtMessageHandler old = qInstallMessageHandler(CatchMessage);
    r.ok = reader.read(&image);
    qInstallMessageHandler(old);
    g_qtMessages = nullptr;
    if (r.ok) r.pixels = FromQImage(image);
    return r;
}

QtResult QtFromFile(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    return QtRead(reader);
}

QtResult QtFromBytes(const Bytes& bytes, const QByteArray& format) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return QtRead(reader);
}

TEST(ImageModules, EverySampleTextureAsQmotoolWritesIt) {
    const QStringList files = QDir(SAMPLE_GAME_DIR "/mat").entryList({"*.gct"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 7);  // LZ chunks, stored whole and zlib among them
    testutil::TempDir dir;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const std::string path = SAMPLE_GAME_DIR "/mat/" + name.toStdString();
        const Pixels tool = ToolPixels(path, dir);
        ASSERT_EQ(tool.width, 256);

        const PixbufResult file = PixbufFromFile(path);
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_TRUE(file.pixels == tool);
        const PixbufResult pieces = PixbufIncremental(fixtures::ReadBytes(path), 4000);
        ASSERT_TRUE(pieces.ok) << pieces.error;
        EXPECT_TRUE(pieces.pixels == tool);

        const QtResult qt = QtFromFile(path);
        ASSERT_TRUE(qt.ok);
        EXPECT_EQ(qt.format, "gct");
        EXPECT_TRUE(qt.pixels == tool);

        // What a file dialog asks: the format and the size only.
        int width = 0, height = 0;
        GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
        ASSERT_NE(format, nullptr);
        gchar* formatName = gdk_pixbuf_format_get_name(format);
        EXPECT_STREQ(formatName, "gct");
        g_free(formatName);
        EXPECT_EQ(width, 256);
        EXPECT_EQ(height, 256);
    }
}

// Rows shorter than their 4-byte stride, and a wrong magic (read on, as the viewer
// does), both through a file's name and by content.
TEST(ImageModules, PaddedRowsAndAWrongMagicAsQmotoolWritesThem) {
    testutil::TempDir dir;
    Bytes padded;
    for (int y = 0; y < 3; ++y) {
        for (int k = 0; k < 15; ++k) padded.push_back(static_cast<uint8_t>(y * 40 + k * 3 + 1));
        if (y < 2) padded.push_back(0xEE);  // the pad byte, not shown
    }
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"padded.gct", fixtures::GctFile(5, 3, fixtures::LzChunkedBlock(padded))},
        {"magic.gct", fixtures::GctFile(5, 3, fixtures::ZlibBlock(padded), "CRGB")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        fixtures::WriteFile(path, c.bytes);
        const Pixels tool = ToolPixels(path, dir);
        ASSERT_EQ(tool.width, 5);
        ASSERT_EQ(tool.height, 3);
        const PixbufResult file = PixbufFromFile(path);
        ASSERT_TRUE(file.ok) << file.error;
        EXPECT_TRUE(file.pixels == tool);
        const PixbufResult bytes = PixbufIncremental(c.bytes, 1);
        ASSERT_TRUE(bytes.ok) << bytes.error;
        EXPECT_TRUE(bytes.pixels == tool);
        const QtResult qt = QtFromFile(path);
        ASSERT_TRUE(qt.ok);
        EXPECT_TRUE(qt.pixels == tool);
    }
}

// The gct reader's fuzz seeds, and the block reader's in a file of a whole slot's size
// (260 x 260, the block reader's destination): the valid ones load, the others fail
// with the reader's message; each cut short at a range of points fails (or loads)
// alike through every path, without a crash.
std::vector<fixtures::Seed> TextureSeeds() {
    std::vector<fixtures::Seed> seeds = fixtures::Seeds("gct_reader");
    for (fixtures::Seed block : fixtures::Seeds("block_reader")) {
        block.bytes = fixtures::GctFile(260, 260, block.bytes);
        seeds.push_back(block);
    }
    return seeds;
}

TEST(ImageModules, FuzzSeedsAndTheirTruncationsFailCleanly) {
    testutil::TempDir dir;
    const std::string path = dir.File("seed.gct");
    const std::vector<fixtures::Seed> seeds = TextureSeeds();
    ASSERT_GT(seeds.size(), fixtures::Seeds("gct_reader").size());
    for (const fixtures::Seed& seed : seeds) {
        SCOPED_TRACE(seed.error);
        fixtures::WriteFile(path, seed.bytes);
        const PixbufResult file = PixbufFromFile(path);
        const PixbufResult pieces = PixbufIncremental(seed.bytes, 1000);
        const QtResult qt = QtFromBytes(seed.bytes, "gct");
        EXPECT_EQ(file.ok, seed.error.empty());
        EXPECT_EQ(file.error, FileError(path, seed.error));
        EXPECT_EQ(pieces.ok, seed.error.empty());
        EXPECT_EQ(pieces.error, seed.error);
        EXPECT_EQ(qt.ok, seed.error.empty());
        EXPECT_EQ(qt.error, seed.error);
        if (file.ok) {
            EXPECT_TRUE(file.pixels == pieces.pixels && file.pixels == qt.pixels);
        }

        for (size_t cut : {size_t {0}, size_t {7}, size_t {8}, size_t {16}, size_t {17}, size_t {27},
                           size_t {28}, size_t {31}, seed.bytes.size() / 2, seed.bytes.size() - 1}) {
            if (cut >= seed.bytes.size()) continue;
            SCOPED_TRACE(cut);
            const Bytes cutBytes(seed.bytes.begin(), seed.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            fixtures::WriteFile(path, cutBytes);
            const PixbufResult cutFile = PixbufFromFile(path);
            const PixbufResult cutPieces = PixbufIncremental(cutBytes, 100);
            const QtResult cutQt = QtFromBytes(cutBytes, "gct");
            if (cut < 28) {  // the header or the block's header cut
                EXPECT_FALSE(cutFile.ok);
                EXPECT_EQ(cutPieces.error, "Read beyond end of file");
                EXPECT_EQ(cutQt.error, "Read beyond end of file");
            }
            EXPECT_EQ(cutFile.ok, cutPieces.ok);
            EXPECT_EQ(cutPieces.ok, cutQt.ok);
        }
    }
}

// Refusals the modules add or pass on, with their messages.
TEST(ImageModules, SizesTheViewerRefusesAndAnEndlessFile) {
    const Bytes small = fixtures::FlatImage(16, 16, 3);
    struct Case {
        Bytes bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {fixtures::GctFile(261, 260, fixtures::StoredWholeBlock(small)),
         "Image of 261 x 260 pixels does not fit a texture slot (202800 bytes)"},
        {fixtures::GctFile(0, 16, fixtures::StoredWholeBlock(small)),
         "Image of 0 x 16 pixels does not fit a texture slot (202800 bytes)"},
        {fixtures::GctFile(-16, -16, fixtures::StoredWholeBlock(small)),
         "Image of -16 x -16 pixels does not fit a texture slot (202800 bytes)"},
        {fixtures::GctFile(65537, 1, {}), "Image of 65537 x 1 pixels does not fit a texture slot (202800 bytes)"},
        {fixtures::GctFile(16, 16, fixtures::BlockHeader(0x1234, 0, 0, 0)), "_BlockRead: Unknown format (3412)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(PixbufIncremental(c.bytes, 4096).error, c.error);
        EXPECT_EQ(QtFromBytes(c.bytes, "gct").error, c.error);
        EXPECT_EQ(QtFromBytes(c.bytes, "").error, c.error);
    }
    // A file past 64 MiB is refused before it is all buffered.
    Bytes endless = fixtures::GctFile(16, 16, fixtures::StoredWholeBlock(small));
    endless.resize((size_t {64} << 20) + 1);
    EXPECT_EQ(PixbufIncremental(endless, 1 << 20).error, "File too large for a texture (more than 67108864 bytes)");
    EXPECT_EQ(QtFromBytes(endless, "gct").error, "File too large for a texture (more than 67108864 bytes)");
}

// Found by content alone: a .gct under another name, or given to Qt with no format.
TEST(ImageModules, FoundByTheMagic) {
    testutil::TempDir dir;
    const Bytes bytes = fixtures::GctFile(16, 16, fixtures::ZlibBlock(fixtures::FlatImage(16, 16, 5)));
    fixtures::WriteFile(dir.File("texture.bin"), bytes);
    const PixbufResult file = PixbufFromFile(dir.File("texture.bin"));
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.pixels.width, 16);
    const QtResult qt = QtFromBytes(bytes, "");
    ASSERT_TRUE(qt.ok);
    EXPECT_EQ(qt.format, "gct");
    EXPECT_TRUE(qt.pixels == file.pixels);
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("gct"));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-gct"));
    // Another format's file is not taken.
    Bytes png = bytes;
    png[0] = 0x89;
    fixtures::WriteFile(dir.File("other.bin"), png);
    EXPECT_FALSE(PixbufFromFile(dir.File("other.bin")).ok);
}

}  // namespace

int main(int argc, char** argv) {
    // Before either toolkit reads its module list: the build tree's modules only.
    setenv("GDK_PIXBUF_MODULE_FILE", PIXBUF_CACHE, 1);
    setenv("QT_PLUGIN_PATH", QT_PLUGIN_DIR, 1);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    setenv("XDG_DATA_DIRS", (std::string(MIME_DATA_DIR ":") + (dirs && *dirs ? dirs : "/usr/local/share:/usr/share")).c_str(), 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
