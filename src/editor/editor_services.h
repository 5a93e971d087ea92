// What the editor serves to the libraries below it: the placement cursor's layer-1 lines,
// which are the editor's tunnel lines.
#pragma once

void RegisterEditorServices();
