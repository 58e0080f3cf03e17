# Run by telvaro_library: fails when one of FILES includes a header of a
# program folder outside ALLOWED.
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line IN LISTS lines)
    # The folder is all of the path before the header's name.
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)/[^\"/]+\".*$" "\\1" folder "${line}")
    if(IS_DIRECTORY ${SRC_ROOT}/${folder})
      list(FIND ALLOWED ${folder} found)
      if(found EQUAL -1)
        string(REPLACE ";" ", " allowed_text "${ALLOWED}")
        message(FATAL_ERROR "${file}: ${line}\n  ${TARGET} may include only from: ${allowed_text}.\n"
                            "  Link the library that owns '${folder}/' (if that makes no cycle) or move the code.")
      endif()
    endif()
  endforeach()
endforeach()
file(TOUCH ${STAMP})
