# Shared settings for every target of the project.

set(VEK_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport)

function(vek_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(VEK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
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
    set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES ${name})
    if(ARG_REGISTER)
        set_property(GLOBAL APPEND PROPERTY VEK_REGISTER_FUNCTIONS ${ARG_REGISTER})
    endif()
endfunction()
