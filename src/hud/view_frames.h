// The view frames: two thin windows on the seams of the secondary views' column. The column
// divider stands between the main view and the column and carries the buttons that swap view 1
// or view 2 with the main view; the row divider between views 1 and 2 carries the button that
// swaps those two. They are made with the other game windows and shown with the secondary views.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/dialog.h"

extern CRefPtr<CDialog> ViewFrame1Window;  // the column divider
extern CRefPtr<CDialog> ViewFrame2Window;  // the row divider

// Skins of the frames and their controls.
inline constexpr i32 kColumnDividerButtonSkin = 30;
inline constexpr i32 kRowDividerButtonSkin = 31;
inline constexpr i32 kRowDividerSkin = 32;
inline constexpr i32 kColumnDividerSkin = 33;
inline constexpr i32 kColumnDividerFrameSkin = 34;
// The divider buttons.
inline constexpr i32 kSwapSecondaryViewsButton = 8460;
inline constexpr i32 kSwapFirstViewButton = 8461;
inline constexpr i32 kSwapSecondViewButton = 8462;
// What the frames answer to IsFromTemplate: scripts address their swap buttons by these names.
inline constexpr char kViewColumnName[] = "ViewColumn";
inline constexpr char kViewRowName[] = "ViewRow";

// Both frames, shown when the secondary views are; 1 (a frame whose skins are missing is not made).
i32 CreateViewFrames();
// Places both frames on the free height between the bar and the panels; nothing unless both exist.
void LayoutViewFrames();
// Ends and lets go both frames.
void DestroyViewFrames();
// A notification of the interface's shared windows: the divider buttons swap what the views show.
void InterfaceNotify(i32 id);
