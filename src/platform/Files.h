#pragma once
// Untyped (binary) and text files. Every failing open, read, write, seek and close
// raises EInOutError with the system's code. Both are buffered: reading a file one
// byte at a time costs no system call per byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

class UntypedFile {
public:
    UntypedFile() = default;
    ~UntypedFile();  // closes without raising
    UntypedFile(const UntypedFile&) = delete;
    UntypedFile& operator=(const UntypedFile&) = delete;

    void OpenRead(const std::string& systemPath);  // reading only
    void Create(const std::string& systemPath);    // new empty file, writing
    bool IsOpen() const { return fd_ >= 0; }

    // Exactly n bytes, or "Read beyond end of file" (what was there is consumed).
    void Read(void* dest, size_t n);
    // Up to n bytes; fewer only at the end of the file. Returns the count read.
    size_t ReadCounted(void* dest, size_t n);
    void Write(const void* src, size_t n);
    void Seek(uint64_t position);
    uint64_t Position() const { return position_; }
    uint64_t Size() const;
    void Close();

private:
    void FlushWrites();
    size_t FillBuffer();

    int fd_ = -1;
    bool writing_ = false;
    uint64_t position_ = 0;          // logical position in the file
    std::vector<unsigned char> buf_; // read-ahead or pending writes
    size_t bufPos_ = 0;
    size_t bufLen_ = 0;
};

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
    bool IsOpen() const { return fd_ >= 0; }

private:
    void Flush();

    int fd_ = -1;
    std::string pending_;
};

}  // namespace qmo
