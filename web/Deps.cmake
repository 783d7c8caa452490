# The libraries of the web build. The native build takes them from Debian's -dev packages; here
# they are compiled from the sources ./build-web fetched into RESTAURANT_WEB_DEPS, under the
# same target and variable names, so the engine's own CMake files stay as they are.
set(RESTAURANT_WEB_DEPS "" CACHE PATH "Folder with the fetched Recast/Detour and SQLite sources (./build-web fills it)")
if(NOT EXISTS "${RESTAURANT_WEB_DEPS}/sqlite/sqlite3.c" OR NOT EXISTS "${RESTAURANT_WEB_DEPS}/recast/include/Recast.h")
  message(FATAL_ERROR "RESTAURANT_WEB_DEPS must name the folder ./build-web fetches the sources into")
endif()

# Exceptions carry load-time errors (scene, store) to the top of the program, as natively.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

add_library(web_sqlite3 STATIC ${RESTAURANT_WEB_DEPS}/sqlite/sqlite3.c)
target_include_directories(web_sqlite3 SYSTEM PUBLIC ${RESTAURANT_WEB_DEPS}/sqlite)
# One thread, no extensions to load. Exclusive locking keeps WAL's index in memory, as the
# browser's file system has no shared memory to map. Every sync copies each changed file whole
# into IndexedDB, so the WAL is checkpointed early and kept short (about 128 KiB, not 4 MiB).
target_compile_definitions(web_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_DQS=0
  SQLITE_DEFAULT_WAL_AUTOCHECKPOINT=32 SQLITE_DEFAULT_JOURNAL_SIZE_LIMIT=262144)
target_compile_options(web_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS web_sqlite3)

foreach(lib Recast Detour DetourCrowd)
  file(GLOB sources ${RESTAURANT_WEB_DEPS}/recast/src/${lib}/*.cpp)
  add_library(web_${lib} STATIC ${sources})
  target_include_directories(web_${lib} SYSTEM PUBLIC ${RESTAURANT_WEB_DEPS}/recast/include)
  target_compile_options(web_${lib} PRIVATE -w)
endforeach()
set(RECAST_INCLUDE_DIR ${RESTAURANT_WEB_DEPS}/recast/include)
set(RECAST_LIB web_Recast)
set(DETOUR_LIB web_Detour)
set(DETOUR_CROWD_LIB web_DetourCrowd)

# Header-only: only their own folders, never /usr/include whole (its C library is not ours).
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
file(CREATE_LINK /usr/include/nlohmann ${web_headers}/nlohmann SYMBOLIC)
add_library(web_nlohmann_json INTERFACE)
target_include_directories(web_nlohmann_json SYSTEM INTERFACE ${web_headers})
add_library(nlohmann_json::nlohmann_json ALIAS web_nlohmann_json)

# WebGL2 through emscripten's GLES3 headers; linked by the page's executable.
add_library(OpenGL::OpenGL INTERFACE IMPORTED)
