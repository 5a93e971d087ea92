// The briefing and objectives dialog: the mission's briefing pages (texts the scripts add, each
// with an optional speech file) on one tab and its goals with their state markers on the other.
// While it is open a single-player game is paused; a script that adds a page or changes goals
// while it is open brings it up to date at its next timer message instead of opening it again.
// In a network game closing it tells the peers this player is ready, and it closes itself after
// a minute.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;
class CUIFont;

// BriefingFlags bits.
enum BriefingFlag : u32 {
  kBriefingOpen = 0x1,
  kBriefingRefreshPending = 0x2,
  kBriefingPausedGame = 0x4,
};

// Page 0 opens on the goals tab, any other on the briefings tab with the page's speech. While
// the dialog is open only the refresh is noted. 1.
i32 ShowBriefing(i32 page);
// Any thread (the scripts' natives): the dialog is brought up to date when open, else opened
// by the next frame on the main thread, so that the pages a script adds at one tick open
// together on the last of them. The first request's page counts.
void RequestBriefing(i32 page);
// Main thread, in the frame: the requested dialog opened.
void ShowRequestedBriefing();
// The game whose mission asked is torn down before the frame showed it: the request goes with
// it, and the next mode's first frame opens no briefing of a mission that no longer exists.
void ForgetRequestedBriefing();
// The console's "Briefing <key>": a page of the key's text, without speech, added to the
// current world's mission, which opens the dialog on its briefings tab; 0 without a mission.
i32 AddBriefingPageCommand(const char* key);
// The count registered.
i32 RegisterBriefingConsoleEntries();
// Forgets an open or pending dialog (the interface manager gone).
void ClearPendingBriefing();
u32 BriefingFlags();
// The page shown, -1 before the dialog is built or without pages.
i32 BriefingPage();
// The goals shown on the goals tab.
i32 BriefingGoalLines();
// The open dialog, or null.
CDialog* OpenBriefingDialog();

// The widths a goal's lines are measured with: the font's advances, or fixedAdvance for every
// character without a font. A space advances at least one pixel, so a line always ends.
struct CGoalLineMetrics {
  const CUIFont* font = nullptr;
  i32 fixedAdvance = 1;
  i32 Advance(char16_t c) const;
  i32 SpaceAdvance() const;
};

// The next line of text from pos that fits width, justified with whole extra spaces; pos moves
// past it, -1 once the text is used up. Markup tags ("<...>") have no width. A word wider than
// the line is broken where the width is reached, after at least one character.
CWideString NextGoalLine(const CWideString& text, i32& pos, i32 width, const CGoalLineMetrics& metrics);
// text[start, end) widened to width with extra spaces between its words; lineWidth is its
// measured width and spaces its count of spaces.
CWideString JustifyGoalLine(const CWideString& text, i32 start, i32 end, i32 lineWidth, i32 spaces, i32 width,
                            i32 spaceAdvance);
