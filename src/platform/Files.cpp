#include "platform/Files.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cstring>

namespace qmo {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kSideBufferSize = 4096;

[[noreturn]] void RaiseLast() { EInOutError::RaiseErrno(LastSystemError()); }
// A position the system's calls cannot take is refused as they refuse it; memory does the same.
void CheckOffset(uint64_t position) {
    if (position > MaxFileOffset()) EInOutError::RaiseErrno(SystemErrorNumber(SystemErrorKind::InvalidArgument));
}

FileHandle OpenChecked(const std::string& native, FileAccess access) {
    const FileHandle h = OpenFile(native, access);
    if (h == kNoFile) RaiseLast();
    return h;
}

// Copies n bytes at `at` when the buffer (holding the file's bytes from `start`) has them.
bool Buffered(const std::vector<unsigned char>& buf, uint64_t start, size_t len, uint64_t at, size_t n, void* dest) {
    if (at < start || at - start > len || n > len - (at - start)) return false;
    std::memcpy(dest, buf.data() + (at - start), n);
    return true;
}

void WriteAll(FileHandle h, const void* src, size_t n) {
    if (!WriteFileAll(h, src, n)) RaiseLast();
}

}  // namespace

int OpenRegularFile(const std::string& systemPath) {
    const int fd = ReadDescriptorOf(OpenChecked(NativePath(systemPath), FileAccess::Read));
    if (fd == -1) throw EInOutError(kIoTooManyOpenFiles);  // the runtime has no descriptor left
    return fd;
}

UntypedFile::~UntypedFile() {
    if (fd_ != kNoFile) CloseFile(fd_);
}

void UntypedFile::OpenRead(const std::string& systemPath) {
    if (fd_ != kNoFile) Close();
    fd_ = OpenChecked(NativePath(systemPath), FileAccess::Read);
    writing_ = false;
    position_ = 0;
    bufStart_ = 0;
    bufLen_ = sideLen_ = 0;
    buf_.resize(kBufferSize);
}

void UntypedFile::Create(const std::string& systemPath) {
    if (fd_ != kNoFile) Close();
    fd_ = OpenChecked(NativePath(systemPath), FileAccess::WriteTruncate);
    writing_ = true;
    position_ = 0;
    bufStart_ = 0;
    bufLen_ = sideLen_ = 0;
    buf_.resize(kBufferSize);
}

// Up to n bytes at `at` into dest; fewer only at the end of the file.
size_t UntypedFile::ReadFile(uint64_t at, void* dest, size_t n) {
    size_t got = 0;
    if (!ReadFileAt(fd_, at, dest, n, got)) RaiseLast();
    return got;
}

// Reads go to the file at the position they are for (pread), so a seek costs nothing
// until a read needs bytes that no buffer holds.
size_t UntypedFile::ReadCounted(void* dest, size_t n) {
    if (fd_ == kNoFile || writing_) throw EInOutError(kIoAccessDenied);
    unsigned char* out = static_cast<unsigned char*>(dest);
    size_t done = 0;
    while (done < n) {
        if (position_ >= bufStart_ && position_ < bufStart_ + bufLen_) {
            const size_t take = std::min<uint64_t>(n - done, bufStart_ + bufLen_ - position_);
            std::memcpy(out + done, buf_.data() + (position_ - bufStart_), take);
            done += take;
            position_ += take;
            continue;
        }
        // Large reads skip the buffer, straight into the caller's memory.
        if (n - done >= buf_.size()) {
            const size_t got = ReadFile(position_, out + done, n - done);
            done += got;
            position_ += got;
            break;
        }
        bufStart_ = position_;
        bufLen_ = 0;
        bufLen_ = ReadFile(position_, buf_.data(), buf_.size());
        if (bufLen_ == 0) break;
    }
    return done;
}

size_t UntypedFile::ReadAt(uint64_t position, void* dest, size_t n) {
    if (fd_ == kNoFile || writing_) throw EInOutError(kIoAccessDenied);
    // Names: inside the read-ahead a copy; elsewhere from a small buffer of their own,
    // so that records and the names they point to do not evict each other.
    if (Buffered(buf_, bufStart_, bufLen_, position, n, dest)) return n;
    if (Buffered(side_, sideStart_, sideLen_, position, n, dest)) return n;
    CheckOffset(position);
    if (n > kSideBufferSize) return ReadFile(position, dest, n);
    side_.resize(kSideBufferSize);
    sideStart_ = position;
    sideLen_ = 0;
    sideLen_ = ReadFile(position, side_.data(), side_.size());
    const size_t got = std::min(n, sideLen_);
    std::memcpy(dest, side_.data(), got);
    return got;
}

size_t InputFile::ReadAt(uint64_t position, void* dest, size_t n) {
    const uint64_t back = Position();
    Seek(position);
    const size_t got = ReadCounted(dest, n);
    Seek(back);
    return got;
}

void InputFile::Read(void* dest, size_t n) {
    if (ReadCounted(dest, n) != n) throw EInOutError(kIoReadBeyondEof);
}

void UntypedFile::Write(const void* src, size_t n) {
    if (fd_ == kNoFile || !writing_) throw EInOutError(kIoAccessDenied);
    if (bufLen_ + n > buf_.size()) FlushWrites();
    if (n >= buf_.size()) {
        WriteAll(fd_, src, n);
    } else {
        std::memcpy(buf_.data() + bufLen_, src, n);
        bufLen_ += n;
    }
    position_ += n;
}

void UntypedFile::FlushWrites() {
    if (bufLen_ == 0) return;
    const size_t len = bufLen_;
    bufLen_ = 0;
    WriteAll(fd_, buf_.data(), len);
}

void UntypedFile::Seek(uint64_t position) {
    if (fd_ == kNoFile) throw EInOutError(kIoAccessDenied);
    if (!writing_) {
        // Inside the read-ahead (or at its end) it just moves; elsewhere too, until a read.
        if (!(position >= bufStart_ && position <= bufStart_ + bufLen_)) CheckOffset(position);
        position_ = position;
        return;
    }
    FlushWrites();
    CheckOffset(position);
    if (!SeekFile(fd_, position)) RaiseLast();
    position_ = position;
}

uint64_t UntypedFile::Size() const {
    uint64_t onDisk = 0;
    if (!FileSizeOf(fd_, onDisk)) RaiseLast();
    return writing_ ? std::max(onDisk, position_) : onDisk;
}

void UntypedFile::Close() {
    if (fd_ == kNoFile) return;
    const FileHandle fd = fd_;
    try {
        if (writing_) FlushWrites();
    } catch (...) {
        CloseFile(fd);
        fd_ = kNoFile;
        throw;
    }
    fd_ = kNoFile;
    if (!CloseFile(fd)) RaiseLast();
}

size_t MemoryFile::ReadCounted(void* dest, size_t n) {
    if (!open_) throw EInOutError(kIoAccessDenied);
    const uint64_t left = position_ < size_ ? size_ - position_ : 0;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(n, left));
    if (take) std::memcpy(dest, data_ + position_, take);
    position_ += take;
    return take;
}

void MemoryFile::Seek(uint64_t position) {
    if (!open_) throw EInOutError(kIoAccessDenied);
    CheckOffset(position);
    position_ = position;
}

uint64_t MemoryFile::Size() const {
    if (!open_) EInOutError::RaiseErrno(SystemErrorNumber(SystemErrorKind::BadHandle));
    return size_;
}

TextFile::~TextFile() {
    if (fd_ != kNoFile) CloseFile(fd_);  // unflushed lines are lost, as with any unclosed stream
}

void TextFile::Open(const std::string& systemPath, bool append) {
    if (fd_ != kNoFile) Close();
    const std::string native = NativePath(systemPath);
    const bool keep = append && KindOf(native) != FileKind::None;
    const FileHandle fd = OpenChecked(native, keep ? FileAccess::WriteAppend : FileAccess::Write);
    // Lock before truncating so a second instance cannot empty a log in use. A file
    // system without locks (some network mounts) is written unlocked.
    if (!LockFileExclusive(fd) || (!keep && !TruncateFile(fd, 0))) {
        const int err = LastSystemError();
        CloseFile(fd);
        EInOutError::RaiseErrno(err);
    }
    fd_ = fd;
    pending_.clear();
}

void TextFile::WriteLine(const std::string& text) {
    if (fd_ == kNoFile) throw EInOutError(kIoAccessDenied);
    pending_ += text;
    pending_ += "\r\n";
    if (pending_.size() >= kBufferSize) Flush();
}

void TextFile::Flush() {
    std::string out;
    out.swap(pending_);
    WriteAll(fd_, out.data(), out.size());
}

void TextFile::Close() {
    if (fd_ == kNoFile) return;
    Flush();
    const FileHandle fd = fd_;
    fd_ = kNoFile;
    if (!CloseFile(fd)) RaiseLast();
}

}  // namespace qmo
