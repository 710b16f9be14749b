# The small lilv host shared by the LV2 tests and the LV2 timing bench.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET GLOBAL lilv-0)
add_library(vusk_lv2_host STATIC ${CMAKE_CURRENT_LIST_DIR}/Lv2Host.cpp)
target_include_directories(vusk_lv2_host PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vusk_lv2_host PUBLIC PkgConfig::LILV ${CMAKE_DL_LIBS})
vusk_warnings(vusk_lv2_host)
# Where the build puts Vusk.lv2; hosts fall back to it when LV2_PATH is not set.
target_compile_definitions(vusk_lv2_host PUBLIC VUSK_LV2_BUNDLE_DIR="$<TARGET_FILE_DIR:Vusk_LV2>")
