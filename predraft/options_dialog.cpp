/*
 * Shows the drawing options and edits the caller's DraftParameters in place: view, section and
 * spin button changes are written as they happen, so closing the dialog without creating does not
 * undo them. Typed margins are the exception and are read when the user presses create. A refresh
 * runs downwards from the view to its section list, the section's controls, the hatch fields and
 * the sample, each step calling the next. The kFilling flag marks fields being filled by the
 * program, so that their change notices are not taken for typing. Work on hatch styles is done
 * with the dialog's own library switched into the shared bank.
 */
#include "predraft/options_dialog.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "documents/style_container.h"
#include "platform/resources/codepage.h"
#include "platform/ui/buttons.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/suite/model3d.h"
#include "predraft/resources.h"

using namespace plat;

namespace {

// A command's notification code.
unsigned Code(unsigned wParam) { return HIWORD(wParam); }

// Switches the hatch bank to the dialog's hatch library for its life.
class LocalHatchStyles {
public:
    // Takes effect at construction and is undone at the end of the scope, on early returns too.
    // Scopes may nest, as each restores the library it found.
    explicit LocalHatchStyles(WsStyleDefinitionContainer* library)
        : bank_(HBank::HatchStyles()), previous_(bank_->SetLocalStyles(library)) {}
    ~LocalHatchStyles() { bank_->SetLocalStyles(previous_); }
    // A copy would restore the former library a second time, possibly over a newer one.
    LocalHatchStyles(const LocalHatchStyles&) = delete;
    LocalHatchStyles& operator=(const LocalHatchStyles&) = delete;
    GrHatchStylesBank& Bank() const { return *bank_; }

private:
    // Must stay declared before previous_, whose initializer already uses it; members are
    // initialized in the order of declaration.
    GrHatchStylesBank* bank_;
    WsStyleDefinitionContainer* previous_;
};

} // namespace

// Buttons of one group share a handler, which tells them apart by the control id in the low word
// of wParam. The zero entry ends the table.
TResponseTableEntry<GENERIC> DraftOptionsDialog::__entries[] = {
    {WM_COMMAND, kChooseAll, &OwlWParamLParam<&DraftOptionsDialog::EvChooseAll>},
    {WM_COMMAND, kTransition, &OwlWParamLParam<&DraftOptionsDialog::EvTransition>},
    {WM_COMMAND, kExploded, &OwlWParamLParam<&DraftOptionsDialog::EvExploded>},
    {WM_COMMAND, kHiddenRemoved, &OwlWParamLParam<&DraftOptionsDialog::EvHidden>},
    {WM_COMMAND, kHiddenKept, &OwlWParamLParam<&DraftOptionsDialog::EvHidden>},
    {WM_COMMAND, kHiddenShown, &OwlWParamLParam<&DraftOptionsDialog::EvHidden>},
    {WM_COMMAND, kScale, &OwlWParamLParam<&DraftOptionsDialog::EvScale>},
    {WM_COMMAND, kStepEdit, &OwlWParamLParam<&DraftOptionsDialog::EvHatchEdit>},
    {WM_COMMAND, kAngleEdit, &OwlWParamLParam<&DraftOptionsDialog::EvHatchEdit>},
    {WM_COMMAND, kSection, &OwlWParamLParam<&DraftOptionsDialog::EvKind>},
    {WM_COMMAND, kCut, &OwlWParamLParam<&DraftOptionsDialog::EvKind>},
    {WM_COMMAND, kStyle, &OwlWParamLParam<&DraftOptionsDialog::EvStyle>},
    {WM_COMMAND, kAdd, &OwlWParamLParam<&DraftOptionsDialog::EvAdd>},
    {WM_COMMAND, 9, &OwlWParamLParam<&DraftOptionsDialog::EvHelpButton>},
    {WM_COMMAND, kRemove, &OwlWParamLParam<&DraftOptionsDialog::EvRemove>},
    {WM_COMMAND, kSections, &OwlWParamLParam<&DraftOptionsDialog::EvSectionSelection>},
    {WM_COMMAND, IDOK, &OwlWParamLParam<&DraftOptionsDialog::EvCreate>},
    // The check list's notices: numbers registered once, at load.
    {RegisterWindowMessage("CLChangeStateNotify"), 0, &OwlRaw<&DraftOptionsDialog::EvStateNotify>},
    {RegisterWindowMessage("CLChangeSelectionNotify"), 0, &OwlRaw<&DraftOptionsDialog::EvSelectionNotify>},
    {0, 0, nullptr},
};

DraftOptionsDialog::DraftOptionsDialog(D3Window* window, DraftParameters* parameters,
                                       WsStyleDefinitionContainer* hatchLibrary, bool assembly)
    : TWindow(nullptr, nullptr, predraft::PreDraftModule()),
      SiDialog(nullptr, assembly ? predraft::kAssemblyOptionsDialog : predraft::kPartOptionsDialog,
               predraft::PreDraftModule(), true),
      parameters(parameters), hatchLibrary(hatchLibrary) {
    TModule* module = predraft::PreDraftModule();
    std::vector<std::string> names;
    suite::Model3D::ProjectionNames(names);
    // The first projection name is not offered, so numbers start at 1 while rows start at 0. With
    // 8 names there are 7 rows: row 0 is projection 1 and row 6 is projection 7. viewNumbers holds
    // this mapping, and handlers go through it instead of adding 1 themselves.
    itemCount = names.empty() ? 0 : int(names.size()) - 1;
    items = new ItCheckListItem[size_t(itemCount)];
    for (int k = 1; k <= itemCount; ++k) {
        ItCheckListItem& item = items[k - 1];
        item.SetText(names[size_t(k)].c_str());
        item.level = 1;
        item.flags = parameters->FindView(k) ? ItCheckListItem::kChecked : ItCheckListItem::kUnchecked;
        viewNumbers.Add(k);
    }
    // The tree works on the items array itself, which is why EvStateNotify can read a row's new
    // state from items and why the array must outlive the tree.
    viewsTree = new ItCheckList(this, kViews, items, itemCount, kChooseAll, module);
    viewsTree->SetNotifySelection(true);
    scaleBox = new FloatComboBox(this, kScale, TResId(predraft::kScaleList), 20, module);
    scaleBox->SetRange(1e-5, 1000.0, nullptr);
    marginX = new DSpinableEditV(this, kMarginXEdit, kMarginXSpin, 0.0, 100.0, 1, 100);
    marginY = new DSpinableEditV(this, kMarginYEdit, kMarginYSpin, 0.0, 100.0, 1, 100);
    sectionsList = new ItListBox(this, kSections, module);
    // Only the part dialog gets the hatch fields and the sample. Code that is shared with the
    // assembly dialog has to test these pointers first.
    if (!assembly) {
        hatchStep = new DSpinableEditV(this, kStepEdit, kStepSpin, 0.01, 100.0, 1, 100);
        hatchAngle = new DSpinableEditV(this, kAngleEdit, kAngleSpin, -360.0, 360.0, 1, 100);
        hatchSample = CreateGrStyleViewWindow(this, kSample, opeHatchStyle);
    } else if (window && window->model && window->model->HasExplodedView()) {
        flags |= kExplodedAvailable;
    }
}

DraftOptionsDialog::~DraftOptionsDialog() {
    // The tree goes with the dialog's children; it keeps no copy of the items.
    delete[] items;
}

// The dialog's own entries win over those of SiDialog for the same message and id.
bool DraftOptionsDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SiDialog::Find(info, equal);
}

void DraftOptionsDialog::SetupWindow() {
    SiDialog::SetupWindow();
    // No matching reset appears here: ShowViewControls below ends in UpdateHatchControls, which
    // clears the flag.
    flags |= kFilling;
    marginX->SetDouble(parameters->marginX);
    marginY->SetDouble(parameters->marginY);
    // Opens on the active view, so after a cut line was drawn the user is back at the same view.
    // With projection 3 active, viewNumbers[2] is 3 and row 2 is selected; without an active view
    // it is row 0.
    int item = 0;
    if (parameters->active)
        for (uint32_t i = 0; i < viewNumbers.Count(); ++i)
            if (viewNumbers[i] == parameters->active->projection) item = int(i);
    viewsTree->SelectNode(item);
    ShowViewControls(item);
    EnableViewDependent();
}

// Null for a row out of range and also for a view that is not chosen, since parameters are found
// for chosen views only. Callers use null to mean that there is nothing to edit.
DraftViewParameters* DraftOptionsDialog::ViewOfItem(int item) const {
    if (item < 0 || uint32_t(item) >= viewNumbers.Count()) return nullptr;
    return parameters->FindView(viewNumbers[uint32_t(item)]);
}

DraftViewParameters* DraftOptionsDialog::SelectedView() const {
    return viewsTree->HWindow ? ViewOfItem(viewsTree->GetSelectIndex()) : nullptr;
}

// Relies on the list rows having the same order as view->sections, as RefillSections makes them. A
// change to the sections must therefore be followed by a refill before this is used again.
SectionParameters* DraftOptionsDialog::SelectedSection() const {
    DraftViewParameters* view = SelectedView();
    if (!view || !sectionsList->HWindow) return nullptr;
    const int index = sectionsList->GetSelIndex();
    return index >= 0 && uint32_t(index) < view->sections.Count() ? view->sections[uint32_t(index)] : nullptr;
}

// Brings the controls in line with the view at the given row. For a row that is not chosen it
// clears the scale, shows the default hidden line mode and disables the controls, so no handler
// has a view to write to.
void DraftOptionsDialog::ShowViewControls(int item) {
    DraftViewParameters* view = ViewOfItem(item);
    if (view)
        scaleBox->SetValue(5, view->scale, true);
    else
        scaleBox->SetText("");
    const int mode = view ? view->hidden : DraftViewParameters::kHiddenRemoved;
    CheckDlgButton(HWindow, kHiddenRemoved, mode == DraftViewParameters::kHiddenRemoved);
    CheckDlgButton(HWindow, kHiddenKept, mode == DraftViewParameters::kHiddenKept);
    CheckDlgButton(HWindow, kHiddenShown, mode == DraftViewParameters::kHiddenShown);
    const uint8_t viewFlags = view ? view->flags : 0;
    CheckDlgButton(HWindow, kTransition, (viewFlags & DraftViewParameters::kTransitionLines) != 0);
    CheckDlgButton(HWindow, kExploded, (viewFlags & DraftViewParameters::kExploded) != 0);
    for (unsigned id : {kActiveGroup, kScaleLabel, kScale, kHiddenGroup, kHiddenRemoved, kHiddenKept,
                        kHiddenShown, kTransition})
        EnableDlgItem(id, view != nullptr);
    // Needs a chosen view as well as a model with an exploded view; the second was settled in the
    // constructor and is not set for a part.
    EnableDlgItem(kExploded, view && (flags & kExplodedAvailable));
    RefillSections(view);
}

void DraftOptionsDialog::RefillSections(DraftViewParameters* view) {
    sectionsList->ClearList();
    // An exploded view lists no sections, but they stay in the view and are listed again once the
    // mark is removed.
    if (view && !(view->flags & DraftViewParameters::kExploded)) {
        std::string name;
        for (SectionParameters* s : view->sections) {
            s->GetName(name, true);
            sectionsList->AddString(name.c_str());
        }
        // The last section is selected: index 2 of 3.
        if (!view->sections.IsEmpty()) sectionsList->SetSelIndex(int(view->sections.Count()) - 1);
    }
    // Called directly because a selection made by the program sends no LBN_SELCHANGE, so
    // EvSectionSelection would not run.
    UpdateSectionControls();
}

void DraftOptionsDialog::UpdateSectionControls() {
    DraftViewParameters* view = SelectedView();
    SectionParameters* section = SelectedSection();
    // No section counts as not cut, so the section button is the one marked while both are
    // disabled.
    const bool cut = section && section->kind == SectionParameters::kCut;
    CheckDlgButton(HWindow, kCut, cut);
    CheckDlgButton(HWindow, kSection, !cut);
    UpdateHatchControls();
    for (unsigned id : {kSectionGroup, kSectionFrame, kSections}) EnableDlgItem(id, view != nullptr);
    EnableDlgItem(kAdd, view && !(view->flags & DraftViewParameters::kExploded));
    for (unsigned id : {kCut, kSection, kRemove, kStyle}) EnableDlgItem(id, section != nullptr);
}

void DraftOptionsDialog::UpdateHatchControls() {
    if (hatchStep && hatchAngle) {
        SectionParameters* section = SelectedSection();
        // Writing to the edit fields sends EN_CHANGE, which EvHatchEdit would otherwise store into
        // the section's hatch.
        flags |= kFilling;
        bool stepShown = false, angleShown = false;
        if (section && section->hatch) {
            LocalHatchStyles local(hatchLibrary);
            if (auto* builder = dynamic_cast<TaHatchBuilder*>(local.Bank().GetStyle(section->hatch->id))) {
                builder->EnsureInit();
                // A field is filled and enabled only if the style takes that value from the hatch
                // record. Otherwise it is blanked and disabled, because editing it would have no
                // effect on the style.
                if (builder->IsStepFromHatch()) {
                    hatchStep->SetDouble(section->hatch->data.step);
                    stepShown = true;
                }
                if (builder->IsAngleFromHatch()) {
                    hatchAngle->SetDouble(section->hatch->data.angle);
                    angleShown = true;
                }
            }
        }
        if (!stepShown) hatchStep->SetWindowText("");
        if (!angleShown) hatchAngle->SetWindowText("");
        flags &= uint8_t(~kFilling);
        RedrawSample();
        EnableDlgItem(kHatchGroup, section != nullptr);
        EnableDlgItem(kSample, section != nullptr);
        EnableDlgItem(kStepLabel, stepShown);
        hatchStep->Enable(stepShown);
        EnableDlgItem(kAngleLabel, angleShown);
        hatchAngle->Enable(angleShown);
    }
    // Stands outside the block on purpose: in an assembly dialog, which has no hatch fields, this
    // is what clears the flag set by SetupWindow.
    flags &= uint8_t(~kFilling);
}

void DraftOptionsDialog::RedrawSample() {
    if (!hatchSample) return;
    SectionParameters* section = SelectedSection();
    if (!section) {
        // The cast picks the overload for area fillers, which a bare null would not name.
        GrStyleViewWindowDraw(*hatchSample, static_cast<const MdAreaFiller*>(nullptr));
        return;
    }
    // Declared before the copy, so the copy is destroyed first and the library is still switched
    // in at that moment.
    LocalHatchStyles local(hatchLibrary);
    GrHatchStylesBank& bank = local.Bank();
    // A section without hatch data is shown with the bank's current style, which may be a colour
    // fill.
    const WsStyleId id = section->hatch ? section->hatch->id : CurrentHatchStyleId(bank);
    auto* style = dynamic_cast<MdAreaFiller*>(bank.GetStyle(id));
    // The sample is drawn from a copy: the bank's own style keeps its data
    // and colour for every other hatch of that style.
    std::unique_ptr<WsStyle> copy;
    if (auto* builder = dynamic_cast<TaHatchBuilder*>(style)) {
        builder->EnsureInit();
        copy.reset(builder->Duplicate());
        if (section->hatch) {
            auto* sample = static_cast<TaHatchBuilder*>(copy.get());
            // Both data sets of the copy are overwritten, so the sample shows the section's step
            // and angle and not those of the style.
            sample->initData = sample->ownData = section->hatch->data;
        }
    } else if (style && style->IsColorFilling()) {
        copy.reset(style->Duplicate());
        static_cast<MdAreaFiller*>(copy.get())->SetColor(section->colour);
    }
    // For a style that is neither a hatch builder nor a colour fill the copy is still empty, and
    // the sample is drawn with null as if no section were selected.
    GrStyleViewWindowDraw(*hatchSample, dynamic_cast<MdAreaFiller*>(copy.get()));
}

// Margins lie between views, so they matter from two views on, while one view is enough to create
// a sheet. With exactly one chosen, the create button is enabled and the margins are not.
void DraftOptionsDialog::EnableViewDependent() {
    const uint32_t chosen = parameters->chosen.Count();
    for (unsigned id : {kMarginGroup, kMarginXLabel, kMarginYLabel}) EnableDlgItem(id, chosen > 1);
    marginX->Enable(chosen > 1);
    marginY->Enable(chosen > 1);
    EnableDlgItem(IDOK, chosen >= 1);
}

void DraftOptionsDialog::FocusViews() {
    if (viewsTree->HWindow) viewsTree->SetFocus();
}

// ---- Handlers --------------------------------------------------------------------------

void DraftOptionsDialog::EvChooseAll(unsigned wParam, long) {
    // Buttons can send other notices under the same command id; only a click may change the
    // parameters.
    if (Code(wParam) != BN_CLICKED) return;
    viewsTree->CheckNotifycation();
    if (IsDlgButtonChecked(HWindow, kChooseAll) == BST_CHECKED)
        for (int number : viewNumbers) parameters->SelectView(number);
    else
        parameters->UnselectAllViews();
    viewsTree->SelectNode(0);
}

LRESULT DraftOptionsDialog::EvStateNotify(WPARAM, LPARAM) {
    // The notice's own arguments are not used: the changed row is taken to be the selected one.
    const int item = viewsTree->GetSelectIndex();
    if (item >= 0 && item < itemCount) {
        // Anything but unchecked counts as chosen.
        if (items[item].State() != ItCheckListItem::kUnchecked)
            parameters->SelectView(viewNumbers[uint32_t(item)]);
        else
            parameters->UnselectView(viewNumbers[uint32_t(item)]);
    }
    EnableViewDependent();
    // Follows the change of the choice, because the view's parameters have just appeared or gone
    // and the controls must be filled or blanked to match.
    ShowViewControls(item);
    FocusViews();
    return 0;
}

LRESULT DraftOptionsDialog::EvSelectionNotify(WPARAM, LPARAM lParam) {
    ShowViewControls(int(lParam));
    return 0;
}

void DraftOptionsDialog::EvTransition(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    if (DraftViewParameters* view = SelectedView()) {
        if (IsDlgButtonChecked(HWindow, kTransition) == BST_CHECKED)
            view->flags |= DraftViewParameters::kTransitionLines;
        else
            view->flags &= uint8_t(~DraftViewParameters::kTransitionLines);
    }
    FocusViews();
}

void DraftOptionsDialog::EvExploded(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    DraftViewParameters* view = SelectedView();
    if (view && (flags & kExplodedAvailable)) {
        if (IsDlgButtonChecked(HWindow, kExploded) == BST_CHECKED)
            view->flags |= DraftViewParameters::kExploded;
        else
            view->flags &= uint8_t(~DraftViewParameters::kExploded);
        // The mark decides whether sections are listed and whether one can be added, so the list
        // and its controls are rebuilt.
        RefillSections(view);
    }
    FocusViews();
}

void DraftOptionsDialog::EvHidden(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    // Turns the button id into the mode by subtraction, so the three ids must run in the same
    // order as the mode values, with kHiddenRemoved giving 0. Renumbering either set breaks this.
    if (DraftViewParameters* view = SelectedView()) view->hidden = int(LOWORD(wParam) - kHiddenRemoved);
    FocusViews();
}

void DraftOptionsDialog::EvScale(unsigned wParam, long) {
    DraftViewParameters* view = SelectedView();
    if (!view) return;
    // The text is taken from the list by index, since the edit field may still hold the former
    // entry when this notice comes.
    if (Code(wParam) == CBN_SELENDOK) {
        const int index = scaleBox->GetSelIndex();
        if (index < 0) return;
        // One character more for the closing zero: an entry "1:2" of length 3 needs 4. A negative
        // length, reported on failure, is raised to 0 and still leaves room for an empty string.
        std::string text(size_t(std::max(scaleBox->GetStringLen(index), 0)) + 1, '\0');
        scaleBox->GetString(text.data(), index);
        double scale = 0;
        if (FloatComboBox::Read(text.c_str(), scale)) view->scale = float(scale);
        FocusViews();
    } else if (Code(wParam) == CBN_EDITCHANGE) {
        // Text is checked at each keystroke, so a half-typed scale is skipped and the view keeps
        // the last valid one.
        if (!scaleBox->IsValid(false)) return;
        char text[20];
        scaleBox->GetWindowText(text, sizeof text);
        double scale = 0;
        if (FloatComboBox::Read(text, scale)) view->scale = float(scale);
    }
}

LRESULT DraftOptionsDialog::EvNotify(unsigned id, NMHDR& info) {
    if (info.code != UDN_DELTAPOS) return SiDialog::EvNotify(id, info);
    const auto& notice = reinterpret_cast<const NMUPDOWN&>(info);
    switch (id) {
    case kMarginXSpin: return EvMarginXUpDown(notice);
    case kMarginYSpin: return EvMarginYUpDown(notice);
    case kStepSpin:
    case kAngleSpin: {
        SectionParameters* section = SelectedSection();
        DSpinableEditV* edit = id == kStepSpin ? hatchStep : hatchAngle;
        // Answers the notice without a change when no hatch can take the value.
        if (!edit || !section || !section->hatch) return 1;
        // The former flags are put back afterwards instead of just clearing kFilling, so a fill
        // already under way stays marked.
        const uint8_t before = flags;
        flags |= kFilling;
        double value;
        if (edit->EvUpDown(notice, value)) {
            (id == kStepSpin ? section->hatch->data.step : section->hatch->data.angle) = float(value);
            RedrawSample();
        }
        flags = before;
        // A non-zero answer to UDN_DELTAPOS keeps the up-down control from moving its own
        // position; the value lives in the edit field and the hatch record.
        return 1;
    }
    default: return SiDialog::EvNotify(id, info);
    }
}

// The margin is a reference into the parameters, so a step of the spin button is stored at once.
// If EvUpDown gives no value, the margin stays as it was.
bool DraftOptionsDialog::StepMargin(DSpinableEditV& edit, double& margin, const NMUPDOWN& notice) {
    const uint8_t before = flags;
    flags |= kFilling;
    double value;
    if (edit.EvUpDown(notice, value)) margin = value;
    flags = before;
    return true;
}

bool DraftOptionsDialog::EvMarginXUpDown(const NMUPDOWN& notice) {
    return StepMargin(*marginX, parameters->marginX, notice);
}

bool DraftOptionsDialog::EvMarginYUpDown(const NMUPDOWN& notice) {
    return StepMargin(*marginY, parameters->marginY, notice);
}

void DraftOptionsDialog::EvHatchEdit(unsigned wParam, long) {
    if (Code(wParam) != EN_CHANGE || (flags & kFilling)) return;
    DSpinableEditV* edit = LOWORD(wParam) == kStepEdit ? hatchStep : hatchAngle;
    SectionParameters* section = SelectedSection();
    if (!edit || !edit->IsReady() || !section || !section->hatch) return;
    float& field = LOWORD(wParam) == kStepEdit ? section->hatch->data.step : section->hatch->data.angle;
    double value;
    // Compared as float because the field is one: a typed 0.1 as a double never equals the stored
    // 0.1f, and the sample would be redrawn without a change.
    if (edit->GetDouble(value) && float(value) != field) {
        field = float(value);
        RedrawSample();
    }
}

void DraftOptionsDialog::EvKind(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    if (SectionParameters* section = SelectedSection())
        section->kind = LOWORD(wParam) == kSection ? SectionParameters::kSection : SectionParameters::kCut;
    FocusViews();
}

void DraftOptionsDialog::EvStyle(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    SectionParameters* section = SelectedSection();
    bool confirmed = false;
    if (section) {
        // Covers both the style dialog and the reading of its result, so the style chosen and the
        // style read come from the same library.
        LocalHatchStyles local(hatchLibrary);
        if (ExecuteHatchStyleDialog(this) == 1) {
            // May stay null, as for a colour fill, where the colour alone describes the section;
            // deleting null is harmless.
            GrHatchNumbData* data = nullptr;
            unsigned long colour = 0;
            GetCurrentParameters(local.Bank(), data, colour, false);
            section->SetHatch(data, unsigned(colour));
            delete data;
            confirmed = true;
        }
    }
    // Sounds both when no section is selected and when the style dialog was left without a choice.
    if (!confirmed) MessageBeep(UINT(-1));
    UpdateHatchControls();
    FocusViews();
}

namespace {
// Source texts are UTF-8 and are converted to the code page before being shown. A null owner gives
// a message box without an owner window.
void Say(TWindow* owner, const char* utf8, unsigned icon) {
    ShowMessageBox(Utf8ToCodePage(utf8), Utf8ToCodePage("Параметры чертежа"), MB_OK | icon,
                   owner ? owner->HWindow : nullptr);
}
} // namespace

void DraftOptionsDialog::EvAdd(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    DraftViewParameters* view = SelectedView();
    // Why no cut line can be drawn now: said, not beeped.
    if (!view) {
        Say(this, "Разрез добавляется к выбранному виду: отметьте вид в списке «Виды» и выберите его.",
            MB_ICONINFORMATION);
        return;
    }
    if (view->flags & DraftViewParameters::kExploded) {
        Say(this, "У разнесенного вида нет разрезов: снимите отметку «Разнесенный вид», чтобы добавить разрез.",
            MB_ICONINFORMATION);
        return;
    }
    // Must be set before closing, because the cut line input that follows works on
    // parameters->active.
    parameters->active = view;
    // This result has to equal ApMakePreDraft::kResultAdd; any other value but the create result
    // would be handled as a cancel.
    Destroy(130);
}

void DraftOptionsDialog::EvHelpButton(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    Say(this,
        "Отметьте в списке «Виды» проекции, которые станут видами чертежа; у выбранного вида задайте масштаб "
        "(например 1:2 или 2:1), невидимые линии и линии переходов.\n"
        "«Добавить» закрывает окно, чтобы нарисовать на выбранном виде линию разреза; после нее окно "
        "открывается снова. «Удалить» убирает выбранный разрез.\n"
        "«Поля между видами» задают промежутки между видами на листе.\n"
        "«Создать» строит лист чертежа, «Отмена» закрывает окно без чертежа.",
        MB_ICONINFORMATION);
}

void DraftOptionsDialog::EvRemove(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    DraftViewParameters* view = SelectedView();
    SectionParameters* section = SelectedSection();
    // The section pointer is not used after the removal, and the refill makes rows and section
    // indexes agree again.
    if (view && section && view->RemoveSection(section)) {
        RefillSections(view);
        FocusViews();
    }
}

void DraftOptionsDialog::EvSectionSelection(unsigned wParam, long) {
    if (Code(wParam) == LBN_SELCHANGE) UpdateSectionControls();
}

void DraftOptionsDialog::EvCreate(unsigned wParam, long) {
    if (Code(wParam) != BN_CLICKED) return;
    // Return presses the default button even while it is disabled: without a
    // chosen view there is no sheet to build.
    if (parameters->chosen.IsEmpty()) {
        MessageBeep(UINT(-1));
        return;
    }
    // A scale the box refuses (no number, or one out of its range) is said
    // and the dialog stays, the box taking the focus.
    if (SelectedView() && !scaleBox->IsValid(true)) return;
    const uint8_t before = flags;
    flags |= kFilling;
    // A margin that is no number in its limits keeps the value it had.
    double value;
    // Typed margins reach the parameters only here, as there is no handler for their edit fields.
    if (marginX->GetDouble(value)) parameters->marginX = value;
    if (marginY->GetDouble(value)) parameters->marginY = value;
    flags = before;
    // Closes with IDOK, which is 1 and is what the command compares with kResultCreate to decide
    // on building a sheet.
    TDialog::CmOk();
}

// Runs the dialog to its end and returns the closing code. The parameters and the library are only
// borrowed and must outlive the call; a null window is accepted and gives the part dialog.
int ExecuteDraftOptionsDialog(D3Window* window, DraftParameters* parameters,
                              WsStyleDefinitionContainer* hatchLibrary) {
    auto* dialog = new DraftOptionsDialog(window, parameters, hatchLibrary, window && window->IsAssembly());
    const int result = dialog->Execute();
    delete dialog;
    return result;
}
