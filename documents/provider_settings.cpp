/*
 * Builds a settings page from static data and moves the provider options between FileOpt and the
 * dialog. Static initialisers add the strings, the dialog template and the settings entry; Make
 * then copies the options into a heap record for the page. Control events refresh the enabled
 * state, fill the list on its first drop-down or open the provider's own settings. ApplyData
 * writes the choice back, releases the provider if needed and frees the record.
 */
#include "documents/provider_settings.h"

#include "documents/open_save_provider.h"
#include "platform/registry/nocase.h"
#include "platform/registry/registry.h"
#include "platform/ui/common_controls.h"
#include "system/folder_options.h"
#include "system/module01.h"
#include "system/res_strings.h"

using namespace plat;

namespace {

const StringDecl kProviderStrings[] = {
    {IDS_PROVIDER_PAGE_TITLE, "Управление документами"},
};

// The initialiser runs for its side effects; the bool just gives it a variable to belong to. It
// must stand before g_registration: dynamic initialisation within one source file follows
// definition order, so the title and template are added before the page is registered.
const bool kProviderStringsAdded = [] {
    HINSTANCE h = Z5View01Instance();
    AddStrings(h, kProviderStrings);
    DialogDecl page;
    page.style = DS_SETFONT | WS_POPUP | WS_CAPTION;
    page.cx = 210;
    page.cy = 176;
    page.caption = "Управление документами";
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    page.items = {
        {"BUTTON", "", 23110, child | BS_GROUPBOX, 0, 0, 210, 176},
        {"BUTTON", "&Использовать средства PDM для\nуправления документами", IDC_PROVIDER_USE,
         child | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE, 8, 10, 194, 20},
        {"STATIC", "Имя &службы для обслуживания доступа к PDM", IDC_PROVIDER_LABEL, child, 8, 36, 194, 10},
        {"COMBOBOX", "", IDC_PROVIDER_LIST, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 8, 48, 194,
         80},
        {"BUTTON", "&Настроить ...", IDC_PROVIDER_TUNE, child | WS_TABSTOP, 140, 68, 62, 14},
    };
    AddDialog(h, IDD_PROVIDER_PAGE, page);
    return true;
}();

TModule* PageModule() {
    static TModule module(Z5View01Instance());
    return &module;
}

// The page in the system settings.
struct Registration {
    SySetupEntry entry{*SsSet::Get(), &FilesOSProviderDialog::Make,
                       ItResId(IDS_PROVIDER_PAGE_TITLE, Z5View01Instance()), nullptr};
};
Registration g_registration;

} // namespace

TResponseTableEntry<GENERIC> FilesOSProviderDialog::__entries[] = {
    {WM_COMMAND, IDC_PROVIDER_USE, &OwlWParamLParam<&FilesOSProviderDialog::EvUse>},
    {WM_COMMAND, IDC_PROVIDER_LIST, &OwlWParamLParam<&FilesOSProviderDialog::EvList>},
    {WM_COMMAND, IDC_PROVIDER_TUNE, &OwlWParamLParam<&FilesOSProviderDialog::EvTune>},
    {0, 0, nullptr},
};

FilesOSProviderDialog::FilesOSProviderDialog(OSProviderData* data)
    : TWindow(nullptr, nullptr, PageModule()),
      SyDialog(TResId(unsigned(IDD_PROVIDER_PAGE)), PageModule(), false),
      providerList_(new TComboBox(this, IDC_PROVIDER_LIST, 256)),
      useCheck_(new TCheckBox(this, IDC_PROVIDER_USE)), data_(data) {}

FilesOSProviderDialog::~FilesOSProviderDialog() = default;

SyDialog* FilesOSProviderDialog::Make(void*& data) {
    auto* record = new OSProviderData;
    if (FileOpt* o = FileOpt::opt) {
        const char* id = o->provider;
        record->use = o->useProvider;
        record->progId = id ? id : "";
        // With "A.B" configured, use on gives progId and activeProgId "A.B"; use off leaves
        // activeProgId empty, so later comparisons treat "A.B" as not running.
        record->activeProgId = record->use ? record->progId : std::string();
    }
    data = record;
    return new FilesOSProviderDialog(record);
}

bool FilesOSProviderDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SyDialog::Find(info, equal);
}

void FilesOSProviderDialog::SetupWindow() {
    SyDialog::SetupWindow();
    if (data_->use) useCheck_->Check();
    // Just the configured identifier is added here; the registry scan waits until the list is
    // dropped down.
    providerList_->AddString(data_->progId.c_str());
    providerList_->SetSelIndex(0);
    UpdateControls();
}

std::string FilesOSProviderDialog::ChosenText() const {
    char text[256] = "";
    ::plat::GetWindowText(providerList_->GetHandle(), text, sizeof text);
    return text;
}

void FilesOSProviderDialog::UpdateControls() {
    const bool use = useCheck_->GetCheck() == BST_CHECKED;
    EnableDlgItem(IDC_PROVIDER_LABEL, use);
    EnableDlgItem(IDC_PROVIDER_LIST, use);
    // The tuning button needs the box ticked, a non-empty choice and a yes from
    // OpenSaveProvider_IsEnableTuning. A null argument is passed for the provider in force, the
    // identifier for another one.
    bool tune = false;
    if (use) {
        const std::string text = ChosenText();
        if (!text.empty())
            tune = OpenSaveProvider_IsEnableTuning(text == data_->activeProgId ? nullptr : text.c_str());
    }
    EnableDlgItem(IDC_PROVIDER_TUNE, tune);
}

void FilesOSProviderDialog::FillList() {
    if (listFilled_) return;
    RegKey classes;
    if (RegKey::Open(RegRoot::ClassesRoot, "CLSID", classes) == RegOk) {
        std::string name;
        for (uint32_t i = 0; classes.EnumKey(i, name) == RegOk; ++i) {
            if (name.size() >= 150) continue;
            const std::string key = "CLSID\\" + name;
            // A class counts as a provider if its marker subkey exists. One without a readable
            // ProgID is skipped, since that identifier is what the page lists and stores.
            if (!RegKey::Exists(RegRoot::ClassesRoot, key + "\\" + kProviderMarker)) continue;
            RegKey progIdKey;
            std::string progId;
            if (RegKey::Open(RegRoot::ClassesRoot, key + "\\ProgID", progIdKey) != RegOk ||
                progIdKey.QueryString("", progId) != RegOk || progId.size() >= 1024)
                continue;
            // SetupWindow has already put the configured identifier in the list.
            if (progId != data_->progId) providerList_->AddString(progId.c_str());
        }
    }
    if (providerList_->GetCount() == 0) providerList_->AddString("");
    // Set even when CLSID could not be opened, so the scan is not repeated for this page.
    listFilled_ = true;
}

void FilesOSProviderDialog::Configure() {
    const std::string text = ChosenText();
    if (text.empty()) return;
    HWND owner = PopupOwner();
    const bool running = text == data_->activeProgId;
    const bool changed = OpenSaveProvider_Tuning(owner, running ? nullptr : text.c_str());
    // A change counts just for the running provider, which ApplyData then releases. The flag is
    // sticky: a later visit without changes does not clear it.
    if (running) data_->tuned = data_->tuned || changed;
}

void FilesOSProviderDialog::EvUse(unsigned wParam, long) {
    if (HIWORD(wParam) == BN_CLICKED) UpdateControls();
}

void FilesOSProviderDialog::EvList(unsigned wParam, long) {
    if (HIWORD(wParam) == CBN_SELCHANGE) UpdateControls();
    if (HIWORD(wParam) == CBN_DROPDOWN) FillList();
}

void FilesOSProviderDialog::EvTune(unsigned wParam, long) {
    if (HIWORD(wParam) == BN_CLICKED) Configure();
}

bool FilesOSProviderDialog::ApplyData(void* data, unsigned int&, long&) {
    auto* record = static_cast<OSProviderData*>(data);
    record->use = useCheck_->GetCheck() == BST_CHECKED;
    record->progId = ChosenText();
    if (FileOpt* o = FileOpt::opt) {
        if (record->use != bool(o->useProvider)) o->useProvider = record->use;
        // With "A.B" in force, choosing "C.D" releases the provider, while keeping "A.B" does so
        // only if its settings were changed. This comes before the new identifier is stored.
        if (record->progId != record->activeProgId || record->tuned) OpenSaveProvider_Release(false);
        // The identifier item compares without regard to case itself.
        const char* configured = o->provider;
        if (!configured || !EqualNoCase(configured, record->progId)) o->provider = record->progId.c_str();
    }
    // The record is deleted as part of applying, so data must not be used after this call.
    FreeData(data);
    return false;
}

void FilesOSProviderDialog::FreeData(void* data) {
    delete static_cast<OSProviderData*>(data);
    // Drops the page's pointer to the deleted record. UpdateControls, FillList and Configure read
    // through data_, so they must not run after this.
    if (data == data_) data_ = nullptr;
}
