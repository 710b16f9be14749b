#include "SkipRule.h"

#include <gtest/gtest.h>

// The main of the test programs that need nothing set up before their tests.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    return runAllTestsWithSkipRule();
}
