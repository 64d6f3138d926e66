#pragma once
// The model in the view's store as a model file ("Save as QMO"). No display, no GL.
#include "mesh/MeshStore.h"
#include "mesh/ModelWriter.h"
#include "platform/LineSink.h"

#include <string>

namespace qmo {

// `loadedPath` is the file the last load read, or empty. While the store holds exactly
// what that file loads to (with `startingMat`), the file is the template: its objects,
// names and uninterpreted bytes come back as read. Otherwise (a restore, a load that
// failed) the model is one object, "model", and those bytes are zero.
ModelFile ModelFileFromStore(const MeshStore& store, MaterialNumber startingMat, const std::string& loadedPath,
                             LineSink& account);

}  // namespace qmo
