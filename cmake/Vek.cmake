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

# vek_moc_steps(name outputs...): a target `name` of the moc steps that make `outputs`, which a
# library or the test program compiles. A step that two targets of a folder share waits only for what
# both wait for; as this target waits for nothing, moc runs from the start of a build rather than
# after every library that the compiling target links.
function(vek_moc_steps name)
    if(ARGN)
        add_custom_target(${name} DEPENDS ${ARGN})
    endif()
endfunction()

# vek_moc(target): the meta-object code of the target's classes, made by a step of its own for each
# file that declares a QObject class or gadget: a source's header of the same name (moc_<name>.cpp,
# compiled in the source's batch right after the source, where the header has already been read)
# and a source that declares one itself (<name>.moc, which the source includes). The automatic moc
# ran as one step that every compile of the target waited for, and compiled its output in a file of
# its own, which loaded the precompiled header once more for each target. moc is given the target's
# include folders and definitions, as the automatic moc was, so that it knows which classes of the
# headers a file includes are QObjects (a signal's QAction* argument is then registered): the code
# it makes is the same, and it is made again when one of those headers changes. Called at the end
# of the target's folder, once its sources are all listed; a unity build keeps its batches as they
# were.
function(vek_moc target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(batch_size ${target} UNITY_BUILD_BATCH_SIZE)
    set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    set(listed "")
    set(outputs "")
    set(done "")
    set(index 0)
    foreach(source IN LISTS sources)
        list(APPEND listed ${source})
        if(source MATCHES "^\\$<")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
        get_filename_component(extension ${path} LAST_EXT)
        get_filename_component(folder ${path} DIRECTORY)
        get_filename_component(base ${path} NAME_WE)
        file(RELATIVE_PATH relative_folder ${source_dir} ${folder})
        set(files "")
        if(extension STREQUAL ".cpp")
            list(APPEND files ${path})
            if(EXISTS ${folder}/${base}.h)
                list(APPEND files ${folder}/${base}.h)
            endif()
        elseif(extension STREQUAL ".h")
            list(APPEND files ${path})
        endif()
        set(made "")
        foreach(file IN LISTS files)
            if(file IN_LIST done)
                continue()
            endif()
            list(APPEND done ${file})
            file(STRINGS ${file} declares REGEX "^[ \t]*Q_(OBJECT|GADGET|NAMESPACE)")
            if(NOT declares)
                continue()
            endif()
            if(file MATCHES "\\.cpp$")
                set(output ${moc_dir}/include/${base}.moc)
                target_include_directories(${target} PRIVATE ${moc_dir}/include)
                set_source_files_properties(${output} PROPERTIES HEADER_FILE_ONLY ON)
            else()
                if(relative_folder)
                    set(output ${moc_dir}/${relative_folder}/moc_${base}.cpp)
                else()
                    set(output ${moc_dir}/moc_${base}.cpp)
                endif()
            endif()
            add_custom_command(OUTPUT ${output}
                COMMAND Qt6::moc "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>"
                    "-D$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,;-D>" ${file} -o ${output}
                    --output-dep-file --dep-file-path ${output}.d
                DEPENDS ${file} Qt6::moc
                DEPFILE ${output}.d
                COMMENT "Meta-object code of ${file}"
                COMMAND_EXPAND_LISTS VERBATIM)
            list(APPEND made ${output})
            list(APPEND outputs ${output})
        endforeach()
        list(APPEND listed ${made})
        # In batches as before, each moc output in its source's batch.
        if(unity AND extension STREQUAL ".cpp")
            if(NOT batch_size)
                set(batch_size 8)
            endif()
            math(EXPR group "${index} / ${batch_size}")
            set_source_files_properties(${path} ${made} PROPERTIES UNITY_GROUP ${group})
            math(EXPR index "${index} + 1")
        endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${listed})
    vek_moc_steps(${target}_moc ${outputs})
    if(unity)
        set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
    endif()
endfunction()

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
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vek_moc [[${name}]])")
    set_property(GLOBAL APPEND PROPERTY VEK_LIBRARIES ${name})
    if(ARG_REGISTER)
        set_property(GLOBAL APPEND PROPERTY VEK_REGISTER_FUNCTIONS ${ARG_REGISTER})
    endif()
endfunction()
