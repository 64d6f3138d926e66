#pragma once
// Reads one model file ("*.qmo") into the mesh store and writes its account to a log.
// Safe on untrusted input: every read is bounded by the input, every append by its table.
#include "mesh/MeshStore.h"
#include "platform/Files.h"
#include "platform/LineSink.h"

#include <functional>
#include <string>

namespace qmo {

using CaptionSink = std::function<void(const std::string&)>;

// At most this many material entries are kept while reading; all are read and logged.
constexpr int kMaxMaterialEntries = 32;

// AsRead: a table is read record by record until the file ends in one, as the viewer
// reads. CheckedFirst: a table that cannot lie inside the file fails with "Read beyond
// end of file" before its first record, so a forged count costs nothing (qmotool).
enum class TableBounds { AsRead, CheckedFirst };

// Logs the load, opens the file and reads it with the overload below. Raises
// EInOutError for file failures and ETableFull for a model that needs more room than a
// table; the store keeps what was appended before the failure.
void LoadMesh(const std::string& path, MaterialNumber startingMat, MeshStore& store, LineSink& log,
              const CaptionSink& setCaption, TableBounds bounds = TableBounds::AsRead);

// The same from an open input, from its header on (the log's lines from
// "PolygonObjects: " on); closes the input after the last object, before the caption.
void LoadMesh(InputFile& in, MaterialNumber startingMat, MeshStore& store, LineSink& log,
              const CaptionSink& setCaption, TableBounds bounds = TableBounds::AsRead);

}  // namespace qmo
