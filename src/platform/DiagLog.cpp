/*
 * Frames a run's lines between opening and closing lines and bounds how many bytes they take.
 * Content goes through LogLine, which checks the remaining room; opening, cap and closing lines go
 * straight to Write, which counts bytes but refuses nothing. The free functions at the end all
 * work on one static log.
 */
#include "platform/DiagLog.h"

#include "platform/Format.h"

namespace qmo {
namespace {
// Room kept below the cap for the cap line and the closing lines, so that a run's
// block, closing lines included, never passes the cap.
constexpr uint64_t kClosingRoom = 512;
}  // namespace

DiagLog::DiagLog() = default;
DiagLog::~DiagLog() = default;

void DiagLog::Open(const std::string& path, bool append) {
    if (!stream_) stream_.emplace();
    stream_->Open(path, append);
    open_ = true;
    written_ = 0;
    leftOut_ = 0;
    capped_ = false;
    // With the default cap this is 16777216 - 512 = 16776704 bytes. A cap of 512 or less gives 0,
    // not an unsigned wrap, and then no content line fits.
    room_ = cap_ > kClosingRoom ? cap_ - kClosingRoom : 0;
    Write("File opened: " + TimeToStr());
    Write("");
}

void DiagLog::Write(const std::string& text) {
    try {
        stream_->WriteLine(text);
    } catch (...) {
        Fail();
        throw;
    }
    // The 2 stands for the line ending, so a 10-character line counts as 12 bytes; LogLine uses
    // the same sum.
    written_ += text.size() + 2;
    // The callback runs on the change to unflushed only, so a burst of lines calls it once until
    // the next flush.
    if (!unflushed_) {
        unflushed_ = true;
        if (onUnflushed_) onUnflushed_();
    }
}

void DiagLog::Flush() {
    if (!open_ || !unflushed_) return;
    unflushed_ = false;
    try {
        stream_->Flush();
    } catch (...) {
        Fail();
        throw;
    }
}

void DiagLog::Fail() {
    // Closed as failed: the file is let go without another write.
    open_ = false;
    unflushed_ = false;
    // Write needs a stream, so callers must have checked open_ before they reach it; Open makes a
    // new one.
    stream_.reset();
}

void DiagLog::LogLine(const std::string& text) {
    if (!open_) return;
    if (written_ + text.size() + 2 <= room_) return Write(text);
    ++leftOut_;
    if (capped_) return;
    capped_ = true;
    Write("The log has reached " + std::to_string(cap_) + " bytes for this run: further lines are left out.");
}

void DiagLog::Close() {
    if (!open_) return;
    // leftOut_ also counts the line that first hit the cap.
    if (capped_) Write("Lines left out: " + std::to_string(leftOut_));
    Write("");
    Write("File closed: " + TimeToStr());
    Write(std::string(56, '*'));
    try {
        stream_->Close();
    } catch (...) {
        Fail();
        throw;
    }
    stream_.reset();
    open_ = false;
    unflushed_ = false;
}

DiagLog& TheLog() {
    static DiagLog log;
    return log;
}

void LogOpen(const std::string& path, bool append) { TheLog().Open(path, append); }
void LogLine(const std::string& text) { TheLog().LogLine(text); }
void LogClose() { TheLog().Close(); }

}  // namespace qmo
