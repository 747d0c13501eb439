/*
 * Checks that string_format cuts its result at 1023 characters and formats short text in full.
 */
#include <gtest/gtest.h>
#include "common/CommonIncludes.h"

TEST(StringFormat, CutsAt1023Characters)
{
    std::string longText(3000, 'x');
    EXPECT_EQ(string_format("%s", longText.c_str()).size(), 1023u);
    EXPECT_EQ(string_format("%i-%s", 7, "a"), "7-a");
}
