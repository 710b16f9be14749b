#pragma once

#include "PluginProcessor.h"

// Sets the knob as a host or the editor would: through its parameter, so that listeners hear of it.
inline void setKnob (VuskProcessor& processor, float value)
{
    auto* parameter = processor.apvts.getParameter ("vusk");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
