# Run with cmake -P at the end of the page's build, in the page's folder
# FOLDER: writes the service worker (TEMPLATE) with the list of the page's
# files and a cache name made of VERSION and a digest of those files (so a
# rebuild with changed files is a new version to the browser), then a
# gzip copy (GZIP) and, when BROTLI names the tool, a brotli copy beside
# each file that compresses, for a static server to send as they are.
file(GLOB files RELATIVE ${FOLDER} ${FOLDER}/*.html ${FOLDER}/*.js ${FOLDER}/*.wasm ${FOLDER}/*.data
  ${FOLDER}/*.png ${FOLDER}/*.webmanifest)
list(REMOVE_ITEM files sw.js)
list(SORT files)

set(digests "")
set(RD_WEB_FILES "'./'")
foreach(file ${files})
  file(SHA256 ${FOLDER}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND RD_WEB_FILES ", '${file}'")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
set(RD_WEB_CACHE "rainbowdrops-${VERSION}-${digest}")
configure_file(${TEMPLATE} ${FOLDER}/sw.js @ONLY)

# Pictures are compressed already.
list(FILTER files EXCLUDE REGEX "\\.png$")
foreach(file ${files} sw.js)
  set(path ${FOLDER}/${file})
  if(GZIP AND (NOT EXISTS ${path}.gz OR ${path} IS_NEWER_THAN ${path}.gz))
    execute_process(COMMAND ${GZIP} -9 -n -k -f ${path} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip failed on ${path}")
    endif()
  endif()
  if(BROTLI AND (NOT EXISTS ${path}.br OR ${path} IS_NEWER_THAN ${path}.br))
    execute_process(COMMAND ${BROTLI} -f -k -q 11 ${path} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli failed on ${path}")
    endif()
  endif()
endforeach()
