# Checks po/ru.po with gettext's own tools: that msgfmt takes it, and that every message the command
# line's code passes to Tr() has its Russian there (a missing one would print English in a Russian
# run). Run by ctest: cmake -DSOURCE_DIR=... -DWORK_DIR=... -DXGETTEXT=... -DMSGCMP=... -DMSGFMT=... -P
file(GLOB sources ${SOURCE_DIR}/src/cli/*.cpp ${SOURCE_DIR}/src/cli/*.h)
set(pot ${WORK_DIR}/tessolan-cli.pot)
execute_process(COMMAND ${XGETTEXT} --keyword= --keyword=Tr:1 --language=C++ --from-code=UTF-8 --omit-header
                        -o ${pot} ${sources}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "xgettext could not read the messages of the code")
endif()
execute_process(COMMAND ${MSGFMT} --check -o /dev/null ${SOURCE_DIR}/po/ru.po RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "po/ru.po: msgfmt --check refuses it")
endif()
execute_process(COMMAND ${MSGCMP} ${SOURCE_DIR}/po/ru.po ${pot} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "po/ru.po lacks the Russian of the messages above (msgmerge --update po/ru.po ${pot} adds them)")
endif()
