#include "DevReadout.h"

namespace zq
{
DevReadout::DevReadout()
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}
} // namespace zq
