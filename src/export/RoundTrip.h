#pragma once
// What the export records for an exact way back (qmotool import): glTF vertex
// attributes of its own (names starting with "_"), one float per vertex.
namespace qmo {

constexpr char kVertexIndexAttribute[] = "_QMO_VERTEX";    // the vertex's index in the model file
constexpr char kPolygonIndexAttribute[] = "_QMO_POLYGON";  // its polygon's index in the file
constexpr char kNormalIndexAttribute[] = "_QMO_NORMAL";    // its polygon's normal index
constexpr char kMaterialIndexAttribute[] = "_QMO_MATERIAL";  // its polygon's material index

}  // namespace qmo
