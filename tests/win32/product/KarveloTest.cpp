// Karvelo.exe: the document argument, the window that shows it and the named mutex
// the uninstaller looks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "ProductFiles.h"
#include "product/DocumentPath.h"
#include "tests/win32/support/ChildProcess.h"
#include "tests/win32/support/ProductProcess.h"
#include "ui/UniqueHandle.h"

namespace {

using namespace std::chrono_literals;

// One command line and the document path documentPath should take from it; an empty document means
// none.
struct PathCase {
    const char* commandLine;
    const char* document;
};

TEST(DocumentPath, TakesTheFirstArgumentWithoutQuotes) {
    // The cases cover a quoted or unquoted program name, no space between program and argument,
    // and extra arguments where only the first counts. They also cover leading tabs and trailing
    // blanks, a missing closing quote where the rest of the line is taken, an unquoted argument
    // with a space that is kept whole, and lines with no argument.
    const PathCase cases[] = {
        {R"("C:\Program Files\Karvelo\Karvelo.exe" "C:\x\doc.docl")", R"(C:\x\doc.docl)"},
        {R"(Karvelo.exe "C:\My Files\Q3 report.xlsxe")", R"(C:\My Files\Q3 report.xlsxe)"},
        {R"("C:\Karvelo.exe""C:\x.pdfl")", R"(C:\x.pdfl)"},
        {R"(Karvelo.exe "C:\a.docl" "C:\b.docl")", R"(C:\a.docl)"},
        {"Karvelo.exe \t \"C:\\x.ppte\"  ", R"(C:\x.ppte)"},
        {R"(Karvelo.exe "C:\unterminated\doc.doce)", R"(C:\unterminated\doc.doce)"},
        {"Karvelo.exe C:\\my doc.docl  ", "C:\\my doc.docl"},
        {R"("C:\Program Files\Karvelo\Karvelo.exe")", ""},
        {R"("C:\Program Files\Karvelo\Karvelo.exe"   )", ""},
        {"Karvelo.exe", ""},
        {R"("C:\unterminated program)", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(karvelo::documentPath(c.commandLine), c.document) << c.commandLine;
    }
}

// One started Karvelo.exe (ended if a test leaves it running) and its main window.
class KarveloProcess : public guitest::ChildProcess {
public:
    // Runs the product executable located by productFile with the given argument text.
    explicit KarveloProcess(const std::string& arguments)
        : ChildProcess(product_test::productFile("Karvelo.exe"), arguments) {}
    // A null handle means no such window appeared, as the tests check.
    HWND waitForWindow() { return guitest::WaitForTopWindowOf(Id(), "KarveloMainWindow", nullptr); }
};

// WM_GETTEXT is sent with a 30-second timeout so a hung window cannot block the test for good. The
// reply's copied count sets the length; on a timeout it stays 0 and the text is empty.
std::string windowText(HWND w) {
    char text[1024] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 30000, &copied);
    return std::string(text, copied);
}

struct StartCase {
    const char* name;
    std::string arguments;
    std::string shown;
};

// Lets the parameterized test print a case by its name rather than by its raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class KarveloStart : public testing::TestWithParam<StartCase> {};

// The mutex is checked before start, while the window is up and after exit, so it must appear with
// the process and go with it. Control 100 is the document field, which must show the argument
// without quotes and span more than half the client width.
TEST_P(KarveloStart, ShowsTheDocumentAndHoldsTheMutexUntilClosed) {
    ASSERT_FALSE(guitest::ProductRunning()) << "another Karvelo is running";
    KarveloProcess karvelo(GetParam().arguments);

    const HWND window = karvelo.waitForWindow();
    ASSERT_NE(window, nullptr) << "no Karvelo window appeared";
    EXPECT_TRUE(guitest::ProductRunning());
    EXPECT_EQ(windowText(window), "Karvelo");
    const HWND document = ::GetDlgItem(window, 100);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(windowText(document), GetParam().shown);
    RECT client{}, field{};
    ::GetClientRect(window, &client);
    ::GetClientRect(document, &field);
    EXPECT_GT(field.right, client.right / 2) << "the document field does not fill the window";

    // The program is closed through WM_CLOSE. A WaitForExit result of -1 is taken as the process
    // not ending, and the exit code must be 0.
    ASSERT_TRUE(::PostMessageA(window, WM_CLOSE, 0, 0));
    const long exitCode = karvelo.WaitForExit();
    ASSERT_NE(exitCode, -1) << "Karvelo did not end on WM_CLOSE";
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(guitest::ProductRunning()) << "the mutex outlived Karvelo";
}

// Each case's test name comes from its name field, the same text PrintTo shows.
INSTANTIATE_TEST_SUITE_P(Karvelo, KarveloStart,
                         testing::Values(StartCase{"QuotedDocument", R"("C:\x\doc.docl")", R"(C:\x\doc.docl)"},
                                         StartCase{"DocumentWithSpaces", R"("C:\My Files\Q3 report.xlsxe")",
                                                   R"(C:\My Files\Q3 report.xlsxe)"},
                                         // UTF-8, the code page of every program of ours
                                         StartCase{"NonAsciiDocument",
                                                   "\"C:\\Bel\xC3\xA9ge\\\xC3\x9C"
                                                   "bersicht.pdfl\"",
                                                   "C:\\Bel\xC3\xA9ge\\\xC3\x9C"
                                                   "bersicht.pdfl"},
                                         StartCase{"NoDocument", "", ""}),
                         [](const testing::TestParamInfo<StartCase>& c) { return std::string(c.param.name); });

// Two copies run at once. After the first closes, the second must still hold the mutex, and only
// after both have ended is it gone.
TEST(Karvelo, TwoRunningCopiesShareTheMutexUntilBothEnd) {
    ASSERT_FALSE(guitest::ProductRunning());
    KarveloProcess first(R"("C:\a.docl")");
    KarveloProcess second(R"("C:\b.docl")");
    const HWND a = first.waitForWindow();
    const HWND b = second.waitForWindow();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    ::PostMessageA(a, WM_CLOSE, 0, 0);
    ASSERT_NE(first.WaitForExit(), -1);
    EXPECT_TRUE(guitest::ProductRunning()) << "closing one copy released the mark of the other";
    ::PostMessageA(b, WM_CLOSE, 0, 0);
    ASSERT_NE(second.WaitForExit(), -1);
    EXPECT_FALSE(guitest::ProductRunning());
}

}  // namespace
