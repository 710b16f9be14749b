# Run after JUCE has written manifest.ttl: JUCE lists one preset per program, and Vusk's single program has
# no name, so hosts would offer a blank preset that only blanks their title. Nameless presets are dropped;
# a restore that names a program still reaches the processor as before.
#   cmake -DMANIFEST_TTL=<bundle>/manifest.ttl -P NoNamelessPresets.cmake
file(READ "${MANIFEST_TTL}" ttl)
set(line "[^\n]*\n")
string(REGEX REPLACE
       "<[^<>\n]*>\n\ta pset:Preset ;\n\tlv2:appliesTo ${line}\trdfs:label \"\" ;\n\tstate:state ${line}\n?"
       "" pruned "${ttl}")
if(pruned MATCHES "rdfs:label \"\"")
    message(FATAL_ERROR "A nameless preset is left in ${MANIFEST_TTL}; JUCE's TTL writer has changed")
endif()
if(NOT pruned STREQUAL ttl)
    file(WRITE "${MANIFEST_TTL}" "${pruned}")
endif()
