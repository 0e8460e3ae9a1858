/*
 * Installs the CL layer before any test runs, then starts GoogleMock.
 */
#include "tests/support/test_device.h"

#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    talvo_plexa::test::installClLayer();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
