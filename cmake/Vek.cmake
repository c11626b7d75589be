# Shared settings for every target of the project.

set(VEK_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport)

function(vek_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(VEK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The project's static libraries are bundled into one shared library, libvek (vek_add_bundle): the
# program, the tools and the test program link that one library, so that each of them is a small
# link of its own code instead of a link of every library. The static libraries keep the layering
# (a library names what it depends on) and are compiled in batches of several sources at once.
option(VEK_UNITY_BUILD "Compile each library's sources in batches (unity build)" ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# vek_bundle(target): the static library `target` goes whole into libvek.
function(vek_bundle target)
    set_property(GLOBAL APPEND PROPERTY VEK_BUNDLED ${target})
    if(VEK_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # A class of a source file whose members use that file's anonymous namespace is warned
        # about when the file is compiled as part of a batch: the batch, not the file, is then
        # the main file. The class is still defined in one source only.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# vek_add_bundle(): libvek, made of every bundled library, with their include folders and link
# dependencies as its own. Called once, after every library is defined.
function(vek_add_bundle)
    get_property(bundled GLOBAL PROPERTY VEK_BUNDLED)
    add_library(vek SHARED ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/bundle.cpp)
    set(includes "")
    foreach(lib IN LISTS bundled)
        list(APPEND includes $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    endforeach()
    target_include_directories(vek PUBLIC ${includes})
    target_link_libraries(vek PRIVATE -Wl,--whole-archive ${bundled} -Wl,--no-whole-archive
        PUBLIC ${VEK_QT_LIBS} PkgConfig::SODIUM PkgConfig::SQLITE3 PkgConfig::LIBPQ PkgConfig::QPDF PkgConfig::LIBDEFLATE ZLIB::ZLIB)
    # A library that links libvek never links a bundled library again: one copy of each object.
    target_link_options(vek PRIVATE -Wl,--no-undefined)
    vek_warnings(vek)
endfunction()

# One precompiled header for every library and one for every test; the targets reuse them.
add_library(vek_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(vek_pch PUBLIC ${VEK_QT_LIBS})
target_precompile_headers(vek_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch.h)
vek_warnings(vek_pch)

# vek_add_library(name SOURCES ... DEPENDS ... [REGISTER function])
# REGISTER names a function `void vek::function()` that the program calls once at start-up, before
# the main window opens, so that the library can make its windows and reports known.
function(vek_add_library name)
    cmake_parse_arguments(ARG "" "REGISTER" "SOURCES;DEPENDS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_link_libraries(${name} PUBLIC ${VEK_QT_LIBS} ${ARG_DEPENDS})
    target_precompile_headers(${name} REUSE_FROM vek_pch)
    vek_warnings(${name})
    vek_bundle(${name})
    set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES ${name})
    if(ARG_REGISTER)
        set_property(GLOBAL APPEND PROPERTY VEK_REGISTER_FUNCTIONS ${ARG_REGISTER})
    endif()
endfunction()
