// The registration of every persistent game class, in the one order the class registry keeps.
#pragma once

// Registers the classes built so far; later subsystems add theirs at their place in the list.
void RegisterGameClasses();
