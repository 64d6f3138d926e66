#pragma once
// Reads one model file ("*.qmo") into the mesh store and writes its account to a log.
// Safe on untrusted input: every read is bounded by the file, every append by its table.
#include "mesh/MeshStore.h"
#include "platform/LineSink.h"

#include <functional>
#include <string>

namespace qmo {

using CaptionSink = std::function<void(const std::string&)>;

constexpr int kMaxMaterialEntries = 32;

// Raises EInOutError for file failures and ETableFull for a model that needs more
// room than a table (or more than 32 material entries); the store keeps what was
// appended before the failure.
void LoadMesh(const std::string& path, MaterialNumber startingMat, MeshStore& store, LineSink& log,
              const CaptionSink& setCaption);

}  // namespace qmo
