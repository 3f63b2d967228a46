// Live refresh under Wine: the change-notification thread on its own, the
// process-wide device-change handler, and a shell tree that watches a fixture
// drive (W:, mapped to a fresh folder by with-drive.sh) and follows
// changes made behind its back.
#include "ShellEnvironment.h"
#include "ShellFixture.h"
#include "shellpicker/UPTShellControls.h"
#include "tests/win32/support/GuiDriver.h"
#include "ui/AllocateHWnd.h"
#include "ui/Application.h"
#include "ui/Form.h"

#include <dbt.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <thread>

using namespace shellpicker;
using namespace shellpicker::test;
using Clock = std::chrono::steady_clock;

namespace {

// The message id each TChangeHandlerThread here posts, and the one sent by hand to a tree's window
// in the busy-state test; it differs from WM_USER + 100, which the device-change listeners receive
// below.
constexpr UINT kChange = WM_USER + 101;

// Returns the value of KARVELO_FIXTURE_DRIVE, or an empty string when the variable is unset, which
// LiveTreeTest::SetUp turns into a skip.
std::string fixtureDrive() {
    const char* d = std::getenv("KARVELO_FIXTURE_DRIVE");
    return d ? d : "";
}

// Registered during static initialisation, so gtest runs ShellEnvironment::SetUp before the first
// test and TearDown after the last; gtest owns the object, and the pointer is kept only to make
// the call happen at namespace scope.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

// A hidden window that records the change messages posted to it.
struct ChangeSink {
    // The wParam of every kChange, in arrival order; tests clear it between phases so each phase
    // checks only its own messages.
    std::vector<WPARAM> slots;
    // The lambda captures this, so a ChangeSink must stay where it was built; it answers true only
    // for kChange and leaves every other message unclaimed.
    std::unique_ptr<ui::UtilityWindow> window = ui::AllocateHWnd([this](ui::TMessage& m) {
        if (m.Msg != kChange) return false;
        slots.push_back(m.WParam);
        return true;
    });
    HWND handle() const { return window->Handle(); }
};

// ---- the thread on its own ------------------------------------------------------------

class ChangeThreadTest : public ::testing::Test {
protected:
    // A fresh folder per test, so no watch sees another test's files.
    TempFolder fx{"chg"};
    ChangeSink sink;
};

// An empty path and a missing folder are both refused and leave slot at 77; only the real folder
// is accepted, taking slot 0.
TEST_F(ChangeThreadTest, RefusesWhatCannotBeWatched) {
    TChangeHandlerThread thread(sink.handle(), kChange);
    int slot = 77;
    EXPECT_FALSE(thread.AddWatch("", FILE_NOTIFY_CHANGE_DIR_NAME, true, slot));
    EXPECT_FALSE(thread.AddWatch(fx.path("missing"), FILE_NOTIFY_CHANGE_DIR_NAME, true, slot));
    EXPECT_EQ(slot, 77) << "a refused watch reports no slot";
    ASSERT_TRUE(thread.AddWatch(fx.path(), FILE_NOTIFY_CHANGE_DIR_NAME, true, slot));
    EXPECT_EQ(slot, 0) << "the first free slot";
}

// Watches on A and B get slots 0 and 1, so a folder made in B must post wParam 1; the second
// folder in B posts again only if the watch was armed anew after the first change.
TEST_F(ChangeThreadTest, PostsTheSlotOfEachChangeAndReArms) {
    std::string a = fx.dir("A"), b = fx.dir("B");
    TChangeHandlerThread thread(sink.handle(), kChange);
    int sa = -1, sb = -1;
    ASSERT_TRUE(thread.AddWatch(a, FILE_NOTIFY_CHANGE_DIR_NAME, true, sa));
    ASSERT_TRUE(thread.AddWatch(b, FILE_NOTIFY_CHANGE_DIR_NAME, true, sb));
    EXPECT_EQ(sa, 0);
    EXPECT_EQ(sb, 1);

    fx.dir("B\\one");
    ASSERT_TRUE(pumpUntil([&] { return !sink.slots.empty(); }));
    EXPECT_EQ(sink.slots.front(), 1u) << "wParam is the slot of the watch that fired";
    sink.slots.clear();
    fx.dir("B\\two");
    ASSERT_TRUE(pumpUntil([&] { return !sink.slots.empty(); })) << "the watch was re-armed";
    EXPECT_EQ(sink.slots.front(), 1u);

    sink.slots.clear();
    fx.file("B\\plain.txt");
    // A condition that never holds turns pumpUntil into a plain wait; its false result is ignored,
    // since the point is to let any stray message arrive.
    pumpUntil([] { return false; }, 1000);
    EXPECT_TRUE(sink.slots.empty()) << "the filter leaves file names out";

    thread.RemoveAllWatches();
    fx.dir("A\\after");
    pumpUntil([] { return false; }, 1000);
    EXPECT_TRUE(sink.slots.empty()) << "removed watches post nothing";
}

// Every third add is followed by RemoveAllWatches, so slots cycle 0, 1, 2: round 5 gives 5 % 3 = 2
// and then clears, so round 6 gets 0 again. Two removals on an empty table must do no harm, and
// the next add still gets 0.
TEST_F(ChangeThreadTest, HandsOverManyRequestsInARow) {
    TChangeHandlerThread thread(sink.handle(), kChange);
    for (int round = 0; round < 200; ++round) {
        int slot = -1;
        ASSERT_TRUE(thread.AddWatch(fx.path(), FILE_NOTIFY_CHANGE_DIR_NAME, true, slot)) << "round " << round;
        ASSERT_EQ(slot, round % 3) << "round " << round;
        if (round % 3 == 2) thread.RemoveAllWatches();
    }
    thread.RemoveAllWatches();
    thread.RemoveAllWatches();
    int slot = -1;
    ASSERT_TRUE(thread.AddWatch(fx.path(), FILE_NOTIFY_CHANGE_DIR_NAME, true, slot));
    EXPECT_EQ(slot, 0);
}

// kSlotCount non-recursive watches on one folder take slots 0 upward; one folder created inside
// must then post every slot, the set dropping repeats.
TEST_F(ChangeThreadTest, SixtyThreeSlotsAllWatchedInOneWait) {
    TChangeHandlerThread thread(sink.handle(), kChange);
    std::string dir = fx.dir("Busy");
    for (int i = 0; i < TChangeHandlerThread::kSlotCount; ++i) {
        int slot = -1;
        ASSERT_TRUE(thread.AddWatch(dir, FILE_NOTIFY_CHANGE_DIR_NAME, false, slot)) << i;
        ASSERT_EQ(slot, i);
    }
    int slot = 5;
    // A full table both fails and writes -1 into slot, unlike the refusals in the first test,
    // which leave slot as it was.
    EXPECT_FALSE(thread.AddWatch(dir, FILE_NOTIFY_CHANGE_DIR_NAME, false, slot)) << "the table is full";
    EXPECT_EQ(slot, -1);

    fx.dir("Busy\\x");
    ASSERT_TRUE(pumpUntil([&] {
        return std::set<WPARAM>(sink.slots.begin(), sink.slots.end()).size() == TChangeHandlerThread::kSlotCount;
    })) << "every slot, the last one included, is part of the wait";
    // The largest slot seen is 62, and the set's size equals kSlotCount, so the table has 63 slots
    // and the last one is watched too.
    EXPECT_EQ(*std::set<WPARAM>(sink.slots.begin(), sink.slots.end()).rbegin(), 62u);

    thread.RemoveAllWatches();
    ASSERT_TRUE(thread.AddWatch(dir, FILE_NOTIFY_CHANGE_DIR_NAME, false, slot));
    EXPECT_EQ(slot, 0) << "room again after removing all";
}

// A writer thread keeps the folder changing while ten threads with eight watches each are built
// and destroyed; each destruction must finish within kQuitWaitMs / 1000 seconds, an integer
// division that rounds down to whole seconds.
TEST_F(ChangeThreadTest, EndsWhileChangesKeepComing) {
    std::string dir = fx.dir("Stream");
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            std::string p = dir + "\\d" + std::to_string(i % 20);
            // When the folder already exists CreateDirectoryA fails and the folder is removed
            // instead, so each of the twenty names keeps flipping between present and absent.
            if (!::CreateDirectoryA(p.c_str(), nullptr)) ::RemoveDirectoryA(p.c_str());
        }
    });
    for (int round = 0; round < 10; ++round) {
        auto thread = std::make_unique<TChangeHandlerThread>(sink.handle(), kChange);
        for (int i = 0; i < 8; ++i) {
            // Left uninitialised: AddWatch writes it on success and it is never read.
            int slot;
            ASSERT_TRUE(thread->AddWatch(dir, FILE_NOTIFY_CHANGE_DIR_NAME, false, slot));
        }
        // Waits until more than the eight watches' worth of messages arrived, or two seconds, so
        // the thread is busy posting when it is destroyed.
        pumpUntil([&] { return sink.slots.size() > 8; }, 2000);
        auto start = Clock::now();
        thread.reset();  // quits, waits for the end, then closes the watches
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(TChangeHandlerThread::kQuitWaitMs / 1000));
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(sink.slots.empty());
}

// AddWatch still succeeds without an owner window; the change made afterwards must then find
// nowhere to be posted and leave the sink empty.
TEST_F(ChangeThreadTest, NoOwnerWindowPostsNothing) {
    TChangeHandlerThread thread(nullptr, kChange);
    int slot;
    ASSERT_TRUE(thread.AddWatch(fx.path(), FILE_NOTIFY_CHANGE_DIR_NAME, true, slot));
    fx.dir("quiet");
    pumpUntil([] { return false; }, 500);
    EXPECT_TRUE(sink.slots.empty());
}

// A drive-letter path yields its letter and colon, a bare "w:" keeps its case, a UNC path yields
// server and share, a UNC root maps to itself, and relative or empty paths give an empty string.
TEST(ExtractFileDrive, DrivesAndShares) {
    struct Case {
        const char* path;
        const char* drive;
    };
    for (Case c : {Case{"C:\\dir\\x", "C:"}, Case{"w:", "w:"}, Case{"\\\\srv\\share\\dir", "\\\\srv\\share"},
                   Case{"\\\\srv\\share", "\\\\srv\\share"}, Case{"relative\\dir", ""}, Case{"", ""}})
        EXPECT_EQ(ExtractFileDrive(c.path), c.drive) << c.path;
}

// ---- the device-change handler ------------------------------------------------------------

struct Listener {
    // Shared by all listeners of a test, so the log shows the order in which they were called.
    std::vector<std::string>* log;
    std::string name;
    // When set, Changed throws after logging, to show that one listener's exception does not stop
    // the others.
    bool raise = false;
    ui::TMessage seen{};
    void Changed(TPTDeviceChangeHandler*, ui::TMessage& m) {
        seen = m;
        log->push_back(name);
        if (raise) throw std::runtime_error("listener " + name + " failed");
    }
    // Unregister is always given a freshly built event here, so the handler must match records by
    // object and member function, not by the event value itself.
    TPTDeviceChangeEvent event() { return TPTDeviceChangeEvent::Of<Listener, &Listener::Changed>(this); }
};

// DeviceChangeNotifier returns the process-wide handler; the message is answered at once with
// DefWindowProc's value, while listeners run on a later loop turn with a message numbered WM_USER
// + 100.
TEST(DeviceChangeHandler, OneInstanceCallsListenersInOrderAndContainsTheirExceptions) {
    TPTDeviceChangeHandler& handler = DeviceChangeNotifier();
    EXPECT_EQ(&handler, &DeviceChangeNotifier()) << "one per process";
    ASSERT_NE(handler.Handle(), nullptr);
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b", true}, c{&log, "c"};
    // The process-wide handler may already hold listeners from other code, so counts are checked
    // against this starting value.
    size_t before = handler.ListenerCount();
    handler.Register(a.event());
    handler.Register(b.event());
    handler.Register(c.event());

    // Only the header: its size, the volume device type and a zero reserved field.
    DEV_BROADCAST_HDR hdr{sizeof hdr, DBT_DEVTYP_VOLUME, 0};
    LRESULT r =
        ::SendMessageA(handler.Handle(), WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(
        r, ::DefWindowProcA(handler.Handle(), WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, reinterpret_cast<LPARAM>(&hdr)))
        << "the system gets the default answer";
    EXPECT_TRUE(log.empty()) << "listeners run one loop turn later";

    // If b's exception is reported in a message box, this thread answers it with OK so the loop
    // below can go on.
    std::thread answer([] {
        auto box = guitest::WaitForMessageBox();
        if (box) guitest::AnswerMessageBox(box, IDOK);
        return box;
    });
    ASSERT_TRUE(pumpUntil([&] { return log.size() >= 3; }));
    answer.join();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"})) << "b's exception did not stop c";
    EXPECT_EQ(c.seen.Msg, WM_USER + 100u);
    EXPECT_EQ(c.seen.WParam, static_cast<WPARAM>(DBT_DEVICEQUERYREMOVE));
    // hdr is still alive on this stack frame; the pointer is compared only as a number.
    EXPECT_EQ(c.seen.LParam, reinterpret_cast<LPARAM>(&hdr)) << "lParam travels as a number";

    // A fresh event for b removes b's record; unregistering a listener that was never added
    // changes nothing, leaving a and c, two more than before.
    handler.Unregister(b.event());
    Listener stranger{&log, "x"};
    handler.Unregister(stranger.event());  // not registered: nothing happens
    EXPECT_EQ(handler.ListenerCount(), before + 2);
    log.clear();
    ::SendMessageA(handler.Handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    ASSERT_TRUE(pumpUntil([&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    handler.Unregister(a.event());
    handler.Unregister(c.event());
    EXPECT_EQ(handler.ListenerCount(), before);
}

// A handler of its own, not the process-wide one; a is registered twice around b, and one
// Unregister removes only the first record, so the call order left is b then a.
TEST(DeviceChangeHandler, UnregisterRemovesTheFirstEqualRecordOnly) {
    TPTDeviceChangeHandler handler;
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    handler.Register(a.event());
    handler.Register(b.event());
    handler.Register(a.event());
    handler.Unregister(a.event());
    ::SendMessageA(handler.Handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    ASSERT_TRUE(pumpUntil([&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

// ---- the tree on a watched fixture drive ------------------------------------------------------

class LiveTreeTest : public ::testing::Test {
protected:
    // 'other' is a second top-level window, created but not shown here; the focus test shows it to
    // take the focus away from the tree.
    void SetUp() override {
        drive = fixtureDrive();
        if (drive.empty()) GTEST_SKIP() << "run through with-drive.sh fixture (ctest does)";
        root = drive + "\\";
        // The fixture drive's root must report as a fixed drive before any tree watches it.
        ASSERT_EQ(::GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_FIXED));
        form.Create({.Caption = "Live tree test", .Left = 40, .Top = 40, .ClientWidth = 420, .ClientHeight = 640});
        form.Show();
        other.Create({.Caption = "Elsewhere", .Left = 500, .Top = 40, .ClientWidth = 200, .ClientHeight = 100});
    }
    // Trees go first so their windows are destroyed before the form they sit in; the root's
    // contents are then deleted so the next test starts on an empty drive.
    void TearDown() override {
        trees.clear();
        form.Destroy();
        other.Destroy();
        removeContents(root);
    }
    // Deletes each entry inside dir but not dir itself; dir must end in a backslash, since entry
    // names are appended to it directly.
    static void removeContents(const std::string& dir) {
        WIN32_FIND_DATAA fd;
        ui::UniqueFind f(::FindFirstFileA((dir + "*").c_str(), &fd));
        if (!f) return;
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(dir + n);
            else
                ::DeleteFileA((dir + n).c_str());
        } while (::FindNextFileA(f.get(), &fd));
    }

    // A tree plus what its OnFillStart handler records; nesting stays -1 until the first fill.
    struct Watched {
        std::unique_ptr<TPTShellTree> tree;
        int refreshes = 0;
        Clock::time_point lastRefresh{};
        int nesting = -1;
    };
    // Each Watched is heap-allocated, so the raw pointer captured by OnFillStart stays valid while
    // trees grows; options are set before Create, and after SetPath the tree already lists root's
    // folders.
    Watched& makeTree(TPTShellTreeOptions options = kDefaultShellTreeOptions, int left = 8) {
        auto w = std::make_unique<Watched>();
        w->tree = std::make_unique<TPTShellTree>();
        Watched* raw = w.get();
        w->tree->SetOptions(options);
        w->tree->Create(form.Handle(), {left, 8, 200, 620});
        w->tree->BaseFolder().SetPath(root);
        // Every fill counts as a refresh, stamps the time and records RevalidateNesting at that
        // moment.
        w->tree->OnFillStart = [raw](TPTCustomShellTree*) {
            ++raw->refreshes;
            raw->lastRefresh = Clock::now();
            raw->nesting = RevalidateNesting();
        };
        trees.push_back(std::move(w));
        return *raw;
    }
    // Names of the root node's direct children only, in the tree's order.
    static std::vector<std::string> texts(TPTCustomShellTree& t) {
        std::vector<std::string> out;
        for (TTreeNode* c = t.RootNode()->GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(c->Text());
        return out;
    }
    static bool shows(TPTCustomShellTree& t, const std::string& name) {
        auto v = texts(t);
        return std::find(v.begin(), v.end(), name) != v.end();
    }
    void idle(int ms) {
        pumpUntil([] { return false; }, ms);
    }
    // Creates or empties the file; the handle closes when f goes out of scope.
    static void touchFile(const std::string& p) {
        ui::UniqueFile f(::CreateFileA(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }

    std::string drive, root;
    ui::Form form, other;
    std::vector<std::unique_ptr<Watched>> trees;
};

// Keep exists before the first fill; five folders made in a burst must appear through exactly one
// fill, starting at least 380 ms after the last change, and a rename and a removal must appear as
// well.
TEST_F(LiveTreeTest, OutsideChangesShowAfterOneDeferredRefreshPerBurst) {
    ::CreateDirectoryA((root + "Keep").c_str(), nullptr);
    Watched& w = makeTree();
    TPTShellTree& t = *w.tree;
    ASSERT_NE(t.ChangeThread(), nullptr) << "Fill starts watching";
    EXPECT_EQ(texts(t), (std::vector<std::string>{"Keep"}));
    t.SetFocus();
    ASSERT_TRUE(pumpUntil([&] { return ::GetFocus() == t.Handle(); }));

    // Reset after setup, so only fills caused by the burst are counted.
    w.refreshes = 0;
    for (int i = 0; i < 5; ++i) ::CreateDirectoryA((root + "Made" + std::to_string(i)).c_str(), nullptr);
    auto lastChange = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return shows(t, "Made4"); }));
    EXPECT_GE(w.lastRefresh - lastChange, std::chrono::milliseconds(380)) << "400 ms with the focus";
    idle(1500);
    EXPECT_EQ(w.refreshes, 1) << "the burst made one Refresh";
    EXPECT_EQ(texts(t), (std::vector<std::string>{"Keep", "Made0", "Made1", "Made2", "Made3", "Made4"}));

    ASSERT_TRUE(::MoveFileA((root + "Made0").c_str(), (root + "Renamed").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return shows(t, "Renamed") && !shows(t, "Made0"); }));
    ASSERT_TRUE(::RemoveDirectoryA((root + "Made1").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return !shows(t, "Made1"); }));
}

// With the focus on the other window, the fill may start no earlier than 1950 ms after the change.
TEST_F(LiveTreeTest, WithoutTheFocusTheDelayIsTwoSeconds) {
    Watched& w = makeTree();
    other.Show();
    ::SetForegroundWindow(other.Handle());
    ::SetFocus(other.Handle());
    ASSERT_TRUE(pumpUntil([&] { return ::GetFocus() != w.tree->Handle(); }));
    w.refreshes = 0;
    ::CreateDirectoryA((root + "Slow").c_str(), nullptr);
    auto lastChange = Clock::now();
    ASSERT_TRUE(pumpUntil([&] { return shows(*w.tree, "Slow"); }));
    EXPECT_GE(w.lastRefresh - lastChange, std::chrono::milliseconds(1950));
    EXPECT_EQ(w.refreshes, 1);
}

// With only folder-name changes watched, a new file causes no fill for 2.5 seconds; once
// non-folders are included and Fill has run, a new file causes exactly one fill, and its name may
// appear with or without its extension.
TEST_F(LiveTreeTest, FileChangesRefreshOnlyWithNonFolders) {
    Watched& w = makeTree();
    w.tree->SetFocus();
    w.refreshes = 0;
    touchFile(root + "plain.txt");
    idle(2500);
    EXPECT_EQ(w.refreshes, 0) << "a file name change is not watched";

    w.tree->SetOptions(kDefaultShellTreeOptions | ptsto(ptstoIncludeNonFolders));
    w.tree->Fill();  // rebuilds the watches with the file-name filter
    w.tree->SetFocus();
    w.refreshes = 0;
    touchFile(root + "second.txt");
    ASSERT_TRUE(pumpUntil([&] { return shows(*w.tree, "second.txt") || shows(*w.tree, "second"); }));
    EXPECT_EQ(w.refreshes, 1);
}

// Turning dynamic refresh off keeps the same thread but no watches, so a new folder stays unseen;
// turning it back on watches again, and the fill caused by Seen also picks up Unseen.
TEST_F(LiveTreeTest, DynamicRefreshOffStopsWatchingButKeepsTheThread) {
    Watched& w = makeTree();
    TChangeHandlerThread* thread = w.tree->ChangeThread();
    ASSERT_NE(thread, nullptr);
    w.tree->SetOptions(kQuietTreeOptions);
    EXPECT_EQ(w.tree->ChangeThread(), thread) << "the thread stays, without watches";
    w.tree->SetFocus();
    w.refreshes = 0;
    ::CreateDirectoryA((root + "Unseen").c_str(), nullptr);
    idle(2500);
    EXPECT_EQ(w.refreshes, 0);
    EXPECT_FALSE(shows(*w.tree, "Unseen"));

    w.tree->SetOptions(kDefaultShellTreeOptions);
    EXPECT_EQ(w.tree->ChangeThread(), thread);
    ::CreateDirectoryA((root + "Seen").c_str(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return shows(*w.tree, "Seen"); })) << "on again: the drives are watched";
    EXPECT_TRUE(shows(*w.tree, "Unseen")) << "the refresh shows every change";
}

// Sent straight to the tree with a quiet tree: the skip flag is used up by one message and starts
// no timer, and a busy menu or drag drops the message.
TEST_F(LiveTreeTest, ChangeMessagesAreSkippedOnceAndDroppedWhileBusy) {
    Watched& w = makeTree(kQuietTreeOptions);
    TPTShellTree& t = *w.tree;
    t.SetSkipNextNotification(true);
    ::SendMessageA(t.Handle(), kChange, 0, 0);
    EXPECT_FALSE(t.SkipNextNotification()) << "consumed by the first message";
    EXPECT_FALSE(t.DelayTimerRunning());

    t.SetMenuOrDragBusy(true);
    ::SendMessageA(t.Handle(), kChange, 3, 0);
    EXPECT_FALSE(t.DelayTimerRunning()) << "dropped while a menu or drag is active";
    t.SetMenuOrDragBusy(false);

    // A pending selection sync, 500 ms away, which the next change message must replace with a
    // refresh.
    t.RestartDelayTimer(kDelaySync, 500);
    ::SendMessageA(t.Handle(), kChange, 0, 0);
    EXPECT_TRUE(t.DelayTimerRunning());
    EXPECT_EQ(t.DelayTag(), kDelayRefresh) << "a change replaces a pending selection sync";
    w.refreshes = 0;
    ASSERT_TRUE(pumpUntil([&] { return w.refreshes == 1; }));
    EXPECT_EQ(t.DelayTag(), kDelayNone);
}

// A change message is queued and the tree destroyed before it is handled; the thread ends with the
// window, later changes and loop turns must pass without effect, and the handle must be gone once
// the tree is freed.
TEST_F(LiveTreeTest, DestroyingTheTreeWithAChangeQueuedIsHarmless) {
    Watched& w = makeTree();
    HWND h = w.tree->Handle();
    ::CreateDirectoryA((root + "Late").c_str(), nullptr);
    ::PostMessageA(h, kChange, 0, 0);
    w.tree->Destroy();
    EXPECT_EQ(w.tree->ChangeThread(), nullptr) << "the thread ends with the window it posts to";
    ::CreateDirectoryA((root + "Later").c_str(), nullptr);
    idle(500);
    trees.clear();
    idle(300);
    EXPECT_FALSE(::IsWindow(h));
}

// Quiet options leave the change thread without watches, so only the broadcasts below can make
// these trees fill.
TEST_F(LiveTreeTest, DeviceArrivalRefreshesEveryTreeAtOnce) {
    Watched& a = makeTree(kQuietTreeOptions, 8);
    Watched& b = makeTree(kQuietTreeOptions, 212);
    ::CreateDirectoryA((root + "Stick").c_str(), nullptr);
    DEV_BROADCAST_VOLUME vol{};
    vol.dbcv_size = sizeof vol;
    vol.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // Bit 'W' - 'A' = 22 marks drive W:, so the mask is 1u << 22.
    vol.dbcv_unitmask = 1u << ('W' - 'A');
    // Sends to every top-level window and gives up on a hung one, waiting up to 10 seconds for
    // each.
    auto broadcast = [&](WPARAM event) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&vol), SMTO_ABORTIFHUNG,
                              10000, &result);
    };
    // Query-remove, remove-pending and config-change must cause no fill in either tree.
    for (WPARAM ignored : {DBT_DEVICEQUERYREMOVE, DBT_DEVICEREMOVEPENDING, DBT_CONFIGCHANGED}) {
        a.refreshes = b.refreshes = 0;
        broadcast(ignored);
        idle(500);
        EXPECT_EQ(a.refreshes + b.refreshes, 0) << "event " << ignored;
    }
    EXPECT_FALSE(shows(*a.tree, "Stick"));

    // Arrival and remove-complete make each tree fill once, at once rather than through the delay
    // timer, inside the revalidation counter, which is back to 0 afterwards.
    for (WPARAM event : {DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE}) {
        a.refreshes = b.refreshes = 0;
        a.nesting = b.nesting = -1;
        broadcast(event);
        ASSERT_TRUE(pumpUntil([&] { return a.refreshes == 1 && b.refreshes == 1; })) << "event " << event;
        EXPECT_EQ(a.nesting, 1) << "the refresh runs inside the revalidation counter";
        EXPECT_EQ(b.nesting, 1);
        EXPECT_EQ(RevalidateNesting(), 0);
        EXPECT_FALSE(a.tree->DelayTimerRunning()) << "at once, not through the delay timer";
    }
    EXPECT_TRUE(shows(*a.tree, "Stick"));
    EXPECT_TRUE(shows(*b.tree, "Stick"));
}

}  // namespace
