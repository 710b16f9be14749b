#pragma once

// A valid saved state crowded with what Vusk does not read: a "STATE" root with the knob and a learned
// level, plus `count` unknown root attributes (about 14 bytes each), an unknown child and an unknown
// attribute on the knob's "PARAM". Such a state loads quickly, but every attribute kept in the parameter
// tree would be written back by each later save, at a cost that grows with the square of their number.

#include <string>

inline std::string crowdedStateXml (int count, const std::string& knob = "80.0")
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<STATE partLevelDb=\"-30.0\" partSeconds=\"3.0\"";
    xml.reserve ((size_t) count * 14 + 200);
    for (int i = 0; i < count; ++i)
        xml += " unknown" + std::to_string (i) + "=\"" + std::to_string (i % 10) + "\"";
    xml += "><PARAM id=\"vusk\" value=\"" + knob + "\" note=\"unknown\"/><EXTRA a=\"1\"><DEEPER/></EXTRA></STATE>";
    return xml;
}
