# Precompiled headers cut a clean build (the CI's) by a good part; ccache, which local builds use,
# does not cache files built with them, so they stay off when a compiler launcher is set.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(zyl_pch_default OFF)
else()
  set(zyl_pch_default ON)
endif()
option(ZYL_PCH "Build with precompiled headers" ${zyl_pch_default})
# Unity builds compile each library's and test program's files in batches, so that the headers and
# the templates they instantiate are compiled once a batch rather than once a file. Like the
# precompiled headers they are for clean builds: ccache caches file by file. A name in an anonymous
# namespace must therefore be unique within its library or test program.
option(ZYL_UNITY "Build in unity batches" ${zyl_pch_default})
set(CMAKE_UNITY_BUILD ${ZYL_UNITY})
set(ZYL_UNITY_BATCH_SIZE 16 CACHE STRING "Files in one unity batch (0: all of a target's files)")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZYL_UNITY_BATCH_SIZE})
# Files built apart from the batches (each folder that builds them sets this again): Property.cpp
# has private helpers of the same names as Scriptable.cpp's and Serializer.cpp's; the game program
# links SDLAdditions.cpp's object directly, so in the library it stays an object of its own; the X11
# headers of NativeWindow.cpp define macros (None, Bool, Status...) that must not reach other files.
set(ZYL_UNITY_APART ${CMAKE_SOURCE_DIR}/Engine/Scene/Model/Property.cpp
  ${CMAKE_SOURCE_DIR}/Engine/Foundation/Core/SDLAdditions.cpp
  ${CMAKE_SOURCE_DIR}/Platform/Graphics/NativeWindow.cpp)
set_source_files_properties(${ZYL_UNITY_APART} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set(ZYL_PCH_HEADERS <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <mutex>
  <string> <string_view> <unordered_map> <vector>)

# zyl_library(name folder [EXCLUDE files...] [EXCLUDE_DIRS subfolders...] [LIBS libs...])
# One static library from every .cpp under the folder but the excluded files and subfolders. Files under a folder named
# "cxx17" build as C++17 in a side library (LEMON does not compile as C++20).
function(zyl_library name folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;EXCLUDE_DIRS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${dir}/")
  endforeach()
  set(cxx17_sources "")
  foreach(src IN LISTS sources)
    get_filename_component(fname ${src} NAME)
    if(fname IN_LIST ARG_EXCLUDE)
      list(REMOVE_ITEM sources ${src})
    elseif(src MATCHES "/cxx17/")
      list(REMOVE_ITEM sources ${src})
      list(APPEND cxx17_sources ${src})
    endif()
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}
    ${YUV_INCLUDE_DIR} ${RAPIDXML_INCLUDE_DIR} ${RAPIDJSON_INCLUDE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  if(ZYL_PCH)
    target_precompile_headers(${name} PRIVATE ${ZYL_PCH_HEADERS})
  endif()
  if(cxx17_sources)
    add_library(${name}_cxx17 STATIC ${cxx17_sources})
    set_target_properties(${name}_cxx17 PROPERTIES CXX_STANDARD 17)
    target_include_directories(${name}_cxx17 PUBLIC ${CMAKE_SOURCE_DIR} ${LEMON_INCLUDE_DIR})
    target_link_libraries(${name}_cxx17 PUBLIC ${LEMON_LIBRARY} fmt::fmt)
    target_link_libraries(${name} PUBLIC ${name}_cxx17)
  endif()
endfunction()

# One program per .cpp file in the folder.
function(zyl_tools folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_link_libraries(${stem} PRIVATE zyl_game)
  endforeach()
endfunction()
