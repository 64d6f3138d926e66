/*
 * Tests the export command from outside, by running qmotool on small generated games and comparing
 * exit status, messages and the files left behind. It covers exporting a whole folder, exporting
 * one model with its errors and warnings, and the naming of image files shared between exports. In
 * between, the batch runner and its two reports are called directly, with a temporary stream to
 * catch what they print. The tests set up their own folders, but steps within a test often build
 * on files that earlier steps wrote, so their order matters.
 */
#include "BatchRunner.h"
#include "ExportTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>

using namespace fixtures;
using namespace exporttest;
using testutil::TempDir;

namespace {

// A cube whose faces all have material 22000 + materialIndex.
Bytes TexturedCube(const std::string& name, uint16_t materialIndex = 0) {
    Model m;
    // The table needs an entry at materialIndex itself: index 5 takes six names.
    m.publicMaterials.assign(materialIndex + 1u, name);
    m.objects = {CubeObject(name, 1, 1)};
    for (Polygon& p : m.objects[0].polygons) p.materialIndex = materialIndex;
    return WriteModel(m);
}

// Both kinds hold the same 8 x 8 image and differ in the compression alone: 0 is LZ in chunks,
// other values are zlib.
Bytes Gct8(int kind) {
    const Bytes img = SolidImage(8, 8, 10, 20, 30);
    return GctFile(8, 8, kind == 0 ? LzChunkedBlock(img) : ZlibBlock(img));
}

}  // namespace

TEST(ExportAll, ExportsTheGoodModelsReportsTheBrokenAndLeavesNoTemporaryFile) {
    TempDir game, out;
    std::filesystem::create_directories(game.File("mat"));
    WriteFile(game.File("good.qmo"), TexturedCube("good"));
    // The capital extension must be found as well, and the output keeps the stem's case.
    // readme.txt below must be passed over without a message.
    WriteFile(game.File("Second.QMO"), TexturedCube("second"));
    WriteFile(game.File("mat/00022000.gct"), Gct8(0));
    Bytes broken = TexturedCube("broken");
    broken.resize(300);  // ends inside the object's arrays
    WriteFile(game.File("broken.qmo"), broken);
    WriteFile(game.File("plain.qmo"), TexturedCube("plain", 5));  // 22005 has no texture
    WriteFile(game.File("readme.txt"), {'x'});

    for (const std::string format : {"glb", "gltf", "obj"}) {
        TempDir scratch;
        const std::string dir = out.File(format);
        // Three jobs finish in no fixed order, so the checks below search for lines and count
        // them; only the summary has a fixed place, at the end.
        const ToolRun r = Qmotool("export --all -j 3 --format " + format + " " + game.Path() + " " + dir, scratch);
        // One broken model makes the status 1, although the other three were exported.
        EXPECT_EQ(r.status, 1) << format;
        EXPECT_NE(r.err.find("failed broken.qmo: Read beyond end of file\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("ok good.qmo -> " + dir + "/good." + format + "\n"), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with("\n3 exported, 1 failed\n")) << r.err;
        EXPECT_NE(r.err.find("warning: plain.qmo: " + game.Path() + "/mat/00022005.gct not found"), std::string::npos);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 6) << r.err;  // a line per model, the warning, the summary
        // A .glb carries its images inside, so one file per model is left. The lists are in byte
        // order, which puts the capital S first, and plain has no .png because its texture is
        // missing.
        std::vector<std::string> expect = {"Second." + format, "good." + format, "plain." + format};
        if (format == "gltf") expect = {"Second.00022000.png", "Second.bin", "Second.gltf", "good.00022000.png",
                                        "good.bin", "good.gltf", "plain.bin", "plain.gltf"};
        if (format == "obj") expect = {"Second.00022000.png", "Second.mtl", "Second.obj", "good.00022000.png",
                                       "good.mtl", "good.obj", "plain.mtl", "plain.obj"};
        EXPECT_EQ(Listing(dir), expect) << format;  // no temporary file left behind
    }
    // A model without textures is a warning, not a failure.
    TempDir scratch, lone;
    WriteFile(lone.File("plain.qmo"), TexturedCube("plain"));
    // With a single job and a single model the order is fixed, so the whole error output can be
    // compared. No --format is given, and the result is a .glb.
    const ToolRun r = Qmotool("export --all -j 1 " + lone.Path() + " " + out.File("lone"), scratch);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "warning: plain.qmo: " + lone.Path() + "/mat/00022000.gct not found, nor " + lone.Path() +
                         "/mat/00022000.bmp: the model has no texture\nok plain.qmo -> " + out.File("lone") +
                         "/plain.glb\n1 exported, 0 failed\n");
}

TEST(ExportOne, ErrorsWarningsAndUsageSayWhatHappened) {
    TempDir d;
    std::filesystem::create_directories(d.File("mat"));
    WriteFile(d.File("ship.qmo"), TexturedCube("ship"));
    Bytes cut = TexturedCube("cut");
    cut.resize(100);
    WriteFile(d.File("cut.qmo"), cut);
    const std::string usage = "Usage: qmotool info";
    struct Case {
        std::string args;
        int status;
        std::string err;  // exact, or a "qmotool: ..." line and the usage
    };
    const std::string ship = d.File("ship.qmo");
    // Three groups: a wrong command line gives status 2 and the usage, a failing export gives 1
    // and its message, and a warning leaves the status at 0. Options for one model and for --all
    // do not mix: --format and -j are refused without --all, and --game-dir is refused with it.
    // The last case also shows that the output's extension is recognised in capitals.
    const std::vector<Case> cases = {
        {"export " + ship + " " + d.File("o.fbx"), 2, usage},
        {"export " + ship, 2, usage},
        {"export --format glb " + ship + " " + d.File("o.glb"), 2, usage},
        {"export -j 2 " + ship + " " + d.File("o.glb"), 2, usage},
        {"export --all -j 0 " + d.Path() + " " + d.File("o"), 2, usage},
        {"export --all --format fbx " + d.Path() + " " + d.File("o"), 2, usage},
        {"export --all --game-dir x " + d.Path() + " " + d.File("o"), 2, usage},
        {"export --bogus " + ship + " " + d.File("o.glb"), 2, usage},
        {"export " + d.File("cut.qmo") + " " + d.File("o.glb"), 1, "Read beyond end of file\n"},
        {"export --all " + d.File("nogame") + " " + d.File("o"), 1, d.File("nogame") + ": no such directory\n"},
        {"export " + d.File("none.qmo") + " " + d.File("o.glb"), 1, "File not found\n"},
        {"export --starting-mat x " + ship + " " + d.File("o.glb"), 1, "'x' is not a valid integer value\n"},
        {"export " + ship + " " + d.File("SHIP.OBJ"), 0,
         "warning: " + d.Path() + "/mat/00022000.gct not found, nor " + d.Path() +
             "/mat/00022000.bmp: the model has no texture\n"},
    };
    for (const Case& c : cases) {
        TempDir scratch;
        const ToolRun r = Qmotool(c.args, scratch);
        EXPECT_EQ(r.status, c.status) << c.args;
        if (c.err == usage) {  // what is wrong, then the usage
            EXPECT_EQ(r.err.rfind("qmotool: ", 0), 0u) << c.args << "\n" << r.err;
            // The two positions are equal when the usage begins right after the first line break,
            // so the complaint takes exactly one line.
            EXPECT_EQ(r.err.find("\n" + usage), r.err.find('\n')) << c.args << "\n" << r.err;
        } else {
            EXPECT_EQ(r.err, c.err) << c.args;
        }
    }
    // The cases that fail on reading name o.glb as their output, so this shows that they leave
    // nothing behind. The successful case writes to SHIP.OBJ instead.
    EXPECT_FALSE(std::filesystem::exists(d.File("o.glb")));

    // A broken texture: named, with what is wrong with it, and nothing under the final name.
    Bytes wrongKind = Gct8(0);
    // These two bytes are where the compressed data starts, as the 504B in the message below
    // confirms.
    wrongKind[17] = 0x50;
    wrongKind[18] = 0x4B;
    WriteFile(d.File("mat/00022000.gct"), wrongKind);
    TempDir scratch;
    ToolRun r = Qmotool("export " + ship + " " + d.File("t.glb"), scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot read the texture " + d.Path() +
                         "/mat/00022000.gct: its data is not a compressed block (it starts with 504B)\n");
    EXPECT_FALSE(std::filesystem::exists(d.File("t.glb")));

    // A texture too large for a slot: a warning, as the viewer logs it.
    WriteFile(d.File("mat/00022000.gct"), GctFile(512, 256, StoredWholeBlock(SolidImage(8, 8, 1, 2, 3))));
    // The file declares 512 x 256 pixels but holds data for 8 x 8. The warning quotes the declared
    // size, and the export goes on without the texture.
    r = Qmotool("export " + ship + " " + d.File("t.glb"), scratch);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "warning: " + d.Path() + "/mat/00022000.gct: an image of 512 x 256 pixels does not fit a texture "
                     "slot; skipped\n");

    // A wrong magic: said, and the file is read on all the same, as the viewer does.
    WriteFile(d.File("mat/00022000.gct"),
              GctFile(8, 8, StoredWholeBlock(SolidImage(8, 8, 1, 2, 3)), std::string("CRGB\0\0\0\0", 8)));
    r = Qmotool("export " + ship + " " + d.File("t.glb"), scratch);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "warning: " + d.Path() +
                         "/mat/00022000.gct: not a texture file (it starts with \"CRGB\"); read as one all the same\n");

    // Never over an input.
    WriteFile(d.File("mat/00022000.gct"), Gct8(1));
    // The input is a model under an .obj name, so that input and output can be the same path while
    // the output's extension is still valid. The texture was just replaced by a sound one, so the
    // refusal is the only message left.
    WriteFile(d.File("m.obj"), TexturedCube("m"));
    const Bytes before = ReadFile(d.File("m.obj"));
    r = Qmotool("export " + d.File("m.obj") + " " + d.File("m.obj"), scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Refusing to overwrite the input " + d.File("m.obj") + " with " + d.File("m.obj") + "\n");
    // Comparing the bytes shows that the refusal comes before the file is opened for writing.
    EXPECT_EQ(ReadFile(d.File("m.obj")), before);

    // Faces whose indices fall outside the tables are left out and counted.
    Model bad;
    bad.publicMaterials = {"bad"};
    bad.objects = {CubeObject("bad", 1, 1)};
    // One face has a corner outside the vertices and another a normal outside the normals. Both
    // count, which gives the 2 in the warning; the remaining faces are still exported.
    bad.objects[0].polygons[0].v[1] = 999;
    bad.objects[0].polygons[1].normalIndex = 99;
    WriteFile(d.File("bad.qmo"), WriteModel(bad));
    r = Qmotool("export " + d.File("bad.qmo") + " " + d.File("bad.glb"), scratch);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "warning: 2 faces skipped: their indices fall outside the tables or their coordinates are not "
                     "finite\n");

    // An output that cannot be written.
    r = Qmotool("export " + ship + " " + d.File("nodir/o.glb"), scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot write " + d.File("nodir/o.glb") + ": " + testutil::kNoFolderText + "\n");
}

TEST(BatchRunner, RunsJobsAtOnceCountsFailuresAndReportsEachItem) {
    // Four items wait for each other: they finish only if four run at the same time.
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    std::vector<std::string> items = {"a", "b", "c", "d", "e", "f"};
    std::FILE* f = std::tmpfile();
    // The stream f outlives the report and is read back only after RunBatch has returned.
    qmo::PlainLineReport report(f);
    // Items 0 to 3 test that jobs run together, item 4 fails by throwing and item 5 by returning
    // ok = false. The body runs on several threads, so started is touched only under the lock.
    const qmo::BatchSummary s = qmo::RunBatch(items, 4, [&](size_t i) {
        qmo::BatchOutcome o;
        if (i < 4) {
            std::unique_lock lock(m);
            ++started;
            cv.notify_all();
            // The time limit turns a runner with too few threads into a failed test instead of a
            // hang: the item then carries the warning "alone", which is searched for below.
            if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return started >= 4; })) o.warnings.push_back("alone");
        }
        // The runner has to catch this and report the message as the item's error; the other items
        // must still run.
        if (i == 4) throw qmo::Exception("broken");
        if (i == 5) o.ok = false, o.error = "bad";
        o.detail = "-> " + items[i];
        return o;
    }, report);
    // Four waiting items succeed; the thrown and the returned failure make two.
    EXPECT_EQ(s.succeeded, 4u);
    EXPECT_EQ(s.failed, 2u);
    // A stream opened for update must be repositioned between writing and reading, and the reading
    // has to start at the beginning.
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    std::fclose(f);
    EXPECT_EQ(text.find("alone"), std::string::npos) << text;
    // Finishing order is not fixed, so lines are searched for separately. A success shows the
    // item's detail and a failure shows its error, even though item 5 sets both.
    for (const std::string line : {"ok a -> a\n", "ok d -> d\n", "failed e: broken\n", "failed f: bad\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

TEST(BatchRunner, TheProgressBarRedrawsItsLineAndPrintsNotesAboveIt) {
    std::FILE* f = std::tmpfile();
    qmo::ProgressBarReport bar(f);
    qmo::BatchOutcome ok, bad;
    bad.ok = false;
    bad.error = "Read beyond end of file";
    // The numbers are items done and items in total, so 1 of 2 fills half of the bar.
    bar.Finished("a.qmo", ok, 1, 2);
    bar.Finished("b.qmo", bad, 2, 2);
    bar.End();
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    std::fclose(f);
    // "\r" goes back to the start of the line and "\033[K" clears the rest. The failure is printed
    // over the old bar and ends with a line break, so it stays on the screen while the bar is
    // drawn anew below it. End clears the bar without a line break.
    EXPECT_EQ(text, "\r\033[K[###############...............] 1/2 a.qmo"
                    "\r\033[Kfailed b.qmo: Read beyond end of file\n[##############################] 2/2 b.qmo"
                    "\r\033[K");
}

namespace {

// One common pixel format makes images comparable whatever format their PNG was stored in. A file
// that cannot be read gives a null image.
QImage PngAt(const std::string& path) {
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB888);
}

}  // namespace

TEST(ExportSideFiles, NoExportReplacesAnImageAnotherStillUses) {
    // Two games with an airship each, exported into one folder; a modder paints over
    // one of the images in between.
    TempDir a, b, out, scratch;
    for (TempDir* g : {&a, &b}) {
        std::filesystem::create_directories(g->File("mat"));
        WriteFile(g->File("airship.qmo"), TexturedCube("airship"));
    }
    WriteFile(a.File("mat/00022000.gct"), Gct8(0));
    // The same material number and model name as in the first game but other pixels, so both
    // exports want the image name airship.00022000.png.
    WriteFile(b.File("mat/00022000.gct"), GctFile(8, 8, ZlibBlock(SolidImage(8, 8, 200, 10, 10))));
    for (const std::string ext : {"gltf", "obj"}) {
        const std::string dir = out.File(ext);
        std::filesystem::create_directories(dir);
        // The output folder stays the same between calls; what an earlier call left there is what
        // the next one has to cope with.
        auto run = [&](const TempDir& game, const std::string& name) {
            const ToolRun r = Qmotool("export " + game.File("airship.qmo") + " " + dir + "/" + name, scratch);
            EXPECT_EQ(r.status, 0) << r.err;
            return r;
        };
        run(a, "airship." + ext);
        run(a, "ship." + ext);  // another model: its own names
        run(a, "airship." + ext);  // the same bytes again: the file is used as it is
        const std::string first = dir + "/airship.00022000.png";
        QImage painted = PngAt(first);
        // One changed pixel is enough to make the file differ from what either game would export,
        // as a user's own edit would.
        painted.setPixel(2, 2, qRgb(255, 0, 0));
        ASSERT_TRUE(painted.save(QString::fromStdString(first)));
        // Taken after saving, so the comparison below is with the edited file and not with the
        // export.
        const Bytes paintedBytes = ReadFile(first);
        run(b, "airship." + ext);  // the other game's, under the same name
        EXPECT_EQ(ReadFile(first), paintedBytes) << ext;
        // An .obj names its images in the .mtl beside it, while a .gltf names them itself.
        const std::string main = testutil::ReadText(dir + "/airship." + (ext == "obj" ? "mtl" : ext));
        // The name is taken by other content, so the image gets the suffix -2 and the model has to
        // refer to that name.
        EXPECT_NE(main.find("airship.00022000-2.png"), std::string::npos) << main;
        EXPECT_EQ(PngAt(dir + "/airship.00022000-2.png").pixel(1, 1), qRgb(200, 10, 10)) << ext;
        const std::string side = ext == "obj" ? "mtl" : "bin";
        // "-" sorts before ".", hence the -2 file comes first. The model's own files were replaced
        // under their old names; only images get a suffix. ship has its own image although its
        // bytes equal those first written for airship.
        EXPECT_EQ(Listing(dir), (std::vector<std::string> {"airship.00022000-2.png", "airship.00022000.png",
                                                           "airship." + side, "airship." + ext, "ship.00022000.png",
                                                           "ship." + side, "ship." + ext}))
            << ext;
    }
}

TEST(ExportSideFiles, ImageNamesNeedNoEscapeWhateverOutIsCalled) {
    TempDir game, out, scratch;
    std::filesystem::create_directories(game.File("mat"));
    WriteFile(game.File("m.qmo"), TexturedCube("m"));
    WriteFile(game.File("mat/00022000.gct"), Gct8(0));
    for (const std::string ext : {".gltf", ".obj"}) {
        // The blank, #, % and both bytes of the UTF-8 letter each become "_", so "1" is followed
        // by three of them: my_ship_1___.
        const std::string name = "my ship#1%\xC3\xA9" + ext;
        // The single quotes keep the blank in the path from splitting it into two arguments.
        ASSERT_EQ(Qmotool("export " + game.File("m.qmo") + " '" + out.File(name) + "'", scratch).status, 0) << ext;
        // The substitution concerns image names only: the model and its .mtl keep the name as the
        // user gave it.
        const std::string refers = testutil::ReadText(out.File(ext == ".obj" ? "my ship#1%\xC3\xA9.mtl" : name));
        EXPECT_NE(refers.find("my_ship_1___.00022000.png"), std::string::npos) << refers;
    }
    // The two formats share the folder and want the same image; since the bytes are equal, the
    // second export can use the first one's file.
    EXPECT_TRUE(std::filesystem::exists(out.File("my_ship_1___.00022000.png")));
}

TEST(ExportSideFiles, AFolderFullOfOtherImagesOfOneNameIsRefused) {
    TempDir game, out, scratch;
    std::filesystem::create_directories(game.File("mat"));
    WriteFile(game.File("m.qmo"), TexturedCube("m"));
    WriteFile(game.File("mat/00022000.gct"), Gct8(0));
    // Other bytes, a directory and a link that leads nowhere all count as taken.
    WriteFile(out.File("m.00022000.png"), Bytes {'x'});
    std::filesystem::create_directory(out.File("m.00022000-2.png"));
#ifdef _WIN32  // links need a privilege there: other bytes stand in
    WriteFile(out.File("m.00022000-3.png"), Bytes {'x'});
#else
    std::filesystem::create_symlink(out.File("nowhere"), out.File("m.00022000-3.png"));
#endif
    // The name without a suffix counts as the first and the suffixes start at 2, so filling up to
    // -1000 makes exactly 1000 taken names.
    for (int n = 4; n <= 1000; ++n) WriteFile(out.File("m.00022000-" + std::to_string(n) + ".png"), Bytes {'x'});
    const ToolRun r = Qmotool("export " + game.File("m.qmo") + " " + out.File("m.gltf"), scratch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot write " + out.Path() + "/m.00022000.png: 1000 files of that name hold other images\n");
    // The refusal comes before the model file is written, so no .gltf is left pointing at an image
    // that does not exist.
    EXPECT_FALSE(std::filesystem::exists(out.File("m.gltf")));
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(std::filesystem::exists(out.File("nowhere")));
    // One name freed: the export takes it.
    std::filesystem::remove(out.File("m.00022000-500.png"));
    ASSERT_EQ(Qmotool("export " + game.File("m.qmo") + " " + out.File("m.gltf"), scratch).status, 0);
    EXPECT_NE(testutil::ReadText(out.File("m.gltf")).find("\"m.00022000-500.png\""), std::string::npos);
}

TEST(ExportSideFiles, AnExportedTextureIsTheTextureCommandsAndPacksBack) {
    // The sample's textures of every block kind: the export's PNG and qmotool texture's
    // are the same file; an edited one packs back to exactly its pixels.
    TempDir out, scratch;
    const std::string game = SAMPLE_GAME_DIR;
    ASSERT_EQ(Qmotool("export " + game + "/airship.qmo " + out.File("airship.gltf"), scratch).status, 0);
    for (const std::string stem : {"00022000", "00022001", "00022003", "00022004", "00022005", "00022006"}) {
        // The export puts the model's name in front of the image's, so both files fit into one
        // folder.
        const std::string exported = out.File("airship." + stem + ".png"), own = out.File(stem + ".png");
        ASSERT_EQ(Qmotool("texture " + game + "/mat/" + stem + ".gct " + own, scratch).status, 0);
        EXPECT_EQ(ReadFile(exported), ReadFile(own)) << stem;
        QImage edited = PngAt(exported);
        // The edit makes sure that the packed file is built from the PNG: the pixels of the
        // original texture would no longer compare equal.
        edited.setPixel(3, 4, qRgb(1, 254, 3));
        ASSERT_TRUE(edited.save(QString::fromStdString(exported)));
        ASSERT_EQ(Qmotool("pack " + exported + " " + out.File(stem + ".gct"), scratch).status, 0);
        ASSERT_EQ(Qmotool("texture " + out.File(stem + ".gct") + " " + out.File("back.png"), scratch).status, 0);
        // back.png is rewritten in each round. Pixels are compared, not bytes, since it is the
        // image that has to survive packing and unpacking without loss.
        EXPECT_EQ(PngAt(out.File("back.png")), edited) << stem;
    }
}
