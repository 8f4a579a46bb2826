# Assembles the sample game folder (run by the sample_game target with cmake -P).
# SOURCE: sample/, GAME: the game folder, ART: PNGs from make_art, SOUNDS: the MIO files,
# ERI / MAP: the pendulum-eri and pendulum-map tools.
file(REMOVE_RECURSE ${GAME})
foreach(d DataA DataB DataC DataD DataE Image Sound Sprite Motion Object)
  file(MAKE_DIRECTORY ${GAME}/${d})
endforeach()

# Text: UTF-8 with LF in the repository, CP932 with CRLF in the game.
file(GLOB_RECURSE sources RELATIVE ${SOURCE}/game ${SOURCE}/game/*)
foreach(rel ${sources})
  get_filename_component(dir ${GAME}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  if(rel MATCHES "\\.txt$")
    file(READ ${SOURCE}/game/${rel} body)
    string(REPLACE "\n" "\r\n" body "${body}")
    file(WRITE ${GAME}/${rel}.utf8 "${body}")
    execute_process(COMMAND iconv -f UTF-8 -t CP932 ${GAME}/${rel}.utf8
                    OUTPUT_FILE ${GAME}/${rel} RESULT_VARIABLE rc)
    file(REMOVE ${GAME}/${rel}.utf8)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "sample game: ${rel} is not text that CP932 can hold")
    endif()
  else()
    file(COPY ${SOURCE}/game/${rel} DESTINATION ${dir})
  endif()
endforeach()

# Maps.
file(GLOB maps ${SOURCE}/maps/*.txt)
foreach(m ${maps})
  get_filename_component(name ${m} NAME_WE)
  execute_process(COMMAND ${MAP} build ${m} ${GAME}/DataA/${name}.map RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sample game: map ${m} does not build")
  endif()
endforeach()

# Pictures.
file(GLOB pictures ${ART}/*.png)
foreach(p ${pictures})
  get_filename_component(name ${p} NAME_WE)
  if(name STREQUAL "icon")
    file(COPY ${p} DESTINATION ${GAME})
    continue()
  endif()
  if(name MATCHES "^icon-")  # the icon theme's sizes, installed with the package
    continue()
  endif()
  execute_process(COMMAND ${ERI} encode ${p} ${GAME}/Image/${name}.eri RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sample game: ${p} does not encode")
  endif()
endforeach()

# Sounds.
file(GLOB sounds ${SOUNDS}/*.mio)
foreach(s ${sounds})
  file(COPY ${s} DESTINATION ${GAME}/Sound)
endforeach()

# English pictures: those make_art drew differently in English go to Lang/en/Image, beside the
# English text in Lang/en (a folder that shadows the files it replaces).
file(GLOB english ${ART}/en/*.png)
foreach(p ${english})
  get_filename_component(name ${p} NAME_WE)
  file(SHA256 ${p} en_hash)
  file(SHA256 ${ART}/${name}.png ja_hash)
  if(en_hash STREQUAL ja_hash)
    continue()
  endif()
  file(MAKE_DIRECTORY ${GAME}/Lang/en/Image)
  execute_process(COMMAND ${ERI} encode ${p} ${GAME}/Lang/en/Image/${name}.eri RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "sample game: ${p} does not encode")
  endif()
endforeach()
