# The skirmish game type, assembled with `as --32` and packed by the demo data tool into
# Scripts\GameTypes\Skirmish.ubx; a network game started with it runs it as its mission script.
# Its answers to the room: event 8 (0), event 9 (0: the races are those of the map's start
# points, so the mission's own units, which belong to those races, stand for each player at its
# start; a game type letting the players choose their races would have the mission's units
# left out), event 10 (0). Functions 4 and 5 are its two options, the game's length (three
# choices) and the resources (two), which the room shows from their descriptors and which keep
# the choice told them in instance words 3 and 4.
# State 0 runs once a tick; on the first it starts each player the way the demo's rivals are
# started: a bank and money, for the North (the race of the computer players' kit) the kit's
# production lists, the production point of its own number (the skirmish has those of players
# 4 and 5), and as enemy the player whose number differs in the lowest bit (4 and 5 fight each
# other; a human's enemy is no choice of its own). Instance word 2 counts the ticks. As a
# campaign's mission (assembled with campaign_mission set) nothing wins the skirmish, so its first
# tick lets the person end it: the mission button then offers the end, whose Yes ends the mission.
# Function 1 saves and loads words 2 to 4 with the game, so a loaded skirmish does not start its
# players again.
# Natives (stdcall, the receiver first): 2311 GetPlayer(number) of the mission host; on a
# player 1280 GetRace, 1183 SetPlayerBankCapacity, 1354 SetMoney, 1231 AddProductionUnit(name),
# 1227 AddProductionBuilding(name), 1188 CaptureProductionPoint(number), 1275 ChooseEnemy; on
# the host 2284 EnableEndMissionButton(on); 8 SerializeInt(the word's address).
  .include "instance_words.s"
  .set instance_size, 20
  .set start_money, 10000
  .set bank_capacity, 100000
  .set player_count, 16
  .set kit_race, 1
  .data
# First, so a text key of 0 names the empty text.
choice_values:
  .long 0, 1, 2
units:
  .long light_tank, heavy_tank, scout_car, gun_carriage, 0
buildings:
  .long headquarters, workshop, vault, launcher, storehouse, tower, 0
# An option's descriptor: its choice count, the instance offset of the choice, two words
# unused; then per choice its value, text and description; then its title likewise.
options_4:
  .long 3, 12, 0, 0
  .long choice_values, short_game, 0
  .long choice_values+4, long_game, 0
  .long choice_values+8, endless_game, 0
  .long 0, length_title, 0
options_5:
  .long 2, 16, 0, 0
  .long choice_values, few_resources, 0
  .long choice_values+4, many_resources, 0
  .long 0, resources_title, 0
length_title:
  .asciz "translateSkirmishLength"
resources_title:
  .asciz "translateSkirmishResources"
light_tank:
  .asciz "LIGHTTANK"
heavy_tank:
  .asciz "HEAVYTANK"
scout_car:
  .asciz "SCOUTCAR"
gun_carriage:
  .asciz "GUNCARRIAGE"
headquarters:
  .asciz "HEADQUARTERS"
workshop:
  .asciz "WORKSHOP"
vault:
  .asciz "VAULT"
launcher:
  .asciz "LAUNCHER"
storehouse:
  .asciz "STOREHOUSE"
tower:
  .asciz "TOWER"
short_game:
  .asciz "translateSkirmishShort"
long_game:
  .asciz "translateSkirmishLong"
endless_game:
  .asciz "translateSkirmishEndless"
few_resources:
  .asciz "translateSkirmishFewResources"
many_resources:
  .asciz "translateSkirmishManyResources"
  .balign 4
  .text
  nop
state_0:
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 16(%esp), %edi
  movl 8(%edi), %eax
  incl 8(%edi)
  testl %eax, %eax
  jnz done
  .ifdef campaign_mission
  pushl $1
  pushl -12(%edi)
  call native_2284
  .endif
  xorl %ebx, %ebx
next_player:
  pushl %ebx
  pushl -12(%edi)
  call native_2311
  testl %eax, %eax
  jz skip_player
  movl %eax, %esi
  pushl $bank_capacity
  pushl %esi
  call native_1183
  pushl $start_money
  pushl %esi
  call native_1354
  pushl %esi
  call native_1280
  cmpl $kit_race, %eax
  jne 1f
  pushl $units
  pushl $1231
  call give_each
  pushl $buildings
  pushl $1227
  call give_each
1:
  pushl %ebx
  pushl %esi
  call native_1188
  movl %ebx, %eax
  xorl $1, %eax
  pushl %eax
  pushl -12(%edi)
  call native_2311
  testl %eax, %eax
  jz skip_player
  pushl %eax
  pushl %esi
  call native_1275
skip_player:
  incl %ebx
  cmpl $player_count, %ebx
  jb next_player
done:
  xorl %eax, %eax
  popl %edi
  popl %esi
  popl %ebx
  ret $4

# give_each(native, list): the player in %esi gets each name of the list through the native
# (1231 or 1227). The list holds data offsets, which the data's address (that of its first
# label) turns into addresses.
give_each:
  pushl %ebx
  movl 12(%esp), %ebx
1:
  movl (%ebx), %eax
  testl %eax, %eax
  jz 2f
  addl $choice_values, %eax
  pushl %eax
  pushl %esi
  cmpl $1231, 16(%esp)
  je 3f
  call native_1227
  jmp 4f
3:
  call native_1231
4:
  addl $4, %ebx
  jmp 1b
2:
  popl %ebx
  ret $8

event_8:
  xorl %eax, %eax
  ret $4
event_9:
  xorl %eax, %eax
  ret $4
event_10:
  xorl %eax, %eax
  ret $4

# function_4(instance, choice), function_5(instance, choice): the choice the room tells.
function_4:
  keep_choice 12
  ret $8
function_5:
  keep_choice 16
  ret $8
function_1:
  save_words 8, 20
