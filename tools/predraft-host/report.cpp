/*
 * Words a view count in English or Russian and turns an output name into a full path, keeping no
 * state between calls.
 */
#include "tools/predraft-host/report.h"

#include <filesystem>

namespace predraft_host {

std::string ViewsInEnglish(int views) { return std::to_string(views) + (views == 1 ? " view" : " views"); }

std::string ViewsInRussian(int views) {
    // One form for 1, 21, 31, ...; another for 2-4, 22-24, ...; the third
    // for the rest, 11-14 among them.
    const int last = views % 10, lastTwo = views % 100;
    // 21 takes the first form; 11 also ends in 1, but its lastTwo sends it past both tests to the
    // third.
    const char* form = last == 1 && lastTwo != 11                                 ? " вид"
                       : last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? " вида"
                                                                                  : " видов";
    return std::to_string(views) + form;
}

std::string WhereWritten(const std::string& out) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(out, error);
    // When the current folder cannot be had, the name comes back as given.
    return error ? out : full.lexically_normal().string();
}

} // namespace predraft_host
