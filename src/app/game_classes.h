// The registration of every persistent game class, in the one order the class registry keeps.
#pragma once

// Registers every game class; a new one takes its place in the list.
void RegisterGameClasses();
