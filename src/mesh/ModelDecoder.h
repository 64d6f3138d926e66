#pragma once
// Reads a whole model file into the writer's records, every byte the viewer skips
// included, so that a model can be written back as it was (EncodeModelFile).
// Safe on untrusted input: every record lies inside the bytes or the file is refused.
#include "mesh/ModelWriter.h"
#include "platform/Files.h"

namespace qmo {

// Follows the header's offsets as LoadMesh does. "Read beyond end of file" when a
// record runs past the end; names are cut as the reader cuts them (32 and 256 bytes).
ModelFile DecodeModelFile(InputFile& in);

// The file at the path, read whole.
ModelFile ReadModelFile(const std::string& path);

}  // namespace qmo
