#pragma once
// The pen cache: every pen request of the painters goes through it.
//
// A request selects a cached GDI pen and creates one only when none matches.
// For up to ten device contexts the cache remembers which pen each has
// selected, so a painter can switch between a window, an off-screen bitmap and
// a printer without losing its pens. Besides normal pens of any colour there
// are four kinds whose colour is global:
//   hide      the window background colour, to erase;
//   select    the selection colour of the object options;
//   choose    the choice colour of the object options;
//   phantom   drawn with exclusive or (its pen colour is the request's colour
//             xor the hide colour), so drawing it twice erases it.
// Restriction levels force every following normal request into the select
// (1) or choose (2) colour, or freeze the pen altogether (3, strict phantom).
//
// Tables (most recently used last): 30 normal pens keyed by colour, width and
// style; 5 hide, 5 select and 5 choose pens keyed by width and style; 5
// phantom pens keyed by colour, width and style. A request whose pen is the
// most recent of its kind and already selected makes no GDI call; one found
// in a table costs one selection.
//
// While DisablePenCache is in force (it nests) nothing is cached: each request
// creates its pen and the pen it displaces is deleted.
//
// All state is process-wide and used on the GUI thread only.
#include <cstdint>

#include "gui/pens.h"
#include "platform/gdi/types.h"

// Kinds of the pen selected in a device context.
enum PenCacheKind : int32_t {
    kPenNone = 0,
    kPenNormal = 1,
    kPenHide = 2,
    kPenSelect = 3,
    kPenChoose = 4,
    kPenPhantom = 5,
};

inline constexpr uint32_t kNoPenColor = 0xFF000000u;

// The state of one device context in the cache.
struct HDCState {
    plat::HDC dc = nullptr;
    int32_t kind = kPenNone;
    int32_t strict = 0;                 // normal requests no longer change the pen
    uint32_t strictColor = kNoPenColor; // replaces the colour of normal requests
    int32_t level = 0;                  // 0 none, 1 select, 2 choose, 3 strict phantom
    int32_t previousLevel = 0;
    uint32_t selectSavedColor = kNoPenColor;
    uint32_t chooseSavedColor = kNoPenColor;
    DCPen pen{0, 1, 0};              // pen of the current kind when the context was left
    plat::HPEN initialPen = nullptr; // the pen the cache displaced first
};

// ---- Device contexts ----
void SwitchDrawTo(plat::HDC dc);
void DetachCacheItem(plat::HDC dc);
bool IsDCInCache(plat::HDC dc);
plat::HDC CacheCurrentDC();

// ---- Pen requests ----
void WantPen(const DCPen& pen);
void WantPen();
void WantStrictPen(const DCPen& pen);
void WantStrictColor(uint32_t colour);
void EnableChangePen();
void WantHidePen(uint8_t width, uint8_t style);
void WantSelectPen(uint8_t width, uint8_t style);
void WantChoosePen(uint8_t width, uint8_t style);
void WantPhantomPen(const DCPen& pen);
void WantStrictPhantomPen(const DCPen& pen);

// ---- Restrictions ----
void SelectRestriction();
void ChooseRestriction();
void DownRestriction();
void DownAllRestrictions();
void DownPhantomRestriction();
int CacheRestrictionLevel();

// ---- Queries ----
uint32_t CacheStrictColor();
// The colour of the pen now selected, and its width (low byte) and style
// (high byte) when widthAndStyle is not null.
uint32_t CacheCurrentPen(unsigned short* widthAndStyle);
uint32_t& CacheHideColor();
uint32_t& CacheSelectColor();
uint32_t& CacheChooseColor();

// ---- Colour changes ----
// Takes the window background colour as the hide colour.
void UpdateCacheHideColor();
void UpdateCachePhantomColor();
// Make the colour the select or choose colour; an equal colour changes
// nothing. (The object options call these with their selection and choice
// colours each time the configuration is read.)
void SetCacheSelectColor(uint32_t colour);
void SetCacheChooseColor(uint32_t colour);

// ---- Cache control ----
void FlushPenCache();
void DisablePenCache();
void EnablePenCache();

// GDI calls the cache has made since the last reset, for tests and benchmarks.
struct PenCacheGdiCalls {
    long creations = 0;
    long selections = 0;
    long deletions = 0;
    long rasterOps = 0;
    long Total() const { return creations + selections + deletions + rasterOps; }
};
const PenCacheGdiCalls& PenCacheCalls();
void ResetPenCacheCalls();
