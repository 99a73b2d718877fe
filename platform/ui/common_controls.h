#pragma once
// The list and tree controls of the window system, and check boxes.
//
// "BUTTON" with a check-box style keeps a check state (0, 1 or 2 for the
// three-state kinds) and a group box frames its children with its text.
// "LISTBOX" keeps a list of texts with item data; owner-drawn kinds ask their
// parent for item heights (WM_MEASUREITEM) and have it paint every item
// (WM_DRAWITEM). "COMBOBOX" is a simple, drop-down or drop-down-list combo
// box; the first two have an "EDIT" child, and the list of a drop-down kind
// drops as a popup window below the box. "SysTreeView32" is a tree of items
// with texts, images, item data and expanded states; it tells its parent of
// changes with WM_NOTIFY. Image lists hold pictures of one size with a
// transparent colour.
#include <cstdint>

#include "platform/ui/window.h"

namespace plat {

// ---- Buttons --------------------------------------------------------------------
enum : uint32_t {
    BS_PUSHBUTTON = 0x0,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_3STATE = 0x5,
    BS_AUTO3STATE = 0x6,
    BS_GROUPBOX = 0x7,
    BS_TYPEMASK = 0xF,
    BS_MULTILINE = 0x2000, // a check box's text on several lines: at "\n" and where a word would not fit
};
enum : UINT { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5 }; // BM_CLICK: as a mouse click
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// ---- Static texts ----------------------------------------------------------------------
// Frame kinds of a static (style & 0x1F), drawn without text; SS_SUNKEN (or
// WS_BORDER) frames a static that still shows its text. A static's "&" marks
// its access letter (underlined) unless SS_NOPREFIX shows the text as it is.
enum : uint32_t {
    SS_LEFT = 0x0,
    SS_NOPREFIX = 0x80,
    SS_BLACKFRAME = 0x7,
    SS_GRAYFRAME = 0x8,
    SS_WHITEFRAME = 0x9,
    SS_ETCHEDFRAME = 0x12,
    SS_SUNKEN = 0x1000,
};

// ---- Owner drawing ----------------------------------------------------------------
enum : UINT { WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C, WM_NOTIFY = 0x004E };
enum : UINT { ODT_LISTBOX = 2, ODT_COMBOBOX = 3 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT { ODS_SELECTED = 1, ODS_DISABLED = 4, ODS_FOCUS = 0x10 };

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    uintptr_t itemData;
};
struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    uintptr_t itemData;
};

// ---- List boxes -------------------------------------------------------------------
inline constexpr const char* kListBoxClass = "LISTBOX";
enum : uint32_t {
    LBS_NOTIFY = 0x1,
    LBS_SORT = 0x2,
    LBS_OWNERDRAWFIXED = 0x10,
    LBS_OWNERDRAWVARIABLE = 0x20,
    LBS_HASSTRINGS = 0x40,
};
enum : UINT {
    LB_ADDSTRING = 0x0180,
    LB_INSERTSTRING = 0x0181,
    LB_DELETESTRING = 0x0182,
    LB_RESETCONTENT = 0x0184,
    LB_SETCURSEL = 0x0186,
    LB_GETCURSEL = 0x0188,
    LB_GETTEXT = 0x0189,
    LB_GETTEXTLEN = 0x018A,
    LB_GETCOUNT = 0x018B,
    LB_GETTOPINDEX = 0x018E,
    LB_FINDSTRING = 0x018F,
    LB_SETTOPINDEX = 0x0197,
    LB_GETITEMRECT = 0x0198,
    LB_GETITEMDATA = 0x0199,
    LB_SETITEMDATA = 0x019A,
    LB_SETITEMHEIGHT = 0x01A0,
    LB_GETITEMHEIGHT = 0x01A1,
    LB_FINDSTRINGEXACT = 0x01A2,
    LB_GETCARETINDEX = 0x019F, // the row that wears the focus frame: the selection, else the top row
    LB_ITEMFROMPOINT = 0x01A9,
};
enum : LRESULT { LB_ERR = -1, LB_ERRSPACE = -2 };
enum : UINT { LBN_SELCHANGE = 1, LBN_DBLCLK = 2 };

// ---- Combo boxes ------------------------------------------------------------------
inline constexpr const char* kComboBoxClass = "COMBOBOX";
enum : uint32_t {
    CBS_SIMPLE = 0x1,
    CBS_DROPDOWN = 0x2,
    CBS_DROPDOWNLIST = 0x3,
    CBS_AUTOHSCROLL = 0x40,
    CBS_SORT = 0x100,
    CBS_HASSTRINGS = 0x200,
};
enum : UINT {
    CB_GETEDITSEL = 0x0140,
    CB_LIMITTEXT = 0x0141,
    CB_SETEDITSEL = 0x0142, // lParam: start in the low, end in the high 16 bits (-1: none)
    CB_ADDSTRING = 0x0143,
    CB_DELETESTRING = 0x0144,
    CB_GETCOUNT = 0x0146,
    CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148,
    CB_GETLBTEXTLEN = 0x0149,
    CB_INSERTSTRING = 0x014A,
    CB_RESETCONTENT = 0x014B,
    CB_FINDSTRING = 0x014C,
    CB_SELECTSTRING = 0x014D,
    CB_SETCURSEL = 0x014E,
    CB_SHOWDROPDOWN = 0x014F,
    CB_GETITEMDATA = 0x0150,
    CB_SETITEMDATA = 0x0151,
    CB_GETDROPPEDCONTROLRECT = 0x0152,
    CB_GETDROPPEDSTATE = 0x0157,
    CB_FINDSTRINGEXACT = 0x0158,
};
enum : LRESULT { CB_ERR = -1, CB_ERRSPACE = -2 };
enum : UINT {
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    CBN_SELENDOK = 9,     // the dropped list closes on a chosen item
    CBN_SELENDCANCEL = 10, // the dropped list closes without a choice
};
// What an edit tells its parent (the high word of WM_COMMAND's wParam). A
// combo box turns its edit's focus notices into CBN_SETFOCUS and
// CBN_KILLFOCUS when the focus enters or leaves the box as a whole.
enum : UINT { EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300 };
// Edit messages (a combo box's edit answers them too). The selection runs
// from a start to an end offset: EM_SETSEL with a start of -1 removes it, an
// end of -1 reaches the end of the text, and the caret stands at the end
// given. EM_REPLACESEL puts a text (lParam) in place of the selection. The
// limit is what the user may type or paste (30000 characters at first, 0
// for as many as may be).
enum : UINT {
    EM_GETSEL = 0x00B0,
    EM_SETSEL = 0x00B1,
    EM_SCROLLCARET = 0x00B7,
    EM_GETMODIFY = 0x00B8,
    EM_SETMODIFY = 0x00B9,
    EM_GETLINECOUNT = 0x00BA,
    EM_REPLACESEL = 0x00C2,
    EM_GETLINE = 0x00C4, // wParam the line; lParam a buffer whose first 16 bits hold its size; no terminator
    EM_LIMITTEXT = 0x00C5,
    EM_SETREADONLY = 0x00CF,
    EM_GETLIMITTEXT = 0x00D5,
};
// Edit styles: several lines (Enter starts a line, lines end in "\r\n"), a
// text the user cannot change, and a line that scrolls sideways (every
// one-line field scrolls to keep its caret in view).
enum : uint32_t { ES_MULTILINE = 0x0004, ES_AUTOHSCROLL = 0x0080, ES_READONLY = 0x0800 };
// The id of a combo box's edit child.
inline constexpr int kComboEditId = 1001;
// The item that a combo box's dropped list highlights under the pointer
// becomes its selection, shown in its field, as Enter there takes it; false
// (nothing changes) when no list is dropped or the pointer highlights none.
bool SelectComboHighlight(HWND combo);

// ---- Notifications ------------------------------------------------------------------
struct NMHDR {
    HWND hwndFrom;
    uintptr_t idFrom;
    UINT code;
};

// ---- Image lists ----------------------------------------------------------------------
struct ImageList;
using HIMAGELIST = ImageList*;
enum : UINT { ILD_NORMAL = 0, ILD_TRANSPARENT = 1 };
// Pictures of cx pixels wide cut from the module's bitmap (its height is
// theirs); pixels of the mask colour are transparent (CLR_INVALID: none).
HIMAGELIST ImageList_LoadBitmap(HINSTANCE module, ResId bitmap, int cx, int grow, COLORREF mask);
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
// Adds the pictures of a bitmap; the index of the first, -1 on failure.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF mask);
bool ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
bool ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// ---- Tree views ------------------------------------------------------------------------
inline constexpr const char* kTreeViewClass = "SysTreeView32";
struct TreeItem;
using HTREEITEM = TreeItem*;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(uintptr_t(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(uintptr_t(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(uintptr_t(-0x0FFFE));

enum : uint32_t {
    TVS_HASBUTTONS = 0x1,
    TVS_HASLINES = 0x2,
    TVS_LINESATROOT = 0x4,
    TVS_SHOWSELALWAYS = 0x20,
};
enum : UINT {
    TVIF_TEXT = 0x1,
    TVIF_IMAGE = 0x2,
    TVIF_PARAM = 0x4,
    TVIF_STATE = 0x8,
    TVIF_HANDLE = 0x10,
    TVIF_SELECTEDIMAGE = 0x20,
    TVIF_CHILDREN = 0x40,
};
enum : UINT { TVIS_SELECTED = 0x2, TVIS_EXPANDED = 0x20 };
enum : UINT { TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3 };
enum : UINT {
    TVGN_ROOT = 0,
    TVGN_NEXT = 1,
    TVGN_PREVIOUS = 2,
    TVGN_PARENT = 3,
    TVGN_CHILD = 4,
    TVGN_FIRSTVISIBLE = 5,
    TVGN_NEXTVISIBLE = 6,
    TVGN_CARET = 9,
};
enum : UINT { TVSIL_NORMAL = 0 };
enum : UINT {
    TVHT_NOWHERE = 0x1,
    TVHT_ONITEMICON = 0x2,
    TVHT_ONITEMLABEL = 0x4,
    TVHT_ONITEMINDENT = 0x8,
    TVHT_ONITEMBUTTON = 0x10,
    TVHT_ONITEMRIGHT = 0x20,
    TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL,
};
enum : UINT {
    TVM_INSERTITEM = 0x1100,
    TVM_DELETEITEM = 0x1101,
    TVM_EXPAND = 0x1102,
    TVM_GETITEMRECT = 0x1104, // wParam: text only; lParam: RECT* whose first field holds the item
    TVM_GETCOUNT = 0x1105,
    TVM_SETIMAGELIST = 0x1109,
    TVM_GETIMAGELIST = 0x1108,
    TVM_GETNEXTITEM = 0x110A,
    TVM_SELECTITEM = 0x110B,
    TVM_GETITEM = 0x110C,
    TVM_SETITEM = 0x110D,
    TVM_HITTEST = 0x1111,
};
// Notification codes (NMHDR::code) of a tree view.
enum : UINT {
    TVN_SELCHANGING = UINT(-401),
    TVN_SELCHANGED = UINT(-402),
    TVN_ITEMEXPANDING = UINT(-405),
    TVN_ITEMEXPANDED = UINT(-406),
    TVN_DELETEITEM = UINT(-409),
    TVN_KEYDOWN = UINT(-412),
};
enum : UINT { TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2 };

struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};
struct TVINSERTSTRUCT {
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = nullptr;
    TVITEM item;
};
struct TVHITTESTINFO {
    POINT pt;
    UINT flags = 0;
    HTREEITEM hItem = nullptr;
};
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};

} // namespace plat
