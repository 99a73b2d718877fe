/*
 * Shares GDI pens among up to ten device contexts, so that repeating the request in force costs no
 * GDI call. SwitchDrawTo makes a context current, the Want functions find or create its pen, and
 * DetachCacheItem gives the context its initial pen back. Contexts and pens are both kept oldest
 * first, and a pen selected by request into the current context is the last record of its kind's
 * table, a rule that eviction and recolouring rely on. Restrictions held per context can override
 * requests. DisablePenCache replaces the tables by one new pen per request until the matching
 * EnablePenCache.
 */
#include "gui/pen_cache.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/ui/sysparams.h"
#include "storage/containers/sarray.h"

namespace {

constexpr int kStateCount = 10;
constexpr int kNormalCount = 30;
constexpr int kKindCount = 5;

// One cached pen. Hide, select and choose pens are keyed by width and style
// alone (their colour is the kind's); normal and phantom pens by all three.
struct PenRecord {
    uint32_t color = 0;
    uint8_t width = 1;
    uint8_t style = 0;
    plat::HPEN pen = nullptr;
};

// Records in most-recently-used order: the oldest first, the most recent last.
struct PenTable {
    // The limit in use: 30 for normal pens, set in the Cache constructor, and 5 for the other
    // kinds, though every table has storage for 30.
    int capacity = kKindCount;
    int used = 0;
    PenRecord records[kNormalCount];

    PenRecord* Recent() { return used ? &records[used - 1] : nullptr; }
    // Closes the gap at i and puts the record last: with A, B, C and i = 0 the order becomes B, C,
    // A. The copy in r is needed because the shift overwrites slot i.
    void MoveToRecent(int i) {
        PenRecord r = records[i];
        std::copy(records + i + 1, records + used, records + i);
        records[used - 1] = r;
    }
};

bool KeyedByColor(int kind) { return kind == kPenNormal || kind == kPenPhantom; }

bool Matches(int kind, const PenRecord& r, const DCPen& key) {
    return r.width == key.width && r.style == key.style && (!KeyedByColor(kind) || r.color == key.color);
}

struct Cache {
    // Used states in most-recently-used order; the last one is the current
    // device context. `loose` stands for the current state while no device
    // context is cached.
    HDCState states[kStateCount];
    int used = 0;
    HDCState loose;

    PenTable tables[6]; // indexed by kind; 0 is unused

    uint32_t hideColor = 0;
    uint32_t selectColor = 0;
    uint32_t chooseColor = 0;

    plat::HPEN defaultPen = nullptr;

    // Disabled mode: its one current state and the states of the contexts
    // switched away from.
    int disableCount = 0;
    HDCState disabled;
    SArray<HDCState> saved{0, 1};
    DCPen strictPen{0, 1, 0};

    PenCacheGdiCalls calls;

    Cache() {
        tables[kPenNormal].capacity = kNormalCount;
        defaultPen = plat::CreatePen(plat::PS_SOLID, 1, 0);
    }
};

Cache& C() {
    static Cache* cache = new Cache; // outlives every static that may still draw
    return *cache;
}

HDCState& Current() {
    Cache& c = C();
    if (c.disableCount > 0) return c.disabled;
    return c.used ? c.states[c.used - 1] : c.loose;
}

// ---- Counted GDI calls ----

plat::HPEN Create(uint8_t style, uint8_t width, uint32_t colour) {
    ++C().calls.creations;
    return plat::CreatePen(style, width, colour & 0x00FFFFFFu);
}

plat::HGDIOBJ Select(plat::HDC dc, plat::HGDIOBJ object) {
    ++C().calls.selections;
    return plat::SelectObject(dc, object);
}

void Delete(plat::HPEN pen) {
    if (!pen || pen == C().defaultPen) return;
    ++C().calls.deletions;
    plat::DeleteObject(pen);
}

void SetRop(plat::HDC dc, int rop) {
    ++C().calls.rasterOps;
    plat::SetROP2(dc, rop);
}

// A device context may have been destroyed while the cache still names it.
bool IsLiveDC(plat::HDC dc) {
    int type = plat::GetObjectType(dc);
    return type == plat::OBJ_DC || type == plat::OBJ_MEMDC;
}

// GDI does not delete a pen while it is selected into a context, so callers run this before
// Delete.
void GiveBackInitialPen(const HDCState& s) {
    if (s.dc && s.initialPen && IsLiveDC(s.dc)) Select(s.dc, s.initialPen);
}

uint32_t KindColor(int kind) {
    Cache& c = C();
    switch (kind) {
    case kPenHide: return c.hideColor;
    case kPenSelect: return c.selectColor;
    case kPenChoose: return c.chooseColor;
    default: return 0;
    }
}

// The colour a pen of the kind is created with.
uint32_t CreationColor(int kind, uint32_t requestColor) {
    if (kind == kPenNormal) return requestColor;
    // XOR drawing turns a background of hideColor into requestColor: with white 0xFFFFFF and a
    // request of 0x0000FF the pen is 0xFFFF00, and 0xFFFFFF ^ 0xFFFF00 gives 0x0000FF. Drawing the
    // same line again restores white.
    if (kind == kPenPhantom) return requestColor ^ C().hideColor;
    return KindColor(kind);
}

// Drops the oldest record of a full table. Another cached context that still
// has its pen selected gets its initial pen back first.
void EvictOldest(int kind) {
    Cache& c = C();
    PenTable& t = c.tables[kind];
    const PenRecord& old = t.records[0];
    // The current context, last in the list, is left out: its pen of this kind is the table's
    // newest record, never the oldest of a full table of five or more.
    for (int i = 0; i < c.used - 1; ++i) {
        HDCState& s = c.states[i];
        if (!s.dc || s.kind != kind || !Matches(kind, old, s.pen)) continue;
        GiveBackInitialPen(s);
        if (kind == kPenPhantom && IsLiveDC(s.dc)) SetRop(s.dc, plat::R2_COPYPEN);
        // The state now describes a plain normal pen, so a return to this context requests that
        // one instead of the evicted pen.
        s.kind = kPenNormal;
        s.pen.width = 1;
        s.pen.style = 0;
        if (KeyedByColor(kind)) s.pen.color = 0;
    }
    Delete(old.pen);
    std::copy(t.records + 1, t.records + t.used, t.records);
    --t.used;
}

// Selects the most recent pen of the kind into the current context.
void SelectRecent(HDCState& s, int kind) {
    if (s.kind == kPenPhantom && kind != kPenPhantom) SetRop(s.dc, plat::R2_COPYPEN);
    if (kind == kPenPhantom) SetRop(s.dc, plat::R2_XORPEN);
    s.kind = kind;
    Select(s.dc, C().tables[kind].Recent()->pen);
}

// Finds or makes the pen of the kind and selects it into the current
// context. With force the pen is selected even when the state already names
// it (a context coming back to the front).
void Lookup(int kind, const DCPen& key, bool force = false) {
    HDCState& s = Current();
    if (!s.dc) return;
    PenTable& t = C().tables[kind];
    PenRecord* recent = t.Recent();
    if (recent && Matches(kind, *recent, key)) {
        // A repeat of the request in force ends here without a GDI call. If the state is of
        // another kind, only the selection remains to be done.
        if (s.kind == kind && !force) return;
    } else {
        int found = -1;
        // The newest record was compared above, so the search starts one below it; with fewer than
        // two records it does not run.
        for (int i = t.used - 2; i >= 0; --i)
            if (Matches(kind, t.records[i], key)) {
                found = i;
                break;
            }
        if (found >= 0) {
            t.MoveToRecent(found);
        } else {
            if (t.used == t.capacity) EvictOldest(kind);
            plat::HPEN pen = Create(key.style, key.width, CreationColor(kind, key.color));
            if (!pen) return;
            t.records[t.used++] = PenRecord{KeyedByColor(kind) ? key.color : 0, key.width, key.style, pen};
        }
    }
    SelectRecent(s, kind);
}

// Disabled mode: every request creates its own pen.
void DisabledRequest(int kind, const DCPen& pen) {
    Cache& c = C();
    HDCState& s = c.disabled;
    if (!s.dc) return;
    if (kind != s.kind) SetRop(s.dc, kind == kPenPhantom ? plat::R2_XORPEN : plat::R2_COPYPEN);
    DCPen d = pen;
    // The precedence is strict pen, strict colour, then the colour the kind would have; a strict
    // pen replaces width and style too.
    if (s.strict)
        d = c.strictPen;
    else if (s.strictColor != kNoPenColor)
        d.color = s.strictColor;
    else
        d.color = CreationColor(kind, pen.color);
    plat::HPEN created = Create(d.style, d.width, d.color);
    if (!created) return;
    // If no initial pen is known, the displaced one is stored to be given back later. Otherwise a
    // displaced pen other than the initial one was made by an earlier request and is deleted, now
    // that it is no longer selected.
    plat::HPEN displaced = Select(s.dc, created);
    if (!s.initialPen)
        s.initialPen = displaced;
    else if (displaced && displaced != s.initialPen)
        Delete(displaced);
    s.kind = kind;
    s.pen = d;
}

// Disabled mode: the context gets its initial pen back and the pen the cache
// had given it is deleted.
void ReleaseDisabledState(const HDCState& s) {
    if (!s.dc || !IsLiveDC(s.dc)) return;
    if (s.initialPen) {
        plat::HPEN had = Select(s.dc, s.initialPen);
        if (had && had != s.initialPen) Delete(had);
    }
    if (s.kind == kPenPhantom) SetRop(s.dc, plat::R2_COPYPEN);
}

void DisabledSwitch(plat::HDC dc) {
    Cache& c = C();
    if (!dc) return;
    // The current state is stored before the search, so switching to the context already current
    // finds it again and loses nothing.
    if (c.disabled.dc) c.saved.Add(c.disabled);
    for (uint32_t i = c.saved.Count(); i-- > 0;)
        if (c.saved[i].dc == dc) {
            c.disabled = c.saved[i];
            c.saved.RemoveAt(i);
            return;
        }
    c.disabled = HDCState{};
    c.disabled.dc = dc;
}

void DisabledDetach(plat::HDC dc) {
    Cache& c = C();
    if (!dc) return;
    if (c.disabled.dc == dc) {
        ReleaseDisabledState(c.disabled);
        if (uint32_t n = c.saved.Count()) {
            c.disabled = c.saved[n - 1];
            c.saved.RemoveAt(n - 1);
        } else {
            c.disabled = HDCState{};
        }
        return;
    }
    for (uint32_t i = c.saved.Count(); i-- > 0;)
        if (c.saved[i].dc == dc) {
            ReleaseDisabledState(c.saved[i]);
            c.saved.RemoveAt(i);
            return;
        }
}

// The state keeps a description of the pen it has when its context is left.
void KeepDescription(HDCState& s) {
    Cache& c = C();
    if (s.kind < kPenNormal || s.kind > kPenPhantom) return;
    const PenRecord* r = c.tables[s.kind].Recent();
    if (!r) return;
    if (KeyedByColor(s.kind)) s.pen.color = r->color;
    s.pen.width = r->width;
    s.pen.style = r->style;
}

// A kind's colour changed: its pens are made again in the new colour and
// selected again where they were.
void RecolorKind(int kind) {
    Cache& c = C();
    // Order matters: contexts must let go of the old pens before these are deleted, and the new
    // ones must exist before they are selected. Records keep their colour key; a phantom's key is
    // the requested colour, so only its creation colour changes with hideColor.
    for (int i = 0; i < c.used; ++i)
        if (c.states[i].kind == kind) GiveBackInitialPen(c.states[i]);
    PenTable& t = c.tables[kind];
    for (int i = 0; i < t.used; ++i) {
        PenRecord& r = t.records[i];
        Delete(r.pen);
        r.pen = Create(r.style, r.width, CreationColor(kind, r.color));
    }
    for (int i = 0; i < c.used; ++i) {
        HDCState& s = c.states[i];
        if (s.kind != kind || !s.dc || !IsLiveDC(s.dc)) continue;
        const PenRecord* pick = nullptr;
        if (i == c.used - 1) {
            pick = t.Recent();
        } else {
            for (int j = t.used - 1; j >= 0 && !pick; --j)
                if (Matches(kind, t.records[j], s.pen)) pick = &t.records[j];
        }
        if (pick && pick->pen) Select(s.dc, pick->pen);
    }
}

void SetKindColor(int kind, uint32_t& current, uint32_t colour) {
    if (colour == current) return;
    current = colour;
    RecolorKind(kind);
}

void RequestKind(int kind, uint8_t width, uint8_t style) {
    HDCState& s = Current();
    if (s.level == 3) return;
    DCPen key{KindColor(kind), width, style};
    if (C().disableCount > 0)
        DisabledRequest(kind, key);
    else
        Lookup(kind, key);
}

// Built at load, flushes the cache at unload.
struct Metrdotel {
    Metrdotel() {
        C();
        UpdateCacheHideColor();
    }
    ~Metrdotel() { FlushPenCache(); }
} g_metrdotel;

} // namespace

// ---- Device contexts ----

void SwitchDrawTo(plat::HDC dc) {
    Cache& c = C();
    if (c.disableCount > 0) {
        DisabledSwitch(dc);
        return;
    }
    if (!dc || (c.used && c.states[c.used - 1].dc == dc)) return;
    // The outgoing context's pen must be noted now, while it is still the newest record of its
    // table.
    if (c.used) KeepDescription(c.states[c.used - 1]);
    for (int i = c.used - 2; i >= 0; --i) {
        if (c.states[i].dc != dc) continue;
        HDCState s = c.states[i];
        std::copy(c.states + i + 1, c.states + c.used, c.states + i);
        c.states[c.used - 1] = s;
        // The lookup is forced because an evicted state may name a pen its context does not hold;
        // it also makes the pen the newest record again.
        if (s.kind >= kPenNormal && s.kind <= kPenPhantom)
            Lookup(s.kind, KeyedByColor(s.kind) ? s.pen : DCPen{KindColor(s.kind), s.pen.width, s.pen.style},
                   true);
        return;
    }
    if (c.used == kStateCount) {
        // An eleventh context pushes out the one unused longest, which first gets its initial pen
        // back.
        GiveBackInitialPen(c.states[0]);
        std::copy(c.states + 1, c.states + c.used, c.states);
        --c.used;
    }
    HDCState fresh;
    fresh.dc = dc;
    fresh.initialPen = static_cast<plat::HPEN>(Select(dc, c.defaultPen));
    SetRop(dc, plat::R2_COPYPEN);
    c.states[c.used++] = fresh;
}

void DetachCacheItem(plat::HDC dc) {
    Cache& c = C();
    if (c.disableCount > 0) {
        DisabledDetach(dc);
        return;
    }
    if (!dc) return;
    // Detaching the current context first brings its predecessor forward, so that one's pen is the
    // newest of its kind again. Detaching C from A, B, C gives A, C, B, then A, B.
    if (c.used > 1 && c.states[c.used - 1].dc == dc) SwitchDrawTo(c.states[c.used - 2].dc);
    for (int i = 0; i < c.used; ++i) {
        HDCState& s = c.states[i];
        if (s.dc != dc) continue;
        GiveBackInitialPen(s);
        if (s.kind == kPenPhantom && IsLiveDC(dc)) SetRop(dc, plat::R2_COPYPEN);
        std::copy(c.states + i + 1, c.states + c.used, c.states + i);
        --c.used;
        c.states[c.used] = HDCState{};
        if (c.used == 0) c.loose = HDCState{};
        return;
    }
}

bool IsDCInCache(plat::HDC dc) {
    Cache& c = C();
    if (!dc) return false;
    // While the cache is disabled this list is empty, so the answer is then false for every
    // context.
    for (int i = 0; i < c.used; ++i)
        if (c.states[i].dc == dc) return true;
    return false;
}

plat::HDC CacheCurrentDC() { return Current().dc; }

// ---- Pen requests ----

void WantPen(const DCPen& pen) {
    Cache& c = C();
    HDCState& s = Current();
    // Level 3 drops the request; levels 1 and 2 turn it into a selection or choice request of the
    // same width and style.
    switch (s.level) {
    case 3: return;
    case 1: WantSelectPen(pen.width, pen.style); return;
    case 2: WantChoosePen(pen.width, pen.style); return;
    }
    if (c.disableCount > 0) {
        DisabledRequest(kPenNormal, pen);
        return;
    }
    // With a strict pen the request is ignored, but a pen of another kind selected in between
    // gives way to the newest normal pen.
    if (s.strict) {
        if (s.kind != kPenNormal)
            if (const PenRecord* r = c.tables[kPenNormal].Recent())
                Lookup(kPenNormal, DCPen{r->color, r->width, r->style});
        return;
    }
    DCPen request = pen;
    if (s.strictColor != kNoPenColor) request.color = s.strictColor;
    Lookup(kPenNormal, request);
}

void WantPen() {
    const PenRecord* r = C().tables[kPenNormal].Recent();
    WantPen(r ? DCPen{r->color, r->width, r->style} : DCPen{0, 1, 0});
}

void WantStrictPen(const DCPen& pen) {
    Cache& c = C();
    HDCState& s = Current();
    if (s.level == 3) return;
    s.strict = 1;
    // Stored in enabled mode too: DisabledRequest reads it if the cache is disabled later while
    // the state is strict.
    c.strictPen = pen;
    if (c.disableCount > 0)
        DisabledRequest(kPenNormal, pen);
    else
        Lookup(kPenNormal, pen);
}

void WantStrictColor(uint32_t colour) { Current().strictColor = colour; }

void EnableChangePen() {
    HDCState& s = Current();
    s.strict = 0;
    s.strictColor = kNoPenColor;
}

void WantHidePen(uint8_t width, uint8_t style) { RequestKind(kPenHide, width, style); }
void WantSelectPen(uint8_t width, uint8_t style) { RequestKind(kPenSelect, width, style); }
void WantChoosePen(uint8_t width, uint8_t style) { RequestKind(kPenChoose, width, style); }

void WantPhantomPen(const DCPen& pen) {
    if (Current().level == 3) return;
    if (C().disableCount > 0)
        DisabledRequest(kPenPhantom, pen);
    else
        Lookup(kPenPhantom, pen);
}

void WantStrictPhantomPen(const DCPen& pen) {
    // Lifting must come first, since WantPhantomPen refuses at level 3; the level is set last, so
    // this pen gets through and later requests do not.
    DownPhantomRestriction();
    WantPhantomPen(pen);
    Current().level = 3;
}

// ---- Restrictions ----

void SelectRestriction() {
    HDCState& s = Current();
    if (s.level != 0) return;
    s.selectSavedColor = s.strictColor;
    s.level = 1;
}

void ChooseRestriction() {
    HDCState& s = Current();
    if (s.level != 0 && s.level != 1) return;
    // From level 1 the colour saved by SelectRestriction is taken, the one in force before both
    // restrictions.
    s.chooseSavedColor = s.level == 0 ? s.strictColor : s.selectSavedColor;
    s.previousLevel = s.level;
    s.level = 2;
}

// Undoes one step: after SelectRestriction and ChooseRestriction have raised the level from 0 to 1
// and 2, two calls bring it back to 1 and 0. Level 3 stays until DownAllRestrictions.
void DownRestriction() {
    HDCState& s = Current();
    if (s.level == 3) return;
    if (s.level == 2) {
        s.strictColor = s.chooseSavedColor;
        s.chooseSavedColor = kNoPenColor;
    } else if (s.level == 1) {
        s.strictColor = s.selectSavedColor;
        s.selectSavedColor = kNoPenColor;
    }
    s.level = s.previousLevel;
    s.previousLevel = 0;
}

void DownAllRestrictions() {
    HDCState& s = Current();
    s.strict = 0;
    s.strictColor = s.selectSavedColor = s.chooseSavedColor = kNoPenColor;
    s.level = s.previousLevel = 0;
}

void DownPhantomRestriction() { DownAllRestrictions(); }

int CacheRestrictionLevel() { return Current().level; }

// ---- Queries ----

uint32_t CacheStrictColor() {
    Cache& c = C();
    const HDCState& s = Current();
    switch (s.level) {
    case 1: return c.selectColor;
    case 2: return c.chooseColor;
    case 3: {
        const PenRecord* r = c.tables[kPenPhantom].Recent();
        // The record holds the requested colour, so XOR with hideColor gives the colour the pen
        // was created with, as in CreationColor.
        return (r ? r->color : 0) ^ c.hideColor;
    }
    }
    if (s.strict) {
        const PenRecord* r = c.tables[kPenNormal].Recent();
        return r ? r->color : 0;
    }
    return s.strictColor;
}

uint32_t CacheCurrentPen(unsigned short* widthAndStyle) {
    Cache& c = C();
    const HDCState& s = Current();
    DCPen pen{0, 1, 0};
    if (c.disableCount > 0) {
        pen = s.pen;
    } else {
        int kind = s.kind >= kPenHide && s.kind <= kPenPhantom ? s.kind : kPenNormal;
        if (const PenRecord* r = c.tables[kind].Recent()) pen = DCPen{r->color, r->width, r->style};
        if (kind == kPenPhantom)
            pen.color ^= c.hideColor;
        else if (kind != kPenNormal)
            pen.color = KindColor(kind);
    }
    // Width goes in the low byte and style in the high byte: width 3 and style 2 give 0x0203.
    if (widthAndStyle) *widthAndStyle = static_cast<unsigned short>(pen.width | (pen.style << 8));
    return pen.color;
}

// Writing through these references recolours no cached pen; the Set and Update functions do.
uint32_t& CacheHideColor() { return C().hideColor; }
uint32_t& CacheSelectColor() { return C().selectColor; }
uint32_t& CacheChooseColor() { return C().chooseColor; }

// ---- Colour changes ----

void UpdateCacheHideColor() {
    Cache& c = C();
    uint32_t colour = plat::GetSysColor(plat::COLOR_WINDOW);
    if (colour == c.hideColor) return;
    // Stored before the pens are made again, since their creation reads it; phantom pens follow
    // because their colour is mixed with it.
    c.hideColor = colour;
    RecolorKind(kPenHide);
    UpdateCachePhantomColor();
}

void UpdateCachePhantomColor() { RecolorKind(kPenPhantom); }

void SetCacheSelectColor(uint32_t colour) { SetKindColor(kPenSelect, C().selectColor, colour); }
void SetCacheChooseColor(uint32_t colour) { SetKindColor(kPenChoose, C().chooseColor, colour); }

// ---- Cache control ----

void FlushPenCache() {
    Cache& c = C();
    if (c.disabled.dc && c.disabled.initialPen) {
        ReleaseDisabledState(c.disabled);
        // The device context stays current after the flush so that disabled drawing can go on; its
        // restrictions are dropped with the rest of the state.
        plat::HDC keep = c.disabled.dc;
        c.disabled = HDCState{};
        c.disabled.dc = keep;
    }
    for (uint32_t i = c.saved.Count(); i-- > 0;) {
        ReleaseDisabledState(c.saved[i]);
        c.saved.RemoveAt(i);
    }
    // All contexts give up their pens before the tables delete them. Afterwards no context is
    // cached until SwitchDrawTo adds one.
    for (int i = 0; i < c.used; ++i) {
        GiveBackInitialPen(c.states[i]);
        c.states[i] = HDCState{};
    }
    c.used = 0;
    c.loose = HDCState{};
    for (PenTable& t : c.tables) {
        for (int i = 0; i < t.used; ++i) Delete(t.records[i].pen);
        t.used = 0;
    }
}

void DisablePenCache() {
    Cache& c = C();
    if (c.disableCount++ > 0) return;
    // Copied before the flush clears it, so the current context carries on with its initial pen
    // and restrictions.
    HDCState copy = c.used ? c.states[c.used - 1] : c.loose;
    FlushPenCache();
    c.disabled = copy;
}

void EnablePenCache() {
    Cache& c = C();
    if (c.disableCount == 0) return;
    // Only the call matching the first DisablePenCache gets past this; the cache then starts empty
    // and SwitchDrawTo must name a context again.
    if (--c.disableCount > 0) return;
    ReleaseDisabledState(c.disabled);
    c.disabled = HDCState{};
}

const PenCacheGdiCalls& PenCacheCalls() { return C().calls; }
void ResetPenCacheCalls() { C().calls = PenCacheGdiCalls{}; }
