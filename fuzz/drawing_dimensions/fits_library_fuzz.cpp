// The input as the fits library file: the bank reads its lists, then looks
// up deviations of designations (ones of the lists and made-up ones) for
// sizes in and out of their ranges, fills the filtered lists and reads each
// table straight from the library. Nothing may crash, hang or allocate
// without bound.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "drawing/dimensions/fits.h"
#include "fuzz/support/object_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    static const std::string path = fuzz::OwnFolder("fits") + "/zorven.tol";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    GrQualityBank::SetLibraryPath(path);
    GrQualityBank::Drop();
    if (GrQualityBank* bank = GrQualityBank::Get(false)) {
        double upper = 0, lower = 0;
        for (int i = 0; i < 6; ++i)
            for (uint32_t k = 0; k < bank->List(i).Count() && k < 8; ++k)
                for (double size : {0.5, 10.0, 500.0, -1.0})
                    (void)bank->GetDefects(bank->List(i)[k]->c_str(), size, upper, lower);
        for (const char* made : {"", "h14", "H7", "zzzzzzzzzzzzzzzzzzzz"})
            (void)bank->GetDefects(made, 10.0, upper, lower);
        PArray<std::string> result(8, 8, true);
        for (bool group : {false, true})
            for (bool filtered : {false, true}) {
                bank->LbFillQualityLists(10.0, 1.0, -1.0, group, filtered, result);
                for (unsigned index = 0; index < 4; ++index)
                    (void)bank->LbGetQualityContens(index, group, filtered); // the bank's own
            }
    }
    if (QualityLib* lib = OpenQualityLib(path, false, false)) {
        (void)lib->GetVersion();
        for (unsigned group = 1; group <= 2; ++group)
            for (unsigned list = 1; list <= 3; ++list) {
                PArray<std::string> names(8, 8, true);
                lib->GetNames(names, group, list);
                for (uint32_t k = 0; k < names.Count() && k < 16; ++k)
                    delete lib->GetQuality(*names[k], group, list);
            }
        delete lib;
    }
    GrQualityBank::Drop();
    return 0;
}
