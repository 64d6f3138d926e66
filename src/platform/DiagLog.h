#pragma once
// The diagnostic log: one text file per process, framed per run, written line by line.
#include "platform/Files.h"
#include "platform/LineSink.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qmo {

class DiagLog : public LineSink {
public:
    // What one run appends at most: a textured model logs a bind line per material
    // change on every frame, which would otherwise fill the disk over hours.
    static constexpr uint64_t kRunCap = 16u << 20;

    DiagLog();
    ~DiagLog() override;

    // Opens the log (appending to an existing file when asked) and writes the opening lines.
    void Open(const std::string& path, bool append);
    // Nothing while closed. Past the cap a line is counted instead of written.
    // The first failing write raises its error and leaves the log closed: later lines
    // are dropped and Close has nothing to do, so one full disk gives one error box.
    void LogLine(const std::string& text) override;
    void Close() override;  // nothing while closed
    bool IsOpen() const { return open_; }

    // The lines written so far reach the file now (the end of a handler), so a reader
    // of the file follows the run; nothing while closed or with nothing new. A failing
    // write follows the rules of LogLine.
    void Flush();
    bool Unflushed() const { return unflushed_; }
    // Called on the first line after a flush: the program arms a timer for lines that
    // no handler's end flushes (the frames').
    void SetOnUnflushed(std::function<void()> f) { onUnflushed_ = std::move(f); }

    // Tests run into the cap with a few lines.
    void SetRunCapForTesting(uint64_t bytes) { cap_ = bytes; }
    uint64_t LinesLeftOut() const { return leftOut_; }

private:
    void Write(const std::string& text);
    void Fail();

    std::optional<TextFile> stream_;  // emptied when a write fails, dropping its buffer
    bool open_ = false;
    uint64_t cap_ = kRunCap;
    uint64_t room_ = 0;     // what content lines may fill: the cap less the closing room
    uint64_t written_ = 0;  // bytes of this run's block so far
    uint64_t leftOut_ = 0;  // lines not written because of the cap
    bool capped_ = false;
    bool unflushed_ = false;
    std::function<void()> onUnflushed_;
};

// The module-wide log and its three operations.
DiagLog& TheLog();
void LogOpen(const std::string& path, bool append);
void LogLine(const std::string& text);
void LogClose();

}  // namespace qmo
