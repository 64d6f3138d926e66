#pragma once
// Where the mesh, texture and view layers write their account lines (the diagnostic
// log in the program, standard output in qmotool, a vector in tests).
#include <string>

namespace qmo {

class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void LogLine(const std::string& text) = 0;
    // Ends the account: the diagnostic log writes its closing lines and closes its
    // file; sinks with nothing to finish do nothing.
    virtual void Close() {}
    // True for a sink that drops every line: writers may skip making them.
    virtual bool DropsLines() const { return false; }
};

}  // namespace qmo
