find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
# qmo_render: the textures and the frame drawing, into any current GL context, and the
# offscreen EGL context; no window and no display.
add_library(qmo_render STATIC
  texture/GlTexture.cpp
  texture/TextureSet.cpp
  view/Renderer.cpp
  view/OffscreenGl.cpp
  view/ModelPicture.cpp
)
target_link_libraries(qmo_render PUBLIC qmo_core qmo_bitmap OpenGL::GL OpenGL::EGL)
set_target_properties(qmo_render PROPERTIES AUTOMOC OFF)

# qmo_gui: the Qt-facing layer (GL context, textures, windows).
add_library(qmo_gui STATIC
  platform/ErrorBox.cpp
  platform/Keys.cpp
  platform/FpuMask.cpp
  platform/Startup.cpp
  platform/ThreadedTimer.cpp
  platform/ThreadedTimer.h
  view/GlUtils.cpp
  view/MeshView.cpp
  view/MouseControl.cpp
  view/MeshView.h
  app/ModelList.cpp
  app/mytools.cpp
  app/FileDrop.cpp
  app/Unit1.cpp
  app/Unit1.h
)
target_link_libraries(qmo_gui PUBLIC qmo_core qmo_bitmap qmo_render Qt6::Widgets Qt6::Gui OpenGL::GL)

add_executable(qmoview app/main.cpp)
target_link_libraries(qmoview PRIVATE qmo_gui)
set_target_properties(qmoview PROPERTIES AUTOMOC OFF)
