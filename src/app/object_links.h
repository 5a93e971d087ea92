// Connects the object model's services to the subsystems above it.
#pragma once

void ConnectObjectServices();
