#pragma once
// The settings page of document management: whether a provider is used and
// which of the registered ones (classes marked "ZorvenOpenSaveProvider"
// below HKEY_CLASSES_ROOT\CLSID, by the program identifier of their "ProgID"
// key), and a button that opens the provider's own settings.
#include <string>

#include "gui/dialogs.h"

enum : unsigned {
    IDD_PROVIDER_PAGE = 20678,
    IDS_PROVIDER_PAGE_TITLE = 20677,
    IDC_PROVIDER_USE = 100,
    IDC_PROVIDER_LIST = 101,
    IDC_PROVIDER_LABEL = 102,
    IDC_PROVIDER_TUNE = 103,
};

// The record of the page.
struct OSProviderData {
    bool use = false;
    std::string progId;       // chosen on the page
    std::string activeProgId; // in force when the page opened ("" with the provider off)
    bool tuned = false;       // the provider's own settings were changed from the page
};

class FilesOSProviderDialog : public SyDialog {
public:
    explicit FilesOSProviderDialog(OSProviderData* data);
    ~FilesOSProviderDialog() override;

    // The page factory of the settings set.
    static SyDialog* Make(void*& data);

    void SetupWindow() override;
    bool ApplyData(void* data, unsigned int& wParam, long& lParam) override;
    void FreeData(void* data) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    // Enables the list, its label and the button as the box and the choice allow.
    void UpdateControls();
    // Lists the registered providers (once per page).
    void FillList();
    // Opens the chosen provider's own settings.
    void Configure();

    void EvUse(unsigned wParam, long lParam);
    void EvList(unsigned wParam, long lParam);
    void EvTune(unsigned wParam, long lParam);

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    std::string ChosenText() const;

    plat::TComboBox* providerList_;
    plat::TCheckBox* useCheck_;
    OSProviderData* data_;
    bool listFilled_ = false;
};
