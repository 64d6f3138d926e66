/*
 * Backs the fuzz harnesses with a per-process scratch directory, a temporary redirection of drive
 * C, and checks that turn a broken rule into an abort through Fail. The first use of ScratchDir
 * clears leftovers of dead processes, creates the directory and registers its removal; later uses
 * return the same path. Decoder checks run in a cycle: Refill, decode into both buffers,
 * WrittenPrefix, then CheckBlockOutput with the length found.
 */
#include "FuzzUtil.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

void RequirePoisoning() {
    if (!qmo::kTablesPoisoned) Fail("table slots are not poisoned in this build");
#if defined(QMO_ASAN)
    // Nothing has been added to this table, so its first slot already lies past the count and must
    // be poisoned.
    static const qmo::Table<int32_t, 2>* probe = new qmo::Table<int32_t, 2>("PROBE");
    if (!__asan_address_is_poisoned(probe->Data())) Fail("table slots are not poisoned in this build");
#endif
}

namespace {
// Errors are dropped, since nothing at exit could act on them.
void RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
}

}  // namespace

// A base that cannot be opened gives an empty iteration. The 8 is the length of the prefix:
// "qmofuzz.412.Ab" parses as 412 and stops at the dot, while "qmofuzz.412" stops at the terminator
// and is kept.
void RemoveOrphanScratch(const std::string& base) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("qmofuzz.", 0) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + 8, &end, 10);
        if (end == name.c_str() + 8 || *end != '.' || pid <= 0) continue;  // not "<pid>."
        if (qmo::ProcessGone(pid)) std::filesystem::remove_all(e.path(), ec);
    }
}

const std::string& ScratchDir() {
    static const std::string dir = [] {
        // Memory-backed where there is one: every run writes its input.
        const std::string base = qmo::SystemHasDrives() ? std::filesystem::temp_directory_path().generic_string()
                                 : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                              : "/tmp";
        RemoveOrphanScratch(base);
        std::string d;
        if (!qmo::CreateUniqueDirectory(base + "/qmofuzz." + std::to_string(qmo::ProcessId()) + ".", d))
            Fail("no scratch directory");
        return d;
    }();
    // Registered after dir is built, so at exit the handler runs before the string it reads is
    // destroyed.
    static const bool registered = (std::atexit(RemoveScratch), true);
    (void)registered;
    return dir;
}

// An empty input still creates or truncates the file, and data is not touched then.
void WriteFile(const std::string& nativePath, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(nativePath.c_str(), "wb");
    if (!f) Fail("cannot write " + nativePath);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::string WriteScratch(const char* name, const uint8_t* data, size_t size) {
    const std::string path = ScratchDir() + "/" + name;
    WriteFile(path, data, size);
    return path;
}

namespace {
// Null removes the variable. On Windows an empty value removes it too.
void SetDriveC(const char* value) {
#ifdef _WIN32
    ::_putenv_s("QMOVIEW_DRIVE_C", value ? value : "");
#else
    if (value)
        ::setenv("QMOVIEW_DRIVE_C", value, 1);
    else
        ::unsetenv("QMOVIEW_DRIVE_C");
#endif
}
}  // namespace

DriveCAt::DriveCAt(const std::string& dir) {
    // The value is copied before SetDriveC runs, because changing the environment may invalidate
    // the pointer. had_ keeps a variable set to empty apart from one not set.
    if (const char* v = std::getenv("QMOVIEW_DRIVE_C")) {
        old_ = v;
        had_ = true;
    }
    SetDriveC(dir.c_str());
}

DriveCAt::~DriveCAt() {
    SetDriveC(had_ ? old_.c_str() : nullptr);
}

namespace {
template <typename T>
bool CountInCapacity(const T& table) {
    return table.Count() >= 0 && table.Count() <= T::kCapacity;
}
}  // namespace

void CheckStore(const qmo::MeshStore& s) {
    Check(CountInCapacity(s.vert) && CountInCapacity(s.vtnm) && CountInCapacity(s.fvrt) && CountInCapacity(s.face),
          "a count outside its table's capacity");
    // Volatile, so the compiler cannot drop the reads that would hit poisoned slots.
    volatile float sink = 0;
    for (int32_t i = 0; i < s.face.Count(); ++i) {
        if (!s.FaceDrawable(i)) continue;
        const qmo::FaceRecord& f = s.face[i];
        sink = sink + s.vtnm[f.normalIndex].x;
        for (int32_t k = 0; k < f.fvrtCount; ++k) sink = sink + s.vert[s.fvrt[f.firstFvrt + k].vertexIndex].x;
    }
}

}  // namespace fuzz

#include "texture/compr.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace fuzz {

// dirty_ starts at the full size, so this first Refill lays the canaries over both buffers.
CanaryPair::CanaryPair(size_t size) : size_(size), a_(new uint8_t[size]), b_(new uint8_t[size]), dirty_(size) {
    Refill();
}
CanaryPair::~CanaryPair() {
    delete[] a_;
    delete[] b_;
}

// Resets only the first dirty_ bytes, which keeps small outputs cheap. WrittenPrefix must run
// after each decode: it sets dirty_ again, and without it the next Refill would leave old output
// in place.
void CanaryPair::Refill() {
    std::memset(a_, 0x00, dirty_);
    std::memset(b_, 0xFF, dirty_);
    dirty_ = 0;
}

// With 5000 bytes written, the first 4096 match as a block, then the byte loop advances 904 more
// to the first difference.
size_t CanaryPair::WrittenPrefix(bool failed) const {
    // Block-wise compares: a byte loop over a whole slot costs more than the decode.
    constexpr size_t kStep = 4096;
    static const std::vector<uint8_t> zeros(kStep, 0x00), ones(kStep, 0xFF);
    size_t n = 0;
    while (n < size_ && std::memcmp(a_ + n, b_ + n, std::min(kStep, size_ - n)) == 0) n += std::min(kStep, size_ - n);
    while (n < size_ && a_[n] == b_[n]) ++n;
    // Holds for a failed decode, whose tail is not examined, so the next Refill restores
    // everything.
    dirty_ = size_;
    if (failed) return n;
    for (size_t i = n; i < size_;) {
        const size_t len = std::min(kStep, size_ - i);
        if (std::memcmp(a_ + i, zeros.data(), len) == 0 && std::memcmp(b_ + i, ones.data(), len) == 0) {
            i += len;
            continue;
        }
        for (size_t k = i; k < i + len; ++k) {
            if (a_[k] == 0x00 && b_[k] == 0xFF) continue;
            // Equal bytes here mean a write beyond a gap; unequal ones that are not the canaries
            // mean the two decodes diverged.
            Fail(a_[k] == b_[k] ? "a byte past the output was written (at " + std::to_string(k) + ", output " +
                                      std::to_string(n) + ")"
                                : "output depends on what the destination held (at " + std::to_string(k) + ")");
        }
        i += len;
    }
    dirty_ = n;  // everything past the prefix was just seen to hold its canary
    return n;
}

BlockHeader ReadBlockHeader(const uint8_t* data, size_t size, size_t at) {
    BlockHeader h;
    // Testing size < at first keeps the subtraction from wrapping. With size 20 and at 17, 3 bytes
    // remain and present stays false.
    if (size < at || size - at < 11) return h;
    const uint8_t* p = data + at;
    h.present = true;
    h.kind = static_cast<uint16_t>(p[0] | p[1] << 8);
    h.unpackedSize = uint32_t {p[6]} | uint32_t {p[7]} << 8 | uint32_t {p[8]} << 16 | uint32_t {p[9]} << 24;
    h.chunked = p[10] != 0;
    return h;
}

void CheckBlockOutput(const BlockHeader& h, bool failed, size_t written, size_t capacity) {
    Check(written <= capacity, "output past the destination");
    if (failed || !h.present) return;
    // Stored bytes and zlib's output are bounded by the header's size, which must fit.
    if (h.kind == qmo::kBlockKindZlib || (h.kind == qmo::kBlockKindLz && !h.chunked)) {
        Check(h.unpackedSize <= capacity, "a block larger than its destination was accepted");
        Check(written <= h.unpackedSize, "more output than the header's size");
    }
    // Chunks are read while bytes are owed (a size past 2^31 - 1 owes none after one).
    if (h.kind == qmo::kBlockKindLz && h.chunked && h.unpackedSize <= INT32_MAX)
        Check(written >= h.unpackedSize, "a chunked block ended before its size without an error");
}

}  // namespace fuzz
