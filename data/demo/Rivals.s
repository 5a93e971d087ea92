# The computer players' script, assembled with `as --32` and packed by the demo data tool into
# Scripts\AIPlayers\Rivals.ubx. Its state 0 runs once: it names the unit types it buys by their
# category (5 light tank, 7 heavy tank, 8 scout, 9 gun carriage; 0x1111 rates each against
# vehicles and squads), keeps of the features only attack planning and enemy actions, automatic
# enemy choice and base defence, eager production and the base steps of the key-building slots
# 5, 7, 1, 3 and 0; it attacks every 201 ticks with forces a quarter of the enemy's, rating the
# enemies at three times their hit points; then it sleeps.
# The pieces it is made of, and the natives they call, are in rivals_play.s.
  .include "rivals_play.s"
  .set instance_size, 16
  .data
  unit_name LIGHTTANK
  unit_name HEAVYTANK
  unit_name SCOUTCAR
  unit_name GUNCARRIAGE
  .text
  nop
state_0:
  pushl %esi
  movl 8(%esp), %esi
  buys_unit LIGHTTANK, 5
  buys_unit HEAVYTANK, 7
  buys_unit SCOUTCAR, 8
  buys_unit GUNCARRIAGE, 9
  rivals_features
  popl %esi
  movl $100000, %eax
  ret $4
