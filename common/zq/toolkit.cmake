# The editor toolkit: editor base, look-and-feel and widgets. Compiled into each product's shared code.
target_sources(zq_common INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/Colours.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowVisibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LogoBadge.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AboutPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ValueWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DevReadout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Knob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Lamp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Lane.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Selector.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ArtButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ButtonGroup.cpp)

