#pragma once
// What the fuzz harnesses share: a scratch directory for inputs that only exist as
// files, drive C pointed at it for one call, and the checks that end a run.
#include "mesh/MeshStore.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Prints "fuzz check failed: <what>" and aborts: a finding for libFuzzer, a failing
// test for the replay.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// Fails unless table slots past a count are poisoned (every fuzz build must poison).
void RequirePoisoning();

// A directory of this process ("qmofuzz.<pid>.XXXXXX" in /dev/shm, else /tmp),
// removed at exit.
const std::string& ScratchDir();
// A finding aborts without exit handlers: removes the scratch directories in `base`
// of processes that are gone, and nothing else.
void RemoveOrphanScratch(const std::string& base);
void WriteFile(const std::string& nativePath, const uint8_t* data, size_t size);
std::string WriteScratch(const char* name, const uint8_t* data, size_t size);

// Points drive C at `dir` until destruction, then restores what was set before.
class DriveCAt {
public:
    explicit DriveCAt(const std::string& dir);
    ~DriveCAt();
    DriveCAt(const DriveCAt&) = delete;
    DriveCAt& operator=(const DriveCAt&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

// Counts within the tables' capacities, and every drawable face's indices inside the
// tables: each index is read, which touches poisoned memory if it is past a count.
void CheckStore(const qmo::MeshStore& s);

}  // namespace fuzz

namespace fuzz {

// A destination decoded twice, once over 0x00 and once over 0xFF: a byte the decoder
// wrote is equal in both, one it left alone still holds its canary.
class CanaryPair {
public:
    explicit CanaryPair(size_t size);
    ~CanaryPair();
    CanaryPair(const CanaryPair&) = delete;
    CanaryPair& operator=(const CanaryPair&) = delete;
    void Refill();
    uint8_t* First() { return a_; }
    uint8_t* Second() { return b_; }
    // The length of the written prefix. Unless the decode failed (which may leave bytes
    // past its output changed), fails when a byte past it was changed or a written byte
    // depends on what the destination held before.
    size_t WrittenPrefix(bool failed = false) const;

private:
    size_t size_;
    uint8_t* a_;  // own allocations, so a write past the end meets a redzone
    uint8_t* b_;
    mutable size_t dirty_;  // bytes that may differ from the canaries since the last refill
};

// The fields of an 11-byte block header, read from the format's layout.
struct BlockHeader {
    bool present = false;
    uint16_t kind = 0;
    uint32_t unpackedSize = 0;
    bool chunked = false;
};
BlockHeader ReadBlockHeader(const uint8_t* data, size_t size, size_t at);

// What holds of a block's output in the destination: it fits; stored and zlib output
// stay within the header's size, which must fit; a chunked block that succeeds decoded
// at least its size.
void CheckBlockOutput(const BlockHeader& h, bool failed, size_t written, size_t capacity);

}  // namespace fuzz
