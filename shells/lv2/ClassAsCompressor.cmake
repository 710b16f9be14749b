# Run after JUCE has written dsp.ttl: JUCE classes every effect as a bare lv2:Plugin, so hosts would file
# Vusk under "Plugin" rather than with the other compressors.
#   cmake -DDSP_TTL=<bundle>/dsp.ttl -P ClassAsCompressor.cmake
file(READ "${DSP_TTL}" ttl)
if(NOT ttl MATCHES "lv2:CompressorPlugin")
    string(REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin , lv2:CompressorPlugin ;" classed "${ttl}")
    if(classed STREQUAL ttl)
        message(FATAL_ERROR "No plug-in class line in ${DSP_TTL}; JUCE's TTL writer has changed")
    endif()
    file(WRITE "${DSP_TTL}" "${classed}")
endif()
