# Checks the includes of every file of every layer:
#   cmake -DQX_LAYERS_FILE=FILE -DQX_SOURCE_ROOT=DIR -P check_layers.cmake
# FILE sets QX_LAYERS (the layers, lowest first) and for each layer L
# QX_LAYER_L_FOLDER (its folder, from DIR), QX_LAYER_L_USES, QX_LAYER_L_FILES
# (paths from DIR) and QX_LAYER_L_GENERATED (headers made at build time,
# named as they are included). Every file of a layer must lie in its
# layer's folder, and in no other layer's folder inside that one: one folder
# a layer, one layer a folder. An include
# "PATH" is taken from DIR, or else from the including file's folder; it must
# be a file of a listed layer, and that layer must be the file's own or one
# that its layer uses, directly or through the layers it uses. Every source
# and header below the folders of QX_LAYER_FOLDERS must be in a list. Every
# fault is listed, then the check fails.

cmake_minimum_required(VERSION 3.25)
include(${QX_LAYERS_FILE})

foreach(layer IN LISTS QX_LAYERS)
  foreach(file IN LISTS QX_LAYER_${layer}_FILES QX_LAYER_${layer}_GENERATED)
    if(DEFINED QX_OWNER_${file})
      message(FATAL_ERROR "${file} is listed in layer ${QX_OWNER_${file}} and in layer ${layer}")
    endif()
    set(QX_OWNER_${file} ${layer})
  endforeach()
endforeach()

# The layers each layer may include from: itself and what it uses, closed.
foreach(layer IN LISTS QX_LAYERS)
  set(reach ${layer})
  set(queue ${QX_LAYER_${layer}_USES})
  while(queue)
    list(POP_FRONT queue next)
    if(NOT next IN_LIST reach)
      if(NOT next IN_LIST QX_LAYERS)
        message(FATAL_ERROR "layer ${layer} uses ${next}, which is no layer")
      endif()
      list(APPEND reach ${next})
      list(APPEND queue ${QX_LAYER_${next}_USES})
    endif()
  endwhile()
  set(QX_REACH_${layer} ${reach})
endforeach()

set(faults "")

# The layer whose folder holds a file: the one of the longest folder that the
# path begins with.
function(folder_owner file result)
  set(owner "")
  set(longest -1)
  foreach(layer IN LISTS QX_LAYERS)
    set(folder ${QX_LAYER_${layer}_FOLDER})
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${file}" 0 ${length} start)
    if(folder AND start STREQUAL "${folder}/" AND length GREATER longest)
      set(owner ${layer})
      set(longest ${length})
    endif()
  endforeach()
  set(${result} "${owner}" PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS QX_LAYERS)
  foreach(file IN LISTS QX_LAYER_${layer}_FILES)
    folder_owner(${file} owner)
    if(NOT owner STREQUAL layer)
      if(owner)
        string(APPEND faults "\n  ${file} (layer ${layer}) lies in ${QX_LAYER_${owner}_FOLDER}/, the folder of "
               "layer ${owner}")
      else()
        string(APPEND faults "\n  ${file} (layer ${layer}) lies outside its layer's folder "
               "${QX_LAYER_${layer}_FOLDER}/")
      endif()
    endif()
    if(NOT EXISTS ${QX_SOURCE_ROOT}/${file})
      string(APPEND faults "\n  ${file}, listed in layer ${layer}, does not exist")
      continue()
    endif()
    file(STRINGS ${QX_SOURCE_ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(folder ${file} DIRECTORY)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      set(target ${included})
      if(NOT DEFINED QX_OWNER_${target} AND folder)
        set(target ${folder}/${included})
      endif()
      if(NOT DEFINED QX_OWNER_${target})
        string(APPEND faults "\n  ${file} includes \"${included}\", which no layer lists")
      elseif(NOT QX_OWNER_${target} IN_LIST QX_REACH_${layer})
        string(APPEND faults "\n  ${file} (layer ${layer}) includes \"${included}\" of layer "
               "${QX_OWNER_${target}}, which ${layer} does not use")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every source and header in the layers' folders must be in a list: a file
# that none lists would be built by nothing.
foreach(folder IN LISTS QX_LAYER_FOLDERS)
  file(GLOB_RECURSE found RELATIVE ${QX_SOURCE_ROOT} ${QX_SOURCE_ROOT}/${folder}/*.cpp ${QX_SOURCE_ROOT}/${folder}/*.h)
  foreach(file IN LISTS found)
    if(NOT DEFINED QX_OWNER_${file} AND NOT file MATCHES "^tests/layers/")
      string(APPEND faults "\n  ${file} is in no layer's list")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes that break the layers:${faults}")
endif()
