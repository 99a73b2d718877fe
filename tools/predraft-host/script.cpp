/*
 * Reads a script line by line into rounds, one for each answer to the options dialog. "view" and
 * "margins" lines gather in an open round, which "add", "create" or "cancel" closes with a result
 * and pushes; the "cutline" that must follow an "add" then fills in the round just pushed. The
 * first fault ends the reading with false and a message in `error`, and the rounds read until then
 * stay in the list, so a caller should use them only after true.
 */
#include "tools/predraft-host/script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/suite/model3d.h"

namespace {

// Takes a name or its exact number: "top" and "3" both give 3, while "03" gives 0, which the
// caller reports as unknown.
int Projection(const std::string& word) {
    static const char* const names[] = {"", "front", "back", "top", "bottom", "left", "right", "isometric"};
    // The table has entries up to index 7, so ProjectionCount() must not be above 8.
    for (int i = 1; i < suite::Model3D::ProjectionCount(); ++i)
        if (word == names[i] || word == std::to_string(i)) return i;
    return 0;
}

// The end of a message on a value not taken: the word at `at`, or none.
std::string NotTaken(const std::vector<std::string>& words, size_t at) {
    return at < words.size() ? ", not \"" + words[at] + "\"" : "; none is given";
}

// The whole word has to be a finite number: "2mm" fails because text is left over, "inf" and "nan"
// because they are not finite. `out` is written even on failure.
bool Number(const std::string& word, double& out) {
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return !word.empty() && end && *end == 0 && std::isfinite(out);
}

} // namespace

bool ParseScript(std::istream& in, const std::string& file, std::vector<Round>& rounds, std::string& error) {
    Round round;
    bool expectCutLine = false;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const std::string where = file + ":" + std::to_string(line) + ": ";
        // Cut before the split into words, so a line with only a comment counts as empty and may
        // stand between an "add" and its "cutline".
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (expectCutLine && w[0] != "cutline") {
            error = where + "\"add\" wants a \"cutline\" next";
            return false;
        }
        if (w[0] == "view" || w[0] == "add") {
            const int p = w.size() > 1 ? Projection(w[1]) : 0;
            if (!p) {
                error = where + "unknown projection \"" + (w.size() > 1 ? w[1] : "") + "\"";
                return false;
            }
            if (w[0] == "add") {
                for (size_t i = 2; i < w.size(); ++i) {
                    if (w[i] == "section") {
                        round.section = true;
                    } else if (w[i] == "hatch") {
                        // The index is tested first, so a line that ends after "hatch" is refused
                        // without reading past its words.
                        const bool step = i + 1 < w.size() && Number(w[i + 1], round.step) && round.step >= 0.01 &&
                                          round.step <= 100;
                        const bool angle = i + 2 < w.size() && Number(w[i + 2], round.angle) &&
                                           round.angle >= -360 && round.angle <= 360;
                        if (!step || !angle) {
                            // The message names the first bad value: "hatch 0 45" complains of
                            // "0", "hatch 2 400" of "400".
                            error = where + "\"hatch\" takes a step from 0.01 to 100 and an angle from -360 to 360" +
                                    NotTaken(w, step ? i + 2 : i + 1);
                            return false;
                        }
                        round.hatched = true;
                        // Skips the two values; the loop's own step then passes the word "hatch".
                        i += 2;
                    } else {
                        error = where + "\"add\" takes a projection, \"section\" and \"hatch STEP ANGLE\"";
                        return false;
                    }
                }
                round.result = ApMakePreDraft::kResultAdd;
                round.addOn = p;
                // Pushed before its cut line is known; the "cutline" branch completes it through
                // rounds.back().
                rounds.push_back(std::move(round));
                // A moved-from round has no dependable contents, so the next one starts from the
                // defaults.
                round = Round();
                expectCutLine = true;
                continue;
            }
            ViewChoice v;
            v.projection = p;
            for (size_t i = 2; i < w.size(); ++i) {
                double s = 0;
                if (w[i] == "scale") {
                    if (i + 1 >= w.size() || !Number(w[i + 1], s) || s < 1e-5 || s > 1000) {
                        error = where + "\"scale\" takes a number from 0.00001 to 1000" + NotTaken(w, i + 1);
                        return false;
                    }
                    v.scale = float(s);
                    ++i;
                } else if (w[i] == "hidden") {
                    if (i + 1 >= w.size() || (w[i + 1] != "removed" && w[i + 1] != "kept" && w[i + 1] != "shown")) {
                        error = where + "\"hidden\" takes removed, kept or shown" + NotTaken(w, i + 1);
                        return false;
                    }
                    v.hidden = w[i + 1] == "removed" ? 0 : w[i + 1] == "kept" ? 1 : 2;
                    ++i;
                } else if (w[i] == "transition") {
                    v.flags |= DraftViewParameters::kTransitionLines;
                } else if (w[i] == "exploded") {
                    v.flags |= DraftViewParameters::kExploded;
                } else {
                    error = where + "not understood: \"" + w[i] + "\"";
                    return false;
                }
            }
            round.views.push_back(v);
        } else if (w[0] == "margins") {
            double x = 0, y = 0;
            if (w.size() != 3 || !Number(w[1], x) || !Number(w[2], y) || x < 0 || x > 100 || y < 0 || y > 100) {
                // The first word not taken: a number out of range, the
                // missing second or one too many.
                size_t at = 1;
                // "margins 10 200" stops at "200", "margins 10" runs out of words and reports that
                // none is given, and "margins 1 2 3" stops at the surplus "3".
                for (double m = 0; at < 3 && at < w.size() && Number(w[at], m) && m >= 0 && m <= 100;) ++at;
                error = where + "\"margins\" takes two numbers from 0 to 100" + NotTaken(w, at);
                return false;
            }
            round.margins = true;
            round.marginX = x;
            round.marginY = y;
        } else if (w[0] == "cutline") {
            if (!expectCutLine) {
                error = where + "a \"cutline\" follows an \"add\"";
                return false;
            }
            // There is a last round and it is the "add", because while expectCutLine is set no
            // other command gets this far.
            Round& add = rounds.back();
            size_t i = 1;
            // Takes the words two at a time up to "name": for "cutline 0 0 50 0 name B" it reads
            // two points and stops with i at 5.
            for (; i + 1 < w.size() && w[i] != "name"; i += 2) {
                double x = 0, y = 0;
                if (!Number(w[i], x) || !Number(w[i + 1], y)) {
                    error = where + "the cut line's points are numbers";
                    return false;
                }
                add.cutLine.emplace_back(x, y);
            }
            if (i < w.size()) {
                // What is left must be "name" and exactly one word, so an odd coordinate ends
                // here, as does a designation of two words.
                if (w[i] != "name" || i + 2 != w.size()) {
                    error = where + "the cut line's points come in pairs, then \"name N\"";
                    return false;
                }
                add.cutName = w[i + 1];
            }
            if (add.cutLine.size() < 2) {
                error = where + "a cut line needs two points at least";
                return false;
            }
            expectCutLine = false;
        } else if (w[0] == "create" || w[0] == "cancel") {
            // 2 is also what the host's options callback returns once the rounds run out, so
            // "cancel" ends the dialog the same way.
            round.result = w[0] == "create" ? ApMakePreDraft::kResultCreate : 2;
            rounds.push_back(std::move(round));
            round = Round();
        } else {
            error = where + "unknown word \"" + w[0] + "\"";
            return false;
        }
    }
    // The text ended right after an "add", so this message has no line to give.
    if (expectCutLine) {
        error = file + ": \"add\" wants a \"cutline\" next";
        return false;
    }
    // Views and margins after the last "add", "create" or "cancel" are in a round that was not
    // pushed, and so have no effect.
    return true;
}

