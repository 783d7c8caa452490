# The SDL2 window with its OpenGL 3.3 core context and the event pump (desktop build only).
# Included from engine/platform/CMakeLists.txt; paths are relative to this file.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
add_library(engine_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SdlWindow.cpp
)
target_include_directories(engine_window PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(engine_window SYSTEM PRIVATE /usr/include/stb)
target_link_libraries(engine_window PUBLIC SDL2::SDL2 OpenGL::OpenGL)
if(TARGET engine_input)
  target_link_libraries(engine_window PUBLIC engine_input)
endif()
restaurant_warnings(engine_window)
