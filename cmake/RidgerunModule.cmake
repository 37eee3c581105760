# ridgerun_sources(VAR dir...) collects the .cpp files of the given folders (not recursive), so a new file
# pair joins the build without editing a shared list.
function(ridgerun_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
