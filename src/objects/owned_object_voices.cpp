// The owned object's voices and the owner's talk events.
#include "objects/owned_object.h"

void COwnedObject::PlayVoice(i32) {}
void COwnedObject::PlayVoiceAt(i32, const CMapPos&) {}
CRefCounted* COwnedObject::GetVoiceSource(i32) { return nullptr; }
void COwnedObject::PlayTalkEventAt(i32, const CMapPos&, i32) {}
void COwnedObject::ReportLowMaterials() {}
