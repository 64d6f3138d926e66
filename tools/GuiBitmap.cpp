// qmotool's ".bmp" reader for the export: the module's, which is the viewer's own
// (qmo_bitmap), so that the program links no QtGui itself.
#include "GuiModule.h"

qmo::BitmapRgb qmo::ReadBitmapRgb(const std::string& systemPath) { return qmotool::Gui().readBitmap(systemPath); }
