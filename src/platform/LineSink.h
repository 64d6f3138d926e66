#pragma once
// Where the mesh, texture and view layers write their account lines (the diagnostic
// log in the program, standard output in qmotool, a vector in tests).
#include <functional>
#include <string>

namespace qmo {

// Two ways a text goes somewhere, for two kinds of text: a LineSink takes an account,
// line after line, that its owner ends (Close) or may not want (DropsLines); a
// TextSink takes one remark on its own (a warning, a wrong magic, a message box), so
// that a caller hands a lambda.
using TextSink = std::function<void(const std::string&)>;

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
