#pragma once
// The diagnostic log: one text file per process, framed per run, written line by line.
#include "platform/Files.h"
#include "platform/LineSink.h"

#include <string>

namespace qmo {

class DiagLog : public LineSink {
public:
    // Opens the log (appending to an existing file when asked) and writes the opening lines.
    void Open(const std::string& path, bool append);
    void LogLine(const std::string& text) override;  // nothing while closed
    void Close();                                     // nothing while closed
    bool IsOpen() const { return open_; }

private:
    TextFile stream_;
    bool open_ = false;
};

// The module-wide log and its three operations.
DiagLog& TheLog();
void LogOpen(const std::string& path, bool append);
void LogLine(const std::string& text);
void LogClose();

}  // namespace qmo
