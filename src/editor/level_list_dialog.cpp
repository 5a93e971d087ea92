// The level list dialog: its rows from the file system's searches, the two sorts, the lists
// kept in step, opening and the two-step delete.
#include "editor/level_list_dialog.h"

#include <cstdio>

#include "core/file_system.h"
#include "core/resource_strings.h"
#include "core/translation.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_menu.h"
#include "gamedata/mission_file.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/message_box.h"
#include "ui/scroll_view.h"

// One index stands for the same level in these three arrays and in both list boxes, so an add,
// swap or removal in one has to be made in the others too.
CWideStringArray g_LevelTitles;
CNarrowStringArray g_LevelPaths;
CNarrowStringArray g_LevelFileRows;
i32 g_LevelListMessageResult = -1;

namespace {

constexpr i32 kSortByTitle = 1393, kSortByFile = 1394, kTitleList = 1130, kFileList = 1131;
constexpr i32 kDeleteButton = 3;
constexpr u32 kScrollMessage = 0x115, kDoubleClick = 0x203;
constexpr const char* kDeletedFolder = "Levels-deleted\\";

// rowFormat must hold exactly one %s: CollectLevelRows uses it as it is for the file row and
// widened for the title row.
struct CLevelSource {
  const char* folder;
  const char* rowFormat;
};
constexpr CLevelSource kSources[] = {
    {"", "%s"},
    {"Editor\\", "<0xFF00FF00>*<*> %s"},
    {"Download\\", "<0xFF0000FF>*<*> %s"},
};

// Owned here from Open until the dialog's destroy message, which posts it or releases it.
CEditorCommand* pendingOpen = nullptr;
// The path the delete question asked about: the answer applies to it, whatever row is
// selected when it comes.
CNarrowString askedPath;

CListBox* ListOf(CDialog* dialog, i32 id) { return dynamic_cast<CListBox*>(dialog->GetItem(id)); }

// Reads the title list alone, since FollowList keeps the file list's selection the same. A missing
// list, no selection or a row past the arrays gives -1, which callers take as nothing to do.
i32 SelectedRow(CDialog* dialog) {
  CListBox* titles = ListOf(dialog, kTitleList);
  const i32 row = titles ? titles->GetCurSel() : -1;
  return row >= 0 && row < g_LevelPaths.GetSize() ? row : -1;
}

char16_t FoldWide(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
char FoldNarrow(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Folds only A to Z; other characters compare by their code values. The zero is tested after the
// inequality, so reaching it means both texts ended together: "ab" against "abc" stops at 0
// against 'c' and gives -1.
template <class C, class Fold>
i32 CompareFolded(const C* a, const C* b, Fold fold) {
  for (;; ++a, ++b) {
    const C x = fold(*a), y = fold(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

void SwapRows(i32 i, i32 j) {
  const CWideString title = g_LevelTitles[i];
  g_LevelTitles[i] = g_LevelTitles[j];
  g_LevelTitles[j] = title;
  const CNarrowString path = g_LevelPaths[i];
  g_LevelPaths[i] = g_LevelPaths[j];
  g_LevelPaths[j] = path;
  const CNarrowString row = g_LevelFileRows[i];
  g_LevelFileRows[i] = g_LevelFileRows[j];
  g_LevelFileRows[j] = row;
}

// The compared text includes the colour prefix, so starred rows stay together. '<' sorts before
// letters, and "<0xFF0000FF>" before "<0xFF00FF00>", which puts downloaded rows ahead of the
// editor's own and both ahead of plain names that begin with a letter.
bool RowLess(i32 a, i32 b, bool byTitle) {
  return byTitle ? CompareFolded(g_LevelTitles[a].Text(), g_LevelTitles[b].Text(), FoldWide) < 0
                 : CompareFolded(g_LevelFileRows[a].Text(), g_LevelFileRows[b].Text(), FoldNarrow) < 0;
}

void Refill(CDialog* dialog, i32 selected) {
  CListBox* titles = ListOf(dialog, kTitleList);
  CListBox* files = ListOf(dialog, kFileList);
  if (!titles || !files) return;
  titles->ResetContent();
  files->ResetContent();
  titles->AddStrings(g_LevelTitles);
  files->AddNarrowStrings(g_LevelFileRows);
  titles->SetCurSel(selected);
  files->SetCurSel(selected);
}

// Selection sort, ascending; the selected row follows its swaps.
void SortRows(CDialog* dialog, bool byTitle) {
  // Read before any swap, while the list boxes still match the arrays.
  i32 selected = SelectedRow(dialog);
  const i32 count = g_LevelPaths.GetSize();
  for (i32 i = 0; i + 1 < count; ++i) {
    i32 smallest = i;
    for (i32 j = i + 1; j < count; ++j)
      if (RowLess(j, smallest, byTitle)) smallest = j;
    if (smallest == i) continue;
    SwapRows(i, smallest);
    // With row 4 selected, swapping 1 and 4 makes the selection 1; with row 1 selected it becomes
    // 4. Other selections are untouched by the swap.
    if (selected == i) selected = smallest;
    else if (selected == smallest) selected = i;
  }
  Refill(dialog, selected);
}

// Posts nothing itself: it holds the command for the selected row and ends the dialog, and the
// destroy message posts it.
void Open(CDialog* dialog) {
  const i32 row = SelectedRow(dialog);
  if (row < 0) return;
  // A second open before the dialog is destroyed replaces the first command, whose reference has
  // to be given back here.
  if (pendingOpen) pendingOpen->Release();
  pendingOpen = new CEditorCommand(kEditorCmdOpenLevel);
  if (pendingOpen) pendingOpen->text = g_LevelPaths[row];
  dialog->EndDialog(1);
}

void AskDelete(CDialog* dialog) {
  const i32 row = SelectedRow(dialog);
  if (row < 0) return;
  const CWideString fileRow = g_LevelFileRows[row].ToWide();
  // The stored path has no extension, so the mission file's name is rebuilt for the archive query.
  // A level found in an archive gets a message and no question.
  const CNarrowString mission = JoinTextNarrow(g_LevelPaths[row].Text(), CNarrowString(".mis"));
  if (!FileSystem().GetArchiveName(mission.Text()).IsEmpty()) {
    editorDialogs->ShowMessage(FillTranslation("translateEditorCantDeleteWDLevel", fileRow), 0, nullptr);
    return;
  }
  askedPath = g_LevelPaths[row];
  // Reset before the box gets the address, so the timer cannot take an earlier answer for this
  // question's.
  g_LevelListMessageResult = -1;
  editorDialogs->ShowMessage(FillTranslation("translateEditorAskDelete", fileRow), 4, &g_LevelListMessageResult);
}

// Second step of the delete, run from the timer once the message box has written its answer.
void TakeDeleteAnswer(CDialog* dialog) {
  const i32 answer = g_LevelListMessageResult;
  // Cleared at once, or the next timer message would handle the same answer again.
  g_LevelListMessageResult = -1;
  if (answer != kBoxYes || askedPath.IsEmpty()) return;
  // The row is looked up again by path, because a sort may have moved it while the question stood
  // open.
  i32 row = -1;
  for (i32 i = 0; i < g_LevelPaths.GetSize() && row < 0; ++i)
    if (CompareFolded(g_LevelPaths[i].Text(), askedPath.Text(), FoldNarrow) == 0) row = i;
  // Copied out before the clear, so that one question leads to one move at most.
  const CNarrowString path = askedPath;
  askedPath.Clear();
  // When the path is no longer listed or the move fails, the rows stay as they are.
  if (row < 0 || !MoveLevelToDeleted(path.Text())) return;
  g_LevelTitles.RemoveAt(row);
  g_LevelPaths.RemoveAt(row);
  g_LevelFileRows.RemoveAt(row);
  // Deleting the single item at the same index keeps both lists matched to the arrays without a
  // refill.
  if (CListBox* titles = ListOf(dialog, kTitleList)) titles->DeleteItem(row);
  if (CListBox* files = ListOf(dialog, kFileList)) files->DeleteItem(row);
}

// A choice copies the selection to the other list; a scroll message copies the first visible row
// instead, leaving the selection alone.
void FollowList(CDialog* dialog, u32 message, i32 sourceId) {
  CListBox* source = ListOf(dialog, sourceId);
  CListBox* other = ListOf(dialog, sourceId == kTitleList ? kFileList : kTitleList);
  if (!source || !other) return;
  if (message == kListMessageChosen) other->SetCurSel(source->GetCurSel());
  else other->SetTopIndex(source->GetTopIndex());
}

void ClearRows() {
  g_LevelTitles.RemoveAll();
  g_LevelPaths.RemoveAll();
  g_LevelFileRows.RemoveAll();
}

}  // namespace

i32 CollectLevelRows() {
  ClearRows();
  char pattern[256] = {};
  LoadResourceString(kResourceLevels + 4, pattern, sizeof pattern);
  for (const CLevelSource& source : kSources) {
    const CNarrowString sourcePattern = JoinTextNarrow(source.folder, CNarrowString(pattern));
    // Index where the bare name starts in a hit: for "Editor\" before a pattern without a
    // backslash, 6 + 1 = 7.
    const i32 nameStart = sourcePattern.FindLastChar('\\') + 1;
    CNarrowString hit;
    const i32 handle = FileSystem().FindFirst(sourcePattern.Text(), &hit);
    // handle keeps its value for FindNext and FindClose, while more turns to -1 when FindNext
    // returns nonzero. A continue in the body still moves on to the next hit, and a negative
    // handle skips the loop.
    for (i32 more = handle; more >= 0; more = FileSystem().FindNext(handle, &hit) == 0 ? handle : -1) {
      // Also guards the read of the name's first character on the next line.
      if (hit.Length() <= nameStart) continue;
      if (!editorGlobals.showHiddenLevels && hit.Text()[nameStart] == '!') continue;
      CFileEntry entry;
      u8 id[16] = {};
      if (FileSystem().Lookup(hit.Text(), &entry) && entry.hasGuid) entry.guid.ToBytes(id);
      CLevelListEntry info;
      // A hit whose level information cannot be read gets no row in any array.
      if (!ReadLevelInfo(id, info, 0)) continue;
      CWideString title = info.levelName.ToWide();
      if (!title.IsEmpty()) title = Translate(info.levelName.Text());
      // "Editor\Level1.mis" has its dot at 13, giving the path "Editor\Level1", folder kept for
      // opening and deleting, and the bare name "Level1" for the file row.
      const i32 dot = hit.FindChar('.');
      const CNarrowString path = dot < 0 ? hit : hit.Substring(0, dot);
      const CNarrowString bare = path.SubstringFrom(nameStart);
      CWideString titleRow;
      FormatString(titleRow, CNarrowString(source.rowFormat).ToWide().Text(), title.Text());
      CNarrowString fileRow;
      FormatString(fileRow, source.rowFormat, bare.Text());
      g_LevelPaths.Add(path);
      g_LevelTitles.Add(titleRow);
      g_LevelFileRows.Add(fileRow);
    }
    if (handle >= 0) FileSystem().FindClose(handle);
  }
  return g_LevelPaths.GetSize();
}

CNarrowString KeptLevelName(const char* bareName) {
  CNarrowString name(bareName);
  auto taken = [](const CNarrowString& candidate) {
    // Both extensions are tried, so a level's two files can share one free name even if a single
    // file of an earlier level holds it.
    for (const char* extension : {".mis", ".lnd"}) {
      const CNarrowString kept = JoinTextNarrow(JoinTextNarrow(kDeletedFolder, candidate).Text(), CNarrowString(extension));
      if (FileSystem().GetFileStamp(kept.Text()) != 0) return true;
    }
    return false;
  };
  // Formats from bareName and not from the last try, so suffixes don't pile up: "a" taken gives
  // "a-1", then "a-2".
  for (i32 n = 1; taken(name); ++n) FormatString(name, "%s-%d", bareName, n);
  return name;
}

i32 MoveLevelToDeleted(const char* path) {
  const CNarrowString base(path);
  const CNarrowString kept = JoinTextNarrow(kDeletedFolder, KeptLevelName(base.SubstringFrom(base.FindLastChar('\\') + 1).Text()));
  const CNarrowString mission = JoinTextNarrow(path, CNarrowString(".mis"));
  const CNarrowString level = JoinTextNarrow(path, CNarrowString(".lnd"));
  // Looked up once before copying; the copy and the delete of the .lnd both depend on this answer.
  const bool hasLevel = FileSystem().Lookup(level.Text()) != nullptr;
  // CopyVirtualFile takes the target first. A failed copy returns before either delete, so the
  // originals are still there.
  if (!CopyVirtualFile(JoinTextNarrow(kept.Text(), CNarrowString(".mis")).Text(), mission.Text())) return 0;
  if (hasLevel && !CopyVirtualFile(JoinTextNarrow(kept.Text(), CNarrowString(".lnd")).Text(), level.Text())) return 0;
  DeleteVirtualFile(mission.Text());
  if (hasLevel) DeleteVirtualFile(level.Text());
  return 1;
}

i32 LevelListDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  switch (message) {
    case kDialogCreate:
      if (pendingOpen) pendingOpen->Release();
      pendingOpen = nullptr;
      askedPath.Clear();
      // With no rows it returns 0 here, before the sort and without reaching DefaultProc.
      if (CollectLevelRows() == 0) return 0;
      // The first order is by file name, and the matching button is checked to agree with it.
      SortRows(dialog, false);
      if (CButton* byFile = dynamic_cast<CButton*>(dialog->GetItem(kSortByFile))) byFile->SetCheck(1);
      break;
    case kDialogCommand:
      switch (wParam) {
        case kSortByTitle: SortRows(dialog, true); break;
        case kSortByFile: SortRows(dialog, false); break;
        case 1: Open(dialog); break;
        case kTitleList:
        case kFileList:
          if (lParam == kListMessageActivated) Open(dialog);
          break;
        case kDeleteButton: AskDelete(dialog); break;
        case 2: dialog->EndDialog(2); break;
        default: break;
      }
      break;
    case kListMessageChosen:
    case kScrollMessage:
      if (wParam == u32(kTitleList) || wParam == u32(kFileList)) FollowList(dialog, message, i32(wParam));
      break;
    case kDoubleClick:
      if (wParam == u32(kTitleList) || wParam == u32(kFileList)) Open(dialog);
      break;
    case kDialogTimer:
      // The message box answers through the global, so the timer polls it; -1 means there is
      // nothing to take.
      if (g_LevelListMessageResult != -1) TakeDeleteAnswer(dialog);
      break;
    case kDialogDestroy:
      // The open runs on the editor's tick, where its other commands run, not on this thread.
      if (pendingOpen && !PostEditorCommand(pendingOpen)) pendingOpen->Release();
      // An accepted command is no longer ours and a refused one was just released, so the pointer
      // is dropped in both cases.
      pendingOpen = nullptr;
      ClearRows();
      break;
    default: break;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
