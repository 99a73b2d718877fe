/*
 * Checks that a ZorDocExternalFiles list holds one item per kind and name, with letter case
 * ignored, and iterates by kind and then by name whatever the order of adding. Names go in through
 * AddFileNameWithCheck, and Listing turns the list into text so that one comparison covers both
 * content and order.
 */
#include "documents/external_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace external_files_test {

namespace {

std::vector<std::string> Listing(const ZorDocExternalFiles& files) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < files.Count(); ++i)
        out.push_back(std::to_string(files[i]->kind) + " " + files[i]->name);
    return out;
}

TEST(ExternalFiles, OneItemPerKindAndNameWithoutRegardToCase) {
    ZorDocExternalFiles files(0, 1);
    AddFileNameWithCheck(files, zdeCurveStyles, "c:\\lib\\a.LCS");
    AddFileNameWithCheck(files, zdeCurveStyles, "C:\\Lib\\A.lcs");
    EXPECT_EQ(Listing(files), (std::vector<std::string>{"1 c:\\lib\\a.LCS"}));
    AddFileNameWithCheck(files, zdeTextStyles, "C:\\Lib\\A.lcs");
    AddFileNameWithCheck(files, zdeCurveStyles, "z.lcs");
    // An empty name adds nothing: three items remain below.
    AddFileNameWithCheck(files, zdeCurveStyles, "");
    EXPECT_EQ(Listing(files), (std::vector<std::string>{"1 c:\\lib\\a.LCS", "1 z.lcs", "2 C:\\Lib\\A.lcs"}));
}

TEST(ExternalFiles, AnyOrderIteratesByKindThenName) {
    ZorDocExternalFiles files(0, 1);
    AddFileNameWithCheck(files, zdePictures, "b.bmp");
    AddFileNameWithCheck(files, zdeDocument, "Zeta.zdr");
    AddFileNameWithCheck(files, zdePictures, "A.bmp");
    AddFileNameWithCheck(files, zdeDocument, "alpha.zdr");
    AddFileNameWithCheck(files, zdeModelLibraries, "m.l3d");
    EXPECT_EQ(Listing(files),
              (std::vector<std::string>{"0 alpha.zdr", "0 Zeta.zdr", "12 A.bmp", "12 b.bmp", "17 m.l3d"}));
    // Find ignores case and gives the sorted position: alpha, Zeta and A.bmp take 0 to 2, so b.bmp
    // is 3.
    EXPECT_EQ(files.Find(ZorDocExternalFileUse(zdePictures, "B.BMP")), 3);
    EXPECT_EQ(files.Find(ZorDocExternalFileUse(zdeParts, "B.BMP")), -1);
}

} // namespace

}  // namespace external_files_test
