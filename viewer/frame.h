#pragma once
// The main frame and its document view window, as far as opening, showing
// and printing a document needs them.
//
// Frame messages: 0x500 opens the command line's files (lParam: a name that
// replaces the list, or 0); command 6004 prints the shown document and
// closes the frame. The view window takes command 6002 (print), resizing,
// the wheel (a notch of 120 zooms by 1.25 about the cursor) and painting.
#include <memory>
#include <string>

#include "platform/owl/window.h"

class View2DObject;
class ZorvenDocument;

enum : unsigned {
    WM_OPEN_COMMAND_LINE = 0x500,
    kCmdPrint = 6002,
    kCmdPrintAndClose = 6004,
};

class MyZorvenView : public plat::TWindow {
public:
    explicit MyZorvenView(plat::TWindow* frame);
    ~MyZorvenView() override;

    const char* GetClassName() override { return "Zorven_View_Window"; }
    // Shows the document (taken over) under the name given.
    void ShowDocument(const char* name, ZorvenDocument* document, bool reshow, int page);
    ZorvenDocument* Document() const { return document_.get(); }
    const std::string& FileName() const { return fileName_; }
    View2DObject* View2D() const { return view2d_; }
    // Prints the shown document; true when it was printed.
    bool Print();
    void SetModalState(bool) {}

    void SetupWindow() override;
    void Paint(plat::TDC& dc, bool erase, plat::TRect& rect) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    std::unique_ptr<ZorvenDocument> document_;
    View2DObject* view2d_ = nullptr;
    std::string fileName_;
};

class MyFrame : public plat::TWindow {
public:
    // readSettings: place the frame by the window settings.
    explicit MyFrame(bool readSettings);

    // Opens the named file (the Open dialog is not there yet: a null or empty
    // name opens nothing) and shows it; shown is set when a box was shown.
    bool OpenDocument(const char* name, bool* shown, bool show);
    // Opens the first of the command line's files that opens.
    bool OpenCommandLineFiles(const char* name);
    // The name of the shown document, "" when none.
    std::string ShownFileName() const;
    MyZorvenView* View() const { return view_; }

    void SetupWindow() override;
    void CleanupWindow() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void LayoutView();

    MyZorvenView* view_ = nullptr; // a child: deleted with the frame
};
