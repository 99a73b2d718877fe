// The document-management provider client against the scripted test
// provider: when a provider is used at all, the calls it sees and their
// order, the sinks it calls back, access modes, and providers that misbehave.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "documents/open_save_provider.h"
#include "platform/ole/automation.h"
#include "platform/resources/codepage.h"
#include "system/folder_options.h"
#include "tests/documents/docs/docs_fixture.h"
#include "tests/gui/dialogs/dialog_fixture.h"
#include "tests/support/test_provider.h"

namespace provider_client_test {

using doctest::BoxRecorder;
using doctest::TestDoc;
using doctest::TestReader;

namespace {

// SetUp registers the scripted server under this identifier. The tests also expect it back from
// GetProviderID and in the calls made while a saved document is read.
constexpr const char* kProgId = "Test.OpenSaveProvider";

using dialogs_test::MainLog;

// A document with one title-block cell, 1.
class StampDoc : public TestDoc {
public:
    bool IsSupportStampAttribute(long cell) override { return cell == 1; }
    // A refused cell leaves the text alone and returns false; the document sink turns that into an
    // empty string, as the sink test sees for cell 2.
    bool GetStampAttribute(long cell, std::string& text) override {
        if (cell != 1) return false;
        text = cell1;
        return true;
    }
    bool SetStampAttribute(long cell, const std::string& text) override {
        if (cell != 1) return false;
        cell1 = text;
        return true;
    }
    std::string cell1 = plat::Utf8ToCodePage("Вал"); // texts are the code page's here
};

// Runs each test with a main window and a registered, marked and configured test provider. Nothing
// is bound in SetUp: the client binds on its first call, so a test can set its script, or change
// the options, before that.
class ProviderClient : public dialogs_test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Five seconds in place of the five minutes TearDown sets again, so a provider that stops
        // answering cannot hold up the run.
        plat::CoSetCallTimeout(5000);
        z5test::TestProvider::Register(kProgId, z5test::TestProvider::kClsid, Z5_TEST_PROVIDER);
        Mark(z5test::TestProvider::kClsid);
        Configure(true, kProgId);
    }
    void TearDown() override {
        // False only drops the bound provider and lets the next test bind again; true would leave
        // the client without one for the rest of the process.
        OpenSaveProvider_Release(false);
        Configure(false, "");
        plat::CoSetCallTimeout(5 * 60 * 1000);
        MainWindowTest::TearDown();
    }

    // The client starts only classes that carry this subkey, so registering the server is not
    // enough by itself.
    static void Mark(const std::string& clsid) {
        plat::RegKey key;
        plat::RegKey::Create(plat::RegRoot::ClassesRoot, "CLSID\\" + clsid + "\\" + kProviderMarker, key);
    }
    // Sets the options and nothing else. A test that has already bound a provider calls
    // OpenSaveProvider_Release(false) as well, so that the next call binds by the new identifier.
    static void Configure(bool use, const char* progId) {
        FileOpt::opt->useProvider = use;
        FileOpt::opt->provider = progId;
    }
    // The log lines that start with one of the prefixes, in order.
    std::vector<std::string> Log(std::initializer_list<const char*> prefixes = {}) const {
        std::vector<std::string> out;
        for (const std::string& l : provider.Log()) {
            bool keep = prefixes.size() == 0;
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test. "ZGOSP_Save" therefore picks both ZGOSP_SaveName and
            // ZGOSP_SaveNameDoc.
            for (const char* p : prefixes) keep = keep || l.rfind(p, 0) == 0;
            if (keep) out.push_back(l);
        }
        return out;
    }

    z5test::TestProvider provider;
};

// What every function answers without a provider.
void ExpectEveryFallback(const char* why) {
    SCOPED_TRACE(why);
    char buffer[8] = "keep";
    EXPECT_EQ(OpenSaveProvider_OpenFile(buffer, sizeof buffer, "a.zdr", true), -1);
    EXPECT_EQ(OpenSaveProvider_OpenFiles(buffer, sizeof buffer, nullptr, true), -1);
    EXPECT_EQ(OpenSaveProvider_SaveFile(buffer, sizeof buffer, "a.zdr", nullptr), -1);
    // Must come before the two calls below that write to the buffer: it shows that an answer of -1
    // leaves the caller's text untouched.
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(OpenSaveProvider_GetAccessMode("/docs/a.zdr"), 0);
    EXPECT_TRUE(IsEnableAccesToFile("/docs/a.zdr", true));
    EXPECT_FALSE(OpenSaveProvider_IsProvided("/docs/a.zdr"));
    EXPECT_FALSE(OpenSaveProvider_JustClose("/docs/a.zdr"));
    // False means there is no provider at all; a bound provider that lacks this method gives true,
    // as AProviderWithoutNamesGetsEveryFallback checks.
    EXPECT_FALSE(OpenSaveProvider_SetAccessToOpenedDocument("/docs/a.zdr", true));
    EXPECT_FALSE(OpenSaveProvider_IsEnableTuning(nullptr));
    OpenSaveProvider_StartOpenDocument("/docs/long-name.zdr", buffer, sizeof buffer, false);
    EXPECT_STREQ(buffer, "/docs/l"); // cut to size - 1
    // The extension is lost to the buffer size, not to the conversion: 8 bytes hold 7 characters
    // and the terminator, which is exactly "/docs/b". With 32 bytes the title keeps its extension.
    OpenSaveProvider_ConvertTitle("/docs/b.zdr", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/docs/b");
}

TEST_F(ProviderClient, WithoutAUsableProviderEveryFunctionActsAsWithoutOne) {
    // These answers differ from the fallbacks, for example access mode 3 against 0, so a provider
    // used by mistake would fail the checks. "persist" makes the client call InitNew ahead of
    // SetSink.
    provider.Script({"persist", "ZGOSP_SetSink b:1", "ZGOSP_OpenName i2:1", "ZGOSP_GetAccessMode i2:3",
                     "ZGOSP_IsProvided b:1"});
    Configure(true, "");
    ExpectEveryFallback("empty identifier");
    Configure(true, "No.Such.Provider");
    ExpectEveryFallback("missing server");
    OpenSaveProvider_Release(false);
    // A class without the provider marker is never started.
    z5test::TestProvider::Register("Unmarked.Class", "{00000000-0000-0000-0000-0000000000AA}",
                                   Z5_TEST_PROVIDER);
    Configure(true, "Unmarked.Class");
    ExpectEveryFallback("unmarked class");
    EXPECT_TRUE(Log().empty());

    // Released with false: the next call binds the identifier then set.
    OpenSaveProvider_Release(false);
    Configure(true, kProgId);
    EXPECT_EQ(OpenSaveProvider_GetAccessMode("/docs/a.zdr"), 3);
    EXPECT_EQ(Log({"InitNew", "ZGOSP_SetSink"}),
              (std::vector<std::string>{"InitNew", "ZGOSP_SetSink d:obj"}));
}

TEST_F(ProviderClient, SavingAndOpeningAFileGoThroughTheProviderInOrder) {
    const std::string path = provider.dir().file("a.zdr");
    // Names missing from a script leave no line in the log, so the script also decides which calls
    // the comparison below can see.
    provider.Script({"ZGOSP_SetSink b:1", "ZGOSP_IsProvided b:1", "ZGOSP_IsRelationSupport b:1",
                     "ZGOSP_SaveRelation s:rel-1", "ZGOSP_GetProviderID s:" + std::string(kProgId),
                     "ZGOSP_JustSave b:1"});
    {
        TestDoc doc;
        doc.externals = {"/lib/s.lcs"};
        doc.ChangeFileName(path);
        ASSERT_TRUE(doctest::WriteDoc(doc, path));
    }
    // Each external file is asked about and then related to the document, and a last SaveRelation
    // with an empty name follows the list. The answers "rel-1" and the provider's identifier are
    // not in the next script, yet they turn up again when the file is read.
    EXPECT_EQ(Log(), (std::vector<std::string>{"ZGOSP_SetSink d:obj", "ZGOSP_IsProvided s:" + path,
                                               "ZGOSP_IsRelationSupport", "ZGOSP_IsProvided s:/lib/s.lcs",
                                               "ZGOSP_SaveRelation s:" + path + " s:/lib/s.lcs",
                                               "ZGOSP_SaveRelation s:" + path + " s:", "ZGOSP_GetProviderID",
                                               "ZGOSP_JustSave s:" + path + " d:obj"}));

    // Opened anew, in a process that meets the provider first.
    OpenSaveProvider_Release(false);
    // ZGOSP_Name has no value here, so reading it gives back the name the client has just put;
    // that is why OpenFile returns the path it was given.
    provider.Script({"persist", "ZGOSP_SetSink b:1", "ZGOSP_OpenName i2:1", "ZGOSP_Name",
                     "ZGOSP_JustOpen b:1", "ZGOSP_JustClose b:1", "ZGOSP_IsRelationSupport b:1",
                     "ZGOSP_IsProviderID b:1", "ZGOSP_OpenRelation b:1"});
    provider.ClearLog();
    char buffer[300] = "";
    ASSERT_EQ(OpenSaveProvider_OpenFile(buffer, sizeof buffer, path.c_str(), true), 1);
    EXPECT_EQ(std::string(buffer), path);
    // This notice is there without pumping messages, unlike the direct access notice of the
    // document sink test, which is posted.
    ASSERT_EQ(MainLog().size(), 1u);
    EXPECT_EQ(MainLog()[0], (dialogs_test::Notice{WM_Z5_PROVIDER_OPEN, 4, 0}));
    {
        // The scope destroys the document before the log is compared, since the last line expected
        // there is its JustClose.
        std::unique_ptr<ZorvenDocument> read;
        {
            TestReader reader(buffer, sdtNone, true);
            read.reset(reader.ReadDocument());
            ASSERT_NE(read, nullptr);
        }
        // The name is set only after reading: the OpenRelation calls carry an empty document name,
        // while JustOpen carries the path.
        read->ChangeFileName(buffer); // as the viewer names what it opened
    }
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"InitNew", "ZGOSP_SetSink d:obj", "put ZGOSP_Name s:" + path,
                                        "ZGOSP_OpenName b:1", "get ZGOSP_Name", "ZGOSP_IsRelationSupport",
                                        "ZGOSP_IsProviderID s:" + std::string(kProgId),
                                        "ZGOSP_OpenRelation s: s:/lib/s.lcs s:rel-1",
                                        "ZGOSP_OpenRelation s: s: s:", "ZGOSP_JustOpen s:" + path + " d:obj",
                                        "ZGOSP_JustClose s:" + path}));
}

TEST_F(ProviderClient, SavingAsksForTheNameWithOrWithoutADocument) {
    provider.Script({"ZGOSP_SetSink b:1", "ZGOSP_SaveName i2:1", "ZGOSP_SaveNameDoc i2:1",
                     "ZGOSP_Name s:/pdm/b.zdr", "ZGOSP_JustSave b:1"});
    // Six bytes keep five characters and the terminator, so the provider's "/pdm/b.zdr" comes back
    // as "/pdm/" while the call still returns 1.
    char buffer[6] = "";
    {
        StampDoc doc;
        EXPECT_EQ(OpenSaveProvider_SaveFile(buffer, sizeof buffer, "a.zdr", &doc), 1);
        EXPECT_STREQ(buffer, "/pdm/");
        const std::string path = provider.dir().file("b.zdr");
        // JustSave reports the path really written, in the test's own folder, and not the name the
        // provider proposed just before.
        ASSERT_TRUE(doctest::WriteDoc(doc, path));
        // Without a document the client calls ZGOSP_SaveName instead of ZGOSP_SaveNameDoc, and a
        // null name is put as an empty string.
        EXPECT_EQ(OpenSaveProvider_SaveFile(buffer, sizeof buffer, nullptr, nullptr), 1);
        EXPECT_EQ(Log({"put", "get", "ZGOSP_Save", "ZGOSP_JustSave"}),
                  (std::vector<std::string>{"put ZGOSP_Name s:a.zdr", "ZGOSP_SaveNameDoc d:obj",
                                            "get ZGOSP_Name", "ZGOSP_JustSave s:" + path + " d:obj",
                                            "put ZGOSP_Name s:", "ZGOSP_SaveName", "get ZGOSP_Name"}));
    }
    // Cancelled in the provider: the buffer keeps what it had.
    provider.Script({"ZGOSP_SaveName i2:0"});
    // Drops the provider bound under the earlier script, so that the next call binds one that
    // answers by the new script.
    OpenSaveProvider_Release(false);
    std::strcpy(buffer, "keep");
    EXPECT_EQ(OpenSaveProvider_SaveFile(buffer, sizeof buffer, "a.zdr", nullptr), 0);
    EXPECT_STREQ(buffer, "keep");
    // An empty name calls nothing.
    provider.ClearLog();
    OpenSaveProvider_JustOpen("", nullptr);
    OpenSaveProvider_JustSave(nullptr, nullptr);
    EXPECT_TRUE(Log().empty());
}

TEST_F(ProviderClient, AProviderWithoutNamesGetsEveryFallback) {
    // The server starts and binds but offers none of the methods, a different case from having no
    // provider: CurrentOpenSaveProvider is not null and IsBound is true below.
    provider.Script({});
    char buffer[32] = "keep";
    EXPECT_EQ(OpenSaveProvider_OpenFile(buffer, sizeof buffer, "a.zdr", true), -1);
    EXPECT_EQ(OpenSaveProvider_SaveFile(buffer, sizeof buffer, "a.zdr", nullptr), -1);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(OpenSaveProvider_GetAccessMode("/a.zdr"), 0);
    EXPECT_FALSE(OpenSaveProvider_IsProvided("/a.zdr"));
    // A bound provider without this method counts as agreement, whereas with no provider the
    // answer is false.
    EXPECT_TRUE(OpenSaveProvider_SetAccessToOpenedDocument("/a.zdr", true));
    OpenSaveProvider_StartOpenDocument("/a.zdr", buffer, sizeof buffer, false);
    EXPECT_STREQ(buffer, "/a.zdr");
    OpenSaveProvider_ConvertTitle("/b.zdr", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/b.zdr");
    OpenSaveProvider* p = CurrentOpenSaveProvider();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsBound());
    // With no answer from the provider, the configured identifier stands in for its own. The
    // comparison is exact, so the lower-case spelling is refused.
    EXPECT_EQ(p->GetProviderID(), kProgId);
    EXPECT_TRUE(p->IsProviderID(kProgId));
    EXPECT_FALSE(p->IsProviderID("test.opensaveprovider"));
    EXPECT_EQ(p->SaveRelation("/a.zdr", "/b.lcs"), "");
    EXPECT_FALSE(p->IsRelationSupport());
    EXPECT_TRUE(Log().empty());
}

TEST_F(ProviderClient, TemporaryProvidersAreSetUpAndShutDownAroundTheirCall) {
    provider.Script(
        {"ZGOSP_SetSink b:1", "ZGOSP_Shutdown b:1", "ZGOSP_IsEnableTuning b:1", "ZGOSP_Tuning b:1"});
    // With providers switched off in the options, only the identifier passed to the call can lead
    // to one. Each call then binds, sets the sink, does its work, shuts down and releases, which
    // gives two full rounds in the log; the missing server adds no line.
    Configure(false, "");
    EXPECT_TRUE(OpenSaveProvider_IsEnableTuning(kProgId));
    EXPECT_TRUE(OpenSaveProvider_Tuning(nullptr, kProgId));
    EXPECT_FALSE(OpenSaveProvider_IsEnableTuning("No.Such.Provider"));
    EXPECT_EQ(Log(), (std::vector<std::string>{"ZGOSP_SetSink d:obj", "ZGOSP_IsEnableTuning",
                                               "ZGOSP_Shutdown", "released", "ZGOSP_SetSink d:obj",
                                               "ZGOSP_Tuning i4:0", "ZGOSP_Shutdown", "released"}));
}

TEST_F(ProviderClient, TheProviderSinkAnswersDuringTheProvidersCall) {
    // A "call" line makes the provider call the named sink method back while it is still inside
    // ZGOSP_IsProvided, so the client has to serve incoming calls while it waits for its own
    // answer.
    provider.Script(
        {"ZGOSP_SetSink b:1", "ZGOSP_IsProvided b:1", "call ZGOSP_IsProvided ZGOSPSink_GetDocTypes",
         "call ZGOSP_IsProvided ZGOSPSink_GetFilter", "call ZGOSP_IsProvided ZGOSPSink_GetEnPreview",
         "call ZGOSP_IsProvided ZGOSPSink_GetAttrDescription i:0",
         "call ZGOSP_IsProvided ZGOSPSink_GetAttrDescription i:28",
         "call ZGOSP_IsProvided ZGOSPSink_GetAttrDescription i:29",
         "call ZGOSP_IsProvided ZGOSPSink_GetAttrDescription i:-1",
         "call ZGOSP_IsProvided ZGOSPSink_IsDocEditing s:/a.zdr",
         "call ZGOSP_IsProvided ZGOSPSink_GetAttrDescription s:wrong type"});
    OpenSaveProvider_SetParam("*.zdr;*.zfr", true);
    EXPECT_TRUE(OpenSaveProvider_IsProvided("/a.zdr"));
    // No release in between: the sink already handed over must answer with the new filter and
    // preview flag in the second round.
    OpenSaveProvider_SetParam("zdr", false);
    EXPECT_TRUE(OpenSaveProvider_IsProvided("/a.zdr"));
    // The answers of one call, with the dialog's document kinds, filter and preview flag.
    auto round = [](const std::string& types, const std::string& filter, const char* preview) {
        // The attribute index runs from 0 to 28. Both 29 and -1 give an empty string, while an
        // argument of the wrong type makes the call itself fail.
        return std::vector<std::string>{"sink ZGOSPSink_GetDocTypes -> s:" + types,
                                        "sink ZGOSPSink_GetFilter -> s:" + filter,
                                        std::string("sink ZGOSPSink_GetEnPreview -> ") + preview,
                                        "sink ZGOSPSink_GetAttrDescription -> s:Наименование изделия|1|",
                                        "sink ZGOSPSink_GetAttrDescription -> s:Код ОКП|53|",
                                        "sink ZGOSPSink_GetAttrDescription -> s:",
                                        "sink ZGOSPSink_GetAttrDescription -> s:",
                                        "sink ZGOSPSink_IsDocEditing -> b:0",
                                        "sink ZGOSPSink_GetAttrDescription -> failed"};
    };
    // Types follow the extensions in the filter: zdr gives C and zfr gives D, with or without the
    // "*." in front, as the second round shows for plain "zdr".
    std::vector<std::string> want = round("CD", "*.zdr;*.zfr", "b:1");
    for (std::string& line : round("C", "zdr", "b:0")) want.push_back(line);
    EXPECT_EQ(Log({"sink"}), want);
    EXPECT_EQ(OSProviderSink::DocTypes(""), "");
    EXPECT_EQ(OSProviderSink::DocTypes("*.zdw"), "E");
}

TEST_F(ProviderClient, DocumentSinksSpeakForTheirDocumentOnlyWhileItLives) {
    provider.Script({"ZGOSP_SetSink b:1", "ZGOSP_JustOpen b:1", "ZGOSP_IsProvided b:1",
                     "call ZGOSP_IsProvided ZGDocSink_IsSupportAttribute i:1",
                     "call ZGOSP_IsProvided ZGDocSink_GetAttribute i:1",
                     "call ZGOSP_IsProvided ZGDocSink_GetAttribute i:2",
                     "call ZGOSP_IsProvided ZGDocSink_SetDirectAccessMode i:2"});
    // Held by pointer so that the test can destroy it halfway while the provider still has its
    // sink.
    auto doc = std::make_unique<StampDoc>();
    OpenSaveProvider_JustOpen("/a.zdr", doc.get());
    EXPECT_TRUE(OpenSaveProvider_IsProvided("/a.zdr"));
    ASSERT_EQ(MainLog().size(), 0u); // posted, not yet handled
    plat::PumpWaitingMessages();
    ASSERT_EQ(MainLog().size(), 1u);
    // The message carries the requested mode, 2, and the address of the document, so it must not
    // be sent for a document that is gone; the second round checks that nothing is posted.
    EXPECT_EQ(MainLog()[0],
              (dialogs_test::Notice{WM_Z5_DIRECT_ACCESS, 2, reinterpret_cast<plat::LPARAM>(doc.get())}));
    // The provider keeps the sink; the document goes.
    doc.reset();
    MainLog().clear();
    // The same four callbacks run again, now without a document: support is denied, both texts are
    // empty and the mode is refused, but none of the calls fails.
    EXPECT_TRUE(OpenSaveProvider_IsProvided("/a.zdr"));
    plat::PumpWaitingMessages();
    EXPECT_TRUE(MainLog().empty());
    EXPECT_EQ(Log({"sink"}), (std::vector<std::string>{
                                 "sink ZGDocSink_IsSupportAttribute -> b:1",
                                 "sink ZGDocSink_GetAttribute -> s:Вал",
                                 "sink ZGDocSink_GetAttribute -> s:",
                                 "sink ZGDocSink_SetDirectAccessMode -> b:1",
                                 "sink ZGDocSink_IsSupportAttribute -> b:0",
                                 "sink ZGDocSink_GetAttribute -> s:",
                                 "sink ZGDocSink_GetAttribute -> s:",
                                 "sink ZGDocSink_SetDirectAccessMode -> b:0",
                             }));
    // Without a main window the mode is refused.
    plat::SetAppMainWindow(nullptr);
    // This document stays alive through the call, so the refusal comes from the missing window and
    // not from a dead document.
    StampDoc other;
    provider.ClearLog();
    OpenSaveProvider_JustOpen("/b.zdr", &other);
    EXPECT_TRUE(OpenSaveProvider_IsProvided("/b.zdr"));
    EXPECT_EQ(Log({"sink ZGDocSink_SetDirectAccessMode"}),
              (std::vector<std::string>{"sink ZGDocSink_SetDirectAccessMode -> b:0"}));
}

TEST_F(ProviderClient, AccessModesRefuseWithTheFileNamed) {
    BoxRecorder boxes;
    // Mode 1 allows reading and refuses writing. Of the three calls below, only the two about
    // writing show a box, hence two texts.
    provider.Script({"ZGOSP_GetAccessMode i2:1"});
    EXPECT_TRUE(IsEnableAccesToFile("/docs/a.zdr", false));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(IsEnableAccesToFile("/docs/a.zdr", true));
    EXPECT_FALSE(OpenSaveProvider_CheckBeforeWrite("/docs/a.zdr"));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0],
              std::string("Доступ к файлу\n/docs/a.zdr\nустановленный системой управления документами - "
                          "только на чтение"));
    OpenSaveProvider_Release(false);
    provider.Script({"ZGOSP_GetAccessMode i2:3"});
    boxes.texts.clear();
    EXPECT_FALSE(IsEnableAccesToFile("/docs/b.zdr", false));
    EXPECT_FALSE(IsEnableAccesToFile("/docs/b.zdr", true));
    ASSERT_EQ(boxes.texts.size(), 2u);
    // The second text comes from the request to write: under mode 3 it says that access is
    // forbidden, not that the file is read-only.
    EXPECT_EQ(boxes.texts[1],
              std::string("Доступ к файлу\n/docs/b.zdr\nзапрещен системой управления документами"));
}

TEST_F(ProviderClient, MisbehavingProvidersGiveFallbacksWithoutHanging) {
    // The limit has to stay well below the two seconds allowed further down: a call that hangs is
    // given up after 700 ms, which leaves room for the rest of the work.
    plat::CoSetCallTimeout(700);
    struct Case {
        const char* answer;
    } cases[] = {{"die"},   {"garbage"}, {"huge"},           {"hang"},
                 {"flood"}, {"badobj"},  {"s:not a number"}, {"b:1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        provider.Script(
            {"ZGOSP_SetSink b:1", std::string("ZGOSP_OpenName ") + c.answer, "ZGOSP_GetAccessMode i2:3"});
        char buffer[32] = "keep";
        // b:1 is a bool where a number is due: converted as automation does, to -1.
        EXPECT_EQ(OpenSaveProvider_OpenFile(buffer, sizeof buffer, "a.zdr", true), -1);
        EXPECT_STREQ(buffer, "keep");
        auto start = std::chrono::steady_clock::now();
        // The result is ignored because it depends on what state the bad answer left the provider
        // in; what counts is that the next call returns in time.
        OpenSaveProvider_GetAccessMode("/a.zdr");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // Each case must bind anew, or a provider that died or hung would carry over into the next
        // one.
        OpenSaveProvider_Release(false);
    }
}

// Released for good, the client stays without a provider for the rest of the
// process: a suite of its own, so that it runs in a process of its own, after
// every other case when the whole program runs.
class ProviderClientReleased : public ProviderClient {};

TEST_F(ProviderClientReleased, ReleasedForGoodConfigurationNoLongerMatters) {
    provider.Script({"persist", "ZGOSP_SetSink b:1", "ZGOSP_GetAccessMode i2:3"});
    // Shows that the provider was bound and answering, so the fallbacks at the end are due to the
    // release and not to a failed start.
    EXPECT_EQ(OpenSaveProvider_GetAccessMode("/docs/a.zdr"), 3);
    OpenSaveProvider_Release(true);
    // ZGOSP_Shutdown is not in the script and leaves no line, so the single line counted is
    // "released".
    EXPECT_EQ(Log({"ZGOSP_Shutdown", "released"}).size(), 1u); // the object went
    // The same valid identifier as in SetUp, which after a release with false would bind again.
    Configure(true, kProgId);
    ExpectEveryFallback("released for good");
}

} // namespace

}  // namespace provider_client_test
