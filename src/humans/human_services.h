// The humans library's part of the start-up: its natives and the squads' members for the
// object model's cell searches.
#pragma once

class ISquadMembers;

void RegisterHumanServices();
// What RegisterHumanServices puts in the squad members slot: a squad's members in seat order.
ISquadMembers& HumanSquadMembers();
