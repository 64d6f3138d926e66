/*
 * Turns images into compressed texture files, one at a time or a folder at once. Pack reads the
 * options and chooses the path; both paths end in PackOne, which checks the names, reads the
 * pixels as RGB, checks the size, encodes and saves, in that order. Failures inside PackOne are
 * exceptions: Pack prints the one of a single file, while in a folder run each belongs to its own
 * image and is counted by the batch. Warnings travel through a callback, so PackOne need not know
 * which path called it.
 */
#include "Commands.h"

#include "BatchRunner.h"
#include "GuiModule.h"
#include "TerminalText.h"
#include "UsageError.h"
#include "export/OutputFiles.h"
#include "platform/Exceptions.h"
#include "platform/LineSink.h"
#include "platform/Files.h"
#include "platform/FilesReplaced.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "texture/GctWriter.h"
#include "platform/FsPath.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

// Raised for an image that cannot become a texture; the message starts with the input's name
// because a batch reports many files.
struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PackSettings {
    qmo::BlockMethod method = qmo::BlockMethod::Lz;
    bool best = false;
};

using qmo::TextSink;

// Reads a PNG (or any image Qt reads) as RGB rows; warns when alpha is dropped.
qmotool::Picture ReadRgb(const std::string& in, const TextSink& warn) {
    // Stands before OpenRead, so that anything but a regular file is refused before it is opened.
    qmo::RequireRegularInput(in);
    // Read as bytes: the name goes to the system as given, never through text.
    qmo::UntypedFile f;
    f.OpenRead(in);
    std::vector<uint8_t> bytes(static_cast<size_t>(f.Size()));
    f.Read(bytes.data(), bytes.size());
    f.Close();
    qmotool::RgbImage img = qmotool::Gui().readImage(bytes);
    if (!img.read) throw PackError(in + ": not a readable image");
    if (img.transparent) warn(in + ": transparency dropped (the texture has no alpha)");
    // The move is written out because rgb is a member of img: returning it plainly would copy the
    // pixels.
    return std::move(img.rgb);
}

// SaveBytes comes last, so an image that is refused or cannot be encoded never reaches the output.
void PackOne(const std::string& in, const std::string& out, const PackSettings& how, const TextSink& warn) {
    qmo::RefuseToOverwrite(in, out);
    qmo::OutputTarget(out);  // refused before any work
    const qmotool::Picture img = ReadRgb(in, warn);
    // An empty string means the size fits. By the limits in the help text, 256 x 256 takes 196608
    // bytes and fits in 202800, while a width of 250 gives rows of 750 bytes, not a multiple of 4.
    const std::string refusal = qmo::GctSizeRefusal(img.width, img.height);
    if (!refusal.empty()) throw PackError(in + ": " + refusal);
    const std::vector<uint8_t> file = qmo::EncodeGctFile(img.bytes.data(), img.width, img.height, how.method, how.best);
    qmo::SaveBytes(out, file);
}

// Every *.png of inDir (any case) into outDir, keeping the stem.
int PackAll(const std::string& inDir, const std::string& outDir, const PackSettings& how, int jobs) {
    // A folder that is not there would list no images: say so rather than pack none.
    if (!std::filesystem::is_directory(qmo::FsPath(qmo::NativePath(inDir)))) {
        std::cerr << inDir << ": no such directory\n";
        return 1;
    }
    // These are names without the folder, which is why inDir is put in front again when each is
    // packed.
    std::vector<std::string> images = qmo::FindFiles(inDir + "/*.png");
    // Sorted before outs is built, since images, outs and clashes share one index from here on.
    std::sort(images.begin(), images.end());
    std::error_code ec;
    // A folder that already exists is no error here; ec is set when it cannot be made.
    std::filesystem::create_directories(qmo::FsPath(qmo::NativePath(outDir)), ec);
    if (ec) {
        std::cerr << outDir << ": " << ec.message() << '\n';
        return 1;
    }
    std::vector<std::string> outs;
    // stem() drops the last extension only: "wall.old.png" becomes "wall.old.gct".
    for (const std::string& image : images)
        outs.push_back(qmo::PathString(qmo::FsPath(outDir) / qmo::FsPath(image).stem()) + ".gct");
    // Worked out before the jobs start, because two of them could otherwise write one file at
    // once: "a.png" and "a.PNG" both lead to "a.gct". An empty entry means no clash.
    const std::vector<std::string> clashes = qmo::OutputClashes(images, outs);
    auto report = qmo::ReportFor(stderr);
    const qmo::BatchSummary sum = qmo::RunBatch(
        images, jobs,
        [&](size_t i) {
            // The outcome is local to the call, so jobs running together do not share it; what
            // they capture by reference they only read.
            qmo::BatchOutcome o;
            const std::string& out = outs[i];
            // A job tells of failure by throwing, so a clash fails this image and not the whole
            // run.
            if (!clashes[i].empty()) throw qmo::Exception(clashes[i]);
            PackOne(inDir + "/" + images[i], out, how, [&](const std::string& w) { o.warnings.push_back(w); });
            o.detail = "-> " + out;
            return o;
        },
        *report);
    std::cerr << sum.succeeded << " packed, " << sum.failed << " failed\n";
    return sum.failed > 0 ? 1 : 0;
}

int Pack(const qmotool::Arguments& a) {
    using qmotool::UsageError;
    PackSettings how;
    const bool all = a.Has("--all");
    how.best = a.Has("--best");
    const std::optional<int> jobs = qmotool::JobsOf(a);
    const std::vector<std::string>& files = a.files;
    if (const auto method = a.Value("--method")) {
        if (*method == "lz") how.method = qmo::BlockMethod::Lz;
        else if (*method == "zlib") how.method = qmo::BlockMethod::Zlib;
        else if (*method == "stored") how.method = qmo::BlockMethod::Stored;
        else throw UsageError("--method wants lz, zlib or stored, not '" + *method + "'");
    }
    // Checked once all options are known; jobs is empty unless -j was given, so an explicit -j
    // without --all is refused, not ignored.
    if (jobs && !all) throw UsageError("-j belongs to pack --all");
    if (files.size() != 2) throw UsageError(all ? "pack --all needs IN_DIR and OUT_DIR" : "pack needs IN.png and OUT.gct");
    if (all) return PackAll(files[0], files[1], how, jobs.value_or(qmo::DefaultJobs()));
    // Usage errors are raised above this block and go on to main, which adds the usage text; a
    // failure to pack is answered here with its message and status 1.
    try {
        PackOne(files[0], files[1], how,
                [](const std::string& w) { std::cerr << "warning: " << qmotool::ForTerminal(w, stderr) << '\n'; });
    } catch (const std::exception& e) {
        std::cerr << qmotool::ForTerminal(qmo::MessageOf(e), stderr) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

namespace qmotool {

Command PackCommand() {
    return {"pack",
            "       qmotool pack [--method lz|zlib|stored] [--best] IN.png OUT.gct\n"
            "       qmotool pack --all [-j JOBS] [--method lz|zlib|stored] [--best] IN_DIR OUT_DIR\n",
            "pack     encodes an image (PNG) as a compressed texture file that the viewer\n"
            "         shows as it is: the inverse of texture. lz (default) writes LZ chunks,\n"
            "         a chunk that would not get smaller stored; --best takes the smallest\n"
            "         parse (slower). zlib writes one zlib stream, stored the plain pixels.\n"
            "         Refused: more pixels than a texture slot holds (202800 bytes, about\n"
            "         256 x 256), or a row (width x 3 bytes) that is not a multiple of 4.\n"
            "         --all packs every *.png of IN_DIR into OUT_DIR, keeping the names,\n"
            "         JOBS at once (default: one per core), and ends with \"N packed, M failed\".\n",
            {{"--method", 0, "lz, zlib or stored"}, {"--best"}, {"--all"}, JobsOption()},
            Pack};
}

}  // namespace qmotool
