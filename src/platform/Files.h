#pragma once
// Untyped (binary) and text files, and bytes in memory read the same way. Every
// failing open, read, write, seek and close raises EInOutError with the system's code.
// Files are buffered: reading one byte at a time costs no system call per byte.
// Files are binary (no line-end or end-of-file translation on any system) and
// positions 64-bit; the system's calls are FileSystem.h's.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace qmo {

// What the parsers read through: a file opened for reading or bytes in memory, with
// one set of rules. A position past the end is no error; reads there find nothing.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Up to n bytes; fewer only at the end. Returns the count read.
    virtual size_t ReadCounted(void* dest, size_t n) = 0;
    // Exactly n bytes, or "Read beyond end of file" (what was there is consumed).
    void Read(void* dest, size_t n);
    // Up to n bytes at `position`, fewer only at the end; the position stays where it was.
    virtual size_t ReadAt(uint64_t position, void* dest, size_t n);
    virtual void Seek(uint64_t position) = 0;
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;
    // Reads and seeks after it raise "File access denied".
    virtual void Close() = 0;
};

class UntypedFile : public InputFile {
public:
    UntypedFile() = default;
    ~UntypedFile();  // closes without raising
    UntypedFile(const UntypedFile&) = delete;
    UntypedFile& operator=(const UntypedFile&) = delete;

    // Reading only; anything but a regular file is "File access denied".
    void OpenRead(const std::string& systemPath);
    void Create(const std::string& systemPath);    // new empty file, writing
    bool IsOpen() const { return fd_ != kNoFile; }

    size_t ReadCounted(void* dest, size_t n) override;
    size_t ReadAt(uint64_t position, void* dest, size_t n) override;
    void Write(const void* src, size_t n);
    void Seek(uint64_t position) override;
    uint64_t Position() const override { return position_; }
    uint64_t Size() const override;
    void Close() override;

private:
    void FlushWrites();
    size_t ReadFile(uint64_t at, void* dest, size_t n);

    FileHandle fd_ = kNoFile;
    bool writing_ = false;
    uint64_t position_ = 0;          // logical position in the file
    std::vector<unsigned char> buf_; // read-ahead (from bufStart_) or pending writes
    uint64_t bufStart_ = 0;
    size_t bufLen_ = 0;
    std::vector<unsigned char> side_;  // ReadAt's bytes, from sideStart_
    uint64_t sideStart_ = 0;
    size_t sideLen_ = 0;
};

// A C runtime descriptor for reading a regular file (opened without blocking, then
// blocking), for readers that take one (QFile); raises EInOutError as UntypedFile::OpenRead does.
int OpenRegularFile(const std::string& systemPath);

// Bytes in memory read as a file opened for reading, under the same end-of-file,
// short-read, seek and close rules. The bytes are not copied: they must outlive it.
class MemoryFile : public InputFile {
public:
    MemoryFile(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}

    size_t ReadCounted(void* dest, size_t n) override;
    void Seek(uint64_t position) override;
    uint64_t Position() const override { return position_; }
    uint64_t Size() const override;
    void Close() override { open_ = false; }

private:
    const unsigned char* data_;
    size_t size_;
    uint64_t position_ = 0;
    bool open_ = true;
};

// Tests stand in for flock(2), to see a file system without locks; null restores it.
void SetLockFunctionForTesting(int (*lock)(int fd, int operation));

// A text file written line by line with CR LF ends, held with an exclusive lock
// while open so that a second process cannot write to it.
class TextFile {
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // append: keep an existing file's content and write at its end; otherwise
    // (or when there is no file) start from an empty one.
    void Open(const std::string& systemPath, bool append);
    void WriteLine(const std::string& text);
    void Close();
    bool IsOpen() const { return fd_ != kNoFile; }
    void Flush();  // what the buffer holds reaches the file now

private:

    FileHandle fd_ = kNoFile;
    std::string pending_;
};

}  // namespace qmo
