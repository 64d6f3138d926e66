#pragma once
// A desktop OpenGL context current on the calling thread with no window shown, one
// implementation per system: EGL on Linux (OffscreenContextPosix.cpp: the first GPU
// device that has one, else Mesa's surfaceless platform), WGL on Windows
// (OffscreenContextWin32.cpp: the context of a window that is never shown). Always a
// compatibility context, so the immediate-mode frame drawing runs unchanged; what is
// drawn goes into a framebuffer object of the caller's.
#include "platform/Exceptions.h"

#include <memory>
#include <string>

namespace qmo {

// No context could be had; the message is one line.
class EOffscreenError : public Exception {
public:
    using Exception::Exception;
};

class OffscreenContext {
public:
    using GlFunction = void (*)();

    OffscreenContext();   // current afterwards
    ~OffscreenContext();  // nothing is current afterwards
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // "EGL" or "WGL", for messages; where contexts come from and what they do without,
    // for the help.
    static const char* Api();
    static const char* Origin();
    static const char* Unneeded();
    // Where the context came from: "device" or "surfaceless" (EGL), "hidden window" (WGL).
    const std::string& Platform() const { return platform_; }
    // A GL function beyond 1.1 by name; null when the context has none.
    GlFunction Proc(const char* name) const;

private:
    struct System;
    std::unique_ptr<System> system_;
    std::string platform_;
};

}  // namespace qmo
