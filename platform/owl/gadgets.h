#pragma once
// Gadgets and gadget windows of the window class library: windows (tool bars,
// status bars) that lay out a row or column of light-weight gadgets (buttons,
// texts, separators, gadgets holding a control) and paint them, with the 3D
// borders, the 8 x 8 pattern brush and the button bitmaps they use.
//
// A gadget window lays its gadgets out along its tiling direction; a gadget
// that is "wide as possible" takes the width that is left. Button gadgets
// send their command (WM_COMMAND, the gadget's id) to the window's command
// target, the window the gadget window was made for; pointing at a button
// shows its hint in the status bar of the decorated frame the window belongs
// to, and its tooltip. Every gadget window asks, on a timer, whether each
// button's command is enabled and checked (QueryCommand).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/owl/controls.h"
#include "platform/owl/window.h"

namespace plat {

class TGadgetWindow;

// A 3D border drawn on a rectangle.
class TUIBorder {
public:
    enum TStyle { None = 0, Plain = 1, Raised = 2, Recessed = 3, Embossed = 4 };
    TUIBorder(const TRect& frame, TStyle style) : frame_(frame), style_(style) {}
    // Plain: one line of the frame colour; Raised and Recessed: two lines on
    // each side (outer and inner, light above and left when raised, dark when
    // recessed); Embossed: a recessed line inside a raised one.
    void Paint(HDC dc) const;
    // The width of the border on each side.
    static int Width(TStyle style);

private:
    TRect frame_;
    TStyle style_;
};

// Fills r with the colour (a helper of the painting code).
void FillRectColour(HDC dc, const TRect& r, COLORREF colour);

// A brush of an 8 x 8 bit pattern, white where a bit is set, black elsewhere.
class THatch8x8Brush {
public:
    static const uint8_t Hatch11F1[8]; // every other pixel, shifted by one each row
    explicit THatch8x8Brush(const uint8_t rows[8], COLORREF set = RGB(255, 255, 255),
                            COLORREF clear = RGB(0, 0, 0));
    ~THatch8x8Brush();
    THatch8x8Brush(const THatch8x8Brush&) = delete;
    THatch8x8Brush& operator=(const THatch8x8Brush&) = delete;
    operator HBRUSH() const { return brush_; }

private:
    HBRUSH brush_;
};

// A button picture: the module's bitmap with its face colour (light gray
// unless given) replaced by the system's button face colour. Null when the
// bitmap is missing.
class TBtnBitmap {
public:
    TBtnBitmap(HINSTANCE module, ResId id, COLORREF face = RGB(192, 192, 192));
    ~TBtnBitmap();
    TBtnBitmap(const TBtnBitmap&) = delete;
    TBtnBitmap& operator=(const TBtnBitmap&) = delete;
    HBITMAP Handle() const { return bitmap_; }
    TSize Size() const { return size_; }
    // Copies the picture at its natural size with its top-left at (x, y);
    // disabled: the picture's dark pixels in the shadow colour.
    void Draw(HDC dc, int x, int y, bool disabled = false) const;

private:
    HBITMAP bitmap_ = nullptr;
    TSize size_{0, 0};
};

class TGadget {
public:
    enum TBorderStyle { None, Plain, Raised, Recessed, Embossed };
    struct TBorders {
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
    };
    struct TMargins {
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
    };

    explicit TGadget(int id = 0, TBorderStyle style = None);
    virtual ~TGadget();
    TGadget(const TGadget&) = delete;
    TGadget& operator=(const TGadget&) = delete;

    int GetId() const { return Id; }
    TGadgetWindow* GetGadgetWindow() const { return Window; }
    const TRect& GetBounds() const { return Bounds; }
    TBorderStyle GetBorderStyle() const { return BorderStyle; }
    void SetBorderStyle(TBorderStyle style);
    const TBorders& GetBorders() const { return Borders; }
    TMargins& GetMargins() { return Margins; }
    bool GetEnabled() const { return Enabled; }
    virtual void SetEnabled(bool enabled);
    bool IsVisible() const { return Visible; }
    void SetVisible(bool visible);

    // The borders and margins; derived gadgets add their contents.
    virtual void GetDesiredSize(TSize& size);
    virtual void SetBounds(const TRect& bounds);
    // The bounds less borders and margins.
    virtual void GetInnerRect(TRect& rect);
    virtual void Paint(TDC& dc);
    virtual void PaintBorder(TDC& dc);
    // Called when the gadget joins or leaves a window, and when the window is created.
    virtual void Inserted() {}
    virtual void Removed() {}
    virtual void Created() {}
    virtual void LButtonDown(unsigned keys, const TPoint& point);
    virtual void LButtonUp(unsigned keys, const TPoint& point);
    virtual void MouseMove(unsigned keys, const TPoint& point);
    virtual void MouseEnter(unsigned keys, const TPoint& point);
    virtual void MouseLeave(unsigned keys, const TPoint& point);
    virtual void CommandEnable() {}
    void Invalidate(bool erase = true);
    bool PtIn(const TPoint& point) const;

    bool WideAsPossible = false;

protected:
    friend class TGadgetWindow;
    int Id;
    TGadgetWindow* Window = nullptr;
    TRect Bounds{0, 0, 0, 0};
    TBorderStyle BorderStyle;
    TBorders Borders;
    TMargins Margins;
    bool Enabled = true;
    bool Visible = true;
};

// Room between gadgets: size pixels (0: the default of 6).
class TSeparatorGadget : public TGadget {
public:
    explicit TSeparatorGadget(int size = 0);
    void GetDesiredSize(TSize& size) override;
    void Paint(TDC&) override {}

private:
    int size_;
};

class TTextGadget : public TGadget {
public:
    enum TAlign { Left, Center, Right };
    TTextGadget(int id = 0, TBorderStyle style = Recessed, TAlign align = Left, unsigned numChars = 10,
                const char* text = nullptr);
    const char* GetText() const { return Text.c_str(); }
    void SetText(const char* text);
    TAlign GetAlign() const { return Align; }
    unsigned GetNumChars() const { return NumChars; }
    void GetDesiredSize(TSize& size) override;
    void Paint(TDC& dc) override;

protected:
    // The font the gadget measures and paints with (its window's).
    HFONT GetFont() const;
    std::string Text;
    TAlign Align;
    unsigned NumChars;
};

class TButtonGadget : public TGadget {
public:
    enum TType { Command, Exclusive, NonExclusive, RepeatCmd };
    enum TState { Up, Down, Indeterminate };
    // The bitmap resource of the window's module has the number bitmapId.
    TButtonGadget(ResId bitmapId, int id, TType type = Command, bool enabled = false, TState state = Up,
                  bool repeat = false);
    ~TButtonGadget() override;
    TType GetButtonType() const { return Type; }
    TState GetButtonState() const { return State; }
    void SetButtonState(TState state);
    bool IsPressed() const { return Pressed; }
    void GetDesiredSize(TSize& size) override;
    void Paint(TDC& dc) override;
    void Inserted() override;
    void LButtonDown(unsigned keys, const TPoint& point) override;
    void LButtonUp(unsigned keys, const TPoint& point) override;
    void MouseEnter(unsigned keys, const TPoint& point) override;
    void MouseLeave(unsigned keys, const TPoint& point) override;
    void CommandEnable() override;
    // Toggles a non-exclusive button and sends the command.
    virtual void Activate();

protected:
    ResId BitmapId;
    TType Type;
    TState State;
    bool Pressed = false;
    TBtnBitmap* Bitmap = nullptr;
};

// A gadget that holds a control window; the control becomes a child of the
// gadget window and follows the gadget's bounds.
class TControlGadget : public TGadget {
public:
    explicit TControlGadget(TWindow& control, TBorderStyle style = None);
    TWindow* GetControl() const { return Control; }
    void GetDesiredSize(TSize& size) override;
    void SetBounds(const TRect& bounds) override;
    void Inserted() override;
    void Created() override;
    void Paint(TDC&) override {}

protected:
    TWindow* Control;
};

class TGadgetWindow : public virtual TWindow {
public:
    enum TTileDirection { Horizontal, Vertical };
    enum TPlacement { Before, After };

    // parent: the window the gadgets' commands go to; the font is owned
    // (null: a font of the window's own).
    TGadgetWindow(TWindow* parent, TTileDirection direction = Horizontal, TFont* font = nullptr,
                  TModule* module = nullptr);
    ~TGadgetWindow() override;

    const char* GetClassName() override { return "OwlGadgetWindow"; }
    // Repainted whole when its size changes.
    void GetWindowClass(WNDCLASS& windowClass) override;
    // Inserts a gadget (owned from now on) after or before the sibling (null: at the end or start).
    virtual void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr);
    // Takes the gadget out (the caller owns it again).
    virtual TGadget* Remove(TGadget& gadget);
    const std::vector<TGadget*>& Gadgets() const { return gadgets_; }
    TGadget* GadgetWithId(int id) const;
    TGadget* GadgetFromPoint(const TPoint& point) const;
    TFont& GetFont() const { return *font_; }
    TTileDirection GetDirection() const { return direction_; }
    virtual void SetDirection(TTileDirection direction);
    // The size that shows every gadget.
    virtual void GetDesiredSize(TSize& size);
    // Places the gadgets and resizes the window to its desired size when it
    // may (ShrinkWrap).
    virtual void LayoutSession();
    TTooltip* GetTooltip() const { return tooltip_; }
    void EnableTooltip(bool enable) { tooltipsEnabled_ = enable; }
    // The window commands and hints go to.
    TWindow* GetCommandTarget() const { return commandTarget_; }
    // Sends a gadget's command.
    void SendCommand(unsigned id);
    // Shows (id >= 0) or hides (-1) the hint of a command.
    virtual void SetHintCommand(int id);
    // The hint or tooltip text of a command: the module's string of that number.
    virtual std::string GetHintText(unsigned id, bool tooltip);
    // Whether a command is enabled, and checked; the default keeps the button as it is.
    virtual bool QueryCommand(unsigned id, bool& enabled, bool& checked);
    // Asks every gadget to update its enabling.
    void UpdateCommands();
    // The gadget holding the mouse capture (a pressed button), or null.
    void GadgetSetCapture(TGadget* gadget);
    void GadgetReleaseCapture(TGadget* gadget);
    virtual void PaintGadgets(TDC& dc, bool erase, TRect& rect);

    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    TGadget::TMargins Margins;
    int Spacing = 0;          // between gadgets
    bool ShrinkWrapWidth = false, ShrinkWrapHeight = false;
    static constexpr uintptr_t kCommandTimer = 0x7D01;

protected:
    // Registers a rectangle tooltip for each button.
    void UpdateTooltips();

private:
    void MouseMoved(unsigned keys, const TPoint& point);
    std::vector<TGadget*> gadgets_;
    TTileDirection direction_;
    TFont* font_;
    TTooltip* tooltip_ = nullptr;
    bool tooltipsEnabled_ = true;
    TWindow* commandTarget_;
    TGadget* capture_ = nullptr;
    TGadget* under_ = nullptr;
};

class TStatusBar : public TGadgetWindow {
public:
    // The bar starts with a message gadget (id 0, wide as possible).
    TStatusBar(TWindow* parent, TGadget::TBorderStyle style = TGadget::Recessed, unsigned modeIndicators = 0,
               TFont* font = nullptr, TModule* module = nullptr);
    const char* GetClassName() override { return "OwlStatusBar"; }
    // The text gadget whose text is the bar's message.
    TTextGadget* GetMessageGadget() const;
    void SetText(const char* text);
    // While a hint is shown it is drawn across the bar; null or "" ends it.
    virtual void SetHintText(const char* text);
    const std::string& HintText() const { return hint_; }
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void GetDesiredSize(TSize& size) override;
    void LayoutSession() override;

    // The room between gadgets and at the bar's two ends.
    struct {
        uint8_t BetweenGadgets = 2;
        uint8_t AtEnds = 2;
    } Spacings;
    TGadget::TBorderStyle GadgetBorderStyle;

protected:
    std::string hint_;
};

} // namespace plat
