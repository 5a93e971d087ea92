# The demo's own computer player, the one the skirmish setup screen offers first, assembled with
# `as --32` and packed by the demo data tool into Scripts\AIPlayers\DemoAI.ubx. It plays as the
# rivals' script (Rivals.s) does, over all the demo's armed units: it names the unit types it
# buys by their category (0x1111 rates each against vehicles and squads): the rivals' kit as
# Rivals.s does (5 light tank, 7 heavy tank, 8 scout, 9 gun carriage), and the duel's units, 5
# the battle tank each side has (North's TANK, South's ENEMYTANK), so that it buys first
# whichever race it plays, 8 ARMOUREDCAR and 9 ARTILLERY, and 8 the North's SQUAD, which the
# North buys without a barracks. It keeps of the features only attack
# planning and enemy actions, automatic enemy choice and base defence, eager production and the
# base steps of the key-building slots 5, 7, 1, 3 and 0; it attacks every 201 ticks with forces
# a quarter of the enemy's, rating the enemies at three times their hit points; then it sleeps.
# It buys what the player's production list holds of these, at the production point the
# mission script gave the player.
# The pieces it is made of, and the natives they call, are in rivals_play.s.
  .include "rivals_play.s"
  .set instance_size, 16
  .data
  unit_name LIGHTTANK
  unit_name HEAVYTANK
  unit_name SCOUTCAR
  unit_name GUNCARRIAGE
  unit_name TANK
  unit_name ENEMYTANK
  unit_name ARMOUREDCAR
  unit_name ARTILLERY
  unit_name SQUAD
  .text
  nop
state_0:
  pushl %esi
  movl 8(%esp), %esi
  buys_unit LIGHTTANK, 5
  buys_unit HEAVYTANK, 7
  buys_unit SCOUTCAR, 8
  buys_unit GUNCARRIAGE, 9
  buys_unit TANK, 5
  buys_unit ENEMYTANK, 5
  buys_unit ARMOUREDCAR, 8
  buys_unit ARTILLERY, 9
  buys_unit SQUAD, 8
  rivals_features
  popl %esi
  movl $100000, %eax
  ret $4
