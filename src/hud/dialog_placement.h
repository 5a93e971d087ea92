// Where the in-game interface puts its dialogs: centred in the free screen area, the main game
// view (the whole screen while no view is laid out).
#pragma once

class CDialog;

// Halves rounded toward zero, as the screen's own centring does.
void CenterInDialogArea(CDialog& dialog);
