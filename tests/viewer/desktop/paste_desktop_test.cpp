// Pasting from another program that serves the clipboard badly, by real keys
// in the Open dialog's name field: an owner that never answers, one that
// drips an endless incremental transfer and one that floods it. The paste
// ends within seconds whatever the owner does, takes no more than a paste
// may hold, and the keys typed while it waits reach the field after it.
#include "desktop.h"

#include <algorithm>

#include "tests/platform/ui/selection_owner.h"

namespace paste_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Viewer;
using z5desk::WaitFor;

using Clock = std::chrono::steady_clock;
using Report = z5test::SelectionOwnerReport;

constexpr long long kChunk = 256 * 1024; // of a flooding owner
// How long a paste keeps a transfer going at most, whatever the owner does:
// its three seconds, with room for a machine under load; and with the keys
// typed after it.
constexpr double kTransferSeconds = 6;
constexpr auto kPasteEnds = std::chrono::seconds(10);

class PasteDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }

    // Ctrl+V in the Open dialog's name field with "keep" typed into it, once
    // another program holds the clipboard and serves it as the mode says.
    bool Paste(Viewer& viewer, const char* mode) {
        if (!viewer.Frame()) return false;
        d.Key(XK_F3);
        if (!viewer.WaitForDialog()) return false;
        d.Type("keep"); // in place of the selected name
        if (!StartOwner(mode)) return false;
        d.Key(XK_v, {XK_Control_L});
        return true;
    }
    // Another program takes the clipboard and serves it as the mode says;
    // true once the display names it the owner.
    bool StartOwner(const char* mode) {
        const Atom clipboard = d.A("CLIPBOARD");
        const ::Window before = XGetSelectionOwner(d.display(), clipboard);
        owner_ = std::make_unique<z5test::Child>(Z5_SELECTION_OWNER, std::vector<std::string>{mode, "clipboard"},
                                                 dir.file("owner.err"), std::vector<std::string>{"DISPLAY=" + d.name()},
                                                 dir.file("owner.out"));
        foreign_ = 0;
        return WaitFor([&] { return (foreign_ = XGetSelectionOwner(d.display(), clipboard)) != before; }, 10000) &&
               foreign_ != None;
    }
    // Ends the owner (when the viewer has not taken the clipboard from it)
    // and reads what it did.
    Report StopOwner() {
        owner_->Stop();
        return Report::Read(dir.file("owner.out"));
    }
    // The field's text: Ctrl+A and Ctrl+C in it, and the clipboard read as
    // another program reads it, once the viewer holds it. These keys wait
    // behind a paste under way, so this also says when the paste ended.
    std::string FieldText() {
        d.Key(XK_a, {XK_Control_L});
        d.Key(XK_c, {XK_Control_L});
        const Atom clipboard = d.A("CLIPBOARD");
        if (!WaitFor([&] { return XGetSelectionOwner(d.display(), clipboard) != foreign_; }, 30000))
            return "(the viewer did not take the clipboard)";
        const ::Window w = XCreateSimpleWindow(d.display(), d.root(), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = d.A("PASTE_TEST");
        XConvertSelection(d.display(), clipboard, d.A("UTF8_STRING"), property, w, CurrentTime);
        XFlush(d.display());
        std::string text = "(no answer)";
        XEvent e;
        if (WaitFor([&] { return XCheckTypedWindowEvent(d.display(), w, SelectionNotify, &e) != 0; }, 10000)) {
            text = e.xselection.property == None ? "(refused)" : d.Text(w, property);
        }
        XDestroyWindow(d.display(), w);
        return text;
    }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    std::unique_ptr<z5test::Child> owner_;
    ::Window foreign_ = 0;
};

// An owner that never answers, and one that drips an endless transfer (16
// bytes every 0.9 s): the paste gives up, within a second or by its
// deadline, the field keeps its text, the keys typed while it waited follow
// in the field, and Escape then closes the dialog at once.
TEST_F(PasteDesktop, KeysTypedWhileAPasteWaitsAreKeptAndTheFieldKeepsItsText) {
    struct Case {
        const char* mode;
        const char* typed;
        long mostSent; // chunks in the seconds of the paste
    };
    for (const Case& c : {Case{"silent", "zz", 0}, Case{"drip", "z", 5}}) {
        SCOPED_TRACE(c.mode);
        Viewer viewer(dir);
        ASSERT_TRUE(Paste(viewer, c.mode)) << viewer.Errors();
        const auto start = Clock::now();
        d.Type(c.typed);
        EXPECT_EQ(FieldText(), std::string("keep") + c.typed);
        EXPECT_LT(Clock::now() - start, kPasteEnds);
        const Report r = StopOwner();
        EXPECT_EQ(r.requests, 1) << "the owner was asked";
        EXPECT_LE(r.sent, c.mostSent);
        EXPECT_LT(r.seconds, kTransferSeconds);
        d.Key(XK_Escape);
        EXPECT_TRUE(WaitFor([&] { return viewer.Others().empty(); }, 2000));
    }
}

// An endless incremental transfer of 256 KiB chunks as fast as they are
// taken: the paste asks for no more than the field can take (four bytes a
// character and a megabyte beside for what it drops) and fills it to its
// limit, however busy the machine. (A transfer up to the paste's own limit
// of 64 MB could miss the deadline there and leave the field as it was,
// telling nothing.)
TEST_F(PasteDesktop, AnEndlessFloodStopsAtWhatTheFieldTakesWithinSeconds) {
    Viewer viewer(dir);
    ASSERT_TRUE(Paste(viewer, "flood")) << viewer.Errors();
    const std::string text = FieldText();
    const Report r = StopOwner();
    EXPECT_EQ(r.requests, 1);
    EXPECT_LT(r.seconds, kTransferSeconds);
    // The text pasted at the caret after "keep", up to the field's limit.
    const bool filled = text.size() > 4 && text.compare(0, 4, "keep") == 0 &&
                        std::all_of(text.begin() + 4, text.end(), [](char c) { return c == 'x'; });
    EXPECT_TRUE(filled) << text.size() << " characters: " << text.substr(0, 40);
    EXPECT_LE(r.sent * kChunk, (long long)text.size() * 4 + (1 << 20) + kChunk)
        << "chunks asked for past what the field takes";
    d.Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return viewer.Others().empty(); }, 2000));
}

} // namespace

} // namespace paste_desktop_test
