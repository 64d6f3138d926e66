#include "import/ImportedMesh.h"

#include <QByteArray>
#include <QString>

namespace qmo {

std::string NameFromUtf8(const std::string& utf8) {
    // The export keeps a name that is UTF-8 and turns any other from Latin-1.
    const QString text = QString::fromUtf8(QByteArray::fromStdString(utf8));
    if (text.toUtf8().toStdString() != utf8) return utf8;  // not UTF-8: as it is
    for (QChar c : text)
        if (c.unicode() > 0xFF) return utf8;
    const std::string latin1 = text.toLatin1().toStdString();
    const QString again = QString::fromUtf8(QByteArray::fromStdString(latin1));
    return again.toUtf8().toStdString() == latin1 ? utf8 : latin1;
}

}  // namespace qmo
