# The demo battle, the game type the setup screen offers, assembled with `as --32` and packed by
# the demo data tool into Scripts\GameTypes\Single\DemoBattle.ubx; a game started with it runs
# it as world 0's mission script. Its answers to the setup screen: event 8 (0), event 9 (1: the
# players choose their races), event 10 (0). Function 4 is its option, the start money (1000,
# 3000 or 5000; function 2 makes 3000 the choice), kept in instance word 3.
# State 0 runs once a tick; instance word 2 counts the ticks. On the first it gives each
# player of the first eight slots a bank, the chosen money, the mission's production point of
# its number (where the map has one) and a production list of the duel's armed units, of which
# the player's technology keeps its own race's. With the races the players choose, the map's
# objects of the players are not placed, so each side starts with its money alone; from then
# on, every 20 ticks, once a side that has had a unit (instance word 4, a bit per player) has
# none left, it ends the mission.
# Function 1 saves and loads words 2 to 4 (the ticks, the money's choice, the sides that have had
# a unit) with the game: a loaded battle neither hands the players their money again nor forgets
# the choice.
# Natives (stdcall, the receiver first): 2311 GetPlayer(number) and 2313 EndMission(result) of
# the mission host; on a player 1183 SetPlayerBankCapacity, 1354 SetMoney, 1188
# CaptureProductionPoint(number), 1231 AddProductionUnit(name), 1320 GetUnit(index); 8
# SerializeInt(the word's address).
  .include "instance_words.s"
  .set instance_size, 20
  .set bank_capacity, 100000
  .set player_count, 8
  .set check_period, 20
  .data
tank_name:
  .asciz "TANK"
squad_name:
  .asciz "SQUAD"
enemy_tank_name:
  .asciz "ENEMYTANK"
car_name:
  .asciz "ARMOUREDCAR"
artillery_name:
  .asciz "ARTILLERY"
  .balign 4
money_values:
  .long 1000, 3000, 5000
# The option's descriptor: its choice count, the instance offset of the choice, two words
# unused; then per choice its value, text and description; then its title likewise.
options_4:
  .long 3, 12, 0, 0
  .long money_values, money_1000, 0
  .long money_values+4, money_3000, 0
  .long money_values+8, money_5000, 0
  .long 0, money_title, 0
money_title:
  .asciz "translateDemoStartMoney"
money_1000:
  .asciz "translateDemoStartMoney1000"
money_3000:
  .asciz "translateDemoStartMoney3000"
money_5000:
  .asciz "translateDemoStartMoney5000"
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
  jnz check
  xorl %ebx, %ebx
give_money:
  pushl %ebx
  pushl -12(%edi)
  call native_2311
  testl %eax, %eax
  jz 1f
  movl %eax, %esi
  pushl $bank_capacity
  pushl %esi
  call native_1183
  movl 12(%edi), %eax
  cmpl $2, %eax
  jbe 2f
  movl $1, %eax
2:
  pushl money_values(,%eax,4)
  pushl %esi
  call native_1354
  pushl %ebx
  pushl %esi
  call native_1188
  .irp unit, tank_name, squad_name, enemy_tank_name, car_name, artillery_name
  pushl $\unit
  pushl %esi
  call native_1231
  .endr
1:
  incl %ebx
  cmpl $player_count, %ebx
  jb give_money
  jmp done
check:
  xorl %edx, %edx
  movl $check_period, %ecx
  divl %ecx
  testl %edx, %edx
  jnz done
  xorl %ebx, %ebx
next_side:
  pushl %ebx
  pushl -12(%edi)
  call native_2311
  testl %eax, %eax
  jz 1f
  pushl $0
  pushl %eax
  call native_1320
  movl %eax, %edx
  movl $1, %eax
  movl %ebx, %ecx
  shll %cl, %eax
  testl %edx, %edx
  jz 4f
  orl %eax, 16(%edi)
  jmp 1f
4:
  testl %eax, 16(%edi)
  jz 1f
  pushl $1
  pushl -12(%edi)
  call native_2313
  jmp done
1:
  incl %ebx
  cmpl $player_count, %ebx
  jb next_side
done:
  xorl %eax, %eax
  popl %edi
  popl %esi
  popl %ebx
  ret $4

function_1:
  save_words 8, instance_size
function_2:
  movl 4(%esp), %ecx
  movl $1, 12(%ecx)
  ret $4
# function_4(instance, choice): the choice the setup screen tells.
function_4:
  movl 4(%esp), %ecx
  movl 8(%esp), %eax
  movl %eax, 12(%ecx)
  ret $8

event_8:
  xorl %eax, %eax
  ret $4
event_9:
  movl $1, %eax
  ret $4
event_10:
  xorl %eax, %eax
  ret $4
