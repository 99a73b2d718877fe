#include "viewer/frame.h"

// The view's OLE server side. The view serves no embedded object yet: no
// container on this platform embeds the program.

bool MyZorvenView::IsOleServerView() const { return false; }
bool MyZorvenView::IsFileDocument() const { return false; }
std::string MyZorvenView::OleTitle() const { return {}; }
void MyZorvenView::AskContainerSave() {}
void MyZorvenView::SetModalState(bool) {}
