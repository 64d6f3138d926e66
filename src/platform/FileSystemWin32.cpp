/*
 * Carries out the file calls with the wide Win32 functions. UTF-8 paths are widened on the way in,
 * and paths obtained from the system come back as UTF-8 with forward slashes. Failures leave their
 * reason in GetLastError, so several functions set or restore it after calls that could overwrite
 * it. Unique names come from a random suffix and an exclusive create, retried on a collision;
 * DirectoryWritable relies on the same path.
 */
#include "platform/FileSystem.h"
#include "platform/FsPath.h"

#include "platform/Files.h"
#include "platform/Utf16.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#undef RemoveDirectory  // the header's macro would rename ours

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <random>

namespace qmo {
namespace {

// Handles travel as integers and are cast back here; F maps the invalid handle to kNoFile.
HANDLE H(FileHandle h) { return reinterpret_cast<HANDLE>(h); }
FileHandle F(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(h); }

std::string Slashed(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Splits a 64-bit offset into the two halves ReadFile and WriteFile take: 0x100000005 becomes
// Offset 5 and OffsetHigh 1.
OVERLAPPED At(uint64_t at) {
    OVERLAPPED o {};
    o.Offset = static_cast<DWORD>(at);
    o.OffsetHigh = static_cast<DWORD>(at >> 32);
    return o;
}

FileKind KindOfAttributes(DWORD a, bool followLinks) {
    if (a == INVALID_FILE_ATTRIBUTES) return FileKind::None;
    // Must come before the directory test, since a junction or a link to a directory carries both
    // attributes and would be reported as a directory.
    if (!followLinks && (a & FILE_ATTRIBUTE_REPARSE_POINT)) return FileKind::Link;
    if (a & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Directory;
    if (a & FILE_ATTRIBUTE_DEVICE) return FileKind::Device;
    return FileKind::Regular;
}

// Null by default, which means the real LockFileEx is used.
int (*&LockFunction())(int, int) {
    static int (*lock)(int, int) = nullptr;
    return lock;
}

// Sharing everything, deletion included, lets others read, write, rename or delete a file while it
// is open here, much as POSIX systems do.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

void SetLockFunctionForTesting(int (*lock)(int fd, int operation)) { LockFunction() = lock; }

FileHandle OpenFile(const std::string& native, FileAccess access) {
    DWORD rights = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (access) {
    case FileAccess::Read:
    case FileAccess::ReadAsIs: break;
    case FileAccess::Write: rights = GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    // Append access without general write access makes the system place each write at the current
    // end, whatever the file pointer says. SYNCHRONIZE is needed for ordinary blocking calls on
    // the handle.
    case FileAccess::WriteAppend: rights = FILE_APPEND_DATA | SYNCHRONIZE; disposition = OPEN_ALWAYS; break;
    case FileAccess::WriteTruncate: rights = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
    case FileAccess::ReadWriteAsIs: rights = GENERIC_READ | GENERIC_WRITE; disposition = OPEN_ALWAYS; break;
    }
    const std::wstring w = Wide(native);
    const DWORD attrs = ::GetFileAttributesW(w.c_str());
    // A missing file has no attributes and passes on to CreateFileW, which creates it or fails
    // according to the disposition. A directory is turned away here with a definite error.
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return kNoFile;
    }
    SECURITY_ATTRIBUTES sa {sizeof sa, nullptr, FALSE};  // not inherited
    const HANDLE h = ::CreateFileW(w.c_str(), rights, kShareAll, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kNoFile;
    // A file read must be one on disk: a pipe or a device would never end.
    if (access == FileAccess::Read && ::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        ::SetLastError(ERROR_ACCESS_DENIED);
        return kNoFile;
    }
    return F(h);
}

bool ReadFileAt(FileHandle h, uint64_t at, void* dest, size_t n, size_t& got) {
    got = 0;
    while (got < n) {
        OVERLAPPED o = At(at + got);
        // ReadFile takes a 32-bit count, so large reads go in pieces of at most 1 GiB; 2.5 GiB
        // takes at least three calls.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(n - got, 1u << 30));
        DWORD r = 0;
        if (!::ReadFile(H(h), static_cast<char*>(dest) + got, want, &r, &o)) {
            // A read at an offset at or past the end fails with this error instead of returning 0
            // bytes. It is taken as the end, so the call succeeds with got below n.
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return false;
        }
        if (r == 0) break;
        got += r;
    }
    return true;
}

bool ReadToEnd(FileHandle h, std::string& out) {
    char buf[8192];
    for (;;) {
        DWORD n = 0;
        // When the writing side of a pipe closes, ReadFile fails with ERROR_BROKEN_PIPE; for the
        // reader that is the normal end of the data.
        if (!::ReadFile(H(h), buf, sizeof buf, &n, nullptr)) return ::GetLastError() == ERROR_BROKEN_PIPE;
        if (n == 0) return true;
        out.append(buf, n);
    }
}

bool WriteFileAll(FileHandle h, const void* src, size_t n) {
    const char* p = static_cast<const char*>(src);
    while (n > 0) {
        DWORD w = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
        // A write that succeeds but moves nothing also counts as a failure, since the loop would
        // otherwise never finish.
        if (!::WriteFile(H(h), p, want, &w, nullptr) || w == 0) return false;
        p += w;
        n -= w;
    }
    return true;
}

bool WriteFileAllAt(FileHandle h, uint64_t at, const void* src, size_t n) {
    const char* p = static_cast<const char*>(src);
    while (n > 0) {
        // Built anew for each piece, because the offset moves on with the bytes written.
        OVERLAPPED o = At(at);
        DWORD w = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
        if (!::WriteFile(H(h), p, want, &w, &o) || w == 0) return false;
        p += w;
        n -= w;
        at += w;
    }
    return true;
}

bool SeekFile(FileHandle h, uint64_t position) {
    LARGE_INTEGER to {};
    to.QuadPart = static_cast<LONGLONG>(position);
    return ::SetFilePointerEx(H(h), to, nullptr, FILE_BEGIN) != 0;
}

bool FileSizeOf(FileHandle h, uint64_t& size) {
    if (h == kNoFile) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    LARGE_INTEGER s {};
    if (!::GetFileSizeEx(H(h), &s)) return false;
    size = static_cast<uint64_t>(s.QuadPart);
    return true;
}

bool TruncateFile(FileHandle h, uint64_t size) {
    LARGE_INTEGER here {}, zero {};
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to be moved to the new
    // size. Its old position is read first, by a move of zero bytes, and restored afterwards even
    // when the cut fails.
    if (!::SetFilePointerEx(H(h), zero, &here, FILE_CURRENT)) return false;
    const bool ok = SeekFile(h, size) && ::SetEndOfFile(H(h));
    ::SetFilePointerEx(H(h), here, nullptr, FILE_BEGIN);
    return ok;
}

// FlushFileBuffers reports an invalid handle for console output, which has no buffers to bring to
// disk; that counts as success.
bool SyncFile(FileHandle h) { return ::FlushFileBuffers(H(h)) != 0 || ::GetLastError() == ERROR_INVALID_HANDLE; }

bool CloseFile(FileHandle h) { return ::CloseHandle(H(h)) != 0; }

std::filesystem::path FsPath(const std::string& path) {
    // A path built from a plain std::string would be read in the system's code page; the char8_t
    // string marks the bytes as UTF-8.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string PathString(const std::filesystem::path& path) {
    // The generic form uses "/" as separator, while PreferredPathString below keeps the separators
    // the path holds.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string PreferredPathString(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

int DescriptorOf(FileHandle h) {
    const int fd = ::_open_osfhandle(h, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(H(h));
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);  // the runtime's table is full
    }
    return fd;
}

bool CloseDescriptor(int fd) { return ::_close(fd) == 0; }

bool LockFileExclusive(FileHandle h) {
    // The test function receives the handle cut to an int and 0 as operation. Any result but 0 is
    // reported as a lock held by someone else.
    if (auto* lock = LockFunction()) {
        if (lock(static_cast<int>(h), 0) == 0) return true;
        ::SetLastError(ERROR_LOCK_VIOLATION);
        return false;
    }
    // The whole range, so that another process can neither lock nor write the file.
    OVERLAPPED o {};
    // The zeroed structure starts the range at offset 0, and both length halves at their maximum
    // cover any file size. LOCKFILE_FAIL_IMMEDIATELY refuses at once instead of waiting.
    return ::LockFileEx(H(h), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &o) != 0;
}

uint64_t MaxFileOffset() { return static_cast<uint64_t>(std::numeric_limits<int64_t>::max()); }

FileKind KindOf(const std::string& native, bool followLinks) {
    return KindOfAttributes(::GetFileAttributesW(Wide(native).c_str()), followLinks);
}

FileKind KindOf(FileHandle h) {
    switch (::GetFileType(H(h))) {
    case FILE_TYPE_DISK: {
        // The disk type covers files and directories alike, so the attributes are needed to tell
        // them apart.
        BY_HANDLE_FILE_INFORMATION info {};
        if (!::GetFileInformationByHandle(H(h), &info)) return FileKind::None;
        return KindOfAttributes(info.dwFileAttributes, true);
    }
    case FILE_TYPE_PIPE: return FileKind::Pipe;
    case FILE_TYPE_CHAR: return FileKind::Device;
    default: return FileKind::Other;
    }
}

namespace {
bool IdOf(const std::string& native, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks only for information about the file, so no right to read its contents is
    // needed.
    const HANDLE h = ::CreateFileW(Wide(native).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);  // directories too
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return ok;
}
}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION ia {}, ib {};
    // The file index is unique only within a volume, hence the serial number as well. A path that
    // cannot be opened makes the answer false.
    return IdOf(a, ia) && IdOf(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

bool ResolvedPath(const std::string& native, std::string& resolved) {
    // Opened without FILE_FLAG_OPEN_REPARSE_POINT, so links are followed and the handle stands for
    // the final target. The backup flag is what allows directories.
    const HANDLE h = ::CreateFileW(Wide(native).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    wchar_t buf[32768];
    const DWORD n = ::GetFinalPathNameByHandleW(h, buf, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle(h);
    // When the buffer is too small the function returns the size it needs, so a result of 32768 or
    // more means that buf holds no usable path.
    if (n == 0 || n >= 32768) return false;
    std::wstring w(buf, n);
    // Removes the long-path prefix: "\\?\C:\game" becomes "C:\game", then "C:/game". The UNC form
    // keeps it, because cutting four characters would leave "UNC\server", a relative path.
    if (w.rfind(L"\\\\?\\", 0) == 0 && w.rfind(L"\\\\?\\UNC\\", 0) != 0) w.erase(0, 4);
    resolved = Slashed(Utf8(w.data(), w.size()));
    return true;
}

bool DirectoryWritable(const std::string& native) {
    // Windows tells by trying: a file that is gone again at once.
    std::string probe;
    // The answer comes from an actual create, so access rules and read-only media are taken into
    // account.
    const FileHandle h = CreateUniqueFile(native + "/.qmoview-write-test-", probe);
    if (h == kNoFile) return false;
    CloseFile(h);
    RemoveFile(probe);
    return true;
}

bool MakeDirectory(const std::string& native) {
    // GetLastError is looked at only when the create fails, so an existing name gives true.
    return ::CreateDirectoryW(Wide(native).c_str(), nullptr) != 0 || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// As unlink(2): a read-only file goes too (a library's _wopen without a mode makes one).
bool RemoveFile(const std::string& native) {
    const std::wstring w = Wide(native);
    if (::DeleteFileW(w.c_str())) return true;
    // Saved at once, because the attribute calls that follow may replace the error the caller
    // should see.
    const DWORD err = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(w.c_str());
    // Only a read-only attribute behind an access error is worth a second try. In the other cases,
    // or when the attribute cannot be cleared, the first error is put back.
    if (err != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
        !::SetFileAttributesW(w.c_str(), attributes & ~DWORD {FILE_ATTRIBUTE_READONLY})) {
        ::SetLastError(err);
        return false;
    }
    if (::DeleteFileW(w.c_str())) return true;
    // The second delete failed for another reason, so the file gets its read-only attribute back
    // and the caller sees this later error.
    const DWORD again = ::GetLastError();
    ::SetFileAttributesW(w.c_str(), attributes);
    ::SetLastError(again);
    return false;
}

bool RemoveDirectory(const std::string& native) { return ::RemoveDirectoryW(Wide(native).c_str()) != 0; }

bool RenameFile(const std::string& from, const std::string& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
    // so the target is not left half written by one.
    return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool ListDirectory(const std::string& native, std::vector<std::string>& names) {
    WIN32_FIND_DATAW d {};
    const bool ends = !native.empty() && (native.back() == '/' || native.back() == '\\' || native.back() == ':');
    const HANDLE f = ::FindFirstFileW(Wide(native + (ends ? "*" : "/*")).c_str(), &d);
    // A missing directory gives ERROR_PATH_NOT_FOUND instead and so returns false.
    if (f == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;  // empty
    do {
        const std::string name = Utf8(d.cFileName, wcslen(d.cFileName));
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(f, &d));
    ::FindClose(f);
    return true;
}

std::string CurrentDirectoryPath() {
    wchar_t buf[32768];
    const DWORD n = ::GetCurrentDirectoryW(32768, buf);
    if (n == 0 || n >= 32768) return ".";
    std::string s = Slashed(Utf8(buf, n));
    // The length test keeps a drive's root whole: "C:/" has 3 characters and stays, since "C:"
    // alone would mean that drive's current directory.
    if (s.size() > 3 && s.back() == '/') s.pop_back();
    return s;
}

std::string ExecutablePath() {
    std::wstring buf(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // A path that does not fit is cut and the buffer's size is returned, so such a result is
    // dropped rather than used.
    if (n == 0 || n >= buf.size()) return {};
    return Slashed(Utf8(buf.data(), n));  // ProgramDirectory cuts at the last "/"
}

bool SystemHasDrives() { return true; }

namespace {
std::string RandomSuffix() {
    // Each thread has its own generator, so no lock is needed. Time and process id are mixed into
    // the seed to help separate processes started together.
    static thread_local std::mt19937_64 gen(std::random_device {}() ^ ::GetTickCount64() ^ ::GetCurrentProcessId());
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s(8, 'a');
    // sizeof counts the closing null character too; less 1 leaves 36 characters to choose from.
    for (char& c : s) c = kChars[gen() % (sizeof kChars - 1)];
    return s;
}
}  // namespace

FileHandle CreateUniqueFile(const std::string& prefix, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + RandomSuffix();
        SECURITY_ATTRIBUTES sa {sizeof sa, nullptr, FALSE};
        // CREATE_NEW fails when the name exists, so check and creation are one step and no other
        // process can slip in between.
        const HANDLE h = ::CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, &sa, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            path = name;
            return F(h);
        }
        // Only a name already taken is worth another suffix; an error such as a missing directory
        // would come back on all 100 attempts.
        if (::GetLastError() != ERROR_FILE_EXISTS) return kNoFile;
    }
    return kNoFile;
}

bool SetNewFileMode(FileHandle, const std::string&) { return true; }  // a new file inherits the directory's ACL

bool CreateUniqueDirectory(const std::string& prefix, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = prefix + RandomSuffix();
        // Creating a directory is exclusive by itself, and a taken name shows as
        // ERROR_ALREADY_EXISTS rather than the ERROR_FILE_EXISTS of files.
        if (::CreateDirectoryW(Wide(name).c_str(), nullptr)) {
            path = name;
            return true;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

}  // namespace qmo
