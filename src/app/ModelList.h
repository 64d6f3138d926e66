#pragma once
// The entries of the main window's model list, in the order they are shown.
#include <QString>

#include <string>
#include <vector>

namespace qmo {

struct ModelListEntry {
    std::string name;  // the directory's bytes, ASCII lower-cased: what is listed
    QString text;      // what the list shows
    std::string file;  // the directory's bytes as found: what is opened
};

// Sorted as people read in the user's locale (QCollator on QLocale()), byte order
// breaking ties (the file's bytes last: names may differ only in case), so the order
// never depends on the directory's.
std::vector<ModelListEntry> SortedModelList(const std::vector<std::string>& names);

// The name in the locale's encoding when it is valid there, else as Windows-1252 (the
// game's own platform), so that every byte shows as a character.
QString LegibleName(const std::string& bytes);

}  // namespace qmo
