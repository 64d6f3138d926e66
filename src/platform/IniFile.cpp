#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <QSettings>
#include <QString>

namespace qmo {
namespace {
QString KeyOf(const std::string& section, const std::string& key) {
    return QString::fromStdString(section + "/" + key);
}
}  // namespace

IniFile::IniFile(const std::string& path)
    : path_(path), settings_(std::make_unique<QSettings>(QString::fromStdString(NativePath(path)), QSettings::IniFormat)) {}

IniFile::~IniFile() = default;

int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, int32_t fallback) const {
    const QVariant v = settings_->value(KeyOf(section, key));
    if (!v.isValid()) return fallback;
    return StrToIntDef(v.toString().toStdString(), fallback);
}

void IniFile::Write(const std::string& section, const std::string& key, const std::string& value) {
    settings_->setValue(KeyOf(section, key), QString::fromStdString(value));
    settings_->sync();
    if (settings_->status() != QSettings::NoError) throw EIniFileError("Unable to write to " + path_);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    Write(section, key, std::to_string(value));
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    Write(section, key, value);
}

}  // namespace qmo
