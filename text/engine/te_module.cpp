#include "text/engine/te_module.h"

namespace {

// Texts of the string table (UTF-8 here; handed out in the system's code page).
const plat::StringDecl kStrings[] = {
    {895, "i"},    {896, "ii"},   {897, "iii"},  {898, "iv"},  {899, "v"},    {900, "vi"},  {901, "vii"},
    {902, "viii"}, {903, "ix"},   {905, "x"},    {906, "xx"},  {907, "xxx"},  {908, "xl"},  {909, "l"},
    {910, "lx"},   {911, "lxx"},  {912, "lxxx"}, {913, "xc"},  {915, "c"},    {916, "cc"},  {917, "ccc"},
    {918, "cd"},   {919, "d"},    {920, "dc"},   {921, "dcc"}, {922, "dccc"}, {923, "cm"},  {925, "m"},
    {926, "mm"},   {927, "mmm"},  {928, "mq"},   {929, "q"},   {930, "qm"},   {931, "qmm"}, {932, "qmmm"},
    {933, "mw"},   {935, "w"},    {936, "ww"},   {937, "www"}, {938, "wy"},   {939, "y"},   {940, "yw"},
    {941, "yww"},  {942, "ywww"},
};

} // namespace

plat::HINSTANCE Z5View03Instance() {
    static plat::HINSTANCE instance = [] {
        plat::HINSTANCE h =
            plat::RegisterModule("z5view03", reinterpret_cast<const void*>(&Z5View03Instance));
        plat::AddStrings(h, kStrings);
        return h;
    }();
    return instance;
}

namespace {
// Created at load, first among the library's objects.
[[maybe_unused]] const plat::HINSTANCE g_created = Z5View03Instance();
} // namespace
