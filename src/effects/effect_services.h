// The effects' answers to the object model's effect hooks.
#pragma once

// Installs them; called from the buildings' registration.
void RegisterEffectServices();
