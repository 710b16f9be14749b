# Copies the built plug-in into the user's CLAP folder: cmake -DCLAP_FILE=<path to Vusk.clap> -P InstallForUser.cmake
if(NOT CLAP_FILE OR NOT EXISTS "${CLAP_FILE}")
    message(FATAL_ERROR "CLAP_FILE must name the built Vusk.clap")
endif()
set(target_dir "$ENV{HOME}/.clap")
file(MAKE_DIRECTORY "${target_dir}")
file(COPY "${CLAP_FILE}" DESTINATION "${target_dir}")
message(STATUS "Installed ${CLAP_FILE} into ${target_dir}")
