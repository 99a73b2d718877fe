// predraft-host model.step [--script FILE] [--layouts LIB] [-o out.zdr]: the suite's shell
// around the drawing preparation. It reads the model, shows it in a 3D window
// of the process manager, loads the plug-in by name, runs its command under
// the process framework and saves the sheet that the command builds as a
// drawing that z5view opens (out.zdr, by default the model's name with the
// extension ".zdr").
//
// The script stands in for the user: it answers the options dialog and draws
// the cut lines. One word a line ('#' starts a comment):
//   view P [scale S] [hidden removed|kept|shown] [transition] [exploded]
//                        choose projection P with how it is drawn
//   margins X Y          the margins between the views, in millimetres
//   add P [section] [hatch STEP ANGLE]
//                        "&Добавить": a cut line on view P (chosen when it is
//                        not yet); when the dialog shows again, the new
//                        section is made a section rather than a cut, and
//                        given the hatch (style 0), when asked
//   cutline X Y X Y ... [name N]
//                        the cut line's points on the plane of that view,
//                        right after its "add"; at least two points. The name
//                        is typed over the designation the input proposes
//   create               "Создать"
//   cancel               "Отмена"
// A projection P is its number (1 ... 7) or one of front, back, top, bottom,
// left, right, isometric. When the script has no answer left, the dialog is
// cancelled. The cut lines are drawn on the plug-in's own cut-line sketch,
// which the 3D window's editor takes into editing, through the symbol input
// the command starts.
//
// Without a script, on a display (DISPLAY set), the model shows in its 3D
// window, the options and progress dialogs show over it, and the model stays
// on the screen until its window is closed; a cut line cannot be drawn there
// (the input gets no points and beeps). The sheet is saved, and its name and
// views said on the standard output, as soon as it is built, the 3D window
// open or not; a box over the 3D window tells the user so, or why the sheet
// could not be written. Without a script and without a
// display, the dialog is cancelled.
//
// The sheet is framed by graphic sheet form 1 of the layout library LIB (the
// standard "zorven.lyt" of the system folder when not given, which the build
// writes into the programs' folder, the system folder unless the viewer's ini
// file names another): its outline,
// frame line and title block, which names the model after its file and
// gives the sheet's scale (the front view's). The views are laid out inside
// the frame, clear of the title block: the top, bottom, side and back views in
// projection with the front view whatever their scales, a view of another
// scale than the sheet's labelled with it, the isometric and the sections
// beside them, the whole centred, on the smallest ISO A sheet
// that holds them (A4 upright, A3 to A0 landscape); when they do not fit
// even on A0 with the margins, the margins shrink, and when they do not fit
// at the chosen scales at all, the views keep their scales past the frame;
// both are said on the standard error. A library without that form leaves
// the sheet unframed, with a warning. A model name with characters that the
// drawing's code page (1251) lacks is named in a warning too: the title block
// shows them as '?'.
//
// Exit codes: 0 the sheet is saved; 1 the model is unusable; 2 wrong
// arguments; 3 a faulty script (nothing is run); 4 no sheet was built; 5 the
// sheet could not be written (said with the reason, before anything runs
// when the file system tells it at once).

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/annotations/cut_line.h"
#include "drawing/model/objects_list.h"
#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "platform/suite/model3d.h"
#include "platform/suite/symbol_input.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/x11_presenter.h"
#include "predraft/make_predraft.h"
#include "predraft/suite_3d.h"
#include "predraft/zdr_sheet.h"
#include "system/screen_options.h"
#include "tools/cli.h"
#include "tools/predraft-host/model_window.h"
#include "tools/predraft-host/report.h"
#include "tools/predraft-host/script.h"

namespace {

const char* const kPlugIn = "libz3dpredr.so";

int Fail(int code, const std::string& message) {
    plat::MessageBeep(static_cast<plat::UINT>(-1));
    std::fprintf(stderr, "predraft-host: %s\n", message.c_str());
    return code;
}

// ---- the suite's side ----

class SilentProgress : public ProjectionProgress {
public:
    void SetCaption(const std::string&) override {}
    void SetGauge(int) override {}
};

// The loaded plug-in's entry.
using MakeProcess = PrProcess* (*)(PrProcess*, unsigned);

std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = 0;
    std::string s(path);
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? "." : s.substr(0, slash);
}

const char* const kUsage = "usage: predraft-host model.step [--script FILE] [--layouts LIB] [-o out.zdr]\n";

const char* const kHelp =
    "Prepares a drawing sheet from a STEP model with the drawing preparation\n"
    "plug-in and saves it as a drawing (by default the model's name with .zdr).\n"
    "\n"
    "  --script FILE   answers the options dialog and draws the cut lines\n"
    "  --layouts LIB   the layout library whose drawing form frames the sheet\n"
    "                  (by default the standard one of the system folder)\n"
    "  -o OUT          the drawing written\n"
    "  --help          this text\n"
    "\n"
    "Without a script, on a display, the options dialog shows over the model's\n"
    "3D window; headless without a script, the dialog is cancelled.\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  view P [scale S] [hidden removed|kept|shown] [transition] [exploded]\n"
    "                  choose projection P and how it is drawn\n"
    "  margins X Y     the margins between the views (mm)\n"
    "  add P [section] [hatch STEP ANGLE]\n"
    "                  draw a cut line on view P (\"Добавить\"); the new section is\n"
    "                  made a section rather than a cut, or given the hatch\n"
    "  cutline X Y X Y ... [name N]\n"
    "                  the cut line's points on that view's plane, right after\n"
    "                  its add (two points at least); N replaces the designation\n"
    "  create          build the sheet (\"Создать\")\n"
    "  cancel          close the dialog (\"Отмена\")\n"
    "P is 1 to 7 or front, back, top, bottom, left, right, isometric. Past the\n"
    "script's last answer the dialog is cancelled.\n"
    "\n"
    "Example:\n"
    "  view front scale 2\n"
    "  view top\n"
    "  view left\n"
    "  margins 15 10\n"
    "  create\n"
    "\n"
    "Exit codes: 0 saved, 1 model unusable, 2 arguments, 3 faulty script,\n"
    "4 no sheet, 5 not written.\n";

// Tells the user in a box over the model's window (on its own when the
// window is closed); text in UTF-8.
void Tell(plat::HWND window, const std::string& text, unsigned icon) {
    plat::ShowMessageBox(plat::Utf8ToCodePage(text), plat::Utf8ToCodePage("Чертёж"), plat::MB_OK | icon,
                         plat::IsWindow(window) ? window : nullptr);
}

// Tells why the drawing cannot be written.
void TellUnwritten(plat::HWND window, const std::string& out, uint32_t error) {
    Tell(window,
         "Не удалось записать чертёж\r\n" + predraft_host::WhereWritten(out) + "\r\n" + plat::WriteFailureWords(out, error),
         plat::MB_ICONSTOP);
}

// Writes the sheet and says where, with what the sheet could not hold as
// asked; with the model's window (a run whose dialogs the user answers) it
// tells in a box too where the sheet went or why it could not be written.
// The exit code.
int SaveSheet(GrSheetVisualEditor& sheet, const std::string& out, const std::string& model,
              const std::string& layouts, plat::HWND window) {
    // Told before: a file replaced is a new file.
    std::FILE* said = toolcli::MessageStream(out);
    if (!sheet.Save(out)) {
        const uint32_t error = plat::GetLastError();
        const int status = Fail(5, out + ": cannot be written: " + toolcli::WriteFailure(out));
        if (window) TellUnwritten(window, out, error);
        return status;
    }
    int views = 0;
    for (const auto& v : sheet.Page().views) views += v->number != 0;
    std::fprintf(said, "%s: %s\n", out.c_str(), predraft_host::ViewsInEnglish(views).c_str());
    std::fflush(said);
    if (sheet.formMissing) {
        // Without --layouts the library is the standard one of the system
        // folder that the viewer's settings name (by default the programs'
        // folder, where the build puts it).
        std::unique_ptr<char[]> standard(layouts.empty() ? NameStandardLibLayout() : nullptr);
        const std::string named = standard ? standard.get() : layouts;
        std::fprintf(stderr, "predraft-host: the layout library %s holds no drawing form %g; the sheet has no "
                             "frame or title block\n",
                     named.c_str(), SheetForm::kDrawingForm);
    }
    // The title block names the model in the drawing's code page.
    const std::string modelName = std::filesystem::path(model).stem().string();
    if (!sheet.formMissing && !plat::Utf8FitsCodePage(modelName))
        std::fprintf(stderr, "predraft-host: the title block cannot keep the model's name %s as it is: the "
                             "drawing holds texts in code page 1251, which lacks some of its characters "
                             "(they show as '?')\n",
                     modelName.c_str());
    if (sheet.marginsShrunk)
        std::fprintf(stderr, "predraft-host: the margins do not fit on an A0 sheet; the views are set closer\n");
    if (sheet.viewsOverflow)
        std::fprintf(stderr, "predraft-host: the views do not fit on an A0 sheet at their scales; "
                             "choose a smaller scale\n");
    if (window)
        Tell(window,
             "Чертёж записан в файл\r\n" + predraft_host::WhereWritten(out) + "\r\n" +
                 predraft_host::ViewsInRussian(views),
             plat::MB_ICONINFORMATION);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string model, script, out, layouts;
    if (int answer = toolcli::AnswerCommandLine("predraft-host", kUsage, kHelp, argc, argv,
                                                {{"--script", true}, {"-o", true}, {"--layouts", true}});
        answer >= 0)
        return answer;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--script" && i + 1 < argc)
            script = argv[++i];
        else if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--layouts" && i + 1 < argc)
            layouts = argv[++i];
        else if (!a.empty() && a[0] != '-' && model.empty())
            model = a;
        else
            model.clear(), i = argc;
    }
    if (model.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (out.empty()) {
        const size_t dot = model.rfind('.');
        out = (dot == std::string::npos || model.find('/', dot) != std::string::npos ? model
                                                                                      : model.substr(0, dot)) +
              ".zdr";
    }

    std::vector<Round> rounds;
    if (!script.empty()) {
        std::ifstream in(script);
        if (!in) return Fail(2, script + ": cannot be read");
        std::string error;
        if (!ParseScript(in, script, rounds, error)) return Fail(3, error);
    }

    // Without a script, on a display, the user answers the dialogs over the
    // model's 3D window; otherwise the run is headless.
    const char* display = std::getenv("DISPLAY");
    const bool onDisplay = script.empty() && display && *display;

    // A drawing that cannot be written is said before anything runs, to the
    // user on a display in a box too.
    if (const plat::WriteFault fault = plat::CheckWritableHostFile(out); fault != plat::WriteFault::none) {
        const int status = Fail(5, out + ": cannot be written: " + plat::WriteFaultText(fault));
        if (onDisplay && plat::AttachX11Presenter()) {
            TellUnwritten(nullptr, out, 0);
            plat::DetachX11Presenter();
        }
        return status;
    }

    std::string error;
    std::unique_ptr<suite::Model3D> shown = suite::Model3D::ReadStep(model, &error);
    if (!shown) return Fail(1, model + ": " + error);

    // On a display the model shows in its 3D window until the user closes it.
    plat::HWND modelWindow = nullptr;
    if (onDisplay && plat::AttachX11Presenter()) {
        modelWindow = ShowModelWindow(*shown);
        ModelWindowEndsLoop(false);
    }

    // The plug-in, by name from the program's folder; both spellings of its
    // entry are exported.
    void* library = dlopen((OwnFolder() + "/" + kPlugIn).c_str(), RTLD_NOW);
    if (!library) return Fail(1, std::string("cannot load the plug-in: ") + dlerror());
    auto make = reinterpret_cast<MakeProcess>(dlsym(library, "MakeApMakePreDraft"));
    auto spelt = reinterpret_cast<MakeProcess>(dlsym(library, "_MakeApMakePreDraft"));
    if (!make || !spelt) {
        dlclose(library);
        return Fail(1, "the plug-in does not export its entry");
    }

    // The suite: its main process, the manager with the 3D window showing
    // the model and the 3D editor of that window, the sheets it keeps.
    PrMasterProcess suiteProcess(nullptr, 1);
    PrManager manager;
    D3Window window(shown.get());
    D3Editor editor(shown.get());
    window.editor = &editor;
    editor.windows.push_back(&window);
    manager.windows.push_back(&window);
    manager.current = 0;
    SheetFactory sheets;
    sheets.formLibrary = layouts;
    sheets.formNumber = SheetForm::kDrawingForm;
    SilentProgress progress;

    std::unique_ptr<PrProcess> process(spelt(&suiteProcess, 0));
    auto* command = dynamic_cast<ApMakePreDraft*>(process.get());
    if (!command) {
        dlclose(library);
        return Fail(1, "the plug-in made no process");
    }
    command->manager = &manager;
    command->identifier = 1;

    // The dialogs answer for the user on a display without a script;
    // otherwise the script answers them, or nothing does (cancelled).
    const bool dialogs = script.empty() && modelWindow;
    size_t next = 0;
    const Round* input = nullptr; // the "add" whose cut line is drawn next
    uint32_t addedBefore = 0;     // the sections of the view before the input
    ApMakePreDraft::Host& host = command->host;
    if (!dialogs) {
        host.options = [&](D3Window*, DraftParameters* params) {
            if (next >= rounds.size()) return 2;
            const Round& r = rounds[next++];
            // The new section of the last cut-line input is selected: its
            // kind and hatch.
            if (next >= 2 && rounds[next - 2].result == ApMakePreDraft::kResultAdd) {
                const Round& add = rounds[next - 2];
                DraftViewParameters* v = params->FindView(add.addOn);
                if (v && v->sections.Count() > addedBefore) {
                    SectionParameters* s = v->sections[v->sections.Count() - 1];
                    if (add.section) s->kind = SectionParameters::kSection;
                    if (add.hatched) {
                        const GrHatchNumbData hatch(WsStyleId(0), float(add.step), float(add.angle), 0.0f,
                                                    nullptr, kFreeColor, true);
                        s->SetHatch(&hatch, s->colour);
                    }
                }
            }
            for (const ViewChoice& c : r.views) {
                DraftViewParameters* v = params->SelectView(c.projection);
                v->scale = c.scale;
                v->hidden = c.hidden;
                v->flags = c.flags;
            }
            if (r.margins) {
                params->marginX = r.marginX;
                params->marginY = r.marginY;
            }
            input = nullptr;
            if (r.result == ApMakePreDraft::kResultAdd) {
                params->active = params->SelectView(r.addOn);
                addedBefore = params->active->sections.Count();
                input = &r;
            }
            return r.result;
        };
        host.progress = &progress;
    }
    host.makeSheet = SheetFactory::Make;
    host.sheetContext = &sheets;

    // The suite's message loop: commands posted to the 3D window reach the
    // process; once the symbol input runs, the user draws the cut line.
    command->Start();
    for (int turns = 0; !command->Ended() && turns < 10000; ++turns) {
        if (auto* child = reinterpret_cast<PrProcess*>(command->params[0].GetValue())) {
            auto* symbol = dynamic_cast<ApMainSymbol*>(child);
            if (!symbol) break;
            // The script's points, its name typed over the proposal; nothing
            // drawn without a script.
            host.cutLine = input ? input->cutLine : std::vector<MbCartPoint>{};
            if (input && !input->cutName.empty()) {
                symbol->named = true;
                symbol->name = input->cutName;
            }
            input = nullptr;
            symbol->Input();
            continue;
        }
        if (window.posted.empty()) {
            // Nothing left to do: the user leaves the command.
            command->Command(ApMakePreDraft::kCreate);
            if (!command->Ended()) command->Finish();
            break;
        }
        const unsigned id = window.posted.front();
        window.posted.erase(window.posted.begin());
        command->Command(id);
    }
    if (!command->Ended()) command->Finish();

    auto* sheet = dynamic_cast<GrSheetVisualEditor*>(command->sheet);
    process.reset();
    // The sheet is written as soon as it is built, and where is said at
    // once: the model's window may stay open long after, and a user who ends
    // the program meanwhile keeps the sheet.
    const int status = sheet ? SaveSheet(*sheet, out, model, layouts, dialogs ? modelWindow : nullptr)
                             : Fail(4, "no sheet was built");
    if (modelWindow) {
        // The model stays shown until its window is closed (when it was not
        // closed during the command already).
        ModelWindowEndsLoop(true);
        if (plat::IsWindow(modelWindow)) plat::RunMessageLoop();
        plat::DetachX11Presenter();
    }
    sheets.sheets.clear();
    dlclose(library);
    return status;
}
