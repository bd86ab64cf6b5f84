// What the widget tests run in: the build's environment reaches them (the web engine's
// sandbox switch, the sanitizer options of the widget stacks).
#include "support_environment.h"

#include <gtest/gtest.h>

TEST(WidgetTestEnvironment, EveryVariableTheBuildSetsArrives)
{
    ExpectTheBuildsTestEnvironment();
}
