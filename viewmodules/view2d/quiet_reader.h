#pragma once
// The reader of drawing sheets and fragments that shows nothing: what it
// could not open (style libraries, inserts, other files the drawing names)
// comes back as a list of problems, which the reader keeps. A read that fails
// leaves one problem that names the damaged entry.
#include "documents/doc_reader.h"
#include "viewer/toolkit/view_modules.h"

class ZdrQuietReader : public ZorvenDocReader {
public:
    // On the caller's catalog, which stays open.
    explicit ZdrQuietReader(Catalog& catalog);

    bool JustRead(SysDocumentType root) override;
    ViewProblemList& Problems() { return problems_; }

private:
    ViewProblemList problems_{0, 4, true};
};
