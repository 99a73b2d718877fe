#pragma once
// What the suite's shell says of the sheet it wrote: the number of its views
// in the words of the standard output (English) and of the windows (Russian),
// each with the plural form its count takes.
#include <string>

namespace predraft_host {

// "1 view", "2 views", "0 views".
std::string ViewsInEnglish(int views);
// "1 вид", "2 вида", "5 видов", "11 видов", "21 вид" (UTF-8).
std::string ViewsInRussian(int views);
// The drawing's name as the boxes give it: a name given relative to the
// current folder ("c8.zdr") with the folder it went to, "." and ".." gone.
std::string WhereWritten(const std::string& out);

} // namespace predraft_host
