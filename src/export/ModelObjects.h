#pragma once
// The objects of a model file as the reader's account names them: the store keeps no
// names, but the reader logs each object's name and polygon count in file order, and
// its faces are appended in that order.
#include "platform/LineSink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qmo {

struct ModelObject {
    std::string name;
    int64_t polygonCount = 0;
};

// A sink for the reader's account that keeps the objects it names.
class ObjectAccount : public LineSink {
public:
    void LogLine(const std::string& text) override;
    const std::vector<ModelObject>& Objects() const { return objects_; }

private:
    std::vector<ModelObject> objects_;
};

// Face ranges [first, first + count) per object, clipped to `faceCount`; faces past
// the last object's range (there are none from a whole file) form an unnamed object.
struct FaceRange {
    std::string name;
    int32_t first = 0;
    int32_t count = 0;
};

std::vector<FaceRange> FaceRanges(const std::vector<ModelObject>& objects, int32_t faceCount);

}  // namespace qmo
