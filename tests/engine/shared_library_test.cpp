// Libraries opened at their first use: found and asked for a symbol, or
// missing with the reason, and a forwarding function falling back then.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/forwarding.h"

namespace {

mz::SharedLibrary& missing() {
    static mz::SharedLibrary library("libmz-no-such-library.so.7");
    return library;
}

std::string lastFailure;
void failed(const std::string& why) { lastFailure = why; }

} // namespace

// Declared as a library's header would; defined by the forwarding below.
extern "C" int mzNoSuchCall(int value);
MZ_FORWARD(missing(), failed, -1, int, mzNoSuchCall, (int value), (value))

namespace mz {
namespace {

TEST(SharedLibraryTest, OpensAtFirstUseOrSaysWhyNot) {
    SharedLibrary maths("libm.so.6");
    EXPECT_FALSE(maths.loaded());
    using Cos = double (*)(double);
    auto cosine = reinterpret_cast<Cos>(maths.symbol("cos"));
    ASSERT_NE(cosine, nullptr) << maths.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(maths.loaded());
    EXPECT_EQ(maths.symbol("mz_not_in_libm"), nullptr);
    EXPECT_NE(maths.error().find("mz_not_in_libm"), std::string::npos) << maths.error();

    EXPECT_EQ(mzNoSuchCall(3), -1);
    EXPECT_NE(lastFailure.find("libmz-no-such-library.so.7"), std::string::npos) << lastFailure;
    EXPECT_FALSE(missing().loaded());
}

} // namespace
} // namespace mz
