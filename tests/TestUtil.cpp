/*
 * Helpers for tests: temporary directories and environment variables that are put back on
 * destruction, file reading and line splitting, and runs of programs without a display. The
 * qmotool variants all end in Spawn, telling it whether the command draws; RunHeadless starts its
 * program through QProcess instead. A run gives its status and both outputs as one value.
 */
#include "TestUtil.h"
#include "TestUtilSystem.h"
#include "platform/FsPath.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <QProcessEnvironment>
#include <QtGlobal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

TempDir::TempDir() : path_(MakeTempDir()) {}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before the variable is overwritten, since getenv's pointer may not survive that. An
    // unset variable leaves old_ empty, so the destructor removes it rather than setting it to an
    // empty text.
    if (const char* v = std::getenv(name)) old_ = v;
    qputenv(name, value.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) qputenv(name_.c_str(), old_->c_str());
    else qunsetenv(name_.c_str());
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken its own rights to the directory away, which would stop the removal.
    // Errors go to `ec`, as a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string ReadText(const std::string& path) {
    std::ifstream f(qmo::FsPath(path), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        // Text after the last line end counts as a line, but a closing line end adds none:
        // "a\r\nb" and "a\r\nb\r\n" both give a and b. A lone "\n" stays inside its line.
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

ToolRun RunHeadless(const QString& program, const QStringList& args, const QStringList& extraEnv) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Applied after the removals, so a caller can put a display back. Only the first "=" divides:
    // "A=b=c" sets A to "b=c".
    for (const QString& kv : extraEnv) env.insert(kv.section('=', 0, 0), kv.section('=', 1));
    // Mesa's driver is unloaded at exit, so LeakSanitizer cannot tell what it keeps
    // from a leak of ours: the children that draw go unchecked, as the GL tests do.
    if (env.contains("ASAN_OPTIONS")) env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(program, args);
    // After 60 seconds the result is given up, and QProcess kills the child when it is destroyed.
    if (!p.waitForFinished(60000)) return {.status = -1, .out = {}, .err = "did not finish"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

namespace {

bool Draws(const std::string& command) { return command == "render" || command == "thumbnail"; }

}  // namespace

ToolRun RunQmotool(const std::vector<std::string>& args, const std::string& scratch,
                   const std::vector<std::string>& extraEnv, int seconds, const std::string& dir) {
    std::vector<std::string> argv {QMOTOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, !args.empty() && Draws(args[0]), scratch, extraEnv, dir, seconds);
}

ToolRun RunQmotool(const QStringList& args, const QStringList& extraEnv) {
    // Has to outlive the run, which writes its output files there; the result holds its own
    // copies.
    const TempDir scratch;
    std::vector<std::string> a, env;
    for (const QString& s : args) a.push_back(s.toStdString());
    for (const QString& s : extraEnv) env.push_back(s.toStdString());
    return RunQmotool(a, scratch.Path(), env);
}

ToolRun RunQmotoolLine(const std::string& line, const std::string& scratch, const std::string& dir) {
    // Without a space, find gives npos and the whole line is taken as the command.
    return Spawn(LineArgv(line), Draws(line.substr(0, line.find(' '))),
                 scratch, {}, dir, 60);
}

}  // namespace testutil
