#include "platform/DiagLog.h"

#include "platform/Format.h"

namespace qmo {

void DiagLog::Open(const std::string& path, bool append) {
    stream_.Open(path, append);
    open_ = true;
    stream_.WriteLine("File opened: " + TimeToStr());
    stream_.WriteLine("");
}

void DiagLog::LogLine(const std::string& text) {
    if (!open_) return;
    stream_.WriteLine(text);
}

void DiagLog::Close() {
    if (!open_) return;
    stream_.WriteLine("");
    stream_.WriteLine("File closed: " + TimeToStr());
    stream_.WriteLine(std::string(56, '*'));
    stream_.Close();
    open_ = false;
}

DiagLog& TheLog() {
    static DiagLog log;
    return log;
}

void LogOpen(const std::string& path, bool append) { TheLog().Open(path, append); }
void LogLine(const std::string& text) { TheLog().LogLine(text); }
void LogClose() { TheLog().Close(); }

}  // namespace qmo
