/*
 * Turns the reader's log into a list of named polygon counts, which FaceRanges then lays end to
 * end over the stored faces.
 */
#include "export/ModelObjects.h"

#include <algorithm>

namespace qmo {

void ObjectAccount::LogLine(const std::string& text) {
    // "Object[j]: name", then four count lines of which "# of polygons: n" is the last.
    static const std::string kObject = "Object[", kPolygons = "# of polygons: ";
    if (text.rfind(kObject, 0) == 0) {
        const size_t colon = text.find("]: ");
        // The count stays 0 until this object's polygon line arrives; a polygon line before the
        // first object is ignored.
        if (colon != std::string::npos) objects_.push_back({text.substr(colon + 3), 0});
    } else if (text.rfind(kPolygons, 0) == 0 && !objects_.empty()) {
        objects_.back().polygonCount = std::stoll(text.substr(kPolygons.size()));
    }
}

std::vector<FaceRange> FaceRanges(const std::vector<ModelObject>& objects, int32_t faceCount) {
    std::vector<FaceRange> ranges;
    int64_t next = 0;
    for (const ModelObject& o : objects) {
        // With faceCount 10 and counts 4, 8 and 3, the ranges are [0, 4) and [4, 10), and the
        // third object gets none.
        const int64_t count = std::min<int64_t>(o.polygonCount, faceCount - next);
        if (count > 0) ranges.push_back({o.name, static_cast<int32_t>(next), static_cast<int32_t>(count)});
        next += std::max<int64_t>(count, 0);
    }
    if (next < faceCount) ranges.push_back({"", static_cast<int32_t>(next), static_cast<int32_t>(faceCount - next)});
    return ranges;
}

}  // namespace qmo
