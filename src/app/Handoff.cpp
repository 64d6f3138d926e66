/*
 * Packs a request into one byte string for a running instance, and unpacks it there with strict
 * checks. A message is the magic, then either the raise word alone or the open word followed by
 * directory, NUL and model name. The decoder accepts just what the request builder could have
 * produced. The socket name is derived separately, from the user and the resolved drive C
 * directory.
 */
#include "app/Handoff.h"

#include "platform/FsPath.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qmo {
namespace {
// Paths hold no NUL byte, so it separates the fields.
const std::string kMagic("qmoview-handoff-1\0", 18);
// The explicit lengths matter: "open\0" with 5 keeps its NUL, which a plain literal would lose.
const std::string kRaise("raise", 5);
const std::string kOpen("open\0", 5);

#ifdef _WIN32
const char kSeparators[] = "/\\";
#else
const char kSeparators[] = "/";
#endif
// strchr also finds the closing NUL of the set, so a zero byte is ruled out first.
bool IsSeparator(char c) { return c != 0 && std::strchr(kSeparators, c) != nullptr; }

// What OpenRequestForPath gives: an absolute directory with its closing separator
// ("C:\game\" or "\\server\share\" on Windows).
bool IsAbsoluteDirectory(const std::string& d) {
    if (d.empty() || !IsSeparator(d.back())) return false;
#ifdef _WIN32
    const bool drive = d.size() >= 3 && std::isalpha(static_cast<unsigned char>(d[0])) && d[1] == ':' && IsSeparator(d[2]);
    return drive || (d.size() >= 2 && IsSeparator(d[0]) && IsSeparator(d[1]));
#else
    return d.front() == '/';
#endif
}
}  // namespace

std::string EncodeHandoff(const Handoff& h) {
    if (!h.open) return kMagic + kRaise;
    return kMagic + kOpen + h.open->gameDir + '\0' + h.open->modelName;
}

std::optional<Handoff> DecodeHandoff(const std::string& bytes) {
    // The size is tested before anything is copied. compare() clamps to short input, so a
    // truncated magic simply differs.
    if (bytes.size() > kMaxHandoffBytes || bytes.compare(0, kMagic.size(), kMagic) != 0) return std::nullopt;
    const std::string body = bytes.substr(kMagic.size());
    if (body == kRaise) return Handoff {};
    if (body.compare(0, kOpen.size(), kOpen) != 0) return std::nullopt;
    const std::string fields = body.substr(kOpen.size());
    const size_t cut = fields.find('\0');
    // Exactly one NUL may remain: "/game/", NUL, "a.qmo" cuts at 6. An empty name after it is
    // valid and means a directory.
    if (cut == std::string::npos || fields.find('\0', cut + 1) != std::string::npos) return std::nullopt;
    OpenRequest r {fields.substr(0, cut), fields.substr(cut + 1)};
    // What OpenRequestForPath gives: an absolute directory, a bare name.
    if (!IsAbsoluteDirectory(r.gameDir) || r.modelName.find_first_of(kSeparators) != std::string::npos)
        return std::nullopt;
    return Handoff {r};
}

std::string InstanceKey(const std::string& driveCRoot, unsigned userId) {
    std::error_code ec;
    // Resolving links and relative parts lets different spellings of one directory give the same
    // key.
    std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::absolute(FsPath(driveCRoot), ec), ec);
    if (ec) root = FsPath(driveCRoot);
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(PreferredPathString(root)), QCryptographicHash::Sha256).toHex();
    // 16 hex digits are 64 bits of the hash, which keeps the name short however long the path is.
    return "qmoview-" + std::to_string(userId) + "-" + hash.left(16).toStdString();
}

}  // namespace qmo
