// Background decoding of the scene art for one density. (Being built.)
#include "PluginEditor.h"

void VuskEditor::warmArt (int) {}
