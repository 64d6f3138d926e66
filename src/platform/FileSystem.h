#pragma once
// The file system's calls, one implementation per system (FileSystemPosix.cpp).
// Paths are native paths (NativePath's result) as bytes: the system's own on POSIX,
// UTF-8 on Windows. Files are binary (no text conversion) and offsets 64-bit.
// Calls that can fail return false (or kNoFile) and leave LastSystemError().
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

// A descriptor on POSIX, a HANDLE on Windows.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

enum class FileAccess {
    Read,          // an existing file, reading only
    Write,         // writing, created when missing, the content kept
    WriteAppend,   // as Write, every write at the end
    WriteTruncate, // as Write, emptied
    // Any kind of file, opened (blocking) as the system opens it: the INI file's reads
    // and its in-place write.
    ReadAsIs,
    ReadWriteAsIs  // created when missing
};

// Opened without blocking (a named pipe with no writer cannot hang the open), then
// blocking; not inherited by child processes.
FileHandle OpenFile(const std::string& native, FileAccess access);
// Up to n bytes at `at`; fewer only at the end. Interrupted calls are resumed.
bool ReadFileAt(FileHandle h, uint64_t at, void* dest, size_t n, size_t& got);
// All of the file from its current position.
bool ReadToEnd(FileHandle h, std::string& out);
bool WriteFileAll(FileHandle h, const void* src, size_t n);
bool WriteFileAllAt(FileHandle h, uint64_t at, const void* src, size_t n);
bool SeekFile(FileHandle h, uint64_t position);
bool FileSizeOf(FileHandle h, uint64_t& size);
bool TruncateFile(FileHandle h, uint64_t size);
// The file's bytes on disk (data, not necessarily its times).
bool SyncFile(FileHandle h);
bool CloseFile(FileHandle h);
// The C runtime descriptor for reading the file, for readers that take one (QFile); it
// owns the file from then on. -1 when none can be made (the file is closed then).
int ReadDescriptorOf(FileHandle h);
bool CloseDescriptor(int fd);
// An exclusive lock held until the file closes, refused at once when another holds one.
// A file system without locks counts as locked.
bool LockFileExclusive(FileHandle h);
// The largest offset the system's calls take.
uint64_t MaxFileOffset();

enum class FileKind { None, Regular, Directory, Pipe, Device, Socket, Link, Other };
// What the path names; links followed unless `followLinks` is false.
FileKind KindOf(const std::string& native, bool followLinks = true);
// The kind of an open file.
FileKind KindOf(FileHandle h);
// Both paths name one existing file (or directory).
bool SameFile(const std::string& a, const std::string& b);
// The path with every link and "." or ".." resolved; false when it names nothing.
bool ResolvedPath(const std::string& native, std::string& resolved);
// This process may write in the directory.
bool DirectoryWritable(const std::string& native);
bool MakeDirectory(const std::string& native);  // true when it exists afterwards too
bool RemoveFile(const std::string& native);
bool RemoveDirectory(const std::string& native);  // an empty one
bool RenameFile(const std::string& from, const std::string& to);  // replaces `to`
// Names of the directory's entries, without "." and "..", in directory order; false
// when it cannot be read.
bool ListDirectory(const std::string& native, std::vector<std::string>& names);
std::string CurrentDirectoryPath();  // without a trailing separator
// The running executable's path; empty when the system does not tell.
std::string ExecutablePath();

// Drive letters name the system's own drives ("C:\\" is itself), and names are
// matched ignoring case by the file system: Windows. Elsewhere drive C is a directory
// of the user's and game files are looked up ignoring case (Paths.cpp).
bool SystemHasDrives();

// A new file (writing) or directory whose name is `prefix` followed by characters the
// system picks; `path` receives the name.
FileHandle CreateUniqueFile(const std::string& prefix, std::string& path);
// The permissions of `modeOf` when that exists, else those a new file gets.
bool SetNewFileMode(FileHandle h, const std::string& modeOf);
bool CreateUniqueDirectory(const std::string& prefix, std::string& path);

}  // namespace qmo
