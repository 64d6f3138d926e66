#pragma once
// Path and message text between Qt's strings and the program's bytes: UTF-8 on
// Windows (the system's wide calls convert it), the locale's bytes on Linux, where a
// file name need not be valid in any encoding.
#include <QString>

#include <string>

namespace qmo {

inline std::string SystemText(const QString& text) {
#ifdef _WIN32
    return text.toUtf8().toStdString();
#else
    return text.toLocal8Bit().toStdString();
#endif
}

inline QString ShownText(const std::string& text) {
#ifdef _WIN32
    return QString::fromUtf8(text);
#else
    return QString::fromLocal8Bit(text.c_str());
#endif
}

}  // namespace qmo
