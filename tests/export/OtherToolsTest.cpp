// The sample game's exports as other programs read them: Blender (headless), f3d and
// assimp. Each must find every object, face, material and texture, and say nothing
// is wrong. A program that is not installed skips its test with the reason
// (scripts/deps.sh installs them all).
#include "ExportTestUtil.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace exporttest;
using testutil::TempDir;

namespace {

const std::string kSample = SAMPLE_GAME_DIR;
const char* const kModels[] = {"airship", "asteroid", "barrel", "flag", "helm"};
const char* const kFormats[] = {".glb", ".gltf", ".obj"};

// Counts start at zero because ExpectedOf adds to objects and faces line by line. Blender's test
// compares all five fields, assimp's only images.
struct Expected {
    int objects = 0, faces = 0, materials = 0, images = 0;
    size_t vertices = 0;
};

// Objects and faces from qmotool info (every sample face is a triangle); materials,
// images and the shared vertices from the export as our own reader sees it.
Expected ExpectedOf(const std::string& model, const std::string& exported, const TempDir& scratch) {
    Expected e;
    std::istringstream info(Qmotool("info " + kSample + "/" + model + ".qmo", scratch).out);
    for (std::string line; std::getline(info, line);) {
        // The prefix is 15 characters long, so substr(15) starts at the number. Other lines of the
        // report are skipped.
        if (line.rfind("# of polygons: ", 0) != 0) continue;
        const int n = std::stoi(line.substr(15));
        // An object with no polygons adds nothing here: polygon lines of 12, 0 and 8 give 2
        // objects and 20 faces.
        e.objects += n > 0;
        e.faces += n;
    }
    // Both .glb and .gltf go through ReadGltf.
    const ReadBack r = exported.ends_with(".obj") ? ReadObj(exported) : ReadGltf(exported);
    // The set holds each material name once and only names that some triangle uses, so a material
    // declared but never used is not expected.
    std::set<std::string> materials;
    for (const Triangle& t : r.triangles) materials.insert(t.material);
    e.materials = int(materials.size());
    e.images = int(r.images.size());
    e.vertices = r.vertices;
    return e;
}

// Every sample model in every format, into one folder.
std::vector<std::string> ExportAll(const TempDir& d) {
    std::vector<std::string> files;
    for (const std::string model : kModels)
        for (const std::string ext : kFormats) {
            const std::string out = d.File(model + ext);
            // A failed export is reported but does not stop the loop, and its path is still
            // returned, so the callers go on to check it too.
            EXPECT_EQ(Qmotool("export " + kSample + "/" + model + ".qmo " + out, d).status, 0) << out;
            files.push_back(out);
        }
    return files;
}

// Undoes the naming in ExportAll: a path ending in helm.gltf gives helm, which ExpectedOf needs to
// find the source model.
std::string ModelOf(const std::string& file) { return std::filesystem::path(file).stem().string(); }

// Matches substrings in any letter case, so even a summary such as "0 errors" counts as a
// complaint.
bool SaysSomethingIsWrong(const std::string& log) {
    std::string lower = log;
    // tolower is undefined for negative values other than EOF, and a plain char holding a
    // non-ASCII byte may be negative, hence the cast.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("warn") != std::string::npos || lower.find("error") != std::string::npos;
}

}  // namespace

TEST(OtherTools, BlenderImportsEveryExportWithItsObjectsFacesMaterialsImagesAndSharedVertices) {
    if (std::string(BLENDER_EXECUTABLE).empty()) GTEST_SKIP() << "blender is not installed (scripts/deps.sh installs it)";
    TempDir d;
    const std::vector<std::string> files = ExportAll(d);
    // One Blender run takes all 15 files. Factory startup keeps the user's own settings out, the
    // exit code option turns an uncaught Python exception into status 1, and what follows the bare
    // -- is left for the script.
    std::string cmd = std::string("'") + BLENDER_EXECUTABLE + "' -b --factory-startup --python-exit-code 1 --python '" +
                      BLENDER_COUNTS_SCRIPT + "' --";
    for (const std::string& f : files) cmd += " '" + f + "'";
    const int rc = testutil::RunShell(cmd + " >" + d.File("blender.log") + " 2>&1");
    const std::string log = testutil::ReadText(d.File("blender.log"));
    ASSERT_EQ(rc, 0) << log;
    std::map<std::string, std::string> counts;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("COUNTS ", 0) == 0) {
            // "COUNTS " takes 7 characters, then comes the file path up to the next space, then
            // the counts. The path is the map key, so it must contain no space and be printed
            // exactly as it was passed.
            const size_t space = line.find(' ', 7);
            counts[line.substr(7, space - 7)] = line.substr(space + 1);
        }
    for (const std::string& f : files) {
        const Expected e = ExpectedOf(ModelOf(f), f, d);
        std::ostringstream want;
        // Compared as text, so the words, their order and the single spaces must match what the
        // counting script prints after the path.
        want << "objects " << e.objects << " faces " << e.faces << " vertices " << e.vertices << " materials "
             << e.materials << " images " << e.images;
        // A file with no COUNTS line gets an empty string from the map, which fails the comparison
        // under that file's name.
        EXPECT_EQ(counts[f], want.str()) << f;
    }
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

TEST(OtherTools, TheReadmesBlenderRecipeRuns) {
    if (std::string(BLENDER_EXECUTABLE).empty()) GTEST_SKIP() << "blender is not installed (scripts/deps.sh installs it)";
    // The recipe's Python as the README prints it, on a folder of our own.
    const std::string readme = testutil::ReadText(README_PATH);
    const std::string start = "blender --python-expr '\n";
    const size_t from = readme.find(start);
    ASSERT_NE(from, std::string::npos);
    const size_t to = readme.find("\n'\n", from + start.size());
    ASSERT_NE(to, std::string::npos);
    // Takes only the Python between the two markers. Its last newline belongs to the end marker,
    // so the code appended below begins with one.
    std::string expr = readme.substr(from + start.size(), to - from - start.size());
    const std::string dir = "/tmp/x-models";
    // Must hold before the replace below, since std::string::replace throws when given npos as its
    // position.
    ASSERT_NE(expr.find(dir), std::string::npos) << expr;
    TempDir d;
    std::filesystem::create_directories(d.File("models"));
    for (const std::string model : {"airship", "flag"})
        ASSERT_EQ(Qmotool("export " + kSample + "/" + model + ".qmo " + d.File("models/" + model + ".glb"), d).status, 0);
    expr.replace(expr.find(dir), dir.size(), d.File("models"));
    // The factory scene's cube has no material of ours.
    expr += "\nprint('MESHES', len([m for m in bpy.data.meshes if any(x and x.name.startswith('mat_') for x in m.materials)]))\n";
    // Run from a file instead of --python-expr, because the added line has single quotes that
    // would end the shell's quoting.
    fixtures::WriteFile(d.File("recipe.py"), fixtures::Bytes(expr.begin(), expr.end()));
    const int rc = testutil::RunShell(std::string("'") + BLENDER_EXECUTABLE +
                                      "' -b --factory-startup --python-exit-code 1 --python '" + d.File("recipe.py") +
                                      "' >" + d.File("log") + " 2>&1");
    const std::string log = testutil::ReadText(d.File("log"));
    EXPECT_EQ(rc, 0) << log;
    // The newline in the pattern keeps 60 or 61 from passing as 6.
    EXPECT_NE(log.find("MESHES 6\n"), std::string::npos) << log;  // airship's four objects, flag's two
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

TEST(OtherTools, F3dShowsEveryExportTexturedAndWarnsOfNothing) {
    if (std::string(F3D_EXECUTABLE).empty()) GTEST_SKIP() << "f3d is not installed (scripts/deps.sh installs it)";
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY is treated like an unset one.
    if (!display || !*display) GTEST_SKIP() << "f3d draws on an X display, and there is none";
    TempDir d;
    for (const std::string& f : ExportAll(d)) {
        const std::string picture = f + ".png";
        // With --output f3d writes the picture to a file instead of opening a window. The log is
        // overwritten for each model, so it is read before the next run.
        const int rc = testutil::RunShell(std::string("'") + F3D_EXECUTABLE + "' --verbose --resolution=200,120 --output='" +
                                          picture + "' '" + f + "' >" + d.File("f3d.log") + " 2>&1");
        const std::string log = testutil::ReadText(d.File("f3d.log"));
        EXPECT_EQ(rc, 0) << f << "\n" << log;
        EXPECT_FALSE(SaysSomethingIsWrong(log)) << f << "\n" << log;
        // Textured, the models show colours; grey light on a grey material and the grey
        // background have none.
        const QImage img(QString::fromStdString(picture));
        // QImage is null when the picture is absent or unreadable. This ends the whole test, so
        // later models are not tried.
        ASSERT_FALSE(img.isNull()) << f;
        int coloured = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // Adds 1 when the strongest and weakest channels differ by more than 8: (130, 120,
                // 121) differs by 10 and counts, (128, 120, 124) differs by 8 and does not. The
                // margin lets nearly grey pixels pass as grey.
                coloured += std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 8;
            }
        if (ModelOf(f) == "helm")  // its texture is missing: plain grey
            EXPECT_EQ(coloured, 0) << f;
        else
            EXPECT_GT(coloured, 50) << f;
    }
}

TEST(OtherTools, AssimpReadsEveryExportWithItsTexturesAndWarnsOfNothing) {
    if (std::string(ASSIMP_EXECUTABLE).empty()) GTEST_SKIP() << "assimp is not installed (scripts/deps.sh installs it)";
    TempDir d;
    for (const std::string& f : ExportAll(d)) {
        testutil::RunShell(std::string("'") + ASSIMP_EXECUTABLE + "' info '" + f + "' >" + d.File("assimp.log") + " 2>&1");
        const std::string log = testutil::ReadText(d.File("assimp.log"));
        EXPECT_FALSE(SaysSomethingIsWrong(log)) << f << "\n" << log;
        // The distinct texture references, listed under "Texture Refs:" one a line.
        std::set<std::string> refs;
        // Without the heading, find gives npos, which min cuts to the log's length. The stream is
        // then empty and no references are counted, where substr(npos) would throw.
        std::istringstream in(log.substr(std::min(log.size(), log.find("Texture Refs:"))));
        std::string line;
        // Drops the heading line itself. The loop then stops at the first line not indented by
        // four spaces and a quote, and the set merges repeated references.
        std::getline(in, line);
        while (std::getline(in, line) && line.rfind("    '", 0) == 0) refs.insert(line);
        EXPECT_EQ(int(refs.size()), ExpectedOf(ModelOf(f), f, d).images) << f << "\n" << log;
    }
}
