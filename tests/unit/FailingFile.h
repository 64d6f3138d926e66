#pragma once
// An input whose device fails: bytes in memory until `failAfter` have been delivered,
// then every read that would deliver more raises the device's I/O error (EIO;
// ERROR_READ_FAULT on Windows). Reads at the end deliver nothing and do not fail.
// `Delivered` counts what was read.
#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

namespace testutil {

#ifdef _WIN32
inline constexpr int kDeviceError = 30;  // ERROR_READ_FAULT
inline constexpr const char* kDeviceErrorText = "I/O error 30";
#else
inline constexpr int kDeviceError = EIO;
inline constexpr const char* kDeviceErrorText = "I/O error 5";
#endif

class FailingFile : public qmo::InputFile {
public:
    explicit FailingFile(const fixtures::Bytes& bytes, size_t failAfter = std::numeric_limits<size_t>::max())
        : mem_(bytes.data(), bytes.size()), failAfter_(failAfter) {}

    size_t ReadCounted(void* dest, size_t n) override {
        const uint64_t at = mem_.Position(), size = mem_.Size();
        const uint64_t wouldGet = at < size ? std::min<uint64_t>(n, size - at) : 0;
        if (delivered_ + wouldGet > failAfter_) qmo::EInOutError::RaiseErrno(kDeviceError);
        const size_t got = mem_.ReadCounted(dest, n);
        delivered_ += got;
        return got;
    }
    void Seek(uint64_t position) override { mem_.Seek(position); }
    uint64_t Position() const override { return mem_.Position(); }
    uint64_t Size() const override { return mem_.Size(); }
    void Close() override { mem_.Close(); }
    size_t Delivered() const { return delivered_; }

private:
    qmo::MemoryFile mem_;
    size_t failAfter_;
    size_t delivered_ = 0;
};

}  // namespace testutil
