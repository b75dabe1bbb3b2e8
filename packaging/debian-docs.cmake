# Run by CPack on the staged package tree before it is packed: Debian wants every manual page
# and its changelog compressed, without names or time stamps so that rebuilds are identical.
if(NOT CPACK_TEMPORARY_DIRECTORY)
    message(FATAL_ERROR "debian-docs.cmake is a CPack pre-build script")
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

find_program(GZIP gzip REQUIRED)
function(gzip_in_place file)
    execute_process(COMMAND "${GZIP}" -9nf "${file}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${file}")
    endif()
endfunction()

file(GLOB_RECURSE manual_pages LIST_DIRECTORIES false "${root}/share/man/*")
foreach(page IN LISTS manual_pages)
    if(NOT page MATCHES "\\.gz$")
        gzip_in_place("${page}")
    endif()
endforeach()

set(doc_dir "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc_dir}")
file(COPY_FILE "${CPACK_NUV_DEBIAN_CHANGELOG}" "${doc_dir}/changelog.Debian")
gzip_in_place("${doc_dir}/changelog.Debian")
