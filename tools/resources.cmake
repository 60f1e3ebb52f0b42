# Build-time generation of the program's fixed pictures and its language file
# into the resource folder ${TESSALY_RESOURCES_DIR}. Needs the targets artgen
# and langgen (tools/artgen, tools/langgen) to be defined before inclusion.

if(NOT DEFINED TESSALY_RESOURCES_DIR)
  message(FATAL_ERROR "TESSALY_RESOURCES_DIR must be set before including resources.cmake")
endif()
foreach(_tool artgen langgen)
  if(NOT TARGET ${_tool})
    message(FATAL_ERROR "resources.cmake needs the target ${_tool}; add tools/${_tool} first")
  endif()
endforeach()

set(_tessaly_tools_dir ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(_tessaly_lang_dir ${CMAKE_CURRENT_LIST_DIR}/../resources/lang ABSOLUTE)

# The pictures artgen writes; the names are the ones the program loads.
set(TESSALY_PROJECT_PICTURES
  BkgFade.png
  Default.jpg
  cancel_icon.png
  cancel_over.png
  clear_search_dark.png
  clear_search_light.png
  flip_image_icon.png
  flip_image_over.png
  print_icon_grey.png
  print_icon.png
  print_over.png
  save_icon.png
  save_over.png
  show_text_icon.png
  show_text_over.png
  notes_icon_grey.png
  notes_icon_over.png
  notes_icon.png
  hide_text_icon.png
  hide_text_over.png
  quiz_icon.png
  quiz_over.png
  greenfern.png
  keystone.png
)
# The program's icon at every size the desktop's icon theme uses
# (TESSALY_APP_ICON_SIZES); the install copies them into the theme as well.
foreach(_size ${TESSALY_APP_ICON_SIZES})
  list(APPEND TESSALY_PROJECT_PICTURES AppIcon-${_size}.png)
endforeach()
list(TRANSFORM TESSALY_PROJECT_PICTURES PREPEND ${TESSALY_RESOURCES_DIR}/
     OUTPUT_VARIABLE _tessaly_picture_files)

set(_artgen_sources
  ${_tessaly_tools_dir}/artgen/main.cpp
  ${_tessaly_tools_dir}/artgen/artgen.h
  ${_tessaly_tools_dir}/artgen/painting.h
  ${_tessaly_tools_dir}/artgen/painting.cpp
  ${_tessaly_tools_dir}/artgen/icons.cpp
  ${_tessaly_tools_dir}/artgen/artwork.cpp)

add_custom_command(
  OUTPUT ${_tessaly_picture_files}
  COMMAND artgen ${TESSALY_RESOURCES_DIR}
  DEPENDS artgen ${_artgen_sources}
  COMMENT "Drawing the project pictures into ${TESSALY_RESOURCES_DIR}"
  VERBATIM)

set(_tessaly_lang_sources
  ${_tessaly_lang_dir}/lang.xml
  ${_tessaly_lang_dir}/eula_en.txt
  ${_tessaly_lang_dir}/eula_es.txt)

add_custom_command(
  OUTPUT ${TESSALY_RESOURCES_DIR}/lang.dat
  COMMAND langgen ${_tessaly_lang_dir}/lang.xml ${TESSALY_RESOURCES_DIR}/lang.dat
  DEPENDS langgen ${_tessaly_tools_dir}/langgen/main.cpp ${_tessaly_lang_sources}
  COMMENT "Building the language file lang.dat"
  VERBATIM)

add_custom_target(tessaly_project_resources ALL
  DEPENDS ${_tessaly_picture_files} ${TESSALY_RESOURCES_DIR}/lang.dat)
