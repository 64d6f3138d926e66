# qmo_gui: the Qt-facing layer (GL context, textures, windows).
add_library(qmo_gui STATIC
  platform/ErrorBox.cpp
  platform/Keys.cpp
  platform/FpuMask.cpp
  platform/ThreadedTimer.cpp
  platform/ThreadedTimer.h
  texture/GlTexture.cpp
  texture/TextureSet.cpp
  view/GlUtils.cpp
  view/MeshView.cpp
  view/MeshView.h
  app/mytools.cpp
  app/Unit1.cpp
  app/Unit1.h
)
target_link_libraries(qmo_gui PUBLIC qmo_core qmo_bitmap Qt6::Widgets Qt6::Gui OpenGL::GL)

add_executable(qmoview app/main.cpp)
target_link_libraries(qmoview PRIVATE qmo_gui)
set_target_properties(qmoview PROPERTIES AUTOMOC OFF)
