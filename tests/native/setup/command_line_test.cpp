/*
 * Checks the setup command-line parser in two steps. splitArguments breaks the raw line into
 * arguments, and parseCommandLine turns those arguments into options or an error. The tables pin
 * down the splitting rules: blanks separate, double quotes group without escape characters, and an
 * unclosed quote runs to the end. They also cover which switches and values are accepted in any
 * letter case and which combinations are refused. A failed parse must still keep the options it
 * read, and the last test ties the help text to each switch and exit code.
 */
#include "setup/main/command_line.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(CommandLine, SplitsOnBlanksAndKeepsQuotedStretchesTogether) {
    // Each row gives a raw line and the arguments it must yield; quotes are dropped, yet a quote
    // pair with nothing between still yields one empty argument.
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"/SILENT", {"/SILENT"}},
        {"  /a\t/b  ", {"/a", "/b"}},
        {"/DIR=\"C:\\Program Files\\Apps\" /LOG=x", {"/DIR=C:\\Program Files\\Apps", "/LOG=x"}},
        {"\"/DIR=C:\\My Apps\\\"", {"/DIR=C:\\My Apps\\"}},  // no escapes: a trailing backslash stays
        {"/GROUP=\"\"", {"/GROUP="}},
        {"\"\"", {""}},
        {"/DIR=\"C:\\open ended", {"/DIR=C:\\open ended"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitArguments(c.line), c.args) << c.line;
}

TEST(CommandLine, EmptyLineIsTheWizard) {
    const ParsedCommandLine r = parseCommandLine("");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.options.mode, UiMode::Wizard);
    // With no switches none of the optional fields is set, so each of them tests false.
    EXPECT_FALSE(r.options.dir || r.options.group || r.options.log || r.options.desktopIcon);
    EXPECT_FALSE(r.options.noIcons || r.options.noLaunch || r.options.help);
}

TEST(CommandLine, EverySwitchInAnyCaseAndOrder) {
    // Switch and task names are in mixed case here, and the quoted path with a blank inside must
    // stay one value.
    const ParsedCommandLine r = parseCommandLine(
        "/nolaunch /Log=\"C:\\logs\\setup.txt\" /TaSkS=DesktopIcon /dir=\"D:\\Apps\\Halcyra Soft\" "
        "/verysilent /Group=Tools\\Karvelo");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.mode, UiMode::VerySilent);
    EXPECT_EQ(r.options.dir, "D:\\Apps\\Halcyra Soft");
    EXPECT_EQ(r.options.group, "Tools\\Karvelo");
    EXPECT_EQ(r.options.log, "C:\\logs\\setup.txt");
    EXPECT_EQ(r.options.desktopIcon, true);
    EXPECT_TRUE(r.options.noLaunch);
    EXPECT_FALSE(r.options.noIcons);

    const ParsedCommandLine s = parseCommandLine("/SILENT /NOICONS /TASKS=");
    ASSERT_TRUE(s.ok()) << s.error;
    EXPECT_EQ(s.options.mode, UiMode::Silent);
    EXPECT_TRUE(s.options.noIcons);
    // An empty /TASKS= is accepted and sets desktopIcon to false, unlike /DIR=, /LOG= and /GROUP=,
    // which need a value.
    EXPECT_EQ(s.options.desktopIcon, false);

    for (const char* help : {"/?", "/help", "/HELP"}) EXPECT_TRUE(parseCommandLine(help).options.help) << help;
}

TEST(CommandLine, BadAndConflictingArgumentsAreErrors) {
    // Messages are matched as substrings, so a row may give only part of the error text; the case
    // rows show that repeating a switch in other letter case still counts as given twice.
    const struct {
        const char* line;
        const char* error;  // part of the message
    } cases[] = {
        {"/FOO", "Unknown switch /FOO"},
        {"/SILENTLY", "Unknown switch"},
        {"-SILENT", "is not a switch"},
        {"install", "is not a switch"},
        {"/DIR=", "/DIR= needs a value"},
        {"/DIR=\"\"", "/DIR= needs a value"},
        {"/DIR", "/DIR needs a value"},
        {"/LOG=", "/LOG= needs a value"},
        {"/GROUP=", "/GROUP= needs a value"},
        {"/SILENT=yes", "/SILENT takes no value"},
        {"/TASKS=quicklaunch", "Unknown task"},
        {"/TASKS", "/TASKS needs a value"},
        {"/SILENT /VERYSILENT", "exclude each other"},
        {"/VERYSILENT /silent", "exclude each other"},
        {"/GROUP=Karvelo /NOICONS", "/GROUP and /NOICONS exclude each other"},
        {"/DIR=C:\\a /dir=C:\\b", "/DIR is given twice"},
        {"/SILENT /SILENT", "/SILENT is given twice"},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine r = parseCommandLine(c.line);
        EXPECT_FALSE(r.ok()) << c.line;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.line << ": " << r.error;
    }
}

TEST(CommandLine, AnErrorKeepsWhatWasUnderstoodAndTheQuieterMode) {
    // Despite the unknown switch and the conflicting /SILENT after it, the result keeps VerySilent
    // and the log path read before the error.
    const ParsedCommandLine r = parseCommandLine("/VERYSILENT /LOG=C:\\setup.log /BOGUS /SILENT");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.options.mode, UiMode::VerySilent) << "no window where none was asked for";
    EXPECT_EQ(r.options.log, "C:\\setup.log") << "the log still gets the error";
}

TEST(CommandLine, HelpNamesEverySwitchAndExitCode) {
    // Each string is searched for in CommandLineHelp, so the exit-code lines must keep this exact
    // wording.
    for (const char* s :
         {"/SILENT", "/VERYSILENT", "/DIR=", "/GROUP=", "/NOICONS", "/TASKS=desktopicon",
          "/TASKS=", "/LOG=", "/NOLAUNCH", "/?", "/HELP", "0 installed", "1 bad command line", "2 cancelled",
          "3 setup file damaged", "4 destination cannot be used", "5 install failed", "6 Karvelo is running"})
        EXPECT_NE(std::string(CommandLineHelp).find(s), std::string::npos) << s;
}

}  // namespace
}  // namespace setup
