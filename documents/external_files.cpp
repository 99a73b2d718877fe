/*
 * Gives external files their order and equality and adds them to a document's list, which keeps
 * one item per kind and case-folded name. The captions of the kinds are registered while the
 * library's static objects are set up.
 */
#include "documents/external_files.h"

#include "platform/kernel/files.h"
#include "platform/resources/resources.h"
#include "system/module01.h"

namespace {

const plat::StringDecl kCaptions[] = {
    {200, "Файлы документа"},
    {201, "Библиотеки стилей кривых"},
    {202, "Библиотеки стилей текстов"},
    {203, "Библиотеки стилей штриховок"},
    {204, "Библиотеки типов атрибутов"},
    {205, "Библиотеки оформлений"},
    {206, "Файлы фрагментов"},
    {207, "Библиотеки фрагментов"},
    {208, "Листы сборки, подключенные к спецификации"},
    {209, "Служебные файлы"},
    {210, "Библиотеки типовых элементов"},
    {211, "Файлы деталей"},
    {212, "Файлы с растровыми изображениями"},
    {213, "Документы, подключенные к объектам спецификации"},
    {214, "Спецификации, подключенные к листу сборки"},
    {215, "Документ подключен к объектам спецификации в документах"},
    {216, "Файлы сборок"},
    {217, "Библиотеки моделей"},
};

// The value is not used; initializing it is what runs AddStrings.
const bool kCaptionsAdded = [] {
    plat::AddStrings(Z5View01Instance(), kCaptions);
    return true;
}();

} // namespace

bool ZorDocExternalFileUse::operator<(const ZorDocExternalFileUse& other) const {
    // Both comparisons fold the case alike, so order and equality agree: "A.zfr" and "a.zfr" are
    // one file within a kind, but two items under two kinds.
    if (kind != other.kind) return kind < other.kind;
    return plat::FoldNameCase(name) < plat::FoldNameCase(other.name);
}

bool ZorDocExternalFileUse::operator==(const ZorDocExternalFileUse& other) const {
    return kind == other.kind && plat::FoldNameCase(name) == plat::FoldNameCase(other.name);
}

void AddFileNameWithCheck(ZorDocExternalFiles& files, ZorDocExternalFileType kind, const std::string& name) {
    if (name.empty()) return;
    auto* item = new ZorDocExternalFileUse(kind, name);
    // A refused item was not taken by the list, so it is still ours to free.
    if (!files.Add(item)) delete item;
}
