/*
 * Checks that a fresh control on a headless host starts without points and accepts its first one.
 */
#include "trelvo/control/Trelvoctl.h"
#include "trelvo/platform/HeadlessHost.h"

#include <gtest/gtest.h>

using namespace trelvo;

TEST(Smoke, CreatesAndShows)
{
    HeadlessHost host;
    Trelvoctl c(host);
    c.InitProperties();
    c.Show();
    c.Resize();
    EXPECT_EQ(c.tables().pointCount(), 0);
    EXPECT_EQ(c.AddPoint3D(1, 2, 3, 3, 255), kTrue);
}
