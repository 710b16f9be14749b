#include "Colours.h"

namespace zq::colours
{
const juce::Colour background { 0xff1f1d1b };
const juce::Colour panel { 0xff2a2724 };
const juce::Colour outline { 0xff4a453f };
const juce::Colour text { 0xfff2e9dc };
const juce::Colour textDim { 0xff9a918a };
const juce::Colour accent { 0xffff7a3d };
const juce::Colour accentSoft { 0xff8a4a2a };
const juce::Colour good { 0xff7ed07e };
const juce::Colour warn { 0xffffc857 };
} // namespace zq::colours
