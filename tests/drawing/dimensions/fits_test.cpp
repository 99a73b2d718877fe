/*
 * Checks how fit deviations are found, from the library file through the bank to a single table.
 * FitsLibrary supplies a library for the test, OpenQualityLib opens it, and GrQualityBank searches
 * it and keeps the table it read last. The bank and the library path are shared state, so the
 * tests set up their library before they ask for the bank. The rest covers failed opening, its
 * messages and the stream form of a table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "drawing/dimensions/fits.h"
#include "tests/drawing/dimensions/dim_fixture.h"
#include "platform/ui/message_box.h"
#include "tests/drawing/model/model_fixture.h"

namespace fits_test {

using namespace dim_test;

namespace {

TEST(GrQualityBank, RangesOfTheRecords) {
    FitsLibrary lib({{1, 1, "r", {{0, 3, 1.0f, -1.0f}, {3, 6, 2.0f, -2.0f}}}});
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    struct Case {
        double size;
        // Zero marks a size with no answer, so no record of the test library may have 0 as its
        // upper deviation.
        double upper; // 0: none
    } cases[] = {{3, 1}, {3.004, 1}, {3.006, 2}, {-0.004, 1}, {-0.006, 0}, {6.005, 2}, {6.006, 0}};
    // Borders have a slack of 0.005: 3.004 still belongs to the record up to 3 while 3.006 takes
    // the next one, and -0.004 counts as 0.
    for (const Case& c : cases) {
        double u = 0, l = 0;
        EXPECT_EQ(bank->GetDefects("r", c.size, u, l), c.upper != 0) << c.size;
        if (c.upper != 0) { EXPECT_EQ(u, c.upper) << c.size; }
    }
    double u = 0, l = 0;
    // NaN fails ordinary range comparisons and 1e300 fits no integer type, so both must end as not
    // found.
    EXPECT_FALSE(bank->GetDefects("r", NAN, u, l));
    EXPECT_FALSE(bank->GetDefects("r", 1e300, u, l));
    // Missing groups and lists, and a designation longer than any entry name.
    EXPECT_EQ(bank->List(3).Count(), 0u);
    const std::string longName(300, 'h');
    EXPECT_FALSE(bank->GetDefects(longName.c_str(), 3, u, l));
    std::unique_ptr<QualityLib> file(OpenQualityLib(lib.path, false, false));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetQuality(longName, 1, 1), nullptr);
    EXPECT_EQ(file->CdOrMd(2, 1), -1) << "not made in a library opened for reading";
}

TEST(GrQualityBank, ListsAndTheCache) {
    FitsLibrary lib;
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->List(3).Count(), 13u); // group 2 list 1: the preferred shafts
    EXPECT_TRUE(bank->ExistQuality("e8"));
    EXPECT_FALSE(bank->ExistQuality("E4"));
    // Group 0 and list 0 leave the place open; the search reports where it found the class through
    // Current.
    ASSERT_TRUE(bank->GetQuality("f7", 0, 0));
    ASSERT_NE(bank->Current(), nullptr);
    EXPECT_EQ(bank->Current()->group, 2);
    EXPECT_EQ(bank->Current()->list, 1);
    EXPECT_EQ(bank->loads, 1u);
    EXPECT_TRUE(bank->GetQuality("f7", 0, 0));
    // The table is still the current one, so the second request is answered without reading the
    // file.
    EXPECT_EQ(bank->loads, 1u) << "asked twice, read once";
    EXPECT_FALSE(bank->GetQuality("q6", 0, 0));
    EXPECT_NE(bank->LbGetQualityContens(0u, true, false), nullptr);
}

TEST(GrQualityBank, AMissingLibraryDropsTheTable) {
    FitsLibrary lib;
    GrQualityBank* bank = GrQualityBank::Get(false);
    ASSERT_NE(bank, nullptr);
    double u = 0, l = 0;
    ASSERT_TRUE(bank->GetDefects("H7", 25, u, l));
    // The path changes while the table of H7 is loaded. The failed lookup must also clear Current,
    // or the old table could answer for another class.
    GrQualityBank::SetLibraryPath("/nonexistent/zorven.tol");
    EXPECT_FALSE(bank->GetDefects("f7", 25, u, l)) << "H7's deviations must not be shown for f7";
    EXPECT_EQ(bank->Current(), nullptr);
}

TEST(OpenQualityLib, Errors) {
    EXPECT_EQ(OpenQualityLib("", false, false), nullptr);
    EXPECT_EQ(OpenQualityLib("/nonexistent/zorven.tol", false, false), nullptr);
    FitsLibrary wrong({}, '1');
    EXPECT_EQ(OpenQualityLib(wrong.path, false, false), nullptr);
    EXPECT_EQ(GrQualityBank::Get(false), nullptr);
    // Opening for writing accepts the file that was refused for reading. Here CdOrMd makes the
    // missing list 3 and returns its number, but still refuses group 0.
    std::unique_ptr<QualityLib> w(OpenQualityLib(wrong.path, true, false));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CdOrMd(0, 1), -1);
    EXPECT_EQ(w->CdOrMd(2, 3), 3);
}

// Records the texts of the message boxes for its lifetime.
struct Messages {
    Messages() {
        // The hook captures this, so the object must stay where it is while the hook is installed.
        previous = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return plat::IDOK;
        });
    }
    // Putting the previous hook back keeps later message boxes from writing into a destroyed
    // vector.
    ~Messages() { plat::SetMessageBoxHook(previous); }
    std::vector<std::string> texts;
    plat::MessageBoxHook previous;
};

TEST(OpenQualityLib, MessagesOnlyWhenAsked) {
    Messages shown;
    const std::string missing = "/nonexistent/zorven.tol";
    EXPECT_EQ(OpenQualityLib(missing, false, false), nullptr);
    EXPECT_TRUE(shown.texts.empty());
    EXPECT_EQ(OpenQualityLib(missing, false, true), nullptr);
    FitsLibrary wrong({}, '3');
    EXPECT_EQ(OpenQualityLib(wrong.path, false, true), nullptr);
    // Two of the calls above asked for messages, one for a missing file and one for a wrong
    // structure, and each must give exactly one text.
    ASSERT_EQ(shown.texts.size(), 2u);
    EXPECT_EQ(shown.texts[0], model_test::Ansi("Ошибка открытия библиотеки\n\"") + missing + "\"");
    EXPECT_EQ(shown.texts[1], model_test::Ansi("Неверная структура библиотеки\n\"") + wrong.path + "\"");
    // A dimension asks without messages.
    GrQualityBank::Drop();
    // The bank was just dropped, so Get has to try the wrong library anew, and its failure stays
    // silent.
    EXPECT_EQ(GrQualityBank::Get(false), nullptr);
    EXPECT_EQ(shown.texts.size(), 2u);
}

TEST(QualityContens, Stream) {
    const One_Qual_Rec records[] = {{0, 3, 0.010f, 0.0f}, {3, 6, 0.012f, -0.5f}};
    const QualityContens table(records, 2);
    const auto bytes = model_test::Bytes([&](writer& out) { QualityContens::Write(out, &table); });
    // A two-byte count, then 12 bytes for each record: two 16-bit borders and two floats.
    ASSERT_EQ(bytes.size(), 2u + 24u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2 + 12 + 0], 3) << "low of the second record";
    EXPECT_EQ(bytes[2 + 12 + 2], 6) << "high of the second record";
    QualityContens read;
    model_test::FromBytes(bytes, [&](reader& in) {
        QualityContens::Read(in, &read);
        EXPECT_TRUE(in.good());
    });
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[1].lower, -0.5f);
    // A count beyond the bytes: no table, an error.
    auto shortBytes = bytes;
    // The count now promises 36 bytes of records where 24 follow. The table still holds the two
    // records of the good read, so the check for emptiness shows that a failed read clears it.
    shortBytes[0] = 3;
    model_test::FromBytes(shortBytes, [&](reader& in) {
        QualityContens::Read(in, &read);
        EXPECT_FALSE(in.good());
    });
    EXPECT_TRUE(read.records.empty());
}

} // namespace

}  // namespace fits_test
