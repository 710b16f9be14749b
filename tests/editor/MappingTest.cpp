// Filled in as the editor grows.
#include <gtest/gtest.h>
