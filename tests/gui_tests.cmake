# Tests that need a display and a GL context: run them under xvfb-run.
file(GLOB GUI_SOURCES CONFIGURE_DEPENDS gl/*.cpp gui/*.cpp)
add_executable(gui_tests ${GUI_SOURCES})
target_link_libraries(gui_tests PRIVATE qmo_gui qmo_testutil Qt6::Test GTest::gtest)
target_link_libraries(gui_tests PRIVATE qmo_no_conversion_warnings)
# They share one X server: popup menus grab the pointer, drags and screen pictures see
# every window on it, so one test at a time there (the unit tests still run alongside).
gtest_discover_tests(gui_tests DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
                     PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=xcb" RESOURCE_LOCK x_display)

target_compile_definitions(gui_tests PRIVATE QMOVIEW_PATH="$<TARGET_FILE:qmoview>")
add_dependencies(gui_tests qmoview)
target_compile_definitions(gui_tests PRIVATE QMOTOOL_PATH="$<TARGET_FILE:qmotool>")
add_dependencies(gui_tests qmotool)

# The same tests once more under a window manager (its own Xvfb server and openbox):
# frames, stacking layers and late answers to moves only exist there.
add_test(NAME gui_tests_under_openbox
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/openbox-run.sh $<TARGET_FILE:gui_tests>)
set_tests_properties(gui_tests_under_openbox PROPERTIES LABELS "gui;wm" ENVIRONMENT "QT_QPA_PLATFORM=xcb")

# The export's mapping is checked against the real view's pixels.
target_link_libraries(gui_tests PRIVATE qmo_export_testutil)

# Another program to drag files from, for the drop tests over XDND.
add_executable(drag_source helpers/drag_source.cpp)
target_link_libraries(drag_source PRIVATE Qt6::Widgets)
target_compile_definitions(gui_tests PRIVATE DRAG_SOURCE_PATH="$<TARGET_FILE:drag_source>")
add_dependencies(gui_tests drag_source)
