# The demo duel's game type, assembled with `as --32` and packed by the demo data tool; it is
# the mission script of a game started on the duel. State 0 runs once a tick: it counts the
# tick in instance word 2 and, every 100 ticks, raises the alarm count in word 4; at tick 400
# rain starts over the river by the bridge, at tick 1200 snow over the hills in the north.
# Event 11 (an artefact taken) keeps the tick it came at in word 3 and declines the artefact.
# At its first tick it adds a console text display on the status window's second row (its
# index in word 5) and shows the mission's goal there, and puts a lasting sign on the world's
# map at the bridge; then it adds the three briefing pages, which open the briefing on the
# last of them, and registers the mission's two goals; North (player 0) gets a bank, money, the
# mission's production point 0 by its barracks, its production list (the tank, the rifle
# squad and the construction unit), the buildings it may buy (barracks, artillery post and
# pillbox) and an artillery strike of four shells with two charges. South (player 1) gets a
# bank, money, its production point 1 and its production list (its tank, the armoured car and
# the artillery), so that its computer player buys a force it can attack with, on every map
# (not in a campaign's mission, whose South fights with what the map gives it). Event 14 (a
# unit falls) marks the first goal done.
# Its opening, at the first tick: the player's input is held, the camera is placed over North's
# base and flies to the bridge over 40 ticks, its heading rising (turn 1), and the base's view is
# stored; at tick 41 the input is free again.
# Its end: after the opening, each tick it counts the units North (player 0) and South (player 1)
# have on the map; the first tick one of them has none, it keeps that tick in word 6 and shows
# a message box telling which side lost, and 100 ticks later, the box read, it ends the game on
# its own picture ("Interface\DuelEnd.tex"), which the statistics screen opens over. Played as
# a campaign's mission (assembled with campaign_mission set), a duel North won ends the mission
# instead, with result 1, so the campaign goes on; a lost one still ends the game. The side that
# lost is kept in word 7. A game North lost ends with the mission's result 0 (the end-mission
# button kept off), so the statistics read it as lost; a won one keeps the default 1.
# Function 1 saves and loads words 2 to 7, so a loaded game counts on from its tick and a loss it
# saw before the save is neither announced nor waited for again.
# Natives (stdcall, the host first): 2307 Rain and 2306 Snow (x, y, radius, fade in, duration,
# fade out, strength); 8 SerializeInt (the word's address); 2263 AddConsoleTextDisplay(row,
# left, width, format); 2268 SetConsoleText(display, key); 2247 AddWorldMapSign(x, y, layer,
# kind, ticks; -1 lasts); 2269 AddBriefing(speech, key); 2270 RegisterGoal(goal, key); 2310
# EnableGoal(goal, on); 2309 SetGoalState(goal, state); 2311 GetPlayer(number) of the host; on a
# player 1183 SetPlayerBankCapacity, 1354 SetMoney, 1188 CaptureProductionPoint(number), 1231
# AddProductionUnit(name), 1227 AddProductionBuilding(name), 1201 AddArtileryOrAirStrike(carrier,
# shell, shells, spread, delays, c, remove when used up, caption, warning, charges).
# The opening's natives take no host: 533 EnableUserInput(on); 538 SetCamera(x, y, distance,
# heading, angle, display, world) and 536 MoveCamera(the same, ticks, turn), angles in 256ths of
# a turn, -1 keeping the camera's own; 542 StoreCamera. The end's: 1327 GetNumberOfUnits of a
# player; 531 ShowMessage(key) and 528 EndGame(picture), without a host; 2313 EndMission(result)
# and 2283 EnableEndMissionButton(on, result) of the host.
  .include "instance_words.s"
  .set instance_size, 32
  .set goal_row, 1
  .set goal_left, 0
  .set goal_width, 100
  .set rain_tick, 400
  .set rain_column, 47
  .set rain_row, 48
  .set rain_radius, 14
  .set rain_fade_in, 20
  .set rain_duration, 4000
  .set rain_fade_out, 60
  .set rain_strength, 255
  .set sign_column, 44
  .set sign_row, 46
  .set snow_tick, 1200
  .set snow_column, 60
  .set snow_row, 14
  .set snow_radius, 16
  .set north, 0
  .set north_bank, 5000
  .set north_money, 2000
  .set south, 1
  .set south_bank, 5000
  .set south_money, 3000
  .set strike_charges, 2
  .set strike_shells, 4
  .set strike_spread, 2
  .set strike_delays, 20
  .set base_column, 28
  .set base_row, 43
  .set base_distance, 30
  .set flight_heading, 32
  .set flight_ticks, 40
  .set opening_end_tick, 41
  .set end_delay, 100
  .text
  nop
state_0:
  movl 4(%esp), %ecx
  movl 8(%ecx), %eax
  incl %eax
  movl %eax, 8(%ecx)
  cmpl $1, %eax
  jne 3f
  pushl %ecx
  pushl $0
  call native_533
  pushl $0
  pushl $0
  pushl $-1
  pushl $0
  pushl $base_distance
  pushl $base_row
  pushl $base_column
  call native_538
  pushl $1
  pushl $flight_ticks
  pushl $0
  pushl $0
  pushl $-1
  pushl $flight_heading
  pushl $-1
  pushl $sign_row
  pushl $sign_column
  call native_536
  call native_542
  popl %ecx
  pushl %ecx
  pushl $0
  pushl $goal_width
  pushl $goal_left
  pushl $goal_row
  pushl -12(%ecx)
  call native_2263
  popl %ecx
  movl %eax, 20(%ecx)
  pushl %ecx
  pushl $goal_key
  pushl %eax
  pushl -12(%ecx)
  call native_2268
  popl %ecx
  pushl %ecx
  pushl $-1
  pushl $0
  pushl $0
  pushl $sign_row
  pushl $sign_column
  pushl -12(%ecx)
  call native_2247
  popl %ecx
  .irp key, briefing_1, briefing_2, briefing_3
  pushl %ecx
  pushl $\key
  pushl $0
  pushl -12(%ecx)
  call native_2269
  popl %ecx
  .endr
  .irp goal, 0, 1
  pushl %ecx
  pushl $goal_\goal
  pushl $\goal
  pushl -12(%ecx)
  call native_2270
  popl %ecx
  pushl %ecx
  pushl $1
  pushl $\goal
  pushl -12(%ecx)
  call native_2310
  popl %ecx
  .endr
  pushl %ecx
  pushl $north
  pushl -12(%ecx)
  call native_2311
  popl %ecx
  testl %eax, %eax
  jz 5f
  pushl %ecx
  pushl %eax
  pushl $north_bank
  pushl %eax
  call native_1183
  movl (%esp), %eax
  pushl $north_money
  pushl %eax
  call native_1354
  movl (%esp), %eax
  pushl $north
  pushl %eax
  call native_1188
  .irp unit, unit_tank, unit_squad, unit_robot
  movl (%esp), %eax
  pushl $\unit
  pushl %eax
  call native_1231
  .endr
  .irp building, building_barracks, building_post, building_pillbox
  movl (%esp), %eax
  pushl $\building
  pushl %eax
  call native_1227
  .endr
  movl (%esp), %eax
  pushl $strike_charges
  pushl $-1
  pushl $strike_caption
  pushl $0
  pushl $0
  pushl $strike_delays
  pushl $strike_spread
  pushl $strike_shells
  pushl $strike_shell
  pushl $0
  pushl %eax
  call native_1201
  popl %eax
  popl %ecx
5:
  .ifndef campaign_mission
  pushl %ecx
  pushl $south
  pushl -12(%ecx)
  call native_2311
  popl %ecx
  testl %eax, %eax
  jz 15f
  pushl %ecx
  pushl %eax
  pushl $south_bank
  pushl %eax
  call native_1183
  movl (%esp), %eax
  pushl $south_money
  pushl %eax
  call native_1354
  movl (%esp), %eax
  pushl $south
  pushl %eax
  call native_1188
  .irp unit, unit_enemy_tank, unit_car, unit_artillery
  movl (%esp), %eax
  pushl $\unit
  pushl %eax
  call native_1231
  .endr
  popl %eax
  popl %ecx
15:
  .endif
  movl 8(%ecx), %eax
3:
  cmpl $opening_end_tick, %eax
  jne 6f
  pushl %ecx
  pushl $1
  call native_533
  popl %ecx
  movl 8(%ecx), %eax
6:
  cmpl $rain_tick, %eax
  jne 2f
  pushl %ecx
  pushl $rain_strength
  pushl $rain_fade_out
  pushl $rain_duration
  pushl $rain_fade_in
  pushl $rain_radius
  pushl $rain_row
  pushl $rain_column
  pushl -12(%ecx)
  call native_2307
  popl %ecx
  movl 8(%ecx), %eax
2:
  cmpl $snow_tick, %eax
  jne 3f
  pushl %ecx
  pushl $rain_strength
  pushl $rain_fade_out
  pushl $rain_duration
  pushl $rain_fade_in
  pushl $snow_radius
  pushl $snow_row
  pushl $snow_column
  pushl -12(%ecx)
  call native_2306
  popl %ecx
  movl 8(%ecx), %eax
3:
  cmpl $opening_end_tick, %eax
  jbe 8f
  movl 24(%ecx), %edx
  testl %edx, %edx
  jnz 9f
  xorl %ebx, %ebx
7:
  pushl %ebx
  pushl %ecx
  pushl %ebx
  pushl -12(%ecx)
  call native_2311
  popl %ecx
  popl %ebx
  testl %eax, %eax
  jz 10f
  pushl %ebx
  pushl %ecx
  pushl %eax
  call native_1327
  popl %ecx
  popl %ebx
  testl %eax, %eax
  jz 11f
10:
  incl %ebx
  cmpl $2, %ebx
  jne 7b
  jmp 8f
11:
  movl 8(%ecx), %eax
  movl %eax, 24(%ecx)
  movl %ebx, 28(%ecx)
  movl $north_lost, %eax
  testl %ebx, %ebx
  jz 13f
  movl $south_lost, %eax
13:
  pushl %ecx
  pushl %eax
  call native_531
  popl %ecx
  jmp 8f
9:
  addl $end_delay, %edx
  cmpl 8(%ecx), %edx
  jne 8f
  .ifdef campaign_mission
  cmpl $north, 28(%ecx)
  je 12f
  pushl %ecx
  pushl $1
  pushl -12(%ecx)
  call native_2313
  popl %ecx
  jmp 8f
12:
  .endif
  cmpl $north, 28(%ecx)
  jne 14f
  pushl %ecx
  pushl $0
  pushl $0
  pushl -12(%ecx)
  call native_2283
  popl %ecx
14:
  pushl %ecx
  pushl $end_picture
  call native_528
  popl %ecx
8:
  movl 8(%ecx), %eax
  xorl %edx, %edx
  movl $100, %ebx
  divl %ebx
  testl %edx, %edx
  jnz 1f
  incl 16(%ecx)
1:
  xorl %eax, %eax
  ret $4
event_11:
  movl 4(%esp), %ecx
  movl 8(%ecx), %eax
  movl %eax, 12(%ecx)
  xorl %eax, %eax
  ret $12
event_14:
  movl 4(%esp), %ecx
  pushl $1
  pushl $0
  pushl -12(%ecx)
  call native_2309
  xorl %eax, %eax
  ret $12
function_1:
  save_words 8, instance_size
  .data
north_lost:
  .asciz "translateDuelNorthLost"
south_lost:
  .asciz "translateDuelSouthLost"
end_picture:
  .asciz "Interface\\DuelEnd.tex"
goal_key:
  .asciz "translateDuelGoal"
briefing_1:
  .asciz "translateDuelBriefing1"
briefing_2:
  .asciz "translateDuelBriefing2"
briefing_3:
  .asciz "translateDuelBriefing3"
goal_0:
  .asciz "translateDuelGoalSouth"
goal_1:
  .asciz "translateDuelGoalBridge"
unit_tank:
  .asciz "TANK"
unit_squad:
  .asciz "SQUAD"
unit_robot:
  .asciz "BUILDROBOT"
unit_enemy_tank:
  .asciz "ENEMYTANK"
unit_car:
  .asciz "ARMOUREDCAR"
unit_artillery:
  .asciz "ARTILLERY"
building_barracks:
  .asciz "BARRACKS"
building_post:
  .asciz "ARTYPOST"
building_pillbox:
  .asciz "PILLBOX"
strike_shell:
  .asciz "HOWITZERSHELL"
strike_caption:
  .asciz "translateDemoArtilleryStrike"
