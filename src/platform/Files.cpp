#include "platform/Files.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace qmo {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kSideBufferSize = 4096;
// lseek refuses a position that off_t cannot hold with EINVAL; memory does the same.
constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());

// Opened without blocking, so that a named pipe with no writer cannot hang the open.
// A file read must be a regular one: a pipe or a device would never end.
int OpenChecked(const std::string& native, int flags) {
    const int fd = ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) EInOutError::RaiseErrno(errno);
    struct stat st {};
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (reading && !S_ISREG(st.st_mode))) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : EACCES;
        ::close(fd);
        EInOutError::RaiseErrno(err);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Copies n bytes at `at` when the buffer (holding the file's bytes from `start`) has them.
bool Buffered(const std::vector<unsigned char>& buf, uint64_t start, size_t len, uint64_t at, size_t n, void* dest) {
    if (at < start || at - start > len || n > len - (at - start)) return false;
    std::memcpy(dest, buf.data() + (at - start), n);
    return true;
}

void WriteAll(int fd, const void* src, size_t n) {
    const char* p = static_cast<const char*>(src);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            EInOutError::RaiseErrno(errno);
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

}  // namespace

int OpenRegularFile(const std::string& systemPath) { return OpenChecked(NativePath(systemPath), O_RDONLY); }

UntypedFile::~UntypedFile() {
    if (fd_ >= 0) ::close(fd_);
}

void UntypedFile::OpenRead(const std::string& systemPath) {
    if (fd_ >= 0) Close();
    fd_ = OpenChecked(NativePath(systemPath), O_RDONLY);
    writing_ = false;
    position_ = 0;
    bufStart_ = 0;
    bufLen_ = sideLen_ = 0;
    buf_.resize(kBufferSize);
}

void UntypedFile::Create(const std::string& systemPath) {
    if (fd_ >= 0) Close();
    fd_ = OpenChecked(NativePath(systemPath), O_WRONLY | O_CREAT | O_TRUNC);
    writing_ = true;
    position_ = 0;
    bufStart_ = 0;
    bufLen_ = sideLen_ = 0;
    buf_.resize(kBufferSize);
}

// Up to n bytes at `at` into dest; fewer only at the end of the file.
size_t UntypedFile::ReadFile(uint64_t at, void* dest, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd_, static_cast<char*>(dest) + done, n - done, static_cast<off_t>(at + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            EInOutError::RaiseErrno(errno);
        }
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return done;
}

// Reads go to the file at the position they are for (pread), so a seek costs nothing
// until a read needs bytes that no buffer holds.
size_t UntypedFile::ReadCounted(void* dest, size_t n) {
    if (fd_ < 0 || writing_) throw EInOutError(kIoAccessDenied);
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
    if (fd_ < 0 || writing_) throw EInOutError(kIoAccessDenied);
    // Names: inside the read-ahead a copy; elsewhere from a small buffer of their own,
    // so that records and the names they point to do not evict each other.
    if (Buffered(buf_, bufStart_, bufLen_, position, n, dest)) return n;
    if (Buffered(side_, sideStart_, sideLen_, position, n, dest)) return n;
    if (position > kMaxOffset) EInOutError::RaiseErrno(EINVAL);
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
    if (fd_ < 0 || !writing_) throw EInOutError(kIoAccessDenied);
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
    if (fd_ < 0) throw EInOutError(kIoAccessDenied);
    if (!writing_) {
        // Inside the read-ahead (or at its end) it just moves; elsewhere too, until a read.
        if (position > kMaxOffset && !(position >= bufStart_ && position <= bufStart_ + bufLen_))
            EInOutError::RaiseErrno(EINVAL);
        position_ = position;
        return;
    }
    FlushWrites();
    if (position > kMaxOffset) EInOutError::RaiseErrno(EINVAL);
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) EInOutError::RaiseErrno(errno);
    position_ = position;
}

uint64_t UntypedFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) EInOutError::RaiseErrno(fd_ < 0 ? EBADF : errno);
    const uint64_t onDisk = static_cast<uint64_t>(st.st_size);
    return writing_ ? std::max(onDisk, position_) : onDisk;
}

void UntypedFile::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    try {
        if (writing_) FlushWrites();
    } catch (...) {
        ::close(fd);
        fd_ = -1;
        throw;
    }
    fd_ = -1;
    if (::close(fd) != 0) EInOutError::RaiseErrno(errno);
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
    if (position > kMaxOffset) EInOutError::RaiseErrno(EINVAL);
    position_ = position;
}

uint64_t MemoryFile::Size() const {
    if (!open_) EInOutError::RaiseErrno(EBADF);
    return size_;
}

namespace {
int (*&LockFunction())(int, int) {
    static int (*lock)(int, int) = ::flock;
    return lock;
}
}  // namespace

void SetLockFunctionForTesting(int (*lock)(int fd, int operation)) { LockFunction() = lock ? lock : ::flock; }

TextFile::~TextFile() {
    if (fd_ >= 0) ::close(fd_);  // unflushed lines are lost, as with any unclosed stream
}

void TextFile::Open(const std::string& systemPath, bool append) {
    if (fd_ >= 0) Close();
    const std::string native = NativePath(systemPath);
    struct stat st {};
    const bool exists = ::stat(native.c_str(), &st) == 0;
    const int fd = OpenChecked(native, O_WRONLY | O_CREAT | (append && exists ? O_APPEND : 0));
    // Lock before truncating so a second instance cannot empty a log in use. A file
    // system without locks (some network mounts) is written unlocked.
    if (LockFunction()(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK) {
        const int err = errno;
        ::close(fd);
        EInOutError::RaiseErrno(err);
    }
    if (!(append && exists) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        EInOutError::RaiseErrno(err);
    }
    fd_ = fd;
    pending_.clear();
}

void TextFile::WriteLine(const std::string& text) {
    if (fd_ < 0) throw EInOutError(kIoAccessDenied);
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
    if (fd_ < 0) return;
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) EInOutError::RaiseErrno(errno);
}

}  // namespace qmo
