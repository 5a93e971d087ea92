# The demo's own computer player, the one the skirmish setup screen offers first, assembled with
# `as --32` and packed by the demo data tool into Scripts\AIPlayers\DemoAI.ubx. It plays as the
# rivals' script (Rivals.s) does, over all the demo's armed units: it names the unit types it
# buys by their category (0x1111 rates each against vehicles and squads): the rivals' kit as
# Rivals.s does (5 light tank, 7 heavy tank, 8 scout, 9 gun carriage), and the duel's units, 5
# the battle tank each side has (North's TANK, South's ENEMYTANK), so that it buys first
# whichever race it plays, 8 ARMOUREDCAR and 9 ARTILLERY. It keeps of the features only attack
# planning and enemy actions, automatic enemy choice and base defence, eager production and the
# base steps of the key-building slots 5, 7, 1, 3 and 0; it attacks every 201 ticks with forces
# a quarter of the enemy's, rating the enemies at three times their hit points; then it sleeps.
# It buys what the player's production list holds of these, at the production point the
# mission script gave the player.
# Natives (stdcall, the player first): 1205 AddAIRecordRole(name, category, rating),
# 1316..1318 AIEnableFeatures3, 2 and 1 (mask, on), 1319 AIEnable, 1253 SetAttackPeriod(ticks),
# 1263 SetAIScaleFactors(strength, hit points).
  .set instance_size, 16
  .data
LIGHTTANK_name:
  .asciz "LIGHTTANK"
HEAVYTANK_name:
  .asciz "HEAVYTANK"
SCOUTCAR_name:
  .asciz "SCOUTCAR"
GUNCARRIAGE_name:
  .asciz "GUNCARRIAGE"
TANK_name:
  .asciz "TANK"
ENEMYTANK_name:
  .asciz "ENEMYTANK"
ARMOUREDCAR_name:
  .asciz "ARMOUREDCAR"
ARTILLERY_name:
  .asciz "ARTILLERY"
  .text
  nop
state_0:
  pushl %esi
  movl 8(%esp), %esi
  pushl $0x1111
  pushl $5
  pushl $LIGHTTANK_name
  pushl -12(%esi)
  call native_1205
  pushl $0x1111
  pushl $7
  pushl $HEAVYTANK_name
  pushl -12(%esi)
  call native_1205
  pushl $0x1111
  pushl $8
  pushl $SCOUTCAR_name
  pushl -12(%esi)
  call native_1205
  pushl $0x1111
  pushl $9
  pushl $GUNCARRIAGE_name
  pushl -12(%esi)
  call native_1205
  pushl $0x1111
  pushl $5
  pushl $TANK_name
  pushl -12(%esi)
  call native_1205
  pushl $0x1111
  pushl $5
  pushl $ENEMYTANK_name
  pushl -12(%esi)
  call native_1205
  pushl $0x1111
  pushl $8
  pushl $ARMOUREDCAR_name
  pushl -12(%esi)
  call native_1205
  pushl $0x1111
  pushl $9
  pushl $ARTILLERY_name
  pushl -12(%esi)
  call native_1205
  pushl $0
  pushl $0xFFFFFFFF
  pushl -12(%esi)
  call native_1318
  pushl $1
  pushl $0x8004000
  pushl -12(%esi)
  call native_1318
  pushl $1
  pushl -12(%esi)
  call native_1319
  pushl $0
  pushl $0x7FFFFFFE
  pushl -12(%esi)
  call native_1317
  pushl $1
  pushl $0x2010
  pushl -12(%esi)
  call native_1317
  pushl $0
  pushl $0xFFFFFFFF
  pushl -12(%esi)
  call native_1316
  pushl $1
  pushl $0x41A6
  pushl -12(%esi)
  call native_1316
  pushl $201
  pushl -12(%esi)
  call native_1253
  pushl $384
  pushl $128
  pushl -12(%esi)
  call native_1263
  popl %esi
  movl $100000, %eax
  ret $4
