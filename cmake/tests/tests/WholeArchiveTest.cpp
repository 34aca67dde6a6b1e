#include <gtest/gtest.h>

#include <algorithm>

#include "cmake/tests/Registrations.h"

// The test program links the library and refers only to Registrations(): the
// file that registers itself is in the program all the same.
TEST(WholeArchive, AStaticRegistrationOfTheLibraryReachesTheProgram) {
    const auto& names = brisk_check::Registrations();
    EXPECT_NE(std::find(names.begin(), names.end(), "self-registering"), names.end());
}
