# Run by CPack once the package's files are staged: Debian keeps manual pages
# gzipped at the highest compression, without a name or time stamp in the
# header so that the package is the same from build to build.
file(GLOB_RECURSE qx_man_pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
foreach(page IN LISTS qx_man_pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${page} failed")
  endif()
endforeach()
