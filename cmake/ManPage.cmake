# Writes a manual page (gzip-compressed) from a program's --help output.
#   cmake -DPROGRAM=EXE -DNAME=NAME -DSUMMARY=TEXT -DVERSION=V -DOUT=FILE.N.gz [-DSECTION=N]
#         [-DHELP_ARG=--help]
#         -P ManPage.cmake
if(NOT DEFINED SECTION)
  set(SECTION 1)
endif()
if(NOT DEFINED HELP_ARG)
  set(HELP_ARG --help)
endif()
execute_process(COMMAND ${PROGRAM} ${HELP_ARG} OUTPUT_VARIABLE help ERROR_VARIABLE help_err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} ${HELP_ARG} failed (${rc}): ${help_err}")
endif()
if(help STREQUAL "")
  set(help "${help_err}")
endif()

if(NOT help MATCHES "\n$")
  string(APPEND help "\n")
endif()

# roff: a backslash is written \e; a line starting with . or ' would be a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(TOUPPER "${NAME}" upper)
string(REPLACE "-" "\\-" name_roff "${NAME}")

set(page ".TH ${upper} ${SECTION} \"\" \"pendulum ${VERSION}\" \"Pendulum manual\"
.SH NAME
${name_roff} \\- ${SUMMARY}
.SH DESCRIPTION
The text below is what
.B ${name_roff} ${HELP_ARG}
prints.
.PP
.nf
${help}.fi
.SH SEE ALSO
The data-language reference and the tutorial in /usr/share/doc/pendulum.
")
get_filename_component(out_dir "${OUT}" DIRECTORY)
string(REGEX REPLACE "\\.gz$" "" plain "${OUT}")
file(WRITE "${plain}" "${page}")
# gzip -n: no name or time stamp in the header, so the page is the same on every build.
execute_process(COMMAND gzip -9nf "${plain}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
