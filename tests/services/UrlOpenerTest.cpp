/*
 * Checks how an address is judged and then handed to an external opener program. The check yields
 * either a refusal with its reason or an argument list of exactly two entries, the program and the
 * unchanged address. Opening uses that decision, then only logs when headless or starts the
 * program in interactive mode. Started programs are counted as running until a world step reaps
 * them.
 */
#include "platform/services/UrlOpener.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "services/ServicesFixture.h"

namespace quorvel::test {
namespace {

class UrlOpenerTest : public ServicesTest {
protected:
    UrlOpener& urls = services.urls();
};

TEST_F(UrlOpenerTest, AcceptedAddressesBecomeTheOnlyArgumentAndTheRestIsRefused) {
    struct Case {
        std::string url;
        bool accepted;
        // Compared in full, so rewording a message in UrlOpener means changing it here; accepted
        // addresses have an empty reason.
        const char* reason;
    };
    // Schemes match regardless of case. The NUL entry gives its length, 21, because the 20
    // characters before the NUL are all that a plain C string would keep. The last entry has 20 +
    // 5000 = 5020 bytes, over the limit of 4096.
    const std::vector<Case> cases{
        {"https://example.org/page?a=1&b=2", true, ""},
        {"http://example.org", true, ""},
        {"market://details?id=org.quorvel.game", true, ""},
        {"MARKET://details?id=org.quorvel.game", true, ""},
        {"HTTPS://example.org/", true, ""},
        // Characters a shell would act on reach the opener untouched, as one argument.
        {"https://example.org/a;rm$IFS-rf$IFS~", true, ""},
        {"https://example.org/\"$(id)\"'`id`'|&>x", true, ""},
        {"https://example.org/a b", false, "address contains a blank, control or non-ASCII character"},
        {"https://example.org/\nrm -rf ~", false, "address contains a blank, control or non-ASCII character"},
        {"https://example.org/\t", false, "address contains a blank, control or non-ASCII character"},
        {std::string("https://example.org/\0x", 21), false,
         "address contains a blank, control or non-ASCII character"},
        {"https://ex\xc3\xa4mple.org", false, "address contains a blank, control or non-ASCII character"},
        {"file:///etc/passwd", false, "scheme 'file' is not allowed"},
        {"javascript:alert(1)", false, "scheme 'javascript' is not allowed"},
        {"ftp://example.org", false, "scheme 'ftp' is not allowed"},
        {"--help", false, "no scheme"},
        {"-https://example.org", false, "no scheme"},
        {"example.org", false, "no scheme"},
        {"", false, "empty address"},
        {"https://", false, "no host after https://"},
        {"https:///etc/passwd", false, "no host after https://"},
        {"http:example.org", false, "no host after http://"},
        {"market:", false, "nothing after market:"},
        {"https://example.org/" + std::string(5000, 'a'), false, "address longer than 4096 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const UrlOpener::Decision d = urls.check(c.url);
        EXPECT_EQ(d.accepted, c.accepted);
        EXPECT_EQ(d.reason, c.reason);
        // The address must come back byte for byte, including an upper-case scheme and any quotes,
        // with no escaping added.
        if (c.accepted) EXPECT_EQ(d.argv, (std::vector<std::string>{"xdg-open", c.url}));
        else EXPECT_TRUE(d.argv.empty());
    }
}

TEST_F(UrlOpenerTest, TheStoreSchemeIsConfiguration) {
    // The configured scheme replaces market instead of joining it, and the existing opener object
    // follows the change at once.
    services.config().storeScheme = "quorvelstore";
    EXPECT_FALSE(urls.check("market://details?id=x").accepted);
    EXPECT_TRUE(urls.check("quorvelstore://details?id=x").accepted);
}

TEST_F(UrlOpenerTest, HeadlessItOnlyLogsAndRefusalsAreOneLine) {
    EXPECT_FALSE(urls.spawns());
    // True means the address was accepted, not that a program was started: running stays 0.
    EXPECT_TRUE(urls.open("https://example.org/x;y"));
    EXPECT_EQ(urls.lastArgv(), (std::vector<std::string>{"xdg-open", "https://example.org/x;y"}));
    EXPECT_EQ(urls.running(), 0u);
    EXPECT_FALSE(urls.open("https://example.org/\nrm -rf ~"));
    // The line break in the refused address is written as an escape, so it cannot split the
    // message into two log lines.
    EXPECT_EQ(tw.log().lines(), (std::vector<std::string>{
                                    "warning: openURL: not opening in this mode: https://example.org/x;y",
                                    "error: openURL: refused \"https://example.org/\\nrm -rf ~\": address contains a "
                                    "blank, control or non-ASCII character"}));
    EXPECT_EQ(traced("url"),
              (std::vector<std::string>{"0 url logged https://example.org/x;y",
                                        "0 url refused \"https://example.org/\\nrm -rf ~\" reason=\"address contains a "
                                        "blank, control or non-ASCII character\""}));
}

TEST_F(UrlOpenerTest, InAWindowTheOpenerRunsWithTheAddressAsItsOnlyArgument) {
    TempDir dir;
    const std::string out = dir.file("argv.txt");
    const std::string script = dir.file("opener.sh");
    {
        // The enclosing block closes this stream before the script is run; Linux refuses to
        // execute a file that is still open for writing.
        std::ofstream s(script);
        // Its argument count, its argument, and whether it inherited any file beyond the standard three.
        s << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; [ -e /proc/$$/fd/42 ] && echo leaked || echo closed; } > '"
          << out << "'\n";
    }
    // A file made by ofstream has no execute permission, so it has to be added.
    ASSERT_EQ(std::system(("chmod +x '" + script + "'").c_str()), 0);
    services.config().opener = script;
    services.setInteractive(true);
    // With this variable set in the environment, spawns would be false even in interactive mode.
    unsetenv("QUORVEL_NO_OPEN");
    ASSERT_TRUE(urls.spawns());
    // A descriptor of ours, as a log or store file would be, must not reach the opener.
    const int ours = ::open(script.c_str(), O_RDONLY);
    ASSERT_GE(ours, 0);
    // A descriptor made by dup2 does not have the close-on-exec flag, so a child would inherit it
    // unless the opener takes care to close it. The number 42 is fixed because the script looks
    // for exactly that one.
    ASSERT_EQ(::dup2(ours, 42), 42);
    ::close(ours);
    // If a shell interpreted this text, it would split at the semicolon and create a file named
    // pwned, which is looked for at the end.
    const std::string hostile = "https://example.org/a;touch${IFS}pwned\"$(id)\"'`id`'|&";
    ASSERT_TRUE(urls.open(hostile));
    EXPECT_EQ(urls.running(), 1u);
    // The program ends in its own time, so this polls for up to 500 × 10 ms, about 5 seconds. The
    // step is essential: without it the count would not drop even after the script has finished.
    for (int i = 0; i < 500 && urls.running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tw.step();  // reaps finished openers
    }
    EXPECT_EQ(urls.running(), 0u);
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    // Three lines from the script: one argument, the address exactly as given, and descriptor 42
    // not inherited.
    EXPECT_EQ(got.str(), "1\n" + hostile + "\nclosed\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    ::close(42);

    // The variable is consulted again on each query, so it switches launching off in a world that
    // is already interactive.
    setenv("QUORVEL_NO_OPEN", "1", 1);
    EXPECT_FALSE(urls.spawns());
    // Environment variables belong to the process, so leaving it set would affect tests that run
    // later.
    unsetenv("QUORVEL_NO_OPEN");
}

TEST_F(UrlOpenerTest, AMissingOpenerIsOneErrorLine) {
    services.config().opener = "/nonexistent/quorvel-opener";
    services.setInteractive(true);
    unsetenv("QUORVEL_NO_OPEN");
    // Returns true because the address itself is acceptable; the failed start is reported through
    // the log. The error is there without any step, and nothing remains counted as running.
    EXPECT_TRUE(urls.open("https://example.org"));
    EXPECT_EQ(errors().size(), 1u) << tw.log().joined();
    EXPECT_EQ(urls.running(), 0u);
}

}  // namespace
}  // namespace quorvel::test
