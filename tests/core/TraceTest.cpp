#include <gtest/gtest.h>

#include "platform/core/Trace.h"
#include "support/TestWorld.h"

using namespace quorvel;

// A trace on a device that refuses writes (a full disk): the first failure is one
// error line and tracing stops, so no cut line follows.
TEST(Trace, TheFirstFailedWriteIsReportedOnceAndStopsTheTrace) {
    test::LogCapture log;
    ASSERT_TRUE(Trace::get().open("/dev/full"));
    ASSERT_TRUE(Trace::get().enabled());
    for (int i = 0; i < 5; ++i) Trace::get().write("scene", "load Level1");
    EXPECT_FALSE(Trace::get().enabled());
    const auto errors = log.linesStartingWith("error: ");
    ASSERT_EQ(errors.size(), 1u) << log.joined();
    EXPECT_NE(errors[0].find("/dev/full"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("tracing stopped"), std::string::npos) << errors[0];
    Trace::get().close();
}

TEST(Trace, LinesWithControlCharactersStayOneLine) {
    Trace::get().startCapture();
    Trace::get().write("url", "opened a\nb");
    const auto lines = Trace::get().stopCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0 url opened a\\nb");
}
