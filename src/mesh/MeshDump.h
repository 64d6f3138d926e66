#pragma once
// The raw dump of the four mesh tables to "C:\vert.wcp", "C:\vtnm.wcp", "C:\fvrt.wcp"
// and "C:\face.wcp": records back to back, little-endian, no header.
#include "mesh/MeshStore.h"

namespace qmo {

extern const char* const kDumpVertPath;
extern const char* const kDumpVtnmPath;
extern const char* const kDumpFvrtPath;
extern const char* const kDumpFacePath;

// Writes the four files in the order VERT, VTNM, FVRT, FACE, one record per write,
// each closed before the next is created. Raises EInOutError; the store is only read.
void SaveDumpFiles(const MeshStore& store);

// Resets all four counts, then reads whole records from each file until the end
// (a short last piece is ignored). A file with more records than its table raises
// ETableFull at the first record that does not fit. Raises EInOutError.
void LoadDumpFiles(MeshStore& store);

}  // namespace qmo
