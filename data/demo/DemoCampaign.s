# North's demo campaign, assembled with `as --32` and packed by the demo data tool into
# Scripts\Campaigns\North\DemoCampaign.ubx (content tag 13, the campaign script class); the main
# menu's campaign selection lists it under the race's prefix "Demo". Function 4's descriptor
# gives its two difficulties; the start calls function 4 with the one chosen, which keeps it in
# instance word 3, puts the duel and the skirmish on the world map (entries 0 and 1, both shown
# and enabled) and opens the mission screen with the campaign's briefing, which names the
# number of missions; the front end holds it until the campaign game runs. Function 3 (the
# start, which the campaign selection also runs on its own instance while listing the
# difficulties) changes nothing.
# State 0 runs once a tick, counting the campaign's stage in instance word 2; no tick comes
# while the mission screen or a cut-scene holds the game paused. Its first step is the start's
# own, still in the front end, and does nothing. The next (the briefing's Start pressed) plays
# the cut-scene cutscene01 with its subtitles; the one after (the cut-scene over) makes North's
# player (slot 0, a person's) and its interface, which takes its part in each mission's world as
# the world comes, starts the duel in world 0 and asks for the world map, so the mission button
# offers to choose the next mission. Event 0 (a mission chosen on the world map) starts that
# entry in world 0. Event 2 (a mission ended) marks its entry done (state 1, off the world map)
# and keeps it in the mask of word 4, and says so in the briefings' voice; once both are done
# the world map is no longer asked for and the credits roll over their video. They hold the game
# paused, so the first tick after them (stage 4) ends the campaign's game, which returns to the
# front end, rather than leaving a game without a world behind the credits.
# Function 1 saves and loads words 2 to 4 (the stage, the difficulty, the done missions' mask)
# with the game, so a campaign loaded neither plays its cut-scene nor starts the duel again and
# still rolls the credits once the other mission ends.
# Natives (stdcall, no receiver): 2489 AddMission(entry, level, script, text key, group mask,
# longitude, latitude, three values), 2487 EnableMission(entry, on), 2488 ShowMission(entry,
# on), 2474 StartMission(world, entry), 2468 EnableChooseMission(on), 2462 SetMissionState(entry,
# state), 2467 CreatePlayer(player, race, computer, name), 2470 CreatePlayerInterface(player,
# world); 2447 ShowMissionScreen(start key, start off, quit key, quit off, picture, sound,
# message key, one int value), empty keys keeping the screen's own captions; 513
# ShowCutscene(video, background, keep background); 521 PlayCategorySound(sound, category); 528
# EndGame(end picture, 0 for none); 8 SerializeInt(the word's address).
  .include "instance_words.s"
  .set instance_size, 20
  .set mission_count, 2
  .set both_done, 3
  .set credits_rolled, 4
  .set campaign_over, 5
  .set duel_longitude, 20
  .set duel_latitude, 45
  .set skirmish_longitude, 340
  .set skirmish_latitude, 10
  .set north_race, 1
  .set briefings_category, 8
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
mission_done_sound:
  .asciz "campaign\\mission_done.wav"
skirmish_text:
  .asciz "translateDemoCampaignSkirmishText"
briefing_text:
  .asciz "translateDemoCampaignBriefing"
briefing_start:
  .asciz "translateDemoCampaignBriefingStart"
cutscene_video:
  .asciz "cutscene01"
credits_video:
  .asciz "credits"
  .text
  nop
function_3:
  xorl %eax, %eax
  ret $4
function_1:
  save_words 8, 20
function_4:
  keep_choice 12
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
  pushl $mission_count
  pushl $briefing_text
  pushl $0
  pushl $0
  pushl $0
  pushl $0
  pushl $0
  pushl $briefing_start
  call native_2447
  xorl %eax, %eax
  ret $8
state_0:
  movl 4(%esp), %ecx
  movl 8(%ecx), %eax
  cmpl $credits_rolled, %eax
  je 3f
  cmpl $3, %eax
  jae 2f
  incl %eax
  movl %eax, 8(%ecx)
  cmpl $1, %eax
  je 2f
  cmpl $2, %eax
  jne 1f
  pushl $0
  pushl $0
  pushl $cutscene_video
  call native_513
  jmp 2f
1:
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
  jmp 2f
3:
  movl $campaign_over, 8(%ecx)
  pushl $0
  call native_528
2:
  xorl %eax, %eax
  ret $4
event_0:
  pushl 8(%esp)
  pushl $0
  call native_2474
  xorl %eax, %eax
  ret $8
event_2:
  movl 8(%esp), %ecx
  cmpl $mission_count, %ecx
  jae 1f
  movl $1, %eax
  shll %cl, %eax
  movl 4(%esp), %edx
  orl %eax, 16(%edx)
  pushl $1
  pushl %ecx
  call native_2462
  pushl $briefings_category
  pushl $mission_done_sound
  call native_521
  movl 4(%esp), %edx
  cmpl $both_done, 16(%edx)
  jne 1f
  pushl $0
  call native_2468
  pushl $0
  pushl $0
  pushl $credits_video
  call native_513
  movl 4(%esp), %edx
  movl $credits_rolled, 8(%edx)
1:
  xorl %eax, %eax
  ret $12
