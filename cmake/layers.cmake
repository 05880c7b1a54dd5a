# Layers: libraries that link downward only, and a check that every file
# includes only headers of its own layer and of the layers below it that it
# uses.
#
#   qx_layer(NAME [LIBRARY TARGET] [USES LAYER...] [USES_HEADERS_OF LAYER...]
#            FOLDER FOLDER FILES FILE... [GENERATED FILE...])
#
# FOLDER is the layer's folder, from the source folder: every file of FILES
# lies in it, and in no folder of another layer inside it. FILES are paths
# from the source folder, GENERATED paths from the folder of generated
# sources; both list sources and headers. With LIBRARY the layer's
# sources become a static library that links the libraries of the layers in
# USES. USES_HEADERS_OF allows includes without linking (the build-time tools,
# which run before the data space exists). The layer's sources are left in
# QX_LAYER_<NAME>_SOURCES. qx_layer_check() then writes the layers down for
# cmake/check_layers.cmake, which runs before anything compiles and as the
# ctest `layers`; it also refuses a source or header below QX_LAYER_FOLDERS
# that no layer lists.

set_property(GLOBAL PROPERTY QX_LAYERS "")

function(qx_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LIBRARY;FOLDER" "USES;USES_HEADERS_OF;FILES;GENERATED")
  if(NOT ARG_FOLDER)
    message(FATAL_ERROR "layer ${name} names no FOLDER")
  endif()
  set(sources "")
  foreach(file IN LISTS ARG_FILES)
    if(file MATCHES "\\.cpp$")
      list(APPEND sources ${file})
    endif()
  endforeach()
  foreach(file IN LISTS ARG_GENERATED)
    if(file MATCHES "\\.cpp$")
      list(APPEND sources ${QX_GENERATED}/${file})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QX_LAYERS ${name})
  set_property(GLOBAL PROPERTY QX_LAYER_${name}_USES ${ARG_USES} ${ARG_USES_HEADERS_OF})
  set_property(GLOBAL PROPERTY QX_LAYER_${name}_FILES ${ARG_FILES})
  set_property(GLOBAL PROPERTY QX_LAYER_${name}_FOLDER ${ARG_FOLDER})
  set_property(GLOBAL PROPERTY QX_LAYER_${name}_GENERATED ${ARG_GENERATED})
  set(QX_LAYER_${name}_SOURCES ${sources} PARENT_SCOPE)
  if(ARG_LIBRARY)
    set_property(GLOBAL PROPERTY QX_LAYER_${name}_LIBRARY ${ARG_LIBRARY})
    add_library(${ARG_LIBRARY} STATIC ${sources})
    target_include_directories(${ARG_LIBRARY} PUBLIC ${CMAKE_SOURCE_DIR} ${QX_GENERATED})
    target_compile_options(${ARG_LIBRARY} PRIVATE ${QX_WARNINGS})
    foreach(used IN LISTS ARG_USES)
      get_property(library GLOBAL PROPERTY QX_LAYER_${used}_LIBRARY)
      if(NOT library)
        message(FATAL_ERROR "layer ${name} uses ${used}, which is not a library declared before it")
      endif()
      target_link_libraries(${ARG_LIBRARY} PUBLIC ${library})
    endforeach()
    add_dependencies(${ARG_LIBRARY} qx_layer_check)
  endif()
endfunction()

function(qx_layer_check)
  get_property(layers GLOBAL PROPERTY QX_LAYERS)
  set(text "# Written by CMakeLists.txt: the layers, for cmake/check_layers.cmake.\n")
  string(APPEND text "set(QX_LAYERS ${layers})\n")
  string(APPEND text "set(QX_LAYER_FOLDERS ${QX_LAYER_FOLDERS})\n")
  set(depends "")
  foreach(layer IN LISTS layers)
    get_property(uses GLOBAL PROPERTY QX_LAYER_${layer}_USES)
    get_property(files GLOBAL PROPERTY QX_LAYER_${layer}_FILES)
    get_property(generated GLOBAL PROPERTY QX_LAYER_${layer}_GENERATED)
    get_property(folder GLOBAL PROPERTY QX_LAYER_${layer}_FOLDER)
    string(APPEND text "set(QX_LAYER_${layer}_FOLDER ${folder})\n")
    string(APPEND text "set(QX_LAYER_${layer}_USES ${uses})\n")
    string(APPEND text "set(QX_LAYER_${layer}_FILES ${files})\n")
    string(APPEND text "set(QX_LAYER_${layer}_GENERATED ${generated})\n")
    foreach(file IN LISTS files)
      list(APPEND depends ${CMAKE_SOURCE_DIR}/${file})
    endforeach()
  endforeach()
  # Every file in the layers' folders, listed or not, so that a new one that
  # no list holds fails the check at the next build.
  foreach(folder IN LISTS QX_LAYER_FOLDERS)
    file(GLOB_RECURSE present CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    list(APPEND depends ${present})
  endforeach()
  list(REMOVE_DUPLICATES depends)
  set(layers_file ${CMAKE_BINARY_DIR}/layers.cmake)
  file(CONFIGURE OUTPUT ${layers_file} CONTENT "${text}")
  set(check ${CMAKE_COMMAND} -DQX_LAYERS_FILE=${layers_file} -DQX_SOURCE_ROOT=${CMAKE_SOURCE_DIR}
      -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/layer_check.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${check}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${depends} ${layers_file} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking that every include goes to the file's own layer or one below"
    VERBATIM)
  add_custom_target(qx_layer_check ALL DEPENDS ${stamp})
  add_test(NAME layers COMMAND ${check})
endfunction()
