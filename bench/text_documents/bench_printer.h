#pragma once
// A printer context writing a scratch PDF, with the device variables of the
// printer while it lives.
#include <filesystem>
#include <string>

#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"

namespace z5bench {

inline std::string Temp(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

struct Printer {
    explicit Printer(const char* file = "z5-bench-print.pdf") {
        plat::PrinterSettings settings;
        settings.outputPath = Temp(file);
        settings.dpi = 600;
        hdc = plat::CreatePrinterDC(settings);
        plat::StartDoc(hdc, "bench");
        SyVars::SetVars(&SetPrinterVars, hdc);
    }
    ~Printer() {
        SyVars::ReleaseVars(nullptr);
        plat::EndDoc(hdc);
        plat::DeleteDC(hdc);
    }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    plat::HDC hdc;
};

} // namespace z5bench
