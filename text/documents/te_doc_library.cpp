// The text documents' process-wide option sets: made when the text library
// loads, destroyed when it unloads (the text-editor options last).
#include <memory>

#include "text/documents/te_doc_strings.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_options.h"
#include "text/engine/te_library.h"

namespace {

// One static object owns the option sets and publishes raw pointers to them through TeOpt,
// FontEscapementOpt::fontEscOpt and TeOptStyles::prjOpt. Those pointers are borrowed: they hold
// only while this object lives, and their users must not delete them.
struct TeDocLibrary {
    TeDocLibrary() {
        TeDocInstance();
        options = std::make_unique<TeOptions>();
        escapement = std::make_unique<FontEscapementOpt>();
        FontEscapementOpt::fontEscOpt = escapement.get();
        styles = std::make_unique<TeOptionsStyles>();
        TeOptStyles::prjOpt = styles.get();
        TeOpt::Install(options.get());
    }
    ~TeDocLibrary() {
        // Each published pointer is cleared only while it still names the set owned here, so a
        // replacement installed meanwhile stays in place.
        if (TeOptStyles::prjOpt == styles.get()) TeOptStyles::prjOpt = nullptr;
        styles.reset();
        if (FontEscapementOpt::fontEscOpt == escapement.get()) FontEscapementOpt::fontEscOpt = nullptr;
        escapement.reset();
        if (TeOpt::GetOpt() == options.get()) TeOpt::Install(nullptr);
        options.reset();
    }
    std::unique_ptr<TeOptions> options;
    std::unique_ptr<FontEscapementOpt> escapement;
    std::unique_ptr<TeOptionsStyles> styles;
};

const TeDocLibrary g_library;

} // namespace
