// CProgressBar: a value between a minimum and a maximum shown as the filled part of a skinned
// bar; a bar wider than tall fills from the left, any other from the bottom. The fill is an
// element of its own (CProgressFill, child 0), rebuilt whenever the shown fraction changes: a
// frame fill stretched over its part of the bar, or a picture fill that shows the same part
// of its picture. The factory makes one for the class "msctls_progress32". No input.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/control.h"

class CProgressBar;
class CSkin;

inline constexpr i32 kDefaultProgressSkin = 17;

class CProgressFill : public CUIElement {
 public:
  CUIElement* GetParent() override;
  // The bar's part, so that the fill follows its disabled and hidden looks.
  i32 GetSkinPartId() override;
  i32 PaintFrame(CDisplayList& list, CDisplayList* reuse) override;

  using CUIElement::Create;
  // A picture skin takes the rectangle as it is; a frame skin must fit it, else the fill is
  // not created and not drawn.
  i32 Create(const UIRect& rect, CSkin* skin, CProgressBar* owner, i32 horizontal, float fraction);

  CProgressBar* owner = nullptr;  // holds the fill
  float fraction = 0.0f;
  i32 horizontal = 1;
};

class CProgressBar : public CControl {
 public:
  CProgressBar() = default;
  ~CProgressBar() override;

  void Render(u32 renderFlags) override;
  CUIElement* GetChild(i32 index) override { return index == 0 ? fill.Get() : nullptr; }
  // A new fill for the fraction (held to 0..1).
  virtual void SetFraction(float fraction);

  // The style converts as for every control; a null skin is skin 17, whose part 0 names the
  // fill skin (property 2) and, for a vertical bar, the fill's insets in dialog units
  // (property 3).
  i32 Create(u32 style, const UIRect& rect, CDialog* parent, i32 id, CSkin* skin);
  // Both show the fraction (position - minimum) / (maximum - minimum), 0 for an empty range;
  // SetPos only when the position changes.
  void SetRange(i32 minimum, i32 maximum);
  void SetPos(i32 position);

  CProgressFill* GetFill() const { return fill.Get(); }
  const UIRect& GetFillRect() const { return lastFillRect; }
  i32 GetFullLength() const { return fullLength; }
  i32 GetPos() const { return position; }

  i32 fillBelow = 0;  // not 0: the fill is drawn first and the bar's frame over it

 private:
  float Fraction() const;

  CRefPtr<CProgressFill> fill;
  i32 minimum = 0, maximum = 100, position = 0;
  i32 fullLength = 0;
  i32 fillStart = 0;  // the inner left, or the inner bottom of a vertical bar
  bool horizontal = true;
  UIRect lastFillRect;
  CSkin* fillSkin = nullptr;
};
