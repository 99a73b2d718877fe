#pragma once
// The main frame and its document view window.
//
// Frame messages: 0x500 opens the command line's files (lParam: a name that
// replaces the list, or 0); 0x552 and 0x553 take the scale combo's and the
// page edit's numbers to the view; 0x601 passes a settings change on to the
// view; 0x60F takes the document provider's access mode (1 forbids editing).
// The bracket 0x608 around boxes and file dialogs and the provider's notice
// 0x60D before its own Open dialog take the default processing.
// The frame decides which commands are enabled (CommandEnabled), turns the
// wheel into zoom or scroll steps, and routes the view's commands to it.
//
// The view window shows one document through the 2D view module's object
// and, for parts and assemblies, the 3D module's: scale records (0x600),
// pages (0x601), shifts (0x602), zoom steps (0x606), process notices (0x700,
// 0x701), the mouse processes and the view commands.
#include <functional>
#include <memory>
#include <string>

#include "platform/owl/docking.h"
#include "platform/owl/window.h"
#include "platform/ui/accel.h"
#include "platform/ui/cursor.h"
#include "viewer/toolkit/toolkit.h"
#include "viewer/toolset.h"

class GDC;
class View2DObject;
class View3DObject;
class ViewerProcess;
class ZorvenDocument;
class MyFrame;
class MyRemView;
class ZorvenAutomation;
struct ViewOleState;
struct RegClass;
namespace plat {
struct VARIANT;
struct TOcToolBarInfo;
struct TOcMenuDescr;
class OleStorage;
}
class MyHarbor;

enum : unsigned {
    WM_OPEN_COMMAND_LINE = 0x500,
    WM_SCALE_ENTERED = 0x552, // wParam 1: Tab took the scale, and the keys stay where it moved them
    WM_PAGE_ENTERED = 0x553,
    WM_VIEW_SCALE = 0x600,
    WM_VIEW_PAGE = 0x601, // to the view: a page; to the frame: a settings change
    WM_VIEW_SHIFT = 0x602,
    WM_VIEW_HELP = 0x603,
    WM_VIEW_ZOOM_STEP = 0x606,
    WM_VIEW_ENABLE_PARENT = 0x608, // to the view: enable (wParam non-zero) or disable its parent
    WM_PROVIDER_ACCESS = 0x60F,
    WM_EDIT_ENDED = 0x501, // to the view: the hand-over asked by the container ended

    kCmdEdit = 6000,
    kCmdPrint = 6002,
    kCmdPrintAndClose = 6004,
    kCmdPan = 6010,
    kCmdRefresh = 6012,
    kCmdReread = 6014,
    kCmdFitWindow = 6016,
    kCmdZoomByFrame = 6018,
    kCmdZoomIn = 6020,
    kCmdZoomOut = 6022,
    kCmdShowAll = 6024,
    kCmdRotateGroup = 6025,
    kCmdRotateCw = 6026,
    kCmdRotateCcw = 6028,
    kCmdFocusScale = 6030,
    kCmdFocusPage = 6032,
    kCmdTopmost = 6034,
    kCmdSettings = 6038,
    kCmdRotateModel = 6040,
    kCmdPanoramaToggle = 6042,
    kCmdOrientationGroup = 6053,
    kCmdChoosePage = 6068,
    kCmdRotateAutoToggle = 6070,
    kCmdLeaveEmbedded = 6080,
    kCmdExit = 6082, // Файл › Выход, Ctrl+Q: as closing the window
    kCmdReplace = 6110,
    kCmdDisplayGroup = 6141,
    kCmdOpen = 20006,
    kCmdHelpContents = 20015,
    kCmdAbout = 20018,
    kCmdEscape = 20033,
    kCmdDocumentInfo = 20051,
    kCmdBackToContainer = 24310,
};

// A zoom-step record of 0x606; the view reads dy.
struct ZoomStepRecord {
    int32_t dx;
    int32_t dy;
    uint8_t flag;
};

// Whether the 3D module takes the command while a 3D document is shown.
bool Is3DCommand(unsigned id);

// The document view window: a document client window with a scroller over the
// picture of the 2D module's object.
class MyZorvenView : public ItChildClient {
public:
    explicit MyZorvenView(MyFrame* frame);
    ~MyZorvenView() override;

    const char* GetClassName() override { return "Zorven_View_Window"; }
    // Shows the document (taken over) under the name given; replacing keeps
    // the view's state and page where it can.
    void ShowDocument(const char* name, ZorvenDocument* document, bool replacing, int page);
    ZorvenDocument* Document() const { return document_.get(); }
    bool HasDocument() const;
    // True when a document is shown; else the frame's Open dialog is asked
    // for one, and the answer is whether one opened.
    bool EnsureDocument();
    // Whether the user works with the view: its bars' target lives, and an
    // embedded object is open or active in place. Mouse processes, cursor
    // coordinates, the scale and page shown and the fields' focus need it.
    bool IsInteractive() const;
    const std::string& FileName() const { return fileName_; }
    View2DObject* View2D() const { return view2d_; }
    View3DObject* View3D() const { return view3d_; }
    ViewerProcess* Process() const { return process_; }
    int CurrentPage() const { return currentPage_; }
    ViewerToolSet& ToolSet() { return toolSet_; }
    MyFrame* Frame() const { return frame_; }
    // Prints the shown document; true when it was printed.
    bool Print();
    // Opens the shown document's file again (ask: let the frame ask first).
    void RereadDocument(bool ask);
    // The window rectangle that shows the whole picture at its scale; false
    // without a document or when it does not fit on the screen.
    bool GetPictureWindowRect(plat::TRect& rect);
    // Resizes the frame so that the picture fits the window.
    void FitWindowToPicture();
    // The page the window shows: the one that covers the most of its
    // height, the first of those that cover as much (the nearest one when
    // none reaches into it).
    int ShownPage();
    void ShowPage(int page);
    // The OLE container is told that a modal dialog runs (on) or ended.
    void SetModalState(bool on);
    void StopViewerProcess();
    // Enabled, and the check mark, of a view command.
    bool IsCommandEnabled(unsigned id, bool& checked);
    void OptionsChanged(plat::WPARAM wParam, plat::LPARAM lParam);
    bool GetOptionsValues(int& value, bool& flag);
    // The margin the picture keeps from the window's edges (negative: inside).
    int PictureMargin() const;
    // The extent of the shown document (left, bottom, right, top in its
    // units); false without one.
    bool GetDocumentExtent(double box[4]);
    // The title of the page choice dialog: the document's file name, else
    // the parent window's caption, the title the OLE side reports, the name
    // of the view's document class.
    std::string PageDialogTitle() const;
    // Asks for a page of count pages, starting at start (1-based); false when
    // cancelled. The page dialog; tests replace it.
    std::function<bool(int count, long& page)> choosePage;

    void SetupWindow() override;
    void Paint(plat::TDC& dc, bool erase, plat::TRect& rect) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void ScrollNotification(const Size_<long>& offset) override;
    void UpdatePicture();
    // The update after a change of scale: along an axis the picture still
    // covers, the point the zoom kept stays where it is.
    void UpdatePictureAfterZoom();

    // Editing in the full CAD application (editing.cpp): the hand-over
    // (command 6000), the application's reports, and the question when
    // another document is opened while one is held there.
    void CmEdit();
    void SaveReport(int32_t docId, const plat::VARIANT& document);
    void CloseReport(int32_t docId);
    void QuitServer();
    void AskCloseEditedDocument();
    bool CanClose() override;
    ZorvenAutomation& Editor();
    // Set while the container's Edit verb waits for the application (0x501
    // clears it).
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }
    // Reads a document from a memory image of length bytes and shows it in
    // place of the shown one; false (nothing changed) for a bad image.
    bool ReloadFromImage(const char* image, size_t length);

    // The OLE server side (embedding.cpp); none while the view serves no
    // embedded object.
    bool IsOleServerView() const;
    bool IsFileDocument() const;
    // An OLE server view whose window sits in the frame, for an object that
    // is no link.
    bool InFrameNotLinked() const;
    // The title the OLE server view reports ("" without one).
    std::string OleTitle() const;
    // The name of the container's document ("" when it gives none).
    std::string ContainerDocumentName() const;
    void AskContainerSave();
    ViewOleState* Ole() const { return ole_.get(); }
    // Makes the view's remote view for the class (remote) once.
    void BuildOcView(const RegClass* link, bool remote);
    // The server host's requests.
    bool GetPartRect(plat::TRect& rect);
    bool HandleVerb(long verb);
    bool SavePart(plat::OleStorage* storage);
    bool LoadPart(plat::OleStorage* storage);
    bool LendTools(plat::TOcToolBarInfo& info);
    void CloseRemote();
    void ApplySiteScale(double factor, bool hasSiteSize);
    int GetContainerZoom();
    // The view window comes into the frame (attach) or leaves it.
    void AttachToFrame(bool attach);
    // A non-empty title becomes the caption of the view's parent frame.
    void SetFrameTitle(const char* title);
    // The frame menu's Edit, Object and Help groups go into the shared menu,
    // whose widths are updated; false when there is nothing to merge.
    bool MergeServerMenus(plat::TOcMenuDescr& shared);
    // The end of the OLE side as the window goes: a remote view gives the
    // object the size that shows its whole picture, then closes it; once.
    void ShutDownOle();
    // Closes the embedded object (the remote view's close).
    void CloseObject();
    // The container site resized to the size, keeping its position.
    void ResizeSite(const plat::TSize& size);
    // Paints the presentation into a metafile, at the container's zoom.
    void PaintPresentation(GDC& dc, const plat::TRect& rect);
    // The advise sinks hear of a rename, a save, a close.
    void SyncObjectName();
    void NotifySaved();
    void NotifyClosed();
    bool GetObjectSize(plat::TSize& size);
    void SetObjectExtent(const plat::TSize& size);
    // The rectangle an embedded object's picture is fitted into (the object
    // takes the picture's proportions); empty without a part size.
    plat::TRect EmbeddedPictureRect();
    // Command 6080: the end of the embedded use.
    void CmLeaveEmbedded();
    // The remote view lets go of the view as it goes.
    void ShutDownOleState();

private:
    bool Command(unsigned id);
    void KeyDown(unsigned key);
    bool SetProcessCursor();
    void ApplyScrollerOptions(int type);
    // Text documents and specifications show their pages one below another.
    bool PagedDisplay() const;
    void ToggleProcess(unsigned kind);
    void Zoom(unsigned id);
    void ShowAll();
    void HideSmartBars();
    // The picture's room for a picture that is to fit the window: measured
    // with the smart bars hidden and without the scroller.
    plat::TRect FittingClient();
    void ChoosePage();
    // Shows the 0-based page (within the document).
    void GoToPage(int page);
    plat::TRect PictureClient() const;
    int DocumentType() const;
    int PageCount() const;
    // What the shown page numbers add to the 0-based page.
    int PageNumberBase() const;
    bool ChoosePageFor(int count, long& page);

    MyFrame* frame_;
    std::unique_ptr<ZorvenDocument> document_;
    View2DObject* view2d_ = nullptr;
    View3DObject* view3d_ = nullptr;
    ViewerToolSet toolSet_;
    // The status bar says where the last print went.
    bool statusSaysPrint_ = false;
    ViewerProcess* process_ = nullptr;
    bool shiftReleasedBeforeZoomKey_ = false;
    bool keepZoomPoint_ = false; // set while the picture is updated after a zoom
    int currentPage_ = -1;
    plat::TSize shownSize_{-1, -1}; // the client size last taken on WM_SIZE
    std::string fileName_;
    plat::HCURSOR cursor_ = nullptr; // the process's, loaded from the program
    unsigned cursorId_ = 0;
    bool busy_ = false;
    std::unique_ptr<ZorvenAutomation> editor_;
    std::unique_ptr<ViewOleState> ole_;
    // What the viewer's automation objects reach; cleared when the view goes.
    std::shared_ptr<MyZorvenView*> self_ = std::make_shared<MyZorvenView*>(this);
    friend struct ViewerAutomationAccess;
};

class MyFrame : public plat::TDecoratedFrame {
public:
    // readSettings: size and place the frame by the window settings;
    // without ownPlace only size it (another viewer shows at the saved place:
    // the desktop places this one).
    explicit MyFrame(bool readSettings, bool ownPlace = true);
    ~MyFrame() override;

    const char* GetClassName() override { return "Zorven_View_Frame"; }
    // Opens the named file (a null or empty name: the one chosen in the Open
    // dialog) and shows it; shown is set when a box was shown.
    bool OpenDocument(const char* name, bool* shown, bool show);
    // The same; when it fails, failure gets why (the line of its box).
    bool OpenDocument(const char* name, bool* shown, bool show, std::string* failure);
    // The Open dialog (or the document-management provider) for one document,
    // with its preview; the name chosen. False when cancelled.
    bool SelectDocumentFile(std::string& name);
    // Opens the first of the command line's files that opens.
    bool OpenCommandLineFiles(const char* name);
    // The name of the shown document, "" when none.
    std::string ShownFileName() const;
    bool GetDocumentFileName(std::string& name) const;
    MyZorvenView* View() const { return view_; }
    // How the frame is first shown: maximised when the settings say so.
    int ShowMode() const { return showMode_; }
    ViewerToolSet& ToolSet() { return toolSet_; }
    bool EditAllowed() const { return editAllowed_; }

    // The frame's caption for a document of the type (no name: the program's).
    void SetDocumentTitle(const char* name, int type);
    void SetTopmost(bool topmost);
    // The help file with the command and data; false when there is no help,
    // after a box that says why.
    bool ShowHelp(unsigned command, uintptr_t data);
    // The help context of a menu item: its id when the popup holds it, else
    // the number just below the popup's first command.
    static unsigned MenuHelpContext(plat::HMENU popup, unsigned item);
    plat::HMENU Menu() const { return menu_; }
    void StopViewProcess();
    // The frame's rule for enabling a command, and its check mark.
    bool CommandEnabled(unsigned id, bool& checked);

    // Makes the view the frame's client window, filling its client area.
    void SetClientWindow(MyZorvenView* client);
    // The kinds of hint text of a command.
    enum HintKind { hintStatus, hintTooltip, hintUser };
    // The command's text of that kind into buffer (cut to size - 1); its length.
    int GetHintText(unsigned id, char* buffer, int size, HintKind kind) const;
    // Turns a key message that the view's key table holds into its command,
    // sent to the frame, or opens the menu for the keys of the menu bar
    // (F10, Alt, Alt with a title's letter); true when it did.
    bool TranslateAccelerator(const plat::MSG& msg);
    // The number of the registered wheel message; 0: none (the system
    // delivers WM_MOUSEWHEEL itself).
    void SetWheelMessage(plat::UINT message) { wheelMessage_ = message; }
    // The popup being centred while the frame is disabled.
    plat::HWND CentredPopup() const { return centredPopup_; }
    static constexpr uintptr_t kCentringTimer = 100;
    static constexpr unsigned kMenuBarId = 6530;
    plat::HWND MenuBar() const { return menuBar_; }
    // In place in a container (embedding.cpp): with the container's parent
    // window, the menu bar is taken away and the frame moved so that its
    // client covers the rectangle (screen); without, the menu bar returns.
    void TrackInPlaceActivation(plat::HWND parent, const plat::TRect* rect);
    // An object open for editing in the frame gives the frame's client
    // window its size (the frame keeps its place).
    void FitToOpenObject();
    plat::HWND InPlaceParent() const { return inPlaceParent_; }

    void SetupWindow() override;
    void CleanupWindow() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    // The decorations changed: the menu bar, the bars and the view are placed again.
    void Layout() override { LayoutView(); }

    // The tool bar's harbor (a child of the frame), null before set-up.
    MyHarbor* Harbor() const { return harbor_; }
    // The services the bars ask of the frame while the viewer works inside a
    // container (embedding.cpp). Active in place, they go through the remote
    // view to the container's in-place frame: its border rectangle on the
    // screen (false: not in place), border widths asked and taken (a refused
    // request grants nothing: the widths become 0), and a window placed into
    // the container's frame and shown. Outside a container, or while the
    // object is not active in place, the frame's own border serves: asked and
    // taken widths are granted and windows stay where they are.
    virtual bool GetInPlaceFrameRect(plat::TRect& rect);
    virtual bool RequestInPlaceBorder(plat::TRect& border);
    virtual bool SetInPlaceBorder(const plat::TRect& border);
    virtual void ShowInInPlaceFrame(plat::HWND window);
    // The text of a command's tooltip: the command's string up to its line
    // break; embedded, 20006 reads as 6110 and 24310 as "return to" with the
    // container document's name.
    std::string TooltipText(unsigned id) const;

private:
    // Builds the tool bar and the status bar and docks them (frame_bars.cpp).
    void SetupBars();
    void LayoutView();
    // The smallest client area that shows the status bar's fields and the bars.
    plat::TSize SmallestClient();
    // keepFocus: Tab took the scale and moved the keys on (else they go to the view).
    void ScaleEntered(bool keepFocus);
    void PageEntered();
    // The problem and failure boxes of opening.
    void ShowOpenBox(const std::string& text, unsigned flags);
    bool WheelAction(unsigned keys, int delta);
    void WheelTranslation(plat::WPARAM delta, plat::LPARAM position);
    void EnableChanged(bool enabled);
    void CentrePopup();
    // The view's remote view while it is active in place in a container.
    MyRemView* InPlaceRemView() const;
    // Grays and checks the items of a popup of the menu as the commands' rules say.
    void InitMenuPopup(plat::HMENU popup);

    bool editAllowed_ = true;
    int showMode_ = 5; // SW_SHOW
    plat::HMENU menu_ = nullptr;
    bool helpUsed_ = false;
    std::string helpFile_;
    ViewerToolSet toolSet_;
    MyZorvenView* view_ = nullptr; // a child: deleted with the frame
    plat::HACCEL keys_ = nullptr;
    plat::HWND menuBar_ = nullptr; // a child: destroyed with the frame
    plat::UINT wheelMessage_ = 0;
    plat::HWND centredPopup_ = nullptr;
    plat::POINT centre_{0, 0}; // of the frame, where a popup is centred
    plat::HWND inPlaceParent_ = nullptr;
    bool inPlaceMenuTaken_ = false;
    MyHarbor* harbor_ = nullptr; // a child: deleted with the frame
};

// The caption of the frame for a document of the type; "" for unknown types.
std::string DocumentTitle(const char* name, int type);
// The class key of the full CAD application, which editing needs.
constexpr const char* kEditorClassKey = "ZORVEN_Graphic.Application.5";
