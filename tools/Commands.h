#pragma once
// The commands of qmotool, one file each; the table (CommandTable.cpp) lists those
// this build has.
#include "Command.h"

namespace qmotool {

Command InfoCommand();
Command TextureCommand();
Command PackCommand();
Command RenderCommand();     // where GL is built
Command ThumbnailCommand();  // where GL is built
Command ExportCommand();
Command ImportCommand();

}  // namespace qmotool
