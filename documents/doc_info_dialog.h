#pragma once
// The document-information dialog: its first page shows the author, the
// comment and the dates, its second the external files the document depends
// on, as a tree by kind that can be written to a text file.
//
// The dialog shows the information only: its edit boxes are read-only.
#include <functional>
#include <string>

#include "documents/doc_info.h"
#include "documents/external_files.h"
#include "gui/dialogs.h"

class ItTabControl;
class ItTreeWindow;

// Controls and templates of the dialog.
enum : unsigned {
    IDD_DOC_INFO = 20600,
    IDD_DOC_INFO_GENERAL = 20601,
    IDD_DOC_INFO_LINKS = 20602,
    IDC_INFO_COMMENT = 114,
    IDC_INFO_AUTHOR = 116,
    IDC_INFO_CREATED = 112,
    IDC_INFO_MODIFIED = 110,
    IDC_INFO_TREE = 118,
    IDC_INFO_FULL_PATH = 119,
    IDC_INFO_WRITE = 120,
};

class ZorDocumentInfoDialog : public SiDialog {
public:
    ZorDocumentInfoDialog(ZorvenDocInfo& info, const std::string& fileName, bool& changed,
                          ZorDocExternalFiles& files);
    // With the read-only setting (which the set-up makes 1 in any case).
    ZorDocumentInfoDialog(ZorvenDocInfo& info, bool readOnly, const std::string& fileName, bool& changed,
                          ZorDocExternalFiles& files);

    void SetupWindow() override;
    void CmOk();
    void FullPath();
    void WriteToTXTExternFileUse();
    void EvTVNItemExpanded();
    plat::LRESULT EvNotify(unsigned id, plat::NMHDR& info) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    ItTreeWindow* Tree() const { return tree_; }

    // Called at the end of every set-up (tests act for the user here).
    static std::function<void(ZorDocumentInfoDialog&)>& SetupHook();

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    ZorvenDocInfo& info_;
    const std::string& fileName_;
    bool& changed_;
    ZorDocExternalFiles& files_;
    bool readOnly_;
    bool fullPath_ = true;
    bool setupDone_ = false;
    ItTabControl* tabs_;
    plat::TEdit* author_;
    plat::TEdit* comment_;
    plat::TStatic* created_;
    plat::TStatic* modified_;
    ItTreeWindow* tree_;
    plat::TCheckBox* fullPathBox_;
};

// Fills a multi-line edit with the lines joined by "\r\n"; the size the text
// needs (each line's length plus 2), 0 for no lines.
int SetTextToMultilineEdit(plat::TEdit& edit, const PArray<std::string>& lines);
// The tree by kind: a node captioned with the kind, then its files (full, or
// shortened to 90 per cent of the tree's width).
void FillTreeFromExtFileUse(ZorDocExternalFiles& files, plat::TTreeWindow& tree, bool fullPath);
// The name proposed for the list of a document's files: its name without
// folder, every "." made "_", and ".txt"; "" without a file name.
std::string ExternalFilesListName(const std::string& documentFileName);
// Writes the list: per kind its caption, then its files, in UTF-8, each line
// ending in LF. False (with the file-write error shown) when the
// file cannot be made or written.
bool WriteExternalFilesList(const char* name, const ZorDocExternalFiles& files);
