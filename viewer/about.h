#pragma once
// The About dialog (template 6522): the program's picture, version, build
// number and build date, all read from the program's version block.
#include "gui/dialogs.h"

class MyFrame;

enum : unsigned {
    IDD_ABOUT = 6522,
    IDC_ABOUT_PICTURE = 6100,
    IDC_ABOUT_VERSION = 101,
    IDC_ABOUT_BUILD = 102,
    IDC_ABOUT_DATE = 103,
};

// A static control that shows the bitmap numbered by its id, from its module.
class AbShowWindow : public plat::TWindow {
public:
    AbShowWindow(plat::TWindow* parent, int id, plat::TModule* module);
    void Paint(plat::TDC& dc, bool erase, plat::TRect& rect) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
};

class ApAboutDialog : public SiDialog {
public:
    // versionSource: the module whose version block is shown; pictures: the
    // module of the picture (both the program's unless given).
    explicit ApAboutDialog(plat::TWindow* parent, plat::HINSTANCE versionSource = nullptr,
                           plat::TModule* pictures = nullptr);
    void SetupWindow() override;

private:
    plat::HINSTANCE versionSource_;
};

// The version of a version block ("5.11": the file version's major and minor
// parts), its build number with two digits and its build date; empty for
// what is missing.
struct VersionValues {
    std::string version, build, date;
};
VersionValues ReadVersionValues(plat::HINSTANCE module);

// The three value texts of a version block: "- major.minor", "- build" with
// two digits, and "- " with the "Comments" value; "- " for what is missing.
struct AboutTexts {
    std::string version, build, date;
};
AboutTexts ReadAboutTexts(plat::HINSTANCE module);

// Runs the dialog modally over the frame.
void ShowAboutDialog(MyFrame* frame);
