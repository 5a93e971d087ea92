# North's demo campaign, assembled with `as --32` and packed by the demo data tool into
# Scripts\Campaigns\North\DemoCampaign.ubx (content tag 13, the campaign script class); the main
# menu's campaign selection lists it under the race's prefix "Demo". Function 4's descriptor
# gives its two difficulties; the start calls function 4 with the one chosen, which keeps it in
# instance word 3, puts the duel and the skirmish on the world map (entries 0 and 1, both shown
# and enabled), makes North's player (slot 0, a person's) and its interface, which takes its part
# in each mission's world as the world comes, starts the duel in world 0 and asks for the world
# map, so the mission button offers to choose the next mission. Event 0 (a mission chosen on the world map) starts that
# entry in world 0. Function 3 (the start, which the campaign selection also runs on its own
# instance while listing the difficulties) changes nothing.
# Natives (stdcall, no receiver): 2489 AddMission(entry, level, script, text key, group mask,
# longitude, latitude, three values), 2487 EnableMission(entry, on), 2488 ShowMission(entry,
# on), 2474 StartMission(world, entry), 2468 EnableChooseMission(on), 2467 CreatePlayer(player,
# race, computer, name), 2470 CreatePlayerInterface(player, world).
  .set instance_size, 16
  .set duel_longitude, 20
  .set duel_latitude, 45
  .set skirmish_longitude, 340
  .set skirmish_latitude, 10
  .set north_race, 1
  .data
# First, so a text key of 0 names the empty text.
choice_values:
  .long 0, 1
options_4:
  .long 2, 12, 0, 0
  .long choice_values, easy_text, 0
  .long choice_values+4, hard_text, 0
  .long 0, difficulty_title, 0
easy_text:
  .asciz "translateDemoCampaignEasy"
hard_text:
  .asciz "translateDemoCampaignHard"
difficulty_title:
  .asciz "translateDemoCampaignDifficulty"
duel_level:
  .asciz "DemoDuel"
duel_script:
  .asciz "North\\DemoDuel"
duel_text:
  .asciz "translateDemoCampaignDuelText"
skirmish_level:
  .asciz "DemoSkirmish"
skirmish_script:
  .asciz "North\\DemoSkirmish"
skirmish_text:
  .asciz "translateDemoCampaignSkirmishText"
  .text
  nop
function_3:
  xorl %eax, %eax
  ret $4
function_4:
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, 12(%ecx)
  pushl $0
  pushl $0
  pushl $0
  pushl $duel_latitude
  pushl $duel_longitude
  pushl $1
  pushl $duel_text
  pushl $duel_script
  pushl $duel_level
  pushl $0
  call native_2489
  pushl $0
  pushl $0
  pushl $0
  pushl $skirmish_latitude
  pushl $skirmish_longitude
  pushl $1
  pushl $skirmish_text
  pushl $skirmish_script
  pushl $skirmish_level
  pushl $1
  call native_2489
  xorl %edx, %edx
1:
  pushl %edx
  pushl $1
  pushl %edx
  call native_2487
  popl %edx
  pushl %edx
  pushl $1
  pushl %edx
  call native_2488
  popl %edx
  incl %edx
  cmpl $2, %edx
  jne 1b
  pushl $0
  pushl $0
  pushl $north_race
  pushl $0
  call native_2467
  pushl $0
  pushl $0
  call native_2470
  pushl $0
  pushl $0
  call native_2474
  pushl $1
  call native_2468
  xorl %eax, %eax
  ret $8
state_0:
  xorl %eax, %eax
  ret $4
event_0:
  pushl 8(%esp)
  pushl $0
  call native_2474
  xorl %eax, %eax
  ret $8
