# Helpers shared by the subsystem folders.

include(GoogleTest)

# Sources are compiled in unity batches: the Qt, standard-library and GoogleTest headers that
# every file of a folder includes are then parsed once per batch instead of once per file, which
# is most of a file's compile time. A batch stays small enough that touching one file rebuilds it
# in a few seconds. A file that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION.
set(VELMAR_LIBRARY_UNITY_BATCH 8 CACHE STRING "Sources per unity batch of a library")
set(VELMAR_TEST_UNITY_BATCH 4 CACHE STRING "Test files per unity batch of a test program")

# velmar_library(<name> SOURCES ... [LIBS ...]) — one library per source folder; the folder's
# parent on the include path so that headers are included as "<subsystem>/<file>.h".
function(velmar_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMAR_LIBRARY_UNITY_BATCH})
endfunction()

# velmar_test(<name> SOURCES ... [LIBS ...] [GUI]) — the tests of one file. The files of one
# subsystem folder (its sub-folders included) build into one program, <subsystem>_tests, in unity
# batches; CTest lists each test case of it as "<subsystem>.<Suite>.<Case>" and runs it in a
# process of its own. <name> is an interface target that the program links: what the file needs
# beyond its LIBS (definitions, programs built first) goes on it with the INTERFACE keyword. A
# program with any GUI file gets a QApplication on the offscreen platform, the others a
# QCoreApplication.
function(velmar_test name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" subsystem "${folder}")
    set(program ${subsystem}_tests)
    if(NOT TARGET ${program})
        _velmar_test_program(${program} ${subsystem})
    endif()

    # A header that several files of one program list is listed once.
    get_target_property(program_sources ${program} SOURCES)
    set(sources)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(path ${source} ABSOLUTE)
        if(NOT path IN_LIST program_sources)
            list(APPEND sources ${path})
        endif()
    endforeach()
    target_sources(${program} PRIVATE ${sources})
    _velmar_automoc_when_needed(${program} ${sources})

    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    target_link_libraries(${program} PRIVATE ${name})
    if(ARG_GUI)
        set_property(TARGET ${program} PROPERTY VELMAR_GUI_TESTS ON)
    endif()
endfunction()

function(_velmar_test_program program subsystem)
    add_executable(${program})
    set_target_properties(${program} PROPERTIES
        VELMAR_GUI_TESTS OFF AUTOMOC OFF
        UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELMAR_TEST_UNITY_BATCH})
    target_compile_definitions(${program} PRIVATE
        VELMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VELMAR_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
    set(gui "$<BOOL:$<TARGET_PROPERTY:VELMAR_GUI_TESTS>>")
    target_link_libraries(${program} PRIVATE
        "$<IF:${gui},velmar_test_main_gui,velmar_test_main_core>"
        velmar_test_support GTest::gtest GTest::gmock Qt6::Core)
    # NO_PRETTY_VALUES: a case's name ends in its parameter's index or given name, never in the
    # printed value, which for a structure is its bytes (pointers included) and would change the
    # name with every build.
    gtest_discover_tests(${program}
        TEST_PREFIX "${subsystem}."
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# A program gets an autogen step only where its files declare Qt meta-objects.
function(_velmar_automoc_when_needed target)
    foreach(source IN LISTS ARGN)
        get_filename_component(path ${source} ABSOLUTE)
        set(candidates ${path})
        # Moc also reads the header of the same name beside a source.
        string(REGEX REPLACE "\\.cpp$" ".h" header ${path})
        if(NOT header STREQUAL path)
            list(APPEND candidates ${header})
        endif()
        foreach(candidate IN LISTS candidates)
            if(EXISTS ${candidate})
                file(STRINGS ${candidate} meta_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
                if(meta_objects)
                    set_target_properties(${target} PROPERTIES AUTOMOC ON)
                    return()
                endif()
            endif()
        endforeach()
    endforeach()
endfunction()

# velmar_benchmark(<name> SOURCES ... [LIBS ...] [CORE_APP | GUI_APP]) — one of the
# `benchmarks`, built and run by `make bench`. CORE_APP benchmarks run with a QCoreApplication, GUI_APP ones with a
# QApplication on the offscreen platform.
function(velmar_benchmark name)
    cmake_parse_arguments(ARG "CORE_APP;GUI_APP" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    add_dependencies(benchmarks ${name})
    if(ARG_CORE_APP)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmar_bench_main_core)
    elseif(ARG_GUI_APP)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmar_bench_main_gui)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} velmar_bench_main)
    endif()
    target_compile_definitions(${name} PRIVATE
        VELMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VELMAR_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt, so that a new
# subsystem only needs its own folder.
function(velmar_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Every target with AUTOMOC under the current folder runs moc through moc_own_includes.sh, which
# leaves out the compiler's include folders (moc's time was a tenth of the whole build).
function(velmar_moc_with_own_includes)
    get_target_property(moc Qt6::moc IMPORTED_LOCATION)
    set(VELMAR_MOC ${moc})
    set(skipped)
    foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        list(APPEND skipped "-I${folder}")
    endforeach()
    list(JOIN skipped " | " VELMAR_MOC_SKIPPED_INCLUDES)
    set(wrapper ${PROJECT_BINARY_DIR}/moc_own_includes.sh)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc_own_includes.sh.in ${wrapper} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
    _velmar_set_moc_below(${CMAKE_CURRENT_SOURCE_DIR} ${wrapper})
endfunction()

function(_velmar_set_moc_below folder wrapper)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
        endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _velmar_set_moc_below(${child} ${wrapper})
    endforeach()
endfunction()
